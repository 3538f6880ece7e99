/*
 * Hands events to the thread that dispatches messages for a hidden window. The base queue stores
 * them, a posted message announces them, and WindowProc finds the queue again through the window's
 * user data and drains it. The window lives as long as its user count is above zero; m_lock guards
 * the count and the handle.
 */
#include "QvLibC/Base/QvMainThreadEventQueue.h"

#include "QvLibC/Base/QvExceptionManager.h"

namespace {

void Drain(CMainThreadEventQueue& queue)
{
    while (queue.ProcessNextEvent()) {
    }
}

} // namespace

CMainThreadEventQueue::CMainThreadEventQueue() : CThreadEventQueue(nullptr) {}

CMainThreadEventQueue::~CMainThreadEventQueue()
{
    CCriticalSectionLock lock(m_lock);
    if (m_window != platform::WindowHandle::None) DestroyWindow();
}

void CMainThreadEventQueue::Post(const CThreadEvent& event, CThread* sender)
{
    // The event must be queued before the message goes out. The other way round, the message could
    // be dispatched on an empty queue and the event would be left without a wake-up.
    CThreadEventQueue::Post(event, sender);
    PostWakeUp();
}

void CMainThreadEventQueue::RequestDrain()
{
    PostWakeUp();
}

void CMainThreadEventQueue::PostWakeUp()
{
    platform::WindowHandle window;
    {
        // The handle is copied under the lock and used after its release, so the lock is not held
        // during the system call.
        CCriticalSectionLock lock(m_lock);
        window = m_window;
    }
    // A window destroyed meanwhile makes the post fail; the event stays
    // queued for the next drain, as with no window at all.
    if (window != platform::WindowHandle::None) platform::PostMessage(window, kEventMessage, 0, 0);
}

void CMainThreadEventQueue::AddWindowUser()
{
    CCriticalSectionLock lock(m_lock);
    if (m_windowUsers == 0) CreateWindow();
    ++m_windowUsers;
}

void CMainThreadEventQueue::RemoveWindowUser()
{
    CCriticalSectionLock lock(m_lock);
    // A surplus call is ignored, which keeps the count from going negative.
    if (m_windowUsers == 0) return;
    if (--m_windowUsers == 0) DestroyWindow();
}

int32_t CMainThreadEventQueue::WindowUsers()
{
    CCriticalSectionLock lock(m_lock);
    return m_windowUsers;
}

platform::WindowHandle CMainThreadEventQueue::Window()
{
    CCriticalSectionLock lock(m_lock);
    return m_window;
}

void CMainThreadEventQueue::CreateWindow()
{
    // Registering fails when the class exists already; that is fine.
    platform::RegisterWindowClass(kWindowClassName, 0, &WindowProc);
    platform::WindowCreation creation;
    creation.className = kWindowClassName;
    m_window = platform::CreateWindow(creation);
    platform::SetWindowUserData(m_window, reinterpret_cast<intptr_t>(this));
}

void CMainThreadEventQueue::DestroyWindow()
{
    platform::DestroyWindow(m_window);
    m_window = platform::WindowHandle::None;
    // The class goes after its window, since a window class cannot be unregistered while a window
    // of it exists.
    platform::UnregisterWindowClass(kWindowClassName);
}

intptr_t CMainThreadEventQueue::WindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                           intptr_t lParam)
{
    if (message != kEventMessage) return platform::DefaultWindowProcedure(window, message, wParam, lParam);
    auto* queue = reinterpret_cast<CMainThreadEventQueue*>(platform::GetWindowUserData(window));
    // The pointer is stored only after the window has been created, so null has to be tolerated
    // here.
    if (queue != nullptr) CallGuarded([queue] { Drain(*queue); });
    return 0;
}
