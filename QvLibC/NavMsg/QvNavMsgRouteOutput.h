// QvNavMsgRouteOutput.h: the route output (device kind 1), the channel for
// route-following sentences and the repeated velocity and wind. It holds one
// enable flag per sentence (Enable...); the navigation model's senders
// check them before calling the device's Send....
#pragma once

#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

#include <cstdint>

class CNavMsgRouteOutput : public CNavMsgDevice {
public:
    explicit CNavMsgRouteOutput(CNavMsgDeviceManager* manager) : CNavMsgDevice(manager, kNavMsgDeviceRouteOutput) {}

    bool IsProtocolSupported(int32_t protocolId) override { return protocolId == kNavMsgProtocolNMEA0183; }

    bool EnableAPB = true;
    bool EnableBOD = true;
    bool EnableBWC = true;
    bool EnableMWV = true;
    bool EnableRMB = true;
    bool EnableRMC = true;
    bool EnableVTG = true;
    bool EnableWPL = true;
    bool EnableXTE = true;
    int32_t NameLength = 6;                       // characters of waypoint names in APB, BOD, BWC, WPL
    bool AutopilotAttached = false;               // the route is steered by an autopilot on this output
};
