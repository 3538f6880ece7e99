// QvNavRouterOwnShip.h: what the route planner reads of the own ship and
// where it sends its sentences. The own ship (CNavBoat) is seen through this
// seam, so the planner builds and is tested without the whole own ship.
//
// Position: WGS 84 latitude, longitude in radians. The horizontal frame is
// the own ship's local frame at its position (x north, y east, z up,
// metres). The ground track is the navigation vectors' (x north, y east,
// m/s).
#pragma once

#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvPolarVector.h"

class CNavMsgDataOutput;
class CNavMsgRouteOutput;
class CNavSnapshot;

class CNavRouterOwnShip {
public:
    virtual ~CNavRouterOwnShip() = default;

    // Communication running (state 2).
    virtual bool IsRunning() const = 0;
    virtual CGeoPos Position() const = 0;
    virtual const CCoordinateSystem& HorizontalFrame() const = 0;
    virtual const CPolarVector& GroundTrack() const = 0;
    // The route is steered by an autopilot (the route output's steering
    // flag, or the simulator's autopilot).
    virtual bool IsAutopilotEngaged() const = 0;
    virtual void GetNavSnapshot(CNavSnapshot& snapshot) const = 0;
    // The active output devices; null when there are none.
    virtual CNavMsgRouteOutput* RouteOutput() const = 0;
    virtual CNavMsgDataOutput* DataOutput() const = 0;
};
