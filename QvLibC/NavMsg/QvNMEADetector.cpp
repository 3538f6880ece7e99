#include "QvLibC/NavMsg/QvNMEADetector.h"

#include "QvLibC/NavMsg/QvNMEADetectorThread.h"
#include "platform/Threads.h"

#include <algorithm>

CNMEADetector::CNMEADetector() = default;

// A running worker is stopped and waited for without limit: it closes every
// probe port on its way out. Its end is then taken as a normal end, except
// that no callback runs any more (their owner is going away).
CNMEADetector::~CNMEADetector()
{
    if (!m_worker) return;
    {
        CCriticalSectionLock guard(m_lock);
        m_progress = {};
        m_finished = {};
    }
    m_destroying = true;                          // its completion event, drained below, leaves the end to us
    m_worker->TerminateAndWait(platform::kWaitForever);
    Finish(false);
}

void CNMEADetector::SetFinishedCallback(Callback finished)
{
    CCriticalSectionLock guard(m_lock);
    if (!m_running) m_finished = finished;
}

void CNMEADetector::SetProgressCallback(Callback progress)
{
    CCriticalSectionLock guard(m_lock);
    if (!m_running) m_progress = progress;
}

void CNMEADetector::SetListenTime(float seconds)
{
    CCriticalSectionLock guard(m_lock);
    if (!m_running) m_listenTime = seconds;
}

void CNMEADetector::AddSentence(uint32_t formatterId)
{
    CCriticalSectionLock guard(m_lock);
    if (!m_running) InsertSorted(m_sentences, formatterId);
}

void CNMEADetector::AddTalker(uint32_t talkerId)
{
    CCriticalSectionLock guard(m_lock);
    if (!m_running) InsertSorted(m_talkers, talkerId);
}

void CNMEADetector::InsertCandidate(const CNMEADetectorCandidate& candidate)
{
    CCriticalSectionLock guard(m_lock);
    if (!m_running) m_candidates.push_back(candidate);
}

void CNMEADetector::ClearCandidates()
{
    CCriticalSectionLock guard(m_lock);
    if (!m_running) m_candidates.clear();
}

void CNMEADetector::Start()
{
    CCriticalSectionLock guard(m_lock);
    if (m_running) return;
    m_results.clear();
    m_found = false;
    m_stoppedByUser = false;
    m_stopAtFirstHit = true;
    if (m_candidates.empty()) return;
    m_running = true;
    m_worker = std::make_unique<CNMEADetectorThread>(*this);
    m_worker->OnTerminate = CThread::CompletionCallback::Bind<&CNMEADetector::OnThreadFinished>(*this);
    m_worker->Resume();
}

// The worker sees the mark at its next poll as it sees a hit. Not through
// CThread::Terminate: a thread terminated before it first ran ends without
// its completion event, and the detector would count as running for good.
void CNMEADetector::StopByUser()
{
    CCriticalSectionLock guard(m_lock);
    if (m_running) m_stoppedByUser = true;
}

float CNMEADetector::Progress() const
{
    CCriticalSectionLock guard(m_lock);
    return m_progressPercent;
}

bool CNMEADetector::IsRunning() const
{
    CCriticalSectionLock guard(m_lock);
    return m_running;
}

float CNMEADetector::ListenTime() const
{
    CCriticalSectionLock guard(m_lock);
    return m_listenTime;
}

bool CNMEADetector::StoppedByUser() const
{
    CCriticalSectionLock guard(m_lock);
    return m_stoppedByUser;
}

std::vector<CNMEADetectorCandidate> CNMEADetector::Results() const
{
    CCriticalSectionLock guard(m_lock);
    return m_results;
}

bool CNMEADetector::IsSentenceAccepted(uint32_t talker, uint32_t sentence)
{
    CCriticalSectionLock guard(m_lock);
    const bool listed = (m_talkers.empty() || Contains(m_talkers, talker)) &&
                        (m_sentences.empty() || Contains(m_sentences, sentence));
    if (!listed || !m_stopAtFirstHit) return listed;
    const bool first = !m_found;
    m_found = true;
    return first;
}

bool CNMEADetector::ShouldStop() const
{
    CCriticalSectionLock guard(m_lock);
    return (m_found && m_stopAtFirstHit) || m_stoppedByUser;
}

void CNMEADetector::SetProgress(float percent)
{
    CCriticalSectionLock guard(m_lock);
    m_progressPercent = percent;
}

bool CNMEADetector::HasProgressCallback() const
{
    CCriticalSectionLock guard(m_lock);
    return static_cast<bool>(m_progress);
}

void CNMEADetector::OnProgressEvent(CThread*)
{
    Callback progress;
    {
        CCriticalSectionLock guard(m_lock);
        progress = m_progress;
    }
    progress(this);
}

void CNMEADetector::OnThreadFinished(CThread*, int32_t, CException*, bool&)
{
    if (!m_destroying) Finish(true);
}

// On the owner's thread once the worker has ended: the hits become the
// results, the worker goes.
void CNMEADetector::Finish(bool notify)
{
    // The completion event is the worker's last act; joining it here is short.
    if (!m_worker) return;
    if (m_worker->Handle != nullptr) platform::WaitForThread(m_worker->Handle.get(), platform::kWaitForever);
    Callback finished;
    {
        CCriticalSectionLock guard(m_lock);
        const auto& probes = m_worker->Probes();
        for (auto probe = probes.rbegin(); probe != probes.rend(); ++probe)
            if (const CNMEADetectorCandidate* hit = (*probe)->Hit()) m_results.push_back(*hit);
        m_running = false;
        finished = m_finished;
    }
    m_worker.reset();
    if (notify) finished(this);
}

bool CNMEADetector::Contains(const std::vector<uint32_t>& sorted, uint32_t value)
{
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

void CNMEADetector::InsertSorted(std::vector<uint32_t>& sorted, uint32_t value)
{
    sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), value), value);
}
