// SimulatorVoyage.h: what a voyage on the NMEA simulator needs outside the
// program: the program's simulator sentences, and the scheduler's channel of
// a once-a-second step at the clock's "now" (what the own ship's update and
// the main window's channels are handed).
#pragma once

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"

// The program's setting for the simulator: RMC every second, GSA and GSV
// every five, the fix mode from the satellites.
inline void UseProgramSentences(CNMEASimulatorPort& port)
{
    CCriticalSectionLock guard(port.Lock());
    port.Talkers.GPS = NMEATalkerId("GP");
    port.Boat().FixModeSetting = kNMEASimulatorFixAutomatic;
    CNMEASimulatorSentenceSettings& s = port.Sentences();
    s.GSA.Interval = 5;
    s.GSA.ModeValue = static_cast<char>(kNMEASimulatorDerived);
    s.GSA.FixTypeValue = 3;
    s.GSA.Enabled = true;
    s.GSA.Decimals = 1;
    s.GSV.Interval = 5;
    s.GSV.Enabled = true;
    s.RMC.Interval = 1;
    s.RMC.Enabled = true;
    s.RMC.Variation = false;
    s.RMC.ValueDecimals = 1;
    s.RMC.PositionDecimals = 4;
    s.RMC.TimeDecimals = 1;
}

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
