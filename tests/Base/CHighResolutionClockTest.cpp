// The clock's arithmetic and waits on a fake clock: the second-boundary wait
// (ends on a fake, can be abandoned), the full calibration, Now right after
// it, one periodic measurement (rate moved a tenth of the way, no jump), and
// the start-up failure without a counter. The timer thread's handling of
// power events is in CTimerThreadTest.cpp.
#include "QvLibC/Base/QvHighResolutionClock.h"

#include "QvLibC/Base/QvException.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Clock = CHighResolutionClock;

constexpr double kSecond = 1.0 / 86400.0;          // in days
constexpr double kMicrosecond = kSecond / 1e6;
constexpr double kTickSeconds = 1.0 / FakeTimeSource::kFrequency;

DateTime Utc(int year, int month, int day, int hour, int minute, int second, int ms)
{
    DateTime value = 0.0;
    EXPECT_TRUE(TryEncodeDateTime(static_cast<uint16_t>(year), static_cast<uint16_t>(month),
                                  static_cast<uint16_t>(day), static_cast<uint16_t>(hour),
                                  static_cast<uint16_t>(minute), static_cast<uint16_t>(second),
                                  static_cast<uint16_t>(ms), value));
    return value;
}

// The clock record as a test sets it, put back afterwards.
class CHighResolutionClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = Clock::CurrentCalibration();
        m_savedSecondsPerTick = Clock::SecondsPerTick;
        Clock::SecondsPerTick = kTickSeconds;
        Clock::Recalibrating = false;
    }
    void TearDown() override
    {
        Clock::InstallCalibration(m_saved);
        Clock::SecondsPerTick = m_savedSecondsPerTick;
        Clock::Recalibrating = false;
    }

    FakeTimeSource m_clock{FakeTimeSource::UtcMs(2024, 5, 17, 10, 30, 0, 250)};
    CClockCalibration m_saved;
    double m_savedSecondsPerTick = 0.0;
};

TEST_F(CHighResolutionClockTest, SecondBoundaryWaitEndsOnTheNextSecond)
{
    struct Row {
        const char* name;
        int startMs;
    };
    constexpr Row kRows[] = {
        {"just_after_a_boundary", 0},
        {"middle", 500},
        {"inside_the_spin_margin", 990},
        {"last_millisecond", 999},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        m_clock.SetUtcMs(FakeTimeSource::UtcMs(2024, 12, 31, 23, 59, 59, row.startMs));
        platform::SystemTime boundary;
        ASSERT_TRUE(Clock::WaitForSecondBoundary(boundary, nullptr));
        // The fake moves only when slept on, by 1 ms in the spin: the wait
        // ends exactly on the boundary, here the year's.
        EXPECT_EQ(boundary.year, 2025);
        EXPECT_EQ(boundary.second, 0);
        EXPECT_EQ(boundary.milliseconds, 0);
        EXPECT_EQ(m_clock.UtcMsNow(), FakeTimeSource::UtcMs(2025, 1, 1, 0, 0, 0, 0));
    }
}

TEST_F(CHighResolutionClockTest, AbandonedBoundaryWaitGivesNoTime)
{
    std::atomic<bool> abandon{true};
    platform::SystemTime boundary;
    boundary.year = 1;
    EXPECT_FALSE(Clock::WaitForSecondBoundary(boundary, &abandon));
    EXPECT_EQ(boundary.year, 1);
}

TEST_F(CHighResolutionClockTest, CalibrationTakesTheBoundaryAndNowCountsNominalTicks)
{
    Clock::Correction = 0.5;
    Clock::Offset = 3.0;
    Clock::Calibrate();
    EXPECT_EQ(Clock::BaseTime, Utc(2024, 5, 17, 10, 30, 1, 0));
    EXPECT_EQ(Clock::BaseCounter, platform::QueryPerformanceCounter());
    EXPECT_EQ(Clock::Correction, 1.0);
    EXPECT_EQ(Clock::Offset, 0.0);

    // 1.234 s later by the counter: BaseTime + 1.234 s at the nominal rate.
    m_clock.Advance(1234);
    const DateTime now = Clock::ClockTimeAt(Clock::CurrentCalibration(), platform::QueryPerformanceCounter());
    EXPECT_NEAR(now, Utc(2024, 5, 17, 10, 30, 2, 234), kMicrosecond);
}

TEST_F(CHighResolutionClockTest, MeasurementMovesTheRateATenthOfTheWayWithoutAJump)
{
    struct Row {
        const char* name;
        double correction;          // in force before
        double clockSeconds;        // what the counter says passed since BaseTime (at that correction)
        double systemSeconds;       // what the system clock says passed
        double expectedCorrection;  // 0.9 * correction + 0.1 * systemSeconds / (clock's own span)
        double expectedOffsetSeconds;
    };
    const Row kRows[] = {
        {"on_time", 1.0, 119.0, 119.0, 1.0, 0.0},
        // The clock 1 s ahead over 119 s: 0.9 + 0.1 * 119 / 120.
        {"one_second_ahead", 1.0, 120.0, 119.0, 0.99916666666666666, 1.0},
        // 1 s behind: 0.9 + 0.1 * 119 / 118, sped up.
        {"one_second_behind", 1.0, 118.0, 119.0, 1.00084745762711864, -1.0},
        // A correction already in force counts: the clock's own span is the
        // counter's ticks times 0.999.
        {"earlier_correction", 0.999, 120.0, 119.88, 0.999 * 0.9 + 0.1 * 119.88 / (120.0 * 0.999), 0.0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const CClockCalibration current{0.0, row.correction, 5000000, Utc(2024, 5, 17, 10, 30, 1, 0)};
        const int64_t counter = current.BaseCounter + static_cast<int64_t>(row.clockSeconds * FakeTimeSource::kFrequency);
        const DateTime systemTime = current.BaseTime + row.systemSeconds * kSecond;
        const CClockCalibration next = Clock::Measure(current, counter, systemTime);
        // DateTime near 2024 resolves 0.6 us: over 119 s the rate is good to ~1e-9.
        EXPECT_NEAR(next.Correction, row.expectedCorrection, 1e-9);
        EXPECT_NEAR(next.Offset, row.expectedOffsetSeconds * kSecond, kMicrosecond);
        EXPECT_EQ(next.BaseCounter, counter);
        EXPECT_EQ(next.BaseTime, systemTime);
        // No jump: at the measuring instant both calibrations give the same time.
        EXPECT_NEAR(Clock::ClockTimeAt(next, counter), Clock::ClockTimeAt(current, counter), kMicrosecond);
    }
}

TEST_F(CHighResolutionClockTest, StepOfTheSystemClockIsFollowedInsteadOfTakenAsRate)
{
    struct Row {
        const char* name;
        double clockSeconds;        // what the counter says passed since BaseTime
        double systemSeconds;       // what the system clock says passed
    };
    const Row kRows[] = {
        // Taken as rates these gave Correction 4.0, -2.0 and 1.07.
        {"set_an_hour_forward", 119.6, 119.6 + 3600.0},
        {"set_an_hour_back", 119.6, 119.6 - 3600.0},
        {"set_ten_seconds_forward", 119.6, 129.6},
        // A clock span of 0 (the counter stood still): an infinite ratio.
        {"counter_stood_still", 0.0, 119.6},
        // Both spans 0: a ratio that is not a number.
        {"nothing_passed", 0.0, 0.0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const CClockCalibration current{0.0, 1.0, 5000000, Utc(2024, 5, 17, 10, 30, 1, 0)};
        const int64_t counter = current.BaseCounter + static_cast<int64_t>(row.clockSeconds * FakeTimeSource::kFrequency);
        const DateTime systemTime = current.BaseTime + row.systemSeconds * kSecond;
        const CClockCalibration next = Clock::Measure(current, counter, systemTime);
        EXPECT_EQ(next.Correction, 1.0);
        EXPECT_EQ(next.Offset, 0.0);
        EXPECT_EQ(next.BaseCounter, counter);
        EXPECT_EQ(next.BaseTime, systemTime);
        EXPECT_EQ(Clock::ClockTimeAt(next, counter), systemTime);
    }
}

TEST_F(CHighResolutionClockTest, WorkerMeasuresAtTheNextBoundaryOrLeavesItsRecordWhenAbandoned)
{
    // The counter ran 1 s fast over the 119 s since the calibration.
    const CClockCalibration current{0.0, 1.0, 1000000, Utc(2024, 5, 17, 10, 28, 1, 0)};
    m_clock.SetUtcMs(FakeTimeSource::UtcMs(2024, 5, 17, 10, 29, 59, 400));
    m_clock.SetCounter(current.BaseCounter + 119 * FakeTimeSource::kFrequency +
                       FakeTimeSource::kFrequency * 4 / 10);   // ...and 0.6 s are still to come
    CClockCalibration record = current;
    EXPECT_EQ(Clock::CalibrationWorker(&record), 0u);
    // Measured at 10:30:00.000 with the counter at 120 s: the 119/120 case.
    EXPECT_EQ(record.BaseTime, Utc(2024, 5, 17, 10, 30, 0, 0));
    EXPECT_NEAR(record.Correction, 0.99916666666666666, 1e-9);
    EXPECT_NEAR(record.Offset, kSecond, kMicrosecond);

    Clock::Recalibrating = true;
    CClockCalibration abandoned = current;
    EXPECT_EQ(Clock::CalibrationWorker(&abandoned), 0u);
    EXPECT_EQ(abandoned.BaseTime, current.BaseTime);
    EXPECT_EQ(abandoned.BaseCounter, current.BaseCounter);
    EXPECT_EQ(abandoned.Correction, current.Correction);
}

TEST(CHighResolutionClock, NoCounterStopsTheStartUp)
{
    FakeTimeSource clock;
    clock.RemoveCounter();
    ScopedLibrary library;
    try {
        Clock::Initialize();
        FAIL() << "no exception";
    } catch (const CException& exception) {
        EXPECT_EQ(std::string(exception.Message().View()), "High performance counter not supported");
    }
    EXPECT_EQ(Clock::TimerThread, nullptr);
    EXPECT_EQ(Clock::Lock, nullptr);
}

} // namespace
