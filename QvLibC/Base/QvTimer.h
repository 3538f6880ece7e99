// QvTimer.h: a periodic callback on the user-interface thread.
//
// A CTimer owns a hidden window of class "CTimer" and runs the window timer
// with id 1 on it (platform/WindowTimers.h). Owners set Interval (ms),
// Enabled and OnTimer, then call UpdateTimer; nothing takes effect before.
// The callback runs from the thread's message loop inside a guarded entry
// point: an exception that escapes it is shown (CExceptionManager::
// ShowPendingException) and the timer keeps running.
//
// Use on the thread that made the timer only.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "platform/WindowHandle.h"

#include <cstdint>

class CTimer {
public:
    using TimerCallback = CCallback<void(CTimer* timer)>;

    static constexpr uintptr_t kTimerId = 1;
    static constexpr const char* kWindowClassName = "CTimer";

    // Registers the window class on first use and makes the window; the
    // timer does not run yet.
    CTimer();
    // Stops the timer and destroys the window.
    ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Stops the window timer, then starts it with period Interval when
    // Interval is not 0, Enabled is set and OnTimer has a function. Throws
    // "CTimer::UpdateTimer: unable to create timer" when the system refuses.
    void UpdateTimer();

    // The window class's procedure.
    static intptr_t WindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    bool Enabled = true;
    int32_t Interval = 1000;                 // milliseconds; 0: not running
    TimerCallback OnTimer;
    platform::WindowHandle Window = platform::WindowHandle::None;
};
