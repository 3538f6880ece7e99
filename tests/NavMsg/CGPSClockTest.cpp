// CGPSClockTest.cpp: the GPS clock's offset, settling and rollover on a fake
// clock (the high-resolution clock is not started, so it answers the fake
// system time and counter).
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gps_clock_test {

constexpr double kUnixEpoch = 25569.0;                // 1970-01-01 as a DateTime
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kTolerance = 1e-3 * kSecond;         // 1 ms, the fake system time's resolution

DateTime DateTimeOf(int64_t utcMs) { return kUnixEpoch + static_cast<double>(utcMs) / 86400000.0; }

class CGPSClockTest : public testing::Test {
protected:
    DateTime SystemNow() { return DateTimeOf(m_time.UtcMsNow()); }
    int64_t Stamp() { return m_time.Counter(); }
    // The time of day of the fake clock plus `seconds`, and its whole day.
    DateTime TimeOfDayIn(double seconds)
    {
        const DateTime t = SystemNow() + seconds * kSecond;
        return t - std::floor(t);
    }

    FakeTimeSource m_time{FakeTimeSource::UtcMs(2024, 5, 17, 10, 30, 0, 0)};
    CGPSClock m_clock;
};

TEST_F(CGPSClockTest, IgnoresSamplesBeforeSettlingRestarts)
{
    m_clock.HandleTime(0.0, TimeOfDayIn(30.0), Stamp());
    EXPECT_FALSE(m_clock.OffsetValid());
    EXPECT_EQ(m_clock.Offset(), 0.0);
    EXPECT_NEAR(m_clock.Now(), SystemNow(), kTolerance);
}

TEST_F(CGPSClockTest, FirstSampleSetsOffsetExactlyThenOneSecondMovesItAFifth)
{
    m_clock.RestartSettling();
    m_clock.HandleTime(0.0, TimeOfDayIn(10.0), Stamp());
    EXPECT_NEAR(m_clock.Offset() / kSecond, 10.0, 1e-3);
    EXPECT_EQ(m_clock.DateMode(), GPSDateMode::FromClock);

    m_time.Advance(3000);
    m_clock.HandleTime(0.0, TimeOfDayIn(11.0), Stamp());
    EXPECT_NEAR(m_clock.Offset() / kSecond, 10.2, 1e-3);

    // A sample received 2 s before it was handled shows the same offset.
    const int64_t stamp = Stamp();
    m_time.Advance(2000);
    m_clock.HandleTime(0.0, TimeOfDayIn(10.2 - 2.0), stamp);
    EXPECT_NEAR(m_clock.Offset() / kSecond, 10.2, 1e-3);
}

TEST_F(CGPSClockTest, LargeJumpTakesEffectAtOnceSmallOneMovesFivePercent)
{
    m_clock.RestartSettling();
    m_clock.HandleTime(0.0, TimeOfDayIn(0.0), Stamp());
    m_clock.HandleTime(0.0, TimeOfDayIn(7.0), Stamp());
    EXPECT_NEAR(m_clock.Offset() / kSecond, 7.0, 1e-3);
    m_clock.HandleTime(0.0, TimeOfDayIn(7.0 + 0.2), Stamp());
    EXPECT_NEAR(m_clock.Offset() / kSecond, 7.0 + 0.05 * 0.2, 1e-3);
}

TEST_F(CGPSClockTest, TimeOfDayLandsOnTheNearestDayAcrossMidnight)
{
    struct Row {
        const char* name;
        int64_t clockUtcMs;
        double timeOfDaySeconds;
        int64_t expectedUtcMs;
    };
    const Row rows[] = {
        {"gps_after_midnight", FakeTimeSource::UtcMs(2024, 5, 17, 23, 59, 58, 0), 5.0,
         FakeTimeSource::UtcMs(2024, 5, 18, 0, 0, 5, 0)},
        {"gps_before_midnight", FakeTimeSource::UtcMs(2024, 5, 18, 0, 0, 3, 0), 86395.0,
         FakeTimeSource::UtcMs(2024, 5, 17, 23, 59, 55, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_time.SetUtcMs(row.clockUtcMs);
        CGPSClock clock;
        clock.RestartSettling();
        clock.HandleTime(0.0, row.timeOfDaySeconds * kSecond, Stamp());
        EXPECT_NEAR(clock.Now(), DateTimeOf(row.expectedUtcMs), kTolerance);
    }
}

TEST_F(CGPSClockTest, DateSettlesAtOnceAndLaterSamplesWithoutDateKeepIt)
{
    m_clock.RestartSettling();
    m_clock.HandleTime(0.0, TimeOfDayIn(0.0), Stamp());       // starts the 6 s period
    EXPECT_FALSE(m_clock.IsSettled());
    const DateTime t = SystemNow() + 40.0 * kSecond;
    m_clock.HandleTime(std::floor(t), t - std::floor(t), Stamp());
    EXPECT_TRUE(m_clock.IsSettled());
    EXPECT_EQ(m_clock.DateMode(), GPSDateMode::FromGPS);
    EXPECT_NEAR(m_clock.Offset() / kSecond, 40.0, 1e-3);
    // Later samples without a date keep the clock's date.
    m_clock.HandleTime(0.0, TimeOfDayIn(40.0), Stamp());
    EXPECT_NEAR(m_clock.Offset() / kSecond, 40.0, 1e-3);
}

// One receiver, then another whose date is not the computer's (a log from
// 2018 replayed, a unit with the week-rollover fault, 1024 weeks back): the
// second connection is dated by its own sentences, from its first fix on.
TEST_F(CGPSClockTest, ANewConnectionTakesTheDateOfTheNewReceiver)
{
    struct Row {
        const char* name;
        int64_t receiverUtcMs;
    };
    const Row rows[] = {
        {"log_from_2018", FakeTimeSource::UtcMs(2018, 8, 1, 14, 5, 30, 0)},
        {"week_rollover", FakeTimeSource::UtcMs(2004, 9, 30, 10, 30, 0, 0)},
        {"same_day", FakeTimeSource::UtcMs(2024, 5, 17, 10, 30, 2, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGPSClock clock;
        // The first connection (the simulator) dates by today.
        clock.RestartSettling();
        const DateTime today = SystemNow();
        clock.HandleTime(std::floor(today), today - std::floor(today), Stamp());
        ASSERT_EQ(clock.DateMode(), GPSDateMode::FromGPS);
        // The second: its first sentence carries no date (GGA), the next one does (RMC).
        clock.RestartSettling();
        const DateTime receiver = DateTimeOf(row.receiverUtcMs);
        clock.HandleTime(0.0, receiver - std::floor(receiver), Stamp());
        EXPECT_FALSE(clock.IsSettled()) << "no fix is dated before the receiver told its date";
        clock.HandleTime(std::floor(receiver), receiver - std::floor(receiver), Stamp());
        EXPECT_TRUE(clock.IsSettled());
        EXPECT_NEAR(clock.Now(), receiver, kTolerance);
        m_time.Advance(1000);
        EXPECT_NEAR(clock.Now(), receiver + kSecond, kTolerance);
    }
}

// A receiver that gives no date at all, after one that did: its times of
// day are put on the handheld's day, not on the last receiver's.
TEST_F(CGPSClockTest, AReceiverWithoutDatesAfterADatedOneIsDatedByTheHandheld)
{
    m_clock.RestartSettling();
    const DateTime old = DateTimeOf(FakeTimeSource::UtcMs(2018, 8, 1, 14, 5, 30, 0));
    m_clock.HandleTime(std::floor(old), old - std::floor(old), Stamp());
    ASSERT_EQ(m_clock.DateMode(), GPSDateMode::FromGPS);
    m_clock.RestartSettling();
    EXPECT_NEAR(m_clock.Now(), SystemNow(), kTolerance) << "until its first sample: the handheld's clock";
    m_clock.HandleTime(0.0, TimeOfDayIn(3.0), Stamp());
    m_time.Advance(6100);
    m_clock.HandleTime(0.0, TimeOfDayIn(3.0), Stamp());
    EXPECT_TRUE(m_clock.IsSettled());
    EXPECT_EQ(m_clock.DateMode(), GPSDateMode::FromClock);
    EXPECT_NEAR(m_clock.Now(), SystemNow() + 3.0 * kSecond, kTolerance);
}

TEST_F(CGPSClockTest, SettlesWithoutDateAtTheDeadline)
{
    m_clock.RestartSettling();
    m_clock.HandleTime(0.0, TimeOfDayIn(0.0), Stamp());
    m_time.Advance(5900);
    m_clock.HandleTime(0.0, TimeOfDayIn(0.0), Stamp());
    EXPECT_FALSE(m_clock.IsSettled());
    m_time.Advance(200);
    EXPECT_TRUE(m_clock.IsSettled());
    EXPECT_EQ(m_clock.DateMode(), GPSDateMode::FromClock);
}

TEST_F(CGPSClockTest, TimeAtStampLooksBack)
{
    const int64_t stamp = Stamp();
    m_time.Advance(2000);
    EXPECT_NEAR(m_clock.TimeAtStamp(stamp), m_clock.Now() - 2.0 * kSecond, kTolerance);
}

TEST(CGPSClockStartup, SlotCreatesTheClockAndFinalisationDeletesIt)
{
    StartupEntry entry;
    {
        ScopedStartupSlots outer;
        RegisterNavMsgStartup();
        entry = GetStartupSlot(StartupSlot::GPSClockCreate);
    }
    EXPECT_EQ(entry.Initialize, &CGPSClock::Create);
    {
        ScopedLibrary library({{StartupSlot::GPSClockCreate, entry}});
        ASSERT_NE(GPSClock, nullptr);
        GPSClock->SetTimeOffset(120);
        EXPECT_EQ(GPSClock->GetTimeOffset(), 120);
    }
    EXPECT_EQ(GPSClock, nullptr);
}

} // namespace gps_clock_test
