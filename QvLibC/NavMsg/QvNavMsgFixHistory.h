// QvNavMsgFixHistory.h: the GPS device's short history of fixes, from which
// it answers the position at a given time (interpolated or extrapolated).
//
// Entries are geocentric points on the WGS 84 ellipsoid (metres, the program
// frame of QvGeocentric.h) with the fix date-time (DateTime, days, UTC),
// oldest first; the newest kCapacity are kept. Times asked for are clamped
// into [oldest - LeadWindow, newest + TailWindow] (days). Needs the geodetic
// database (WGS84Ellipsoid); without it nothing is recorded.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geometry/QvPoint3D.h"

#include <cstdint>
#include <deque>

class CNavMsgFixHistory {
public:
    static constexpr std::size_t kCapacity = 64;

    void Add(const CGeoPos& position, DateTime time);
    void Clear() { m_entries.clear(); }
    std::size_t Count() const { return m_entries.size(); }

    // False without entries. One entry: its position; two: the line through
    // them; three: the parabola through them (each geocentric coordinate);
    // more: between the two parabolas around the interval holding t,
    // blended linearly, or the parabola of the three oldest or newest.
    bool PositionAt(DateTime time, CGeoPos& position) const;

    double LeadWindow = 0.0;               // days before the oldest fix
    double TailWindow = 1000000.0;         // days after the newest fix

private:
    struct Entry {
        CPoint3D point;
        DateTime time;
    };
    // The parabola through entries i, i + 1, i + 2 at t (seconds from entry
    // i's time keep the fit well conditioned); the newest of them when two
    // times are equal.
    CPoint3D ParabolaAt(std::size_t i, DateTime t) const;
    CPoint3D LineAt(DateTime t) const;

    std::deque<Entry> m_entries;
};
