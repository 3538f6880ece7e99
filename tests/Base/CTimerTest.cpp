// CTimer on a fake clock: its hidden window, the conditions under which
// UpdateTimer starts it, the callback on each period, a callback that throws
// (shown once, the timer keeps running) and a refused timer.
#include "QvLibC/Base/QvTimer.h"

#include "QvLibC/Base/QvException.h"
#include "platform/MessageQueue.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedExceptionManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives a real CTimer by moving a fake clock forward and then pumping the message queue, so the
// callback runs inside the pump, on the test's own thread. Ticks is the callback's target and
// records the calls for the tests to compare. Changes to the timer's properties count only once
// UpdateTimer applies them, which fixes the order of steps in the tests.
struct Ticks {
    int calls = 0;
    CTimer* lastTimer = nullptr;
    bool throwOnFirst = false;

    void Count(CTimer* timer)
    {
        ++calls;
        lastTimer = timer;
        // Thrown after counting, so the failing call is call 1 and later ones return normally.
        if (throwOnFirst && calls == 1) throw CException(CStr("tick failed"));
    }
    // The callback is bound to this object, which must therefore outlive the ticking of the timer
    // that holds it.
    CTimer::TimerCallback Callback() { return CTimer::TimerCallback::Bind<&Ticks::Count>(*this); }
};

class CTimerTest : public ::testing::Test {
protected:
    void SetUp() override { PumpQueuedMessages(); }

    // Lets `ms` pass on the fake clock and runs what the queue then holds.
    int Pass(int64_t ms)
    {
        m_clock.Advance(ms);
        return PumpQueuedMessages();
    }

    FakeTimeSource m_clock;
    Ticks m_ticks;
};

TEST_F(CTimerTest, MakesAHiddenWindowOfItsClassAndDoesNotRunYet)
{
    // Declared outside the block so that the handle can still be checked after the timer is
    // destroyed.
    platform::WindowHandle window;
    {
        CTimer timer;
        window = timer.Window;
        EXPECT_TRUE(platform::IsWindow(window));
        EXPECT_TRUE(platform::IsWindowClassRegistered("CTimer"));
        EXPECT_EQ(platform::GetWindowUserData(window), reinterpret_cast<intptr_t>(&timer));
        EXPECT_TRUE(timer.Enabled);
        EXPECT_EQ(timer.Interval, 1000);
        timer.OnTimer = m_ticks.Callback();
        // Enabled, with a callback and five intervals of 1000 ms gone by, yet no message was
        // handled.
        EXPECT_EQ(Pass(5000), 0);                 // only UpdateTimer starts it
    }
    EXPECT_FALSE(platform::IsWindow(window));
    EXPECT_TRUE(platform::IsWindowClassRegistered("CTimer"));   // stays for the program's life
}

TEST_F(CTimerTest, StartsOnlyWithIntervalEnabledAndCallback)
{
    struct Row {
        const char* name;
        int32_t interval;
        bool enabled;
        bool callback;
        int expectedCalls;
    };
    // The first row meets all three conditions and ticks once per 100 ms pass; each other row
    // breaks exactly one.
    constexpr Row kRows[] = {
        {"runs", 100, true, true, 3},
        {"interval_zero", 0, true, true, 0},
        {"disabled", 100, false, true, 0},
        {"no_callback", 100, true, false, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Declared before the timer, so it is destroyed after it.
        Ticks ticks;
        CTimer timer;
        timer.Interval = row.interval;
        timer.Enabled = row.enabled;
        if (row.callback) timer.OnTimer = ticks.Callback();
        EXPECT_NO_THROW(timer.UpdateTimer());
        Pass(100);
        Pass(100);
        Pass(100);
        EXPECT_EQ(ticks.calls, row.expectedCalls);
        if (row.expectedCalls > 0) {
            EXPECT_EQ(ticks.lastTimer, &timer);
        }
    }
}

TEST_F(CTimerTest, ChangesTakeEffectThroughUpdateTimer)
{
    CTimer timer;
    timer.Interval = 100;
    timer.OnTimer = m_ticks.Callback();
    timer.UpdateTimer();
    Pass(100);
    EXPECT_EQ(m_ticks.calls, 1);
    timer.Enabled = false;                // not yet applied
    // The timer started earlier still runs, which makes this the second call.
    Pass(100);
    EXPECT_EQ(m_ticks.calls, 2);
    timer.UpdateTimer();
    Pass(1000);
    EXPECT_EQ(m_ticks.calls, 2);
    timer.Enabled = true;
    timer.Interval = 250;
    timer.UpdateTimer();
    // The new interval counts from the last UpdateTimer: 249 ms is one short, and the next
    // millisecond completes 250.
    Pass(249);
    EXPECT_EQ(m_ticks.calls, 2);
    Pass(1);
    EXPECT_EQ(m_ticks.calls, 3);
}

TEST_F(CTimerTest, ThrowingCallbackIsShownOnceAndTheTimerKeepsRunning)
{
    ScopedExceptionManager manager;
    CTimer timer;
    timer.Interval = 100;
    m_ticks.throwOnFirst = true;
    timer.OnTimer = m_ticks.Callback();
    timer.UpdateTimer();
    // In place before the first tick, because the failure is shown during Pass.
    CapturedMessageBoxes boxes;
    Pass(100);
    Pass(100);
    Pass(100);
    const std::vector<CapturedMessageBox> shown = boxes.Take();
    EXPECT_EQ(m_ticks.calls, 3);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Exception");
    EXPECT_EQ(shown[0].text, "tick failed");
    // Showing the exception also removed it from the manager's pending ones.
    EXPECT_EQ(manager->PendingCount(), 0);
}

TEST_F(CTimerTest, RefusedTimerThrows)
{
    CTimer timer;
    timer.OnTimer = m_ticks.Callback();
    // The timer object lives on and still meets the start conditions, so UpdateTimer does try to
    // start it.
    platform::DestroyWindow(timer.Window);        // the system has nothing to put a timer on
    try {
        timer.UpdateTimer();
        FAIL() << "no exception";
    } catch (const CException& exception) {
        EXPECT_EQ(std::string(exception.Message().View()), "CTimer::UpdateTimer: unable to create timer");
    }
    // The window is still gone; only the disabled state keeps this call from throwing.
    timer.Enabled = false;
    EXPECT_NO_THROW(timer.UpdateTimer());         // stopping never throws
}

} // namespace
