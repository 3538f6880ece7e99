// QvTimerThread.h: the clock's worker, "Timer thread".
//
// It keeps CHighResolutionClock's calibration right. It waits on a power
// queue (platform/PowerNotifications.h: 16 messages of at most 532 bytes,
// power transitions only) and, while one runs, on a periodic measurement
// thread, for at most RecalibrationIntervalMs:
//   - suspend (flag 0x00200000): the clock's Lock is taken once more and kept
//     until the resume, so every reader waits while the device sleeps;
//   - resume (flag 0x00010000) after a suspend: the clock is recalibrated
//     from scratch at the next second boundary and CounterOffset grows by the
//     system-clock time since the last calibration minus what the raw counter
//     counted, so GetCounter counts real time whatever the raw counter did;
//   - a measurement thread ended: its result is installed unless a resume
//     came meanwhile (Recalibrating);
//   - time-out: a measurement thread is started (CalibrationWorker);
//   - a failed wait (the queue was closed at shut-down): the thread ends
//     with error 1.
// The Lock is taken through scope guards only: an exception out of the
// resume recalibration ("EncodeDate: error encoding date") releases every
// level the thread held and clears InSuspend before it leaves Execute.
//
// Unlike other CThread users the thread calibrates the clock (at once, from
// the system time: CHighResolutionClock::CalibrateAtOnce) and starts itself
// in its constructor; the destructor stops it at once by closing the
// power queue.
#pragma once

#include "QvLibC/Base/QvClockCalibration.h"
#include "QvLibC/Base/QvThread.h"
#include "platform/PowerNotifications.h"

#include <atomic>
#include <cstdint>

class CTimerThread : public CThread {
public:
    CTimerThread();
    ~CTimerThread() override;

    void Execute(int32_t& error) override;

    // The wait between periodic measurements; tests shorten it.
    static inline std::atomic<int32_t> RecalibrationIntervalMs{119600};

    platform::PowerQueueHandle PowerQueue = platform::PowerQueueHandle::None;
    platform::PowerNotificationHandle PowerNotifications = platform::PowerNotificationHandle::None;
    std::atomic<bool> InSuspend{false};     // a suspend was reported and no resume yet
    // Wake-ups dealt with so far (each counted once its handling is done):
    // tests and diagnostics learn from it that the thread has caught up.
    std::atomic<uint32_t> HandledWakeUps{0};

private:
    class SuspendHold;

    void HandlePowerMessages(SuspendHold& hold);
    void RecalibrateAfterResume(SuspendHold& hold);
    void StartMeasurement();
    void EndMeasurement();
    void AbandonMeasurement();

    platform::ThreadHandle m_measurement;   // the running measurement thread, if any
    CClockCalibration m_measured;                      // its input and result; outlives it
};
