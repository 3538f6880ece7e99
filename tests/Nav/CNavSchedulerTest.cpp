// CNavScheduler on a fake clock: the timer period, the nested channels
// (the second only on ticks of the first, the third only on ticks of the
// second), the first tick after construction and after a reset, and a
// channel without callback.
#include "QvLibC/Nav/QvNavScheduler.h"

#include "tests/support/FakeTimeSource.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ChannelRun {
    int channel;
    int tick;   // the test's tick number in which it ran
    float elapsed;
};

struct Recorder {
    std::vector<ChannelRun> runs;
    int tick = 0;

    template <int Channel>
    void Record(CNavSchedulerChannel* channel)
    {
        runs.push_back({Channel, tick, channel->elapsed[0]});
    }
};

class CNavSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { PumpQueuedMessages(); }

    std::vector<int> TicksOf(int channel) const
    {
        std::vector<int> ticks;
        for (const ChannelRun& run : m_recorder.runs)
            if (run.channel == channel) ticks.push_back(run.tick);
        return ticks;
    }

    // The recorder's entry for channel `Channel` (1 to 3).
    template <int Channel>
    CNavScheduler::ChannelCallback Recording()
    {
        return CNavScheduler::ChannelCallback::Bind<&Recorder::Record<Channel>>(m_recorder);
    }

    FakeTimeSource m_clock;
    Recorder m_recorder;
};

TEST_F(CNavSchedulerTest, ChannelsAreNestedAndTheFirstTickRunsAll)
{
    CNavScheduler scheduler(0.1f, Recording<1>(), 1.0f, Recording<2>(), 2.0f, Recording<3>());
    EXPECT_EQ(scheduler.Timer().Interval, 100);
    EXPECT_FALSE(scheduler.Timer().Enabled);

    // Ticks 100 ms apart, driven directly.
    for (m_recorder.tick = 0; m_recorder.tick <= 40; ++m_recorder.tick) {
        scheduler.OnTick();
        m_clock.Advance(100);
    }
    // The first tick runs every channel with 0.001 s; then the second channel
    // runs every tenth tick and the third on every second run of the second.
    ASSERT_GE(m_recorder.runs.size(), 3u);
    EXPECT_FLOAT_EQ(m_recorder.runs[0].elapsed, 0.001f);
    EXPECT_FLOAT_EQ(m_recorder.runs[1].elapsed, 0.001f);
    EXPECT_FLOAT_EQ(m_recorder.runs[2].elapsed, 0.001f);
    EXPECT_EQ(TicksOf(2), (std::vector<int>{0, 10, 20, 30, 40}));
    EXPECT_EQ(TicksOf(3), (std::vector<int>{0, 20, 40}));
    EXPECT_EQ(TicksOf(1).size(), 41u);

    const CNavSchedulerChannel& second = scheduler.Channel(1);
    EXPECT_NEAR(second.elapsed[0], 1.0f, 1e-6f);
    EXPECT_NEAR(second.elapsed[1], 1.0f, 1e-6f);
    EXPECT_NEAR(second.rate, 1.0f, 1e-6f);
    EXPECT_GT(second.time, 45000.0);   // a 2024 date, from the fake UTC clock

    // After a reset every channel runs at the next tick again.
    scheduler.ResetChannels();
    m_recorder.runs.clear();
    m_recorder.tick = 100;
    scheduler.OnTick();
    EXPECT_EQ(m_recorder.runs.size(), 3u);
    EXPECT_FLOAT_EQ(scheduler.Channel(2).elapsed[0], 0.001f);
    EXPECT_FLOAT_EQ(scheduler.Channel(2).elapsed[1], 0.001f);
}

TEST_F(CNavSchedulerTest, RunsFromItsTimerWithTheProgramsIntervals)
{
    CNavScheduler scheduler(0.1f, {}, 1.0f, Recording<2>(), 1.0f, Recording<3>());
    scheduler.Timer().Enabled = true;
    scheduler.Timer().UpdateTimer();
    for (m_recorder.tick = 0; m_recorder.tick < 30; ++m_recorder.tick) {
        m_clock.Advance(100);
        PumpQueuedMessages();
    }
    // The first channel has no callback and still lets the others run; the
    // third runs in the same tick as the second, once a second.
    const std::vector<int> second = TicksOf(2);
    EXPECT_EQ(second.size(), 3u);
    EXPECT_EQ(TicksOf(3), second);

    scheduler.Timer().Enabled = false;
    scheduler.Timer().UpdateTimer();
    m_recorder.runs.clear();
    m_clock.Advance(5000);
    PumpQueuedMessages();
    EXPECT_TRUE(m_recorder.runs.empty());
}

TEST_F(CNavSchedulerTest, AMissedSecondChannelSkipsTheThird)
{
    // The third channel is due every tick, but only looked at when the
    // second ran.
    CNavScheduler scheduler(0.1f, Recording<1>(), 0.5f, Recording<2>(), 0.0f, Recording<3>());
    for (m_recorder.tick = 0; m_recorder.tick < 10; ++m_recorder.tick) {
        scheduler.OnTick();
        m_clock.Advance(100);
    }
    EXPECT_EQ(TicksOf(2), (std::vector<int>{0, 5}));
    EXPECT_EQ(TicksOf(3), TicksOf(2));
}

} // namespace
