/*
 * Turns DateTime day counts into 32-bit waypoint seconds, clamping first so that the final cast to
 * unsigned cannot go out of range.
 */
#include "QvLibC/Nav/QvWaypointTime.h"

#include "QvLibC/Base/QvHighResolutionClock.h"

#include <cmath>

namespace {

constexpr DateTime kFirstWaypointTime = 36526.0;               // 2000-01-01 00:00:00
constexpr DateTime kLastWaypointTime = 86236.26961805555;      // 2136-02-07 06:28:15
constexpr double kWaypointSecondsPerDay = 86400.0;

} // namespace

uint32_t ToWaypointTime(DateTime value)
{
    // A NaN clamps to the start, like a time before it.
    if (!(value >= kFirstWaypointTime)) value = kFirstWaypointTime;
    if (value > kLastWaypointTime) value = kLastWaypointTime;
    // 36527.5 is 1.5 days after the start and gives 129600. The last allowed time gives
    // 4294967295, the largest 32-bit value.
    return static_cast<uint32_t>(std::floor((value - kFirstWaypointTime) * kWaypointSecondsPerDay + 0.5));
}

uint32_t WaypointTimeNow()
{
    return ToWaypointTime(CHighResolutionClock::Now());
}
