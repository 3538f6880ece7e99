// QvNavTrack.cpp: construction, names, times and distances of a track.
// Recording is in QvNavTrackRecording.cpp, files in QvNavTrackFile.cpp.
#include "QvLibC/Nav/QvNavTrack.h"

#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"

#include <cmath>

CNavTrack::CNavTrack(WriteFile writeFile) : m_recorder(std::make_unique<CNavTrackRecorder>())
{
    m_recorder->writeFile = writeFile == WriteFile::Yes;
    m_points.SetCapacity(1);
}

CNavTrack::~CNavTrack() = default;

// A name that is too long is cut to its first kMaxNameLength characters without notice.
void CNavTrack::SetName(const CStr& name)
{
    m_name = name.Length() > kMaxNameLength ? CStr(name.Text(), kMaxNameLength) : name;
}

void CNavTrack::SetTimed(bool timed)
{
    if (timed == m_timed) return;
    m_timed = timed;
    // The times are lost for good: switching the track back to timed leaves them at 0.
    if (!timed)
        for (CTrackPoint& point : m_points) point.time = 0.0;
}

// Returns the start of the segment that holds the time, by bisection, so the times must ascend.
// With 0, 10, 20 and 30, time 15 narrows 0..3 to 1..3 and then 1..2, giving 1; time 20 gives 2.
int32_t CNavTrack::FindPointIndexByTime(double time) const
{
    const int32_t count = m_points.Count();
    if (!m_timed || count == 0) return -1;
    // Times outside the track are clamped to its first or last point, which leaves the loop a time
    // strictly between them.
    if (!(m_points[0].time < time)) return 0;
    const int32_t last = count - 1;
    if (!(m_points[last].time > time)) return last;
    if (count <= 2) return 0;
    int32_t low = 0;
    int32_t high = last;
    while (high - low > 1) {
        const int32_t mid = (low + high) / 2;
        if (time < m_points[mid].time) high = mid;
        else low = mid;
    }
    return low;
}

double CNavTrack::GetDurationSeconds() const
{
    if (!m_timed || m_points.Count() < 2) return 0.0;
    return (m_points.Last().time - m_points[0].time) * kSecondsPerDay;
}

// Gives the mean velocity over the segment around the time, not an interpolated one: 30 m along x
// and 40 m along y in 10 s give 5 m/s.
void CNavTrack::GetVelocityAtTime(double time, float& speed, float& course) const
{
    speed = 0.0f;
    course = 0.0f;
    if (!m_timed || m_points.Count() < 2) return;
    int32_t index = FindPointIndexByTime(time);
    // The last point starts no segment, so the one ending there is used.
    if (index == m_points.Count() - 1) --index;
    const CTrackPoint& start = m_points[index];
    const CTrackPoint& end = m_points[index + 1];
    const CGeoPos origin = TrackPointPosition(start);
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{origin.latitude, origin.longitude, 0.0});
    CPoint3D local;
    GeodeticToHorizontal(local, TrackPointPosition(end), frame);
    // Subtracted as doubles first; a float day count near 45000 has steps of over five minutes.
    const auto seconds = static_cast<float>((end.time - start.time) * kSecondsPerDay);
    speed = static_cast<float>(std::hypot(local.x, local.y) / seconds);
    course = static_cast<float>(std::atan2(local.y, local.x));
}

// Builds running totals from the front, each from the one before: legs of 100 and 250 units give
// 0, 100, 350.
void CNavTrack::RecomputeDistances()
{
    if (m_points.Count() == 0) return;
    m_points[0].distance = 0;
    for (int32_t i = 1; i < m_points.Count(); ++i) {
        const double metres = GreatCircleDistance(TrackPointPosition(m_points[i - 1]), TrackPointPosition(m_points[i]));
        m_points[i].distance = m_points[i - 1].distance + MetresToTrackDistance(metres);
    }
}
