// InstanceActivation.cpp: the foreground request of a second instance,
// carried to the user-interface thread by a hidden window.
#include "handheld/wnd/InstanceActivation.h"

#include "platform/CodePage.h"
#include "platform/Display.h"
#include "platform/Log.h"
#include "platform/MessageQueue.h"
#include "platform/SingleInstance.h"
#include "platform/WindowSystem.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kClassName = "VaerloInstanceActivation";
constexpr uint32_t kMessageBringToFront = platform::kMessageUser + 0x100;
// The device reads at most 511 characters of a window text.
constexpr std::size_t kMaxWindowText = 511;

platform::WindowHandle ActivationWindow = platform::WindowHandle::None;

// The texts asked for, from the listener thread to the window's procedure.
std::mutex RequestLock;
std::vector<std::string> Requests;

intptr_t ActivationProcedure(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message != kMessageBringToFront) return platform::DefaultWindowProcedure(window, message, wParam, lParam);
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> guard(RequestLock);
        texts.swap(Requests);
    }
    for (const std::string& text : texts) BringInstanceWindowToFront(CStr(std::string_view(text)));
    return 0;
}

// On the listener thread: queue the text, wake the user-interface thread.
void OnForegroundRequest(void* /*context*/, std::string_view windowText)
{
    {
        std::lock_guard<std::mutex> guard(RequestLock);
        Requests.emplace_back(windowText.substr(0, kMaxWindowText));
    }
    platform::PostMessage(ActivationWindow, kMessageBringToFront, 0, 0);
}

bool EqualsNoCase(const std::string& a, const CStr& b)
{
    return CompareTextIgnoreCase(a.c_str(), b.Text()) == 0;
}

} // namespace

void StartInstanceActivation()
{
    if (ActivationWindow != platform::WindowHandle::None) return;
    platform::RegisterWindowClass(kClassName, 0, &ActivationProcedure);          // may exist from a restart
    platform::WindowCreation creation;
    creation.className = kClassName;
    ActivationWindow = platform::CreateWindow(creation);
    if (ActivationWindow != platform::WindowHandle::None)
        platform::SetForegroundRequestHandler(&OnForegroundRequest, nullptr);
}

void StopInstanceActivation()
{
    if (ActivationWindow == platform::WindowHandle::None) return;
    platform::SetForegroundRequestHandler(nullptr, nullptr);
    platform::DestroyWindow(ActivationWindow);
    ActivationWindow = platform::WindowHandle::None;
    platform::UnregisterWindowClass(kClassName);
    std::lock_guard<std::mutex> guard(RequestLock);
    Requests.clear();
}

int32_t FindInstanceWindowProc(platform::WindowHandle window, const CStr& searchedText)
{
    std::string text = platform::GetWindowTitle(window);
    if (text.size() > kMaxWindowText) text.resize(kMaxWindowText);
    if (!EqualsNoCase(text, searchedText)) return 1;
    platform::SetForegroundWindow(window);
    // The device's screen is one window of the host's desktop: it comes to
    // the front there too, or the second start would seem to do nothing.
    platform::RaiseDisplayWindow();
    platform::Log(platform::LogLevel::Debug,
                  "another instance asked: \"" + platform::Cp1252ToUtf8(text) + "\" brought to the front");
    return 0;
}

void BringInstanceWindowToFront(const CStr& windowText)
{
    const std::vector<platform::WindowHandle> bottomFirst = platform::VisibleWindowsInZOrder();
    for (auto it = bottomFirst.rbegin(); it != bottomFirst.rend(); ++it)
        if (FindInstanceWindowProc(*it, windowText) == 0) return;
}
