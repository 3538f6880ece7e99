/*
 * Answers a position for a requested time by fitting curves through stored fixes. Add converts
 * each fix to a geocentric point, so the fits work in metres and meet no jump at the 180 degree
 * meridian; PositionAt clamps the time, picks the fit by entry count and converts back, dropping
 * the height. Fixes must be added in time order: nothing sorts them, and the clamp and the
 * interval search depend on it.
 */
#include "QvLibC/NavMsg/QvNavMsgFixHistory.h"

#include "QvLibC/Geodesy/QvEllipsoidTable.h"
#include "QvLibC/Geodesy/QvGeocentric.h"
#include "QvLibC/Geometry/QvPolynomialFits.h"

#include <algorithm>

namespace {

CPoint3D Evaluate(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, double x)
{
    return {(a.x * x + b.x) * x + c.x, (a.y * x + b.y) * x + c.y, (a.z * x + b.z) * x + c.z};
}

CPoint3D Blend(const CPoint3D& p, const CPoint3D& q, double w)
{
    // w = 0 gives p and w = 1 gives q; values outside that range extrapolate, which LineAt uses
    // for times beyond its two fixes.
    return {p.x + (q.x - p.x) * w, p.y + (q.y - p.y) * w, p.z + (q.z - p.z) * w};
}

} // namespace

void CNavMsgFixHistory::Add(const CGeoPos& position, DateTime time)
{
    if (WGS84Ellipsoid == nullptr) return;
    Entry entry{{}, time};
    GeodeticToGeocentric(entry.point, position, *WGS84Ellipsoid);
    if (m_entries.size() == kCapacity) m_entries.pop_front();
    m_entries.push_back(entry);
}

CPoint3D CNavMsgFixHistory::ParabolaAt(std::size_t i, DateTime t) const
{
    const Entry& e0 = m_entries[i];
    const Entry& e1 = m_entries[i + 1];
    const Entry& e2 = m_entries[i + 2];
    const auto seconds = [&](DateTime time) { return (time - e0.time) * kSecondsPerDay; };
    CPoint3D a, b, c;
    if (!ParabolaCoefficients3(0.0, seconds(e1.time), seconds(e2.time), e0.point, e1.point, e2.point, a, b, c))
        return e2.point;
    return Evaluate(a, b, c, seconds(t));
}

CPoint3D CNavMsgFixHistory::LineAt(DateTime t) const
{
    const Entry& e0 = m_entries[0];
    const Entry& e1 = m_entries[1];
    // Equal times would make the division below 0 / 0 or worse, so the later added fix is the
    // answer.
    if (e1.time == e0.time) return e1.point;
    return Blend(e0.point, e1.point, (t - e0.time) / (e1.time - e0.time));
}

bool CNavMsgFixHistory::PositionAt(DateTime time, CGeoPos& position) const
{
    if (m_entries.empty() || WGS84Ellipsoid == nullptr) return false;
    const std::size_t count = m_entries.size();
    const DateTime t = std::clamp(time, m_entries.front().time - LeadWindow, m_entries.back().time + TailWindow);
    CPoint3D point;
    if (count == 1) {
        point = m_entries[0].point;
    } else if (count == 2) {
        point = LineAt(t);
    } else if (count == 3) {
        point = ParabolaAt(0, t);
    } else {
        // n: the newest entry earlier than t (-1: none).
        std::ptrdiff_t n = static_cast<std::ptrdiff_t>(count) - 1;
        while (n >= 0 && !(m_entries[static_cast<std::size_t>(n)].time < t)) --n;
        if (n < 2) {
            point = ParabolaAt(0, t);
        } else if (n >= static_cast<std::ptrdiff_t>(count) - 2) {
            // The blend needs entry n + 2. With 5 entries only n = 2 blends, using entries 1 to 4;
            // n = 3 takes the parabola of entries 2 to 4.
            point = ParabolaAt(count - 3, t);
        } else {
            const auto i = static_cast<std::size_t>(n);
            const double span = m_entries[i + 1].time - m_entries[i].time;
            // Both parabolas pass through entries i and i + 1, so shifting the weight from the
            // earlier to the later one keeps the track continuous. Midway between the two fixes w
            // is 0.5.
            const double w = span > 0.0 ? (t - m_entries[i].time) / span : 1.0;
            point = Blend(ParabolaAt(i - 1, t), ParabolaAt(i, t), w);
        }
    }
    CGeoPos3 geodetic;
    GeocentricToGeodetic(geodetic, point, *WGS84Ellipsoid);
    position = {geodetic.latitude, geodetic.longitude};
    return true;
}
