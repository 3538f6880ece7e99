/*
 * Chooses the clock at call time, so results switch to GPSClock as soon as it is set.
 */
#include "QvLibC/Nav/QvNavClock.h"

#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/NavMsg/QvGPSClock.h"

DateTime NavUtcNow()
{
    return GPSClock != nullptr ? GPSClock->Now() : CHighResolutionClock::Now();
}

int32_t NavDisplayTimeOffset()
{
    return GPSClock != nullptr ? GPSClock->GetTimeOffset() : 0;
}
