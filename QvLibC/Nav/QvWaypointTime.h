// QvWaypointTime.h: the time stamps of the waypoint model.
//
// A waypoint time is an unsigned 32-bit count of seconds since
// 2000-01-01 00:00:00 UTC; it reaches to 2136-02-07 06:28:15.
#pragma once

#include "QvLibC/Base/QvDateTime.h"

#include <cstdint>

// The DateTime (days since 1899-12-30) clamped to the range above, rounded
// to the nearest second (2000-01-01 00:00:00.6 gives 1).
uint32_t ToWaypointTime(DateTime value);

// ToWaypointTime of CHighResolutionClock::Now.
uint32_t WaypointTimeNow();
