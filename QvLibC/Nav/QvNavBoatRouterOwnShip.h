// QvNavBoatRouterOwnShip.h: the own ship as the route planner sees it
// (QvNavRouterOwnShip.h). The own ship owns one and hands it to the routers
// it follows (CNavBoat::RouterOwnShip); every answer is read from the own
// ship at the moment of the call.
#pragma once

#include "QvLibC/Nav/QvNavRouterOwnShip.h"

class CNavBoat;

class CNavBoatRouterOwnShip final : public CNavRouterOwnShip {
public:
    explicit CNavBoatRouterOwnShip(const CNavBoat& boat) : m_boat(boat) {}

    bool IsRunning() const override;
    CGeoPos Position() const override;
    const CCoordinateSystem& HorizontalFrame() const override;
    const CPolarVector& GroundTrack() const override;
    bool IsAutopilotEngaged() const override;
    void GetNavSnapshot(CNavSnapshot& snapshot) const override;
    CNavMsgRouteOutput* RouteOutput() const override;
    CNavMsgDataOutput* DataOutput() const override;

private:
    const CNavBoat& m_boat;
};
