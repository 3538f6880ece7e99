// QvWaypointNamePrefix.h: the process-wide prefix of new waypoint names
// ("wp": wp1, wp2, ...), made at library start-up.
#pragma once

#include "QvLibC/Base/QvStr.h"

// Start-up slot InitWaypointNamePrefix: makes the prefix; its teardown
// ReleaseWaypointNamePrefix is registered just before (ExitProcedureFirst).
void InitWaypointNamePrefix();
void ReleaseWaypointNamePrefix();
// Fills the navigation model's start-up slot; the program's main calls it
// before LibraryInitialize.
void RegisterWaypointStartup();

// The prefix; "wp" also when the library has not made it (tools, tests).
const CStr& WaypointNamePrefix();
