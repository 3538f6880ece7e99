// QvNavClock.h: the time the navigation model works in: the GPS clock of
// the instrument link once the library start-up made it (GPSClock), the
// handheld's own UTC clock before that and in programs without one.
#pragma once

#include "QvLibC/Base/QvDateTime.h"

#include <cstdint>

// UTC now (DateTime, days): CGPSClock::Now, else CHighResolutionClock::Now.
DateTime NavUtcNow();
// The display offset of local time from UTC (minutes) that the shell set on
// the GPS clock; 0 without a GPS clock.
int32_t NavDisplayTimeOffset();
