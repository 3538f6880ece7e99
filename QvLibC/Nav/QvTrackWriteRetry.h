// QvTrackWriteRetry.h: when a track file that the storage refused is tried
// again. One policy for the recording (CNavTrack) and for the finished
// recordings that wait for room (CUnwrittenTracks), on one clock: the
// handheld's own (platform::MonotonicMilliseconds, which tests replace).
//
// While the storage keeps refusing, a try comes at most every
// kTrackWriteRetryMs, not at every fix: each try may encode and write a
// whole track inside the delivery of a fix, and a card that stays full
// should cost a few writes a minute and two lines in the log (the streak's
// first failure and the write that ends it), not one of each per fix.
#pragma once

#include "platform/SystemTime.h"

#include <cstdint>

// About every ten seconds at one fix a second.
constexpr int64_t kTrackWriteRetryMs = 10000;

class CTrackWriteRetry {
public:
    // Writes that failed since the file was last brought up to date: the
    // failure streak.
    int32_t FailedWrites() const { return m_failedWrites; }
    bool Failing() const { return m_failedWrites > 0; }
    // Whether a write may be tried now: always outside a streak, else once
    // kTrackWriteRetryMs passed since the last failed try.
    bool Due() const
    {
        return m_failedWrites == 0 || platform::MonotonicMilliseconds() - m_lastFailureMs >= kTrackWriteRetryMs;
    }
    // A try failed; true when it began the streak.
    bool Failed()
    {
        m_lastFailureMs = platform::MonotonicMilliseconds();
        return ++m_failedWrites == 1;
    }
    // A write brought the file up to date; returns the failed tries of the
    // streak it ends (0: there was none).
    int32_t Succeeded()
    {
        const int32_t ended = m_failedWrites;
        m_failedWrites = 0;
        return ended;
    }

private:
    int32_t m_failedWrites = 0;
    int64_t m_lastFailureMs = 0;
};
