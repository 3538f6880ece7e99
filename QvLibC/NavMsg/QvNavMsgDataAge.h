// QvNavMsgDataAge.h: source arbitration for one instrument quantity.
//
// A heading arrives in HDG, HDM and HDT, a position in GGA, GLL and RMC, and
// a port may carry several instruments. For every received value the device
// calls Update with the key of its source (one bit per sentence type) and the
// packet's time stamp; the tracker keeps, per source, the last reception and
// a smoothed reception interval, forgets sources silent for longer than the
// timeout, and tells whether the source is the current one. A device takes a
// value from another source only when IsFasterSource says it is clearly more
// frequent than the current one (whose effective interval grows while it is
// silent), and then makes it current with SetCurrentSource.
//
// Times are performance-counter ticks (CHighResolutionClock::GetCounter);
// intervals are ticks, -1 = none yet. Two receptions closer than 10 ms do not
// make an interval. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvObject.h"

#include <cstdint>
#include <vector>

class CNavMsgDataAge : public CObject {
public:
    // ticksPerSecond: the counter frequency (the clock's, unless a test gives its own).
    explicit CNavMsgDataAge(float timeoutSeconds, int64_t ticksPerSecond = CHighResolutionClock::Frequency);

    // Records a reception of `key` at `now`. interval: the source's smoothed
    // interval (-1 for its first reception or after a gap below 10 ms);
    // currentInterval: the effective interval of the current source (-1 when
    // it has none); isCurrent: no source is current, or key is the current one.
    void Update(int32_t key, int64_t now, int64_t& interval, int64_t& currentInterval, bool& isCurrent);

    // True when interval is above 10 ms and interval / currentInterval (single
    // precision) is below ratio; a currentInterval of -1 gives true, 0 false.
    static bool IsFasterSource(int64_t interval, int64_t currentInterval, float ratio,
                               int64_t ticksPerSecond = CHighResolutionClock::Frequency);

    // Forgets the sources not heard since now - timeout (Update does it first).
    void Purge(int64_t now);
    // Whether the source is listed (heard within the timeout at the last
    // Update or Purge).
    bool HasSource(int32_t key) const;
    // No sources and no current one (the device closed).
    void Clear();

    int32_t CurrentSource() const { return m_currentSource; }
    void SetCurrentSource(int32_t key) { m_currentSource = key; }
    int64_t Timeout() const { return m_timeout; }
    int32_t SourceCount() const { return static_cast<int32_t>(m_sources.size()); }

private:
    struct Source {
        int64_t lastReception;
        int64_t interval;          // -1: none yet
        int32_t key;
    };

    Source* Find(int32_t key);
    bool AtLeastTenMilliseconds(int64_t ticks) const { return ticks * 100 >= m_ticksPerSecond; }

    std::vector<Source> m_sources;     // in the order of their first reception
    int64_t m_timeout = 0;
    int32_t m_currentSource = 0;       // 0 = none; set by the device
    int64_t m_ticksPerSecond = 0;
};
