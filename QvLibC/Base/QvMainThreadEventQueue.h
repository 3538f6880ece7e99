// QvMainThreadEventQueue.h: the user-interface thread's event queue.
//
// Every post also posts the window message 0x2800 to the queue's hidden
// window; when the user-interface thread's message loop dispatches it, the
// window procedure drains the whole queue (first in, first out, each event
// run outside the lock) inside a guarded entry point. Later messages of a
// burst find the queue empty and return at once.
//
// The hidden window (class "CThreadEventQueue") exists while at least one
// CThread without a parent exists: the first such thread creates it, the last
// destroys it and unregisters the class. An event posted while there is no
// window stays queued until the next drain.
//
// When an event ends and events are left that no pending 0x2800 message will
// drain (a modal loop inside the event swallowed their wake-up, or the event
// threw out of the drain), the queue posts one more 0x2800, so nothing waits
// for an unrelated later post.
#pragma once

#include "QvLibC/Base/QvThreadEventQueue.h"
#include "platform/MessageQueue.h"

#include <cstdint>

class CMainThreadEventQueue : public CThreadEventQueue {
public:
    static constexpr uint32_t kEventMessage = 0x2800;
    static constexpr const char* kWindowClassName = "CThreadEventQueue";

    CMainThreadEventQueue();
    ~CMainThreadEventQueue() override;

    // CThreadEventQueue::Post, then one 0x2800 message to the window.
    void Post(const CThreadEvent& event, CThread* sender) override;

    // A parentless CThread comes (the first creates the window) or goes (the
    // last destroys it).
    void AddWindowUser();
    void RemoveWindowUser();

    int32_t WindowUsers();
    platform::WindowHandle Window();

    static intptr_t WindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

protected:
    void RequestDrain() override;

private:
    void CreateWindow();                     // caller holds m_lock
    void DestroyWindow();                    // caller holds m_lock
    void PostWakeUp();

    int32_t m_windowUsers = 0;
    platform::WindowHandle m_window = platform::WindowHandle::None;
};
