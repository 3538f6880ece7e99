// Window timers on a fake clock: a timer message is generated when its
// period has passed since it was set or last taken, the earliest first, one
// at a time; killing, restarting and destroying the window stop it.
#include "platform/WindowTimers.h"

#include "platform/MessageQueue.h"
#include "platform/Threads.h"
#include "tests/support/FakeTimeSource.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace platform;

// The tests set timers on windows that the fixture creates on the test's own thread, move the fake
// clock by hand, and drain that thread's queue to see which (window, id) pairs come out. Nothing
// sleeps, so results depend on the advances alone. Draining changes state too: taking a timer
// message starts that timer's next period, so where a test drains matters as much as how far it
// advances.
constexpr const char* kClass = "TimerTestWindow";

// Messages are inspected as they leave the queue and are not dispatched, so the procedure has
// nothing to do.
intptr_t IgnoringProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

// The timer messages the calling thread can take now, as (window, id).
std::vector<std::pair<WindowHandle, uintptr_t>> TakeTimerMessages()
{
    std::vector<std::pair<WindowHandle, uintptr_t>> taken;
    Message message;
    // The loop ends because the clock stands still while it runs: a timer just taken is not due
    // again until the next Advance.
    while (PeekMessage(message, PeekRemove::Yes)) {
        // A message of another kind fails the test but is still recorded, so posted messages must
        // be taken before this is called.
        EXPECT_EQ(message.message, kMessageTimer);
        EXPECT_EQ(message.lParam, 0);
        taken.emplace_back(message.window, message.wParam);
    }
    return taken;
}

class WindowTimersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterWindowClass(kClass, 0, &IgnoringProcedure);
        WindowCreation creation;
        creation.className = kClass;
        m_first = CreateWindow(creation);
        m_second = CreateWindow(creation);
        TakeTimerMessages();
    }
    void TearDown() override
    {
        DestroyWindow(m_first);
        // One test has already destroyed m_second by now, so this call must tolerate a handle
        // whose window is gone.
        DestroyWindow(m_second);
        UnregisterWindowClass(kClass);
    }

    using Taken = std::vector<std::pair<WindowHandle, uintptr_t>>;
    // As a member it is constructed before SetUp and destroyed after TearDown, so it outlives the
    // windows and their timers.
    FakeTimeSource m_clock;
    WindowHandle m_first = WindowHandle::None;
    WindowHandle m_second = WindowHandle::None;
};

TEST_F(WindowTimersTest, FiresEachPeriodCountedFromTheMessageTaken)
{
    ASSERT_TRUE(SetWindowTimer(m_first, 1, 100));
    m_clock.Advance(99);
    EXPECT_EQ(TakeTimerMessages(), Taken{});
    m_clock.Advance(1);
    EXPECT_EQ(TakeTimerMessages(), (Taken{{m_first, 1}}));
    // Taken late: no backlog, the next period counts from now.
    m_clock.Advance(350);
    // The clock is at 450, past 200, 300 and 400, yet one message comes. The next is due at 550; a
    // fixed schedule would already fire at 500, within the 99 below.
    EXPECT_EQ(TakeTimerMessages(), (Taken{{m_first, 1}}));
    m_clock.Advance(99);
    EXPECT_EQ(TakeTimerMessages(), Taken{});
    m_clock.Advance(1);
    EXPECT_EQ(TakeTimerMessages(), (Taken{{m_first, 1}}));
    EXPECT_TRUE(KillWindowTimer(m_first, 1));
}

TEST_F(WindowTimersTest, PostedMessagesComeFirstThenTheEarliestTimer)
{
    ASSERT_TRUE(SetWindowTimer(m_first, 7, 300));
    // Set second but due first, at 200 against 300, so order follows due time. The shared id 7
    // shows that timers are told apart by window as well.
    ASSERT_TRUE(SetWindowTimer(m_second, 7, 200));
    m_clock.Advance(300);
    ASSERT_TRUE(PostMessage(m_first, kMessageUser, 5, 0));
    Message message;
    ASSERT_TRUE(PeekMessage(message, PeekRemove::Yes));
    EXPECT_EQ(message.message, kMessageUser);
    EXPECT_EQ(TakeTimerMessages(), (Taken{{m_second, 7}, {m_first, 7}}));
    KillWindowTimer(m_first, 7);
    KillWindowTimer(m_second, 7);
}

TEST_F(WindowTimersTest, KillRestartAndDestroyStopATimer)
{
    ASSERT_TRUE(SetWindowTimer(m_first, 1, 50));
    EXPECT_TRUE(KillWindowTimer(m_first, 1));
    EXPECT_FALSE(KillWindowTimer(m_first, 1));
    m_clock.Advance(1000);
    EXPECT_EQ(TakeTimerMessages(), Taken{});

    // Setting a running timer again restarts its period.
    ASSERT_TRUE(SetWindowTimer(m_first, 1, 50));
    m_clock.Advance(40);
    ASSERT_TRUE(SetWindowTimer(m_first, 1, 500));
    // Restarted at 40 with 500, the timer is due at 540; at 539 nothing may come, although the
    // first period would have ended at 50.
    m_clock.Advance(499);
    EXPECT_EQ(TakeTimerMessages(), Taken{});
    m_clock.Advance(1);
    EXPECT_EQ(TakeTimerMessages(), (Taken{{m_first, 1}}));

    // A destroyed window's timers end with it.
    ASSERT_TRUE(SetWindowTimer(m_second, 2, 10));
    DestroyWindow(m_second);
    m_clock.Advance(1000);
    EXPECT_EQ(TakeTimerMessages(), (Taken{{m_first, 1}}));
    EXPECT_FALSE(KillWindowTimer(m_second, 2));
    KillWindowTimer(m_first, 1);
}

TEST_F(WindowTimersTest, RefusedForWindowsOfOtherThreadsAndNonWindows)
{
    EXPECT_FALSE(SetWindowTimer(WindowHandle::None, 1, 10));
    EXPECT_FALSE(SetWindowTimer(static_cast<WindowHandle>(0x7FFFFFFF), 1, 10));
    WindowHandle foreign = WindowHandle::None;
    bool refused = false;
    std::thread other([&] {
        WindowCreation creation;
        creation.className = kClass;
        foreign = CreateWindow(creation);
        // The result is kept in a local and checked after join, which makes the read on the test
        // thread well ordered.
        refused = !SetWindowTimer(m_first, 3, 10);     // m_first is this test thread's
    });
    other.join();                                          // its window went with the thread
    EXPECT_TRUE(refused);
    EXPECT_FALSE(SetWindowTimer(foreign, 1, 10));
}

TEST_F(WindowTimersTest, OnlyTheOwningThreadReceivesTheMessages)
{
    ASSERT_TRUE(SetWindowTimer(m_first, 1, 10));
    // The timer is due before the other thread starts, so an empty result there comes from
    // ownership, not from timing.
    m_clock.Advance(10);
    std::vector<uint32_t> seenElsewhere;
    std::thread other([&] {
        Message message;
        while (PeekMessage(message, PeekRemove::Yes)) seenElsewhere.push_back(message.message);
    });
    other.join();
    EXPECT_TRUE(seenElsewhere.empty());
    // The other thread's peeking has not used up the message.
    EXPECT_EQ(TakeTimerMessages(), (Taken{{m_first, 1}}));
    KillWindowTimer(m_first, 1);
}

} // namespace
