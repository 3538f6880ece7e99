// QvNMEADetector.h: finds the serial port and line settings on which an
// NMEA 0183 instrument talks.
//
// The owner lists candidates (port and line settings) and the sentence
// identifiers that count as proof ("GGA" = NMEAFormatterId("GGA"); none:
// every sentence), then calls Start. A worker thread ("NMEADetector") drives
// one probe per port: all ports listen at once, each trying its candidates
// one after the other for ListenTime seconds each. The scan ends at the
// first accepted sentence or when every candidate has been tried; progress
// (percent, 0 .. 100) and the end reach the owner's thread through the two
// callbacks. The results are the candidates on which accepted sentences
// arrived.
//
// Threads: the owner (the user-interface thread) calls every public member;
// the worker and the probe ports' readers touch the probes only. The lock
// guards what both sides read: the sets, the found flag, the progress, the
// running flag, the callbacks and the listen time. Destroying a running
// detector stops the worker, which closes every probe port before it ends,
// and waits for it.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/NavMsg/QvNMEADetectorCandidate.h"

#include <cstdint>
#include <memory>
#include <vector>

class CNMEADetectorThread;
class CThread;
class CException;

class CNMEADetector : public CObject {
public:
    // Called with the detector, on the owner's thread.
    using Callback = CCallback<void(CNMEADetector* detector)>;

    CNMEADetector();
    ~CNMEADetector() override;
    CNMEADetector(const CNMEADetector&) = delete;
    CNMEADetector& operator=(const CNMEADetector&) = delete;

    // Ignored while running.
    void SetFinishedCallback(Callback finished);
    void SetProgressCallback(Callback progress);
    void SetListenTime(float seconds);
    // Only while not running: the sets and the candidates.
    void AddSentence(uint32_t formatterId);
    void AddTalker(uint32_t talkerId);
    void InsertCandidate(const CNMEADetectorCandidate& candidate);
    void ClearCandidates();

    // Clears the results and the stopped-by-user flag; with candidates
    // starts the worker. Nothing while running.
    void Start();
    // The user cancelled: while running, marks the run as stopped by the
    // user, which stops the worker (it closes its ports within one poll and
    // skips its 100 % report; the end is reported as usual). Nothing when
    // not running.
    void StopByUser();

    // Under the lock.
    float Progress() const;
    bool IsRunning() const;
    float ListenTime() const;
    bool StoppedByUser() const;
    std::vector<CNMEADetectorCandidate> Results() const;
    const std::vector<CNMEADetectorCandidate>& Candidates() const { return m_candidates; }

    // The worker's side (under the lock): whether a sentence counts; with
    // stop-at-first-hit only the first accepted sentence of a run does.
    bool IsSentenceAccepted(uint32_t talker, uint32_t sentence);
    // Stop asked for: a hit with stop-at-first-hit, or the user's stop.
    bool ShouldStop() const;
    void SetProgress(float percent);
    bool HasProgressCallback() const;

    // Events on the owner's thread.
    void OnProgressEvent(CThread* sender);
    void OnThreadFinished(CThread* thread, int32_t error, CException* exception, bool& handled);

private:
    static bool Contains(const std::vector<uint32_t>& sorted, uint32_t value);
    static void InsertSorted(std::vector<uint32_t>& sorted, uint32_t value);
    void Finish(bool notify);

    std::vector<CNMEADetectorCandidate> m_results;
    std::vector<uint32_t> m_sentences;            // sorted; empty = every sentence
    mutable CCriticalSection m_lock;
    bool m_found = false;
    Callback m_progress;
    Callback m_finished;
    float m_progressPercent = 0.0F;
    bool m_running = false;
    bool m_stopAtFirstHit = false;
    std::vector<uint32_t> m_talkers;              // sorted; empty = every talker
    std::vector<CNMEADetectorCandidate> m_candidates;
    std::unique_ptr<CNMEADetectorThread> m_worker;
    float m_listenTime = 3.0F;                    // seconds
    bool m_destroying = false;                    // owner's thread only
    bool m_stoppedByUser = false;
};
