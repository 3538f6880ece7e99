// WindowTimers.h: the handheld's window timers (SetTimer / KillTimer).
//
// A window timer makes its window's thread receive kMessageTimer (0x0113,
// wParam = the timer id, lParam = 0) every period, as the device does: the
// message is generated when the thread asks for a message and nothing posted
// is waiting (MessageQueue.h, message sources), at most one per timer at a
// time; the next period counts from the moment the message was taken, so a
// slow receiver never meets a backlog of timer messages.
//
// Time is the platform's performance counter (SystemTime.h,
// MonotonicMilliseconds): a test with a fake time source moves a timer by
// advancing the fake and taking messages with PeekMessage.
#pragma once

#include "platform/WindowHandle.h"

#include <cstdint>

namespace platform {

// Starts timer `id` of `window`, or restarts it with the new period when it
// runs. The window must be one of the calling thread's (false otherwise).
// A period below 1 ms counts as 1 ms.
bool SetWindowTimer(WindowHandle window, uintptr_t id, uint32_t periodMs);

// Stops the timer; false when it did not run. A message it generated before
// and that is still being handled is not taken back.
bool KillWindowTimer(WindowHandle window, uintptr_t id);

} // namespace platform
