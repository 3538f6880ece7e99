// QvTrackPoint.h: one point of a track in its compact fixed-point form, and
// the fixed-point units of tracks and track files.
//
// Position unit: 1/63,781,370 rad (0.1 m of arc on a sphere of radius
// 6,378,137 m); distance unit 0.1 m; time a DateTime (days since 1899-12-30,
// UTC), 0 in an untimed track. Time steps are counted in units of 5 ms
// (1/17,280,000 day).
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Geodesy/QvGeoPos.h"

#include <cmath>
#include <cstdint>

struct CTrackPoint {
    double time = 0.0;
    int32_t latitude = 0;
    int32_t longitude = 0;
    uint32_t distance = 0;   // 0.1 m from the first point
};

inline constexpr double kTrackUnitsPerRadian = 63781370.0;
inline constexpr double kTrackStepsPerDay = 17280000.0;
inline constexpr double kLargestTrackStep = 2147483647.0;

// floor(radians x 63,781,370 + 0.5), saturated to the 32-bit range (a
// position outside +-pi cannot come from a fix, but a file may hold one).
inline int32_t RadiansToTrackUnits(double radians)
{
    const double units = std::floor(radians * kTrackUnitsPerRadian + 0.5);
    if (!(units > -2147483648.0)) return INT32_MIN;
    if (units > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(units);
}

inline double TrackUnitsToRadians(int32_t units)
{
    return units * (1.0 / kTrackUnitsPerRadian);
}

inline CGeoPos TrackPointPosition(const CTrackPoint& point)
{
    return CGeoPos{TrackUnitsToRadians(point.latitude), TrackUnitsToRadians(point.longitude)};
}

// Metres to 0.1 m: floor(metres x 10 + 0.5), saturated to 32 bits.
inline uint32_t MetresToTrackDistance(double metres)
{
    const double tenths = std::floor(metres * 10.0 + 0.5);
    if (!(tenths > 0.0)) return 0;
    if (tenths > 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(tenths);
}

// The step (5 ms units) of a time difference in days; false when it is not
// positive or does not fit 31 bits (a gap of more than about 124 days).
inline bool TrackTimeStep(double days, int32_t& step)
{
    const double s = days * kTrackStepsPerDay;
    if (!(s > 0.0 && s <= kLargestTrackStep)) return false;
    step = static_cast<int32_t>(std::floor(s + 0.5));
    return true;
}
