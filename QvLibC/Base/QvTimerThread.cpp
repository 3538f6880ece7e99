// Sections: the suspend hold; construction and destruction; the loop; power
// messages; periodic measurements.
#include "QvLibC/Base/QvTimerThread.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHighResolutionClock.h"

#include <cmath>
#include <optional>

namespace {

constexpr int32_t kPowerQueueMessages = 16;
constexpr int32_t kPowerQueueMessageBytes = 532;

// Leaves a critical section for a scope and enters it again at the end (the
// wait of the loop, which must not keep the clock locked).
class CCriticalSectionUnlock {
public:
    explicit CCriticalSectionUnlock(CCriticalSection& section) : m_section(section) { m_section.Leave(); }
    ~CCriticalSectionUnlock() { m_section.Enter(); }
    CCriticalSectionUnlock(const CCriticalSectionUnlock&) = delete;
    CCriticalSectionUnlock& operator=(const CCriticalSectionUnlock&) = delete;

private:
    CCriticalSection& m_section;
};

void RunCalibrationWorker(void* parameter)
{
    CHighResolutionClock::CalibrationWorker(static_cast<CClockCalibration*>(parameter));
}

} // namespace

// ---- the suspend hold ----------------------------------------------------------

// The clock's Lock held once more while the device is suspended. Leaving it
// (or unwinding) also clears InSuspend.
class CTimerThread::SuspendHold {
public:
    explicit SuspendHold(std::atomic<bool>& inSuspend) : m_inSuspend(inSuspend) {}
    ~SuspendHold() { End(); }
    SuspendHold(const SuspendHold&) = delete;
    SuspendHold& operator=(const SuspendHold&) = delete;

    void Begin(CCriticalSection& lock)
    {
        m_lock.emplace(lock);
        m_inSuspend = true;
    }
    // The lock level only; InSuspend stays until End.
    void LeaveLock() { m_lock.reset(); }
    void End()
    {
        m_lock.reset();
        m_inSuspend = false;
    }

private:
    std::atomic<bool>& m_inSuspend;
    std::optional<CCriticalSectionLock> m_lock;
};

// ---- construction and destruction ------------------------------------------------

CTimerThread::CTimerThread() : CThread(nullptr, "Timer thread")
{
    PowerQueue = platform::CreatePowerQueue(kPowerQueueMessages, kPowerQueueMessageBytes);
    PowerNotifications = platform::RequestPowerNotifications(PowerQueue);
    // At once: waiting here for the next second boundary held up the
    // program's start by half a second on average.
    CHighResolutionClock::CalibrateAtOnce();
    Resume();
}

CTimerThread::~CTimerThread()
{
    platform::StopPowerNotifications(PowerNotifications);
    // Closing ends the thread's wait at once. It is done without the clock's
    // Lock, which the thread still holds while the device is suspended (the
    // handle is a number, so the thread cannot meet a freed queue).
    platform::ClosePowerQueue(PowerQueue);
    TerminateAndWait(platform::kWaitForever);
    PowerQueue = platform::PowerQueueHandle::None;
}

// ---- the loop --------------------------------------------------------------------

void CTimerThread::Execute(int32_t& error)
{
    CCriticalSection& lock = *CHighResolutionClock::Lock;
    CCriticalSectionLock held(lock);
    // Declared after `held`, so it is released first on every way out.
    SuspendHold hold(InSuspend);
    struct MeasurementStop {
        ~MeasurementStop() { thread.AbandonMeasurement(); }
        CTimerThread& thread;
    } stop{*this};

    while (!Terminated) {
        platform::PowerQueueWait wait;
        {
            CCriticalSectionUnlock unlocked(lock);
            wait = platform::WaitForPowerQueue(PowerQueue, m_measurement.get(), RecalibrationIntervalMs);
        }
        switch (wait) {
        case platform::PowerQueueWait::Readable: HandlePowerMessages(hold); break;
        case platform::PowerQueueWait::ThreadEnded: EndMeasurement(); break;
        case platform::PowerQueueWait::TimedOut:
            CHighResolutionClock::Recalibrating = false;
            StartMeasurement();
            break;
        case platform::PowerQueueWait::Failed:
            hold.End();
            error = 1;
            Terminated = true;
            break;
        }
        ++HandledWakeUps;
    }
}

// ---- power messages ----------------------------------------------------------------

void CTimerThread::HandlePowerMessages(SuspendHold& hold)
{
    platform::PowerMessage message;
    while (platform::ReadPowerMessage(PowerQueue, message)) {
        if (message.message != platform::kPowerTransitionMessage) continue;
        if ((message.flags & platform::kPowerFlagSuspend) != 0 && !InSuspend) hold.Begin(*CHighResolutionClock::Lock);
        if ((message.flags & platform::kPowerFlagOn) != 0 && InSuspend) RecalibrateAfterResume(hold);
    }
}

void CTimerThread::RecalibrateAfterResume(SuspendHold& hold)
{
    using Clock = CHighResolutionClock;
    hold.LeaveLock();                         // the loop's own level stays held
    struct EndSuspend {
        ~EndSuspend() { hold.End(); }
        SuspendHold& hold;
    } endSuspend{hold};

    const DateTime oldBaseTime = Clock::BaseTime;
    const int64_t oldBaseCounter = Clock::BaseCounter;
    Clock::Recalibrating = true;
    platform::SystemTime boundary;
    Clock::WaitForSecondBoundary(boundary, nullptr);
    const int64_t counter = platform::QueryPerformanceCounter();
    const DateTime now = SystemTimeToDateTime(boundary);      // throws "EncodeDate: error encoding date"
    Clock::InstallCalibration(CClockCalibration{0.0, 1.0, counter, now});
    const auto ticks = static_cast<int64_t>(
        std::floor((now - oldBaseTime) * kSecondsPerDay * static_cast<double>(Clock::Frequency) + 0.5));
    Clock::CounterOffset += ticks - counter + oldBaseCounter;
}

// ---- periodic measurements -----------------------------------------------------------

void CTimerThread::StartMeasurement()
{
    // A measurement still running after a whole interval (a system clock
    // that stands still) keeps its record; no second one is started.
    if (m_measurement != nullptr) return;
    m_measured = CHighResolutionClock::CurrentCalibration();
    uint32_t threadId = 0;
    m_measurement = platform::CreateSuspendedThread(&RunCalibrationWorker, &m_measured, threadId);
    if (m_measurement != nullptr) platform::ResumeThread(m_measurement.get());
}

void CTimerThread::EndMeasurement()
{
    platform::WaitForThread(m_measurement.get(), platform::kWaitForever);   // it has ended: returns at once
    if (!CHighResolutionClock::Recalibrating) CHighResolutionClock::InstallCalibration(m_measured);
    m_measurement.reset();
}

void CTimerThread::AbandonMeasurement()
{
    if (m_measurement == nullptr) return;
    CHighResolutionClock::Recalibrating = true;
    platform::WaitForThread(m_measurement.get(), platform::kWaitForever);
    m_measurement.reset();
}
