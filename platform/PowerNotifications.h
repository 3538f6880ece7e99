// PowerNotifications.h: the handheld's power-transition notifications.
//
// On the device a program creates a point-to-point message queue that it
// reads and asks the power manager to send power transitions to it (the
// clock's timer thread does, to recalibrate after a suspension). A message
// is read without waiting; the reader waits for the queue to become readable,
// optionally together with a thread's end.
//
// On Linux nothing reports a host suspension to the program yet; the
// performance counter counts through one (SystemTime.h), so the clock stays
// right without the notifications. SendPowerNotification delivers a
// transition to every queue that asked for them: tests use it, and a later
// backend (logind's PrepareForSleep signal) would.
//
// Handles are numbers that are never reused: closing a queue while another
// thread waits on it ends that wait with Failed instead of touching freed
// memory.
#pragma once

#include "platform/Threads.h"

#include <cstdint>

namespace platform {

// The message code of a power transition, and bits of its flags.
constexpr uint32_t kPowerTransitionMessage = 1;
constexpr uint32_t kPowerFlagOn = 0x00010000;
constexpr uint32_t kPowerFlagSuspend = 0x00200000;

struct PowerMessage {
    uint32_t message = 0;          // kPowerTransitionMessage, or anything else (ignored by readers)
    uint32_t flags = 0;            // kPowerFlag... bits
};

enum class PowerQueueHandle : uint32_t { None = 0 };
enum class PowerNotificationHandle : uint32_t { None = 0 };

// A queue with room for maxMessages messages of at most maxMessageBytes
// bytes each (a PowerMessage must fit); None when the values cannot hold one.
PowerQueueHandle CreatePowerQueue(int32_t maxMessages, int32_t maxMessageBytes);
// Ends every wait on the queue (Failed) and drops its messages and its
// notification request. An unknown handle is ignored.
void ClosePowerQueue(PowerQueueHandle queue);

// Power transitions go to the queue until StopPowerNotifications; None for
// an unknown queue.
PowerNotificationHandle RequestPowerNotifications(PowerQueueHandle queue);
void StopPowerNotifications(PowerNotificationHandle notifications);

// The oldest message, without waiting; false when there is none.
bool ReadPowerMessage(PowerQueueHandle queue, PowerMessage& message);
// Appends a message; false when the queue is full or unknown (the message is
// lost, as a full queue on the device drops it).
bool WritePowerMessage(PowerQueueHandle queue, const PowerMessage& message);
// A power transition with `flags` to every queue with a notification request.
void SendPowerNotification(uint32_t flags);

enum class PowerQueueWait { Readable, ThreadEnded, TimedOut, Failed };

// Waits up to timeoutMs (kWaitForever: no limit) until the queue holds a
// message or, when `alsoThread` is not null, that thread has ended. Both at
// once: Readable. Failed for an unknown or closed queue.
PowerQueueWait WaitForPowerQueue(PowerQueueHandle queue, SystemThread* alsoThread, int32_t timeoutMs);

} // namespace platform
