// QvTimeDifference.h: whole seconds between two DateTime values (days since
// 1899-12-30), as the tidal and time-series code measures them.
#pragma once

#include "QvLibC/Base/QvDateTime.h"

#include <cmath>
#include <cstdint>

// |a - b| x 86400.0: seconds, not rounded.
inline double TimeDifferenceSeconds(DateTime a, DateTime b)
{
    return std::fabs(a - b) * 86400.0;
}

// The difference truncated to whole seconds; a difference beyond the int64
// range (or NaN, from a corrupt time) gives the largest value.
inline int64_t WholeSecondsBetween(DateTime a, DateTime b)
{
    const double seconds = TimeDifferenceSeconds(a, b);
    if (!(seconds < 9.0e18)) return INT64_MAX;
    return static_cast<int64_t>(seconds);
}

// Signed: positive when `to` is after `from`.
inline int64_t SignedSecondsBetween(DateTime from, DateTime to)
{
    const int64_t seconds = WholeSecondsBetween(from, to);
    return to < from ? -seconds : seconds;
}
