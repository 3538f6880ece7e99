/*
 * Groups the detector's candidates by port number into probes, then scans in rounds. Each round
 * steps every probe once, and if a port is open, the thread listens for the detector's listen time
 * while handling queued events. Rounds go on until no candidate remains or a stop is asked for,
 * after which the probes are finished on this same thread.
 */
#include "QvLibC/NavMsg/QvNMEADetectorThread.h"

#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/NavMsg/QvNMEADetector.h"
#include "platform/SystemTime.h"

#include <algorithm>

namespace {
constexpr int32_t kDetectorPollMs = 50;
constexpr double kProgressReportSeconds = 0.25;   // at most four reports a second
constexpr float kFullPercent = 100.0F;
}

CNMEADetectorThread::CNMEADetectorThread(CNMEADetector& detector)
    : CThread(nullptr, "NMEADetector"), m_detector(detector)
{
    for (const CNMEADetectorCandidate& candidate : detector.Candidates()) {
        // Candidates for ports 3, 5, 3 give two probes, the first holding two candidates.
        auto found = std::find_if(m_probes.rbegin(), m_probes.rend(),
                                  [&](const auto& probe) { return probe->PortNumber() == candidate.PortNumber; });
        CNMEADetectorProbe* probe = nullptr;
        if (found != m_probes.rend()) {
            probe = found->get();
        } else {
            m_probes.push_back(std::make_unique<CNMEADetectorProbe>(detector, this, candidate.PortNumber));
            probe = m_probes.back().get();
        }
        // The probe is handed the list element's address, not a copy, so the detector's list must
        // stay in place while probes use it.
        probe->AddCandidate(&candidate);
    }
}

// The probes' ports were closed by Execute on this thread; a thread that
// never ran closes them here (their readers post nothing any more).
CNMEADetectorThread::~CNMEADetectorThread() = default;

void CNMEADetectorThread::Execute(int32_t& error)
{
    error = 0;
    ReportProgress(0.0F);
    // Nothing in the loop below lowers this count except Step.
    int32_t remaining = static_cast<int32_t>(m_detector.Candidates().size());
    while (remaining > 0 && !ShouldStop()) {
        int32_t openCount = 0;
        float minFraction = 1.0F;
        float stepFraction = 0.0F;
        for (auto probe = m_probes.rbegin(); probe != m_probes.rend(); ++probe)
            (*probe)->Step(remaining, openCount, minFraction, stepFraction);
        if (openCount > 0) Listen(minFraction, stepFraction);
    }
    // Runs after an early stop too, so it must stay ahead of the return below.
    for (auto probe = m_probes.rbegin(); probe != m_probes.rend(); ++probe) (*probe)->Finish();
    // A stop that came from neither Terminated nor the user still reports 100 percent.
    if (Terminated || m_detector.StoppedByUser()) return;
    ReportProgress(kFullPercent);
}

bool CNMEADetectorThread::ShouldStop() const
{
    return Terminated || m_detector.ShouldStop();
}

void CNMEADetectorThread::Listen(float minFraction, float stepFraction)
{
    const double listenSeconds = m_detector.ListenTime();
    const double secondsPerTick = SecondsPerTick();
    int64_t start = 0;
    CHighResolutionClock::GetCounter(start);
    double elapsed = 0.0;
    double lastReport = 0.0;
    while (elapsed < listenSeconds) {
        if (ShouldStop()) return;
        while (EventQueue->ProcessNextEvent()) {
        }
        if (ShouldStop()) return;                 // a sentence of this pass was the hit
        platform::SleepMilliseconds(kDetectorPollMs);
        int64_t now = 0;
        CHighResolutionClock::GetCounter(now);
        // Measured from the start rather than summed from the sleeps, so late wake-ups add no
        // error.
        elapsed = static_cast<double>(now - start) * secondsPerTick;
        const double share = listenSeconds > 0.0 ? std::min(1.0, elapsed / listenSeconds) : 1.0;
        // With minFraction 0.4, stepFraction 0.2 and half the listen time gone, this gives (0.4 +
        // 0.5 * 0.2) * 100 = 50.
        const auto percent = static_cast<float>((minFraction + share * stepFraction) * kFullPercent);
        m_detector.SetProgress(percent);
        if (m_detector.HasProgressCallback() && elapsed - lastReport > kProgressReportSeconds) {
            QueueToOwner({ThreadEventFunction::Bind<&CNMEADetector::OnProgressEvent>(m_detector)});
            lastReport = elapsed;
        }
    }
}

void CNMEADetectorThread::ReportProgress(float percent)
{
    // Stored before queueing, because the event itself carries no percentage.
    m_detector.SetProgress(percent);
    if (m_detector.HasProgressCallback()) QueueToOwner({ThreadEventFunction::Bind<&CNMEADetector::OnProgressEvent>(m_detector)});
}

// The clock's tick length, or the platform's when the clock was not brought
// up (a scan must still end).
double CNMEADetectorThread::SecondsPerTick()
{
    if (CHighResolutionClock::SecondsPerTick > 0.0) return CHighResolutionClock::SecondsPerTick;
    int64_t frequency = 0;
    // At 10,000,000 ticks a second this gives 1e-7. The last resort must be above 0, or the
    // elapsed time in Listen would never grow.
    return platform::QueryPerformanceFrequency(frequency) && frequency > 0 ? 1.0 / static_cast<double>(frequency)
                                                                            : 1e-9;
}
