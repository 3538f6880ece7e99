#include "QvLibC/Base/QvHighResolutionClock.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvTimerThread.h"

#include <algorithm>
#include <cmath>

namespace {

// The boundary wait sleeps until this close to the next second, then spins:
// a host sleep may overshoot by a little, and a fake clock only moves when
// slept on.
constexpr int32_t kSpinMarginMs = 20;
// Longest single sleep of the boundary wait, so that an abandoned periodic
// measurement (shut-down, resume) ends soon.
constexpr int32_t kSleepSliceMs = 50;
constexpr int32_t kMillisecondsPerSecond = 1000;

// The new Correction: this much of the old one plus this much of the measured rate.
constexpr double kOldRateWeight = 0.9;
constexpr double kMeasuredRateWeight = 0.1;
// A measured rate further than this from 1 is no drift of the counter (its
// crystal is off by parts per million) but a step of the system clock: the
// user or a time service set it.
constexpr double kMaxRateDeviation = 0.05;

} // namespace

void CHighResolutionClock::Initialize()
{
    int64_t frequency = 0;
    if (!platform::QueryPerformanceFrequency(frequency) || frequency <= 0)
        throw CException(CStr("High performance counter not supported"));
    Frequency = frequency;
    SecondsPerTick = 1.0 / static_cast<double>(Frequency);
    RegisterExitProcedure(&Release);
    CounterOffset = 0;
    Recalibrating = false;
    Lock = new CCriticalSection();
    TimerThread = new CTimerThread();
}

void CHighResolutionClock::Release()
{
    delete TimerThread;
    TimerThread = nullptr;
    delete Lock;
    Lock = nullptr;
}

DateTime CHighResolutionClock::Now()
{
    if (Lock == nullptr) return SystemTimeToDateTime(platform::GetSystemTimeUtc());
    CCriticalSectionLock guard(*Lock);
    return ClockTimeAt(CurrentCalibration(), platform::QueryPerformanceCounter());
}

void CHighResolutionClock::GetCounter(int64_t& counter)
{
    if (Lock == nullptr) {
        counter = platform::QueryPerformanceCounter();
        return;
    }
    CCriticalSectionLock guard(*Lock);
    counter = platform::QueryPerformanceCounter() + CounterOffset;
}

void CHighResolutionClock::Calibrate()
{
    platform::SystemTime boundary;
    WaitForSecondBoundary(boundary, nullptr);
    const int64_t counter = platform::QueryPerformanceCounter();
    BaseTime = SystemTimeToDateTime(boundary);
    BaseCounter = counter;
    Correction = 1.0;
    Offset = 0.0;
}

void CHighResolutionClock::CalibrateAtOnce()
{
    const platform::SystemTime now = platform::GetSystemTimeUtc();
    const int64_t counter = platform::QueryPerformanceCounter();
    BaseTime = SystemTimeToDateTime(now);
    BaseCounter = counter;
    Correction = 1.0;
    Offset = 0.0;
}

uint32_t CHighResolutionClock::CalibrationWorker(CClockCalibration* result)
{
    platform::SystemTime boundary;
    if (!WaitForSecondBoundary(boundary, &Recalibrating)) return 0;
    const int64_t counter = platform::QueryPerformanceCounter();
    if (Recalibrating) return 0;
    DateTime systemTime = 0.0;
    // A system time that cannot be encoded gives no measurement; the
    // next one, two minutes on, tries again.
    if (!TryEncodeDateTime(boundary.year, boundary.month, boundary.day, boundary.hour, boundary.minute,
                           boundary.second, boundary.milliseconds, systemTime))
        return 0;
    *result = Measure(*result, counter, systemTime);
    return 0;
}

bool CHighResolutionClock::WaitForSecondBoundary(platform::SystemTime& boundary, const std::atomic<bool>* abandon)
{
    const uint16_t startSecond = platform::GetSystemTimeUtc().second;
    for (;;) {
        const platform::SystemTime now = platform::GetSystemTimeUtc();
        if (now.second != startSecond) {
            boundary = now;
            return true;
        }
        if (abandon != nullptr && abandon->load()) return false;
        const int32_t untilBoundary = kMillisecondsPerSecond - now.milliseconds;
        platform::SleepMilliseconds(untilBoundary > kSpinMarginMs ? std::min(untilBoundary - kSpinMarginMs, kSleepSliceMs)
                                                                  : 0);
    }
}

DateTime CHighResolutionClock::ClockTimeAt(const CClockCalibration& calibration, int64_t counter)
{
    const double elapsed =
        static_cast<double>(counter - calibration.BaseCounter) * calibration.Correction * SecondsPerTick / kSecondsPerDay;
    return elapsed + (calibration.Offset + calibration.BaseTime);
}

CClockCalibration CHighResolutionClock::Measure(const CClockCalibration& current, int64_t counter, DateTime systemTime)
{
    const DateTime clockTime = ClockTimeAt(current, counter);
    const double drift = clockTime - systemTime;
    const double spanSystem = systemTime - current.BaseTime;
    const double spanClock = spanSystem + drift;
    const double ratio = spanSystem / spanClock;
    // Taken as a rate, a step would make the clock run hours fast or stand
    // nearly still for many intervals (an hour forward sets Correction to
    // 4.0). Instead the clock follows the system time at once, as after a
    // resume. The negated test also catches a NaN ratio.
    if (!(std::fabs(ratio - 1.0) <= kMaxRateDeviation)) return CClockCalibration{0.0, 1.0, counter, systemTime};
    CClockCalibration next;
    next.Offset = drift;
    next.Correction = current.Correction * kOldRateWeight + ratio * kMeasuredRateWeight;
    next.BaseCounter = counter;
    next.BaseTime = systemTime;
    return next;
}

CClockCalibration CHighResolutionClock::CurrentCalibration()
{
    return CClockCalibration{Offset, Correction, BaseCounter, BaseTime};
}

void CHighResolutionClock::InstallCalibration(const CClockCalibration& calibration)
{
    Offset = calibration.Offset;
    Correction = calibration.Correction;
    BaseCounter = calibration.BaseCounter;
    BaseTime = calibration.BaseTime;
}
