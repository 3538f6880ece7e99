// MessagePump.h: the user-interface thread's message loop, for tests.
#pragma once

#include "platform/MessageQueue.h"

#include <atomic>

// Dispatches every message queued for the calling thread now (and those the
// dispatching posts meanwhile); returns how many ran.
inline int PumpQueuedMessages()
{
    int dispatched = 0;
    platform::Message message;
    while (platform::PeekMessage(message, platform::PeekRemove::Yes)) {
        platform::DispatchMessage(message);
        ++dispatched;
    }
    return dispatched;
}

// Waits for and dispatches messages until `done` is set (by something the
// messages run); no time limit.
inline void PumpMessagesUntil(const std::atomic<bool>& done)
{
    platform::Message message;
    while (!done.load() && platform::GetMessage(message)) platform::DispatchMessage(message);
}
