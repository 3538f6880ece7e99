/*
 * Keeps a list of sources with a smoothed gap between receptions for each, and reports how the
 * newest one compares with the current one. Update drops stale sources, rates the current source
 * and then records the reception. Its two intervals are the input for IsFasterSource; making
 * another source current is left to the device.
 */
#include "QvLibC/NavMsg/QvNavMsgDataAge.h"

#include <algorithm>
#include <cmath>

CNavMsgDataAge::CNavMsgDataAge(float timeoutSeconds, int64_t ticksPerSecond)
    : m_timeout(static_cast<int64_t>(std::floor(static_cast<float>(ticksPerSecond) * timeoutSeconds + 0.5f))),
      m_ticksPerSecond(ticksPerSecond)
{
}

CNavMsgDataAge::Source* CNavMsgDataAge::Find(int32_t key)
{
    for (Source& source : m_sources)
        if (source.key == key) return &source;
    return nullptr;
}

// A source exactly m_timeout old stays. m_currentSource is not reset when its entry goes; Update
// then reports currentInterval as -1.
void CNavMsgDataAge::Purge(int64_t now)
{
    const int64_t oldest = now - m_timeout;
    std::erase_if(m_sources, [oldest](const Source& source) { return source.lastReception < oldest; });
}

bool CNavMsgDataAge::HasSource(int32_t key) const
{
    return std::any_of(m_sources.begin(), m_sources.end(), [key](const Source& source) { return source.key == key; });
}

void CNavMsgDataAge::Clear()
{
    m_sources.clear();
    m_currentSource = 0;
}

void CNavMsgDataAge::Update(int32_t key, int64_t now, int64_t& interval, int64_t& currentInterval, bool& isCurrent)
{
    Purge(now);

    // The current source's interval, stretched by its silence: 0.4 x age.
    currentInterval = -1;
    if (const Source* current = Find(m_currentSource); current != nullptr && current->interval != -1) {
        int64_t age = now - current->lastReception;
        if (!AtLeastTenMilliseconds(age)) age = -1;
        // Silence counts against the current source: interval 100 and age 500 give 200. An age of
        // -1 becomes 0 in the integer division, so the stored interval wins.
        currentInterval = std::max(current->interval, (2 * age) / 5);
    }

    if (Source* source = Find(key); source != nullptr) {
        const int64_t age = now - source->lastReception;
        // A stored interval of 100 and a new gap of 200 give 125. A gap under 10 ms sets the
        // interval back to -1, so averaging starts over.
        int64_t smoothed = -1;
        if (AtLeastTenMilliseconds(age)) {
            // Moving average giving the newest gap a weight of one quarter.
            smoothed = source->interval == -1 ? age : ((3 * source->interval + age) * 25) / 100;
        }
        source->lastReception = now;
        source->interval = smoothed;
        interval = smoothed;
    } else {
        m_sources.push_back({now, -1, key});
        interval = -1;
    }
    isCurrent = m_currentSource == 0 || key == m_currentSource;
}

bool CNavMsgDataAge::IsFasterSource(int64_t interval, int64_t currentInterval, float ratio, int64_t ticksPerSecond)
{
    if (interval * 100 <= ticksPerSecond) return false;
    if (currentInterval == 0) return false;
    // With ratio 0.75, an interval of 600 against 1000 counts as faster and 800 does not.
    return static_cast<float>(interval) / static_cast<float>(currentInterval) < ratio;
}
