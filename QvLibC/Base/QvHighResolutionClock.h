// QvHighResolutionClock.h: the process-wide clock.
//
// Now answers the current UTC time as a DateTime (days since 1899-12-30) with
// the resolution of the performance counter; GetCounter answers the counter
// itself (ticks of Frequency per second), shifted so that it keeps counting
// real time across a suspension of the device. The clock's calibration maps
// counter ticks onto the system's UTC clock; its timer thread (QvTimerThread.h,
// "Timer thread") keeps the mapping right: every 119.6 s it measures the
// counter against the system clock and moves the rate a tenth of the way
// towards the measured one, without a jump; after a resume, or when the
// system clock was set, it recalibrates from scratch.
//
// One process-wide record: the fields below are read directly (the AIS code
// reads Frequency and SecondsPerTick). Lock guards every field; the timer
// thread holds it whenever it is not waiting, and once more while the device
// is suspended, so readers block rather than see a stale calibration.
//
// Time comes from platform/SystemTime.h, so tests run the clock on a fake.
#pragma once

#include "QvLibC/Base/QvClockCalibration.h"
#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvDateTime.h"
#include "platform/SystemTime.h"

#include <atomic>
#include <cstdint>

class CTimerThread;

class CHighResolutionClock {
public:
    CHighResolutionClock() = delete;

    // Step 8 of LibraryInitialize: throws "High performance counter not
    // supported" without a counter; registers Release, makes the Lock and
    // the timer thread, which calibrates at once (CalibrateAtOnce) and
    // starts itself. Nothing here waits.
    static void Initialize();
    // Exit procedure: stops and deletes the timer thread, then the Lock.
    static void Release();

    // Under Lock: ClockTimeAt(the calibration, the raw counter). Before
    // Initialize (or after Release) the system time itself.
    static DateTime Now();
    // Under Lock: the raw counter + CounterOffset (the raw counter alone
    // before Initialize).
    static void GetCounter(int64_t& counter);

    // Full calibration at a second boundary, without the Lock: waits for the
    // next second boundary, then BaseTime = that system time, BaseCounter =
    // the counter read right after, Correction 1, Offset 0.
    static void Calibrate();
    // The start-up calibration, without the Lock (the timer thread's
    // constructor): BaseTime = the system time now with the milliseconds the
    // host reports, BaseCounter = the counter read right after, Correction 1,
    // Offset 0. It does not wait for a second boundary: the host's system
    // time carries real milliseconds, so this is within a millisecond of
    // what the boundary would give, and the periodic measurements work that
    // off like any drift, without a jump (Measure).
    static void CalibrateAtOnce();

    // The periodic measurement, on its own short-lived thread. `result`
    // holds the calibration in force when the thread was started (the timer
    // thread copies it under Lock) and receives the proposed one; when the
    // wait is abandoned (Recalibrating set) or the system time cannot be
    // encoded, it is left as it was, so installing it changes nothing.
    static uint32_t CalibrationWorker(CClockCalibration* result);

    // Waits until the UTC system time enters a new second and gives the time
    // of that last reading (its milliseconds as the system reports them).
    // Sleeps until shortly before the boundary, then spins, so that it ends
    // on a fake clock too. False, without a time, once *abandon is set.
    static bool WaitForSecondBoundary(platform::SystemTime& boundary, const std::atomic<bool>* abandon);

    // The clock's time at raw counter value c under `calibration`; the
    // formula of QvClockCalibration.h, evaluated in that order.
    static DateTime ClockTimeAt(const CClockCalibration& calibration, int64_t counter);

    // One periodic measurement at raw counter c with system time tSys:
    //   tClock = ClockTimeAt(current, c); drift = tClock - tSys;
    //   spanSys = tSys - BaseTime; spanClock = spanSys + drift;
    //   Offset = drift, Correction = Correction * 0.9 + spanSys / spanClock * 0.1,
    //   BaseCounter = c, BaseTime = tSys
    // so the new calibration starts at the clock's own value (no jump). A
    // ratio spanSys / spanClock more than 5 % from 1 is a step of the system
    // clock, not drift: then the result is a full calibration at (c, tSys),
    // Offset 0, Correction 1, and the clock jumps to the system time.
    static CClockCalibration Measure(const CClockCalibration& current, int64_t counter, DateTime systemTime);

    // The calibration fields as one record, and the reverse; caller holds Lock.
    static CClockCalibration CurrentCalibration();
    static void InstallCalibration(const CClockCalibration& calibration);

    // Set while a resume recalibration runs or has run since the last
    // periodic measurement started; a measurement that sees it is dropped.
    static inline std::atomic<bool> Recalibrating{false};
    static inline DateTime BaseTime = 0.0;
    static inline int64_t BaseCounter = 0;
    static inline double Correction = 1.0;
    static inline double Offset = 0.0;
    static inline CCriticalSection* Lock = nullptr;
    static inline CTimerThread* TimerThread = nullptr;
    static inline double SecondsPerTick = 0.0;    // 1 / Frequency
    static inline int64_t Frequency = 0;          // counter ticks per second
    static inline int64_t CounterOffset = 0;      // added to the raw counter by GetCounter
};
