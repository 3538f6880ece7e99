// QvNMEASimulatorProgramSentences.h: the sentences the program's simulator
// sends, set by the simulator panel and by every test or benchmark that
// sails the program's simulated boat.
#pragma once

class CNMEASimulatorPort;

// RMC every second (status and mode "A", time to a tenth of a second, no
// variation), GSA and GSV every five seconds (GSA's mode and fix type
// derived from the satellites), the "GP" talker, and the fix type following
// the satellites. Takes the port's lock.
void UseProgramSimulatorSentences(CNMEASimulatorPort& port);
