// Power-notification queues: bounded, read without waiting, fed only while a
// request stands; the wait sees a message, a thread's end, a time-out or the
// queue being closed under it.
#include "platform/PowerNotifications.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace platform;

// Queues are used through handles: a test creates one, writes to it directly or through
// SendPowerNotification, reads until it is empty and closes it. A notification sent to the whole
// process reaches a queue only between a request for that queue and its stop, whereas a direct
// write needs no request. The last test runs WaitForPowerQueue against a second thread that opens
// a gate, writes a message or closes the queue. Each step there leaves the queue in the state the
// next one relies on.
constexpr int32_t kMessages = 16;
constexpr int32_t kMessageBytes = 532;

TEST(PowerNotifications, QueueHoldsSixteenMessagesFirstInFirstOut)
{
    EXPECT_EQ(CreatePowerQueue(kMessages, 4), PowerQueueHandle::None);     // a message does not fit
    EXPECT_EQ(CreatePowerQueue(0, kMessageBytes), PowerQueueHandle::None);
    const PowerQueueHandle queue = CreatePowerQueue(kMessages, kMessageBytes);
    ASSERT_NE(queue, PowerQueueHandle::None);
    PowerMessage message;
    EXPECT_FALSE(ReadPowerMessage(queue, message));
    // The flags carry the message's number, so the reading loop can check the order as well as the
    // count.
    for (uint32_t i = 0; i < kMessages; ++i) EXPECT_TRUE(WritePowerMessage(queue, {kPowerTransitionMessage, i}));
    // A full queue refuses the new message and keeps the old ones: the loop below still reads 0 to
    // 15 and never 99.
    EXPECT_FALSE(WritePowerMessage(queue, {kPowerTransitionMessage, 99}));     // full: dropped
    for (uint32_t i = 0; i < kMessages; ++i) {
        ASSERT_TRUE(ReadPowerMessage(queue, message));
        EXPECT_EQ(message.flags, i);
    }
    EXPECT_FALSE(ReadPowerMessage(queue, message));
    ClosePowerQueue(queue);
    EXPECT_FALSE(WritePowerMessage(queue, {kPowerTransitionMessage, 0}));
    EXPECT_FALSE(ReadPowerMessage(queue, message));
    ClosePowerQueue(queue);                                      // unknown now: ignored
}

TEST(PowerNotifications, TransitionsReachOnlyRequestingQueues)
{
    const PowerQueueHandle listening = CreatePowerQueue(kMessages, kMessageBytes);
    const PowerQueueHandle deaf = CreatePowerQueue(kMessages, kMessageBytes);
    const PowerNotificationHandle request = RequestPowerNotifications(listening);
    ASSERT_NE(request, PowerNotificationHandle::None);
    // A request for a handle that names no queue is refused with None.
    EXPECT_EQ(RequestPowerNotifications(static_cast<PowerQueueHandle>(0x7FFFFFFF)), PowerNotificationHandle::None);

    SendPowerNotification(kPowerFlagSuspend);
    PowerMessage message;
    ASSERT_TRUE(ReadPowerMessage(listening, message));
    EXPECT_EQ(message.message, kPowerTransitionMessage);
    EXPECT_EQ(message.flags, kPowerFlagSuspend);
    EXPECT_FALSE(ReadPowerMessage(deaf, message));

    // Stopping the request ends delivery though the queue itself is still open, so the next
    // notification leaves it empty.
    StopPowerNotifications(request);
    SendPowerNotification(kPowerFlagOn);
    EXPECT_FALSE(ReadPowerMessage(listening, message));
    ClosePowerQueue(listening);
    ClosePowerQueue(deaf);
}

struct Gate {
    // Atomic because one thread sets it while another spins on it; with a plain bool that would be
    // a data race.
    std::atomic<bool> open{false};
};

void WaitAtGate(void* parameter)
{
    // The gate lives on the test's stack, so the thread must have ended before the test returns.
    // The wait for ThreadEnded sees to that.
    auto* gate = static_cast<Gate*>(parameter);
    while (!gate->open) std::this_thread::yield();
}

TEST(PowerNotifications, WaitEndsOnMessageThreadEndTimeOutOrClose)
{
    const PowerQueueHandle queue = CreatePowerQueue(kMessages, kMessageBytes);
    // With no thread given, just the queue is watched, and a limit of 0 asks once without waiting.
    EXPECT_EQ(WaitForPowerQueue(queue, nullptr, 0), PowerQueueWait::TimedOut);

    // A thread that ends while we wait without a limit.
    Gate gate;
    uint32_t id = 0;
    ThreadHandle handle = CreateSuspendedThread(&WaitAtGate, &gate, id);
    // A borrowed pointer: the handle stays the owner, so it is reset only after the last wait that
    // names this thread.
    SystemThread* thread = handle.get();
    ASSERT_NE(thread, nullptr);
    ResumeThread(thread);
    // The gate is still shut, so the thread is alive and a single look finds neither a message nor
    // an end.
    EXPECT_EQ(WaitForPowerQueue(queue, thread, 0), PowerQueueWait::TimedOut);
    std::thread opener([&] { gate.open = true; });
    EXPECT_EQ(WaitForPowerQueue(queue, thread, kWaitForever), PowerQueueWait::ThreadEnded);
    opener.join();
    // Ended already: at once, and a message beats it.
    EXPECT_EQ(WaitForPowerQueue(queue, thread, kWaitForever), PowerQueueWait::ThreadEnded);
    ASSERT_TRUE(WritePowerMessage(queue, {kPowerTransitionMessage, kPowerFlagOn}));
    EXPECT_EQ(WaitForPowerQueue(queue, thread, kWaitForever), PowerQueueWait::Readable);
    handle.reset();
    PowerMessage message;
    // Takes out the message left from the step before; otherwise the next wait would return at
    // once because of it.
    ASSERT_TRUE(ReadPowerMessage(queue, message));

    // A message that arrives while we wait.
    std::thread writer([&] { SendPowerNotification(0); WritePowerMessage(queue, {7, 0}); });
    // This queue has no request, so the notification passes it by and the direct write of message
    // 7 is what ends the wait.
    EXPECT_EQ(WaitForPowerQueue(queue, nullptr, kWaitForever), PowerQueueWait::Readable);
    writer.join();

    // Closed under a waiter (the timer thread's shut-down).
    while (ReadPowerMessage(queue, message)) {
    }
    std::thread closer([&] { ClosePowerQueue(queue); });
    // The close may come before the wait begins or during it; both must give Failed, so the test
    // does not depend on timing.
    EXPECT_EQ(WaitForPowerQueue(queue, nullptr, kWaitForever), PowerQueueWait::Failed);
    closer.join();
    // A closed queue is told apart from a quiet one: even with a limit of 0 the result is Failed,
    // not TimedOut.
    EXPECT_EQ(WaitForPowerQueue(queue, nullptr, 0), PowerQueueWait::Failed);
}

} // namespace
