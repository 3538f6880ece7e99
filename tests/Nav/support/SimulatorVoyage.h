// SimulatorVoyage.h: what a voyage on the NMEA simulator needs outside the
// program (whose simulator sentences come from
// QvNMEASimulatorProgramSentences.h): the scheduler's channel of
// a once-a-second step at the clock's "now" (what the own ship's update and
// the main window's channels are handed).
#pragma once

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNMEASimulatorProgramSentences.h"

// One second after the last step, now.
inline CNavSchedulerChannel OneSecondTick()
{
    CNavSchedulerChannel tick;
    CHighResolutionClock::GetCounter(tick.tick);
    tick.time = NavUtcNow();
    tick.elapsed[0] = 1.0F;
    tick.rate = 1.0F;
    return tick;
}
