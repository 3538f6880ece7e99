#include "handheld/wnd/ProgramLibraries.h"

#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/ChartView/QvChartViewStartup.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2Startup.h"
#include "QvLibC/NavMsg/Garmin/QvGarminProtocol.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/Nav/QvWaypointNamePrefix.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/UI/QvUIStartup.h"
#include "handheld/wnd/AppStart.h"

void RegisterProgramLibraries()
{
    RegisterUIStartup();                   // with the graphics library below it
    RegisterGeodesyStartup();
    RegisterMXJ2Startup();
    RegisterWaypointStartup();             // the waypoint names' prefix
    RegisterNavMsgStartup();               // the GPS clock
    RegisterChartViewStartup();            // the overlay units, last
    RegisterNMEASimulator();               // the simulator ports the own ship asks for
    // Hosts of protocol id 1 and 2 speak the Garmin link and NMEA 0183
    // (with their connect transfers) before any device opens.
    RegisterGarminProtocol();
    RegisterNMEAProtocol();
    // "-d" ends right after the command line is read: the clock and its
    // timer thread would only be started to be stopped again.
    if (CommandLineAsksVersion()) SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
}
