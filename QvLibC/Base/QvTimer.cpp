/*
 * Drives a periodic callback from a window timer on a hidden window. The constructor stores the
 * object's address in the window, UpdateTimer applies the public settings, and each timer message
 * leads WindowProc back to the object and its OnTimer.
 */
#include "QvLibC/Base/QvTimer.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvExceptionManager.h"
#include "platform/MessageQueue.h"
#include "platform/WindowTimers.h"

namespace {

// The device's window styles the timer's window is made with.
constexpr uint32_t kClassStyleDoubleClicks = 0x0008;
constexpr uint32_t kWindowStylePopup = 0x80000000;
constexpr uint32_t kWindowExStyleToolWindow = 0x00000080;

} // namespace

CTimer::CTimer()
{
    if (!platform::IsWindowClassRegistered(kWindowClassName))
        platform::RegisterWindowClass(kWindowClassName, kClassStyleDoubleClicks, &WindowProc);
    platform::WindowCreation creation;
    creation.className = kWindowClassName;
    creation.style = kWindowStylePopup;
    creation.extendedStyle = kWindowExStyleToolWindow;
    Window = platform::CreateWindow(creation);
    // The address is stored only after creation, so WindowProc must cope with messages that arrive
    // while it is still null.
    platform::SetWindowUserData(Window, reinterpret_cast<intptr_t>(this));
}

CTimer::~CTimer()
{
    // With Enabled false, UpdateTimer returns after the kill and never reaches its throw.
    Enabled = false;
    UpdateTimer();             // only stops: cannot throw
    platform::DestroyWindow(Window);
}

void CTimer::UpdateTimer()
{
    // Killing first means every early return below leaves the timer stopped.
    platform::KillWindowTimer(Window, kTimerId);
    if (Interval == 0 || !Enabled || !OnTimer) return;
    if (!platform::SetWindowTimer(Window, kTimerId, static_cast<uint32_t>(Interval)))
        throw CException(CStr("CTimer::UpdateTimer: unable to create timer"));
}

intptr_t CTimer::WindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message != platform::kMessageTimer) return platform::DefaultWindowProcedure(window, message, wParam, lParam);
    // The timer id is not looked at: the window has only the one timer.
    CallGuarded([window] {
        auto* timer = reinterpret_cast<CTimer*>(platform::GetWindowUserData(window));
        if (timer != nullptr) timer->OnTimer(timer);
    });
    return 0;
}
