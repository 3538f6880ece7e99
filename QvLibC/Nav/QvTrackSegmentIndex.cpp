#include "QvLibC/Nav/QvTrackSegmentIndex.h"

#include "QvLibC/Nav/QvNavTrack.h"

void CTrackSegmentIndex::SetTrack(const CNavTrack* track)
{
    m_track = track;
    m_count = 0;
}

int32_t CTrackSegmentIndex::Append(const TrackSegment& segment)
{
    if (Full()) return m_count;
    m_segments[static_cast<size_t>(m_count)] = segment;
    return ++m_count;
}

bool CTrackSegmentIndex::DescribesTrack() const
{
    // Position 0 holds the highest point index (segments run newest first).
    return m_count > 0 && m_track != nullptr && m_segments[0].last < m_track->Count() &&
           m_segments[static_cast<size_t>(m_count - 1)].first >= 0;
}

double CTrackSegmentIndex::FirstTime(int32_t position) const
{
    return m_track->Point(Segment(position).first).time;
}

double CTrackSegmentIndex::LastTime(int32_t position) const
{
    return m_track->Point(Segment(position).last).time;
}

bool CTrackSegmentIndex::Holds(int32_t position, double time) const
{
    return FirstTime(position) <= time && time <= LastTime(position);
}

int32_t CTrackSegmentIndex::FindSegmentByTime(double time) const
{
    if (!DescribesTrack()) return -1;
    if (time > LastTime(0)) return -1;
    int32_t high = m_count - 1;
    // The oldest segment already ends after the time: it holds it, or the
    // time lies before everything drawn.
    if (LastTime(high) > time) return FirstTime(high) <= time ? high : -1;
    // Invariant: LastTime(low) >= time >= LastTime(high); end times fall
    // with the position.
    int32_t low = 0;
    while (high - low > 1) {
        const int32_t middle = (low + high) / 2;
        if (time >= LastTime(middle)) high = middle;
        else low = middle;
    }
    if (Holds(low, time)) return low;
    if (Holds(high, time)) return high;
    return -1;
}
