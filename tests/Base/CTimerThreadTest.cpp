// The clock's timer thread on a fake clock, driven by power notifications:
// the start-up calibration, the clock locked while suspended, one
// recalibration for a suspend and resume in one batch, a frozen counter
// across a 10-minute suspension, periodic measurements, a resume whose
// system time cannot be encoded, and a shut-down that ends the wait at once.
//
// The test meets the thread through the clock's Lock and its count of
// handled wake-ups: the thread takes the Lock after every wake-up, so holding
// it while posting puts the messages in one batch, and the count tells when
// the thread has dealt with them.
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvTimerThread.h"

#include "platform/PowerNotifications.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace {

using Clock = CHighResolutionClock;

constexpr double kSecond = 1.0 / 86400.0;     // in days
constexpr double kMillisecond = kSecond / 1000.0;

DateTime Utc(int year, int month, int day, int hour, int minute, int second, int ms)
{
    DateTime value = 0.0;
    EXPECT_TRUE(TryEncodeDateTime(static_cast<uint16_t>(year), static_cast<uint16_t>(month),
                                  static_cast<uint16_t>(day), static_cast<uint16_t>(hour),
                                  static_cast<uint16_t>(minute), static_cast<uint16_t>(second),
                                  static_cast<uint16_t>(ms), value));
    return value;
}

// Yields until `done` holds. The deadline only turns a broken thread into a
// failure instead of a hung test; nothing is timed.
void WaitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the timer thread did not get there";
        std::this_thread::yield();
    }
}

// True when the clock's Lock is free (nobody holds it now).
bool ClockLockIsFree()
{
    if (!Clock::Lock->TryEnter()) return false;
    Clock::Lock->Leave();
    return true;
}

// Reads the clock record under its Lock: the thread has finished what it was
// doing when this returns.
CClockCalibration CalibrationUnderLock()
{
    CCriticalSectionLock guard(*Clock::Lock);
    return Clock::CurrentCalibration();
}

class CTimerThreadTest : public ::testing::Test {
protected:
    // The clock starts on a second, where the device's start-up calibration
    // would have placed it too.
    CTimerThreadTest()
        : m_clock(FakeTimeSource::UtcMs(2024, 5, 17, 10, 30, 1, 0)),
          m_library({{StartupSlot::HighResolutionClockInitialize, {&CHighResolutionClock::Initialize}}})
    {
    }

    CTimerThread& Thread() { return *Clock::TimerThread; }

    // Sends the notifications, several while holding the clock's Lock so
    // that the thread reads them as one batch (a single one without: the
    // Lock is the suspended thread's), and waits until it has handled them.
    void SendBatch(std::initializer_list<uint32_t> flags)
    {
        const uint32_t handled = Thread().HandledWakeUps;
        {
            std::optional<CCriticalSectionLock> guard;
            if (flags.size() > 1) guard.emplace(*Clock::Lock);
            for (const uint32_t flag : flags) platform::SendPowerNotification(flag);
        }
        WaitFor([&] { return Thread().HandledWakeUps > handled; });
        EXPECT_EQ(Thread().HandledWakeUps, handled + 1);      // one wake-up for the batch
    }

    FakeTimeSource m_clock;
    ScopedLibrary m_library;
};

TEST_F(CTimerThreadTest, StartUpCalibratesAtOnceAndNamesTheThread)
{
    ASSERT_NE(Clock::TimerThread, nullptr);
    EXPECT_EQ(m_clock.UtcMsNow(), FakeTimeSource::UtcMs(2024, 5, 17, 10, 30, 1, 0)) << "the start-up slept";
    EXPECT_EQ(Clock::Frequency, FakeTimeSource::kFrequency);
    EXPECT_EQ(Clock::SecondsPerTick, 1.0 / FakeTimeSource::kFrequency);
    const CClockCalibration calibration = CalibrationUnderLock();
    EXPECT_EQ(calibration.BaseTime, Utc(2024, 5, 17, 10, 30, 1, 0));
    EXPECT_EQ(calibration.Correction, 1.0);
    EXPECT_EQ(calibration.Offset, 0.0);
    CStr name;
    GetThreadName(Thread().ThreadId, name);
    EXPECT_EQ(name, "Timer thread");

    m_clock.Advance(2500);
    EXPECT_NEAR(Clock::Now(), Utc(2024, 5, 17, 10, 30, 3, 500), kMillisecond);
    int64_t counter = 0;
    Clock::GetCounter(counter);
    EXPECT_EQ(counter, platform::QueryPerformanceCounter());     // no offset yet
}

TEST_F(CTimerThreadTest, SuspendAndResumeInOneBatchRecalibrateOnce)
{
    m_clock.SetUtcMs(FakeTimeSource::UtcMs(2024, 5, 17, 10, 40, 0, 500));
    SendBatch({platform::kPowerFlagSuspend, platform::kPowerFlagOn});
    // One boundary wait: two recalibrations would have ended at 10:40:02.
    EXPECT_EQ(CalibrationUnderLock().BaseTime, Utc(2024, 5, 17, 10, 40, 1, 0));
    EXPECT_EQ(m_clock.UtcMsNow(), FakeTimeSource::UtcMs(2024, 5, 17, 10, 40, 1, 0));
    EXPECT_FALSE(Thread().InSuspend);
    EXPECT_TRUE(Clock::Recalibrating);
    // The Lock went back to the loop's one level, which the thread gives up
    // while it waits: the clock can be read.
    WaitFor(ClockLockIsFree);
    EXPECT_NEAR(Clock::Now(), Utc(2024, 5, 17, 10, 40, 1, 0), kMillisecond);
}

TEST_F(CTimerThreadTest, ClockStaysLockedWhileSuspendedAndCountsTheSuspensionAfterwards)
{
    m_clock.Advance(1000);
    int64_t before = 0;
    Clock::GetCounter(before);
    const CClockCalibration calibration = CalibrationUnderLock();

    SendBatch({platform::kPowerFlagSuspend});
    EXPECT_TRUE(Thread().InSuspend);
    EXPECT_FALSE(ClockLockIsFree());              // readers wait while the device sleeps

    // Ten minutes asleep (less the half second the resume then waits for
    // the next boundary); the device's counter stood still.
    m_clock.FreezeCounter(true);
    m_clock.Advance(599500);
    m_clock.FreezeCounter(false);
    SendBatch({platform::kPowerFlagOn});
    EXPECT_FALSE(Thread().InSuspend);
    WaitFor(ClockLockIsFree);

    int64_t after = 0;
    Clock::GetCounter(after);
    // The counter as read moved by the system-clock time at the nominal
    // frequency: 10:30:02 to the resume's boundary at 10:40:02. (Within a
    // few ticks: DateTime differences resolve 0.6 us.)
    const double seconds = static_cast<double>(after - before) / FakeTimeSource::kFrequency;
    EXPECT_NEAR(seconds, 600.0, 1e-5);
    const double sinceCalibration = (CalibrationUnderLock().BaseTime - calibration.BaseTime) / kSecond;
    EXPECT_NEAR(static_cast<double>(after - calibration.BaseCounter) / FakeTimeSource::kFrequency, sinceCalibration,
                1.0 / FakeTimeSource::kFrequency);
    EXPECT_NEAR(Clock::Now() * 86400000.0, Utc(2024, 5, 17, 10, 40, 2, 0) * 86400000.0, 1.0);
}

TEST_F(CTimerThreadTest, OtherMessagesAndAResumeWithoutSuspendChangeNothing)
{
    const CClockCalibration calibration = CalibrationUnderLock();
    const int reads = m_clock.SystemTimeReads();
    const uint32_t handled = Thread().HandledWakeUps;
    {
        CCriticalSectionLock guard(*Clock::Lock);
        platform::WritePowerMessage(Thread().PowerQueue, {7, platform::kPowerFlagSuspend});
        platform::SendPowerNotification(platform::kPowerFlagOn);
    }
    WaitFor([&] { return Thread().HandledWakeUps > handled; });
    EXPECT_EQ(m_clock.SystemTimeReads(), reads);      // no recalibration looked at the time
    WaitFor(ClockLockIsFree);
    const CClockCalibration now = CalibrationUnderLock();
    EXPECT_EQ(now.BaseTime, calibration.BaseTime);
    EXPECT_EQ(now.BaseCounter, calibration.BaseCounter);
    EXPECT_FALSE(Thread().InSuspend);
}

TEST_F(CTimerThreadTest, PeriodicMeasurementsOnAnAccurateCounterKeepTheRate)
{
    const CClockCalibration start = CalibrationUnderLock();
    CTimerThread::RecalibrationIntervalMs = 1;
    platform::WritePowerMessage(Thread().PowerQueue, {7, 0});     // ends the long wait in force
    // Each measurement waits for the next boundary on the fake: BaseTime
    // moves a whole second at a time.
    WaitFor([&] { return CalibrationUnderLock().BaseTime >= start.BaseTime + 3 * kSecond - kMillisecond; });
    CTimerThread::RecalibrationIntervalMs = 119600;
    const CClockCalibration now = CalibrationUnderLock();
    // Each span is about a second here, which DateTime resolves to 0.6 us
    // and the fake counter to a tick.
    EXPECT_NEAR(now.Correction, 1.0, 1e-6);
    EXPECT_NEAR(now.Offset, 0.0, kMillisecond / 100);
    EXPECT_NE(now.BaseCounter, start.BaseCounter);
}

TEST_F(CTimerThreadTest, ResumeWithAnUnencodableTimeReleasesTheClockAndShowsTheFailure)
{
    SendBatch({platform::kPowerFlagSuspend});
    m_clock.SetUtcMs(FakeTimeSource::UtcMs(9999, 12, 31, 23, 59, 59, 500));     // the boundary is in year 10000
    platform::SendPowerNotification(platform::kPowerFlagOn);
    WaitFor([this] { return Thread().Finished.load(); });
    EXPECT_FALSE(Thread().InSuspend);
    EXPECT_TRUE(ClockLockIsFree());               // both levels released by the unwinding
    EXPECT_EQ(Thread().Error, 1);

    CapturedMessageBoxes boxes;
    PumpQueuedMessages();                         // the thread's completion, on its owner
    const std::vector<CapturedMessageBox> shown = boxes.Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "EncodeDate: error encoding date");
}

TEST(CTimerThread, StartUpInsideASecondIsUsableAtOnceAndTheFirstMeasurementNeitherJumpsNorGoesBack)
{
    // 750 ms before the next second: the device's start-up waited for it.
    FakeTimeSource clock(FakeTimeSource::UtcMs(2024, 5, 17, 10, 30, 0, 250));
    ScopedLibrary library({{StartupSlot::HighResolutionClockInitialize, {&CHighResolutionClock::Initialize}}});
    EXPECT_EQ(clock.UtcMsNow(), FakeTimeSource::UtcMs(2024, 5, 17, 10, 30, 0, 250)) << "the start-up slept";
    const CClockCalibration start = CalibrationUnderLock();
    EXPECT_EQ(start.BaseTime, Utc(2024, 5, 17, 10, 30, 0, 250));
    EXPECT_EQ(start.Correction, 1.0);
    EXPECT_EQ(start.Offset, 0.0);

    // Measurements one after another, each at the next boundary, while the
    // clock is read: every reading lies between the system times before and
    // after it (no jump) and none is below the one before (never back).
    CTimerThread::RecalibrationIntervalMs = 1;
    platform::WritePowerMessage(Clock::TimerThread->PowerQueue, {7, 0});    // ends the long wait in force
    DateTime previous = 0.0;
    int32_t readings = 0;
    while (CalibrationUnderLock().BaseTime < start.BaseTime + 3 * kSecond - kMillisecond) {
        const DateTime before = (static_cast<double>(clock.UtcMsNow()) / 86400000.0) + 25569.0;
        const DateTime now = Clock::Now();
        const DateTime after = (static_cast<double>(clock.UtcMsNow()) / 86400000.0) + 25569.0;
        ASSERT_GE(now, previous) << "reading " << readings;
        ASSERT_GE(now, before - kMillisecond / 100) << "reading " << readings;
        ASSERT_LE(now, after + kMillisecond / 100) << "reading " << readings;
        previous = now;
        ++readings;
        std::this_thread::yield();
    }
    CTimerThread::RecalibrationIntervalMs = 119600;
    EXPECT_NEAR(CalibrationUnderLock().Correction, 1.0, 1e-6);
}

TEST(CTimerThread, ShutDownEndsTheWaitAtOnce)
{
    // The thread waits for 119.6 s between measurements; closing its queue
    // must end that wait, or this test would take two minutes.
    FakeTimeSource clock;
    for (int run = 0; run < 3; ++run) {
        ScopedLibrary library({{StartupSlot::HighResolutionClockInitialize, {&CHighResolutionClock::Initialize}}});
        ASSERT_NE(Clock::TimerThread, nullptr);
    }
    EXPECT_EQ(Clock::TimerThread, nullptr);
    EXPECT_EQ(Clock::Lock, nullptr);
}

TEST(CTimerThread, ShutDownWhileSuspendedDoesNotHang)
{
    FakeTimeSource clock;
    ScopedLibrary library({{StartupSlot::HighResolutionClockInitialize, {&CHighResolutionClock::Initialize}}});
    platform::SendPowerNotification(platform::kPowerFlagSuspend);
    WaitFor([] { return Clock::TimerThread->InSuspend.load(); });
}

} // namespace
