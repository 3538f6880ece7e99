// QvNavRoutePlan.h: a route prepared for passage planning: one plan point
// per route point in route order, a direction of travel, a departure time
// and the sources of environment data (CRoutePlanSettings).
//
// Which sources a plan reads: current 2 grid data, 3 current stations, any
// other value none; wind 2 grid data, else none; level series 1 the time
// series set, else none. The route is borrowed; the plan owns its points.
// Every change of a point asks the plan's router (when one follows the plan)
// to recompute. Distances metres, times DateTime (days since 1899-12-30).
//
// The plan follows its route (CRouteFollower): when Assign replaces the
// route's points it makes one new plan point for each; when the route is
// destroyed (a transfer that takes back a received route deletes it) the
// plan drops all its points and has no route from then on (Route() null,
// no points, InsertPointAt refused). Either way its router lets go of the
// old points first, so nothing keeps a point of a route point that went.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Nav/QvNavRoutePoint.h"
#include "QvLibC/Nav/QvRouteFollower.h"
#include "QvLibC/Nav/QvRoutePlanSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

class CNavRouter;
class CRoute;

class CNavRoutePlan : public CObject, public CRouteFollower {
public:
    static constexpr int32_t kSourceGrid = 2;
    static constexpr int32_t kSourceStations = 3;
    static constexpr int32_t kSourceSeries = 1;

    // One plan point for each point the route has now, travelling forward.
    CNavRoutePlan(CRoute& route, const CRoutePlanSettings& settings);
    ~CNavRoutePlan() override;
    CNavRoutePlan(const CNavRoutePlan&) = delete;
    CNavRoutePlan& operator=(const CNavRoutePlan&) = delete;

    // The route, or null once it was destroyed.
    CRoute* Route() const { return m_route; }
    CRoutePlanSettings& Settings() { return m_settings; }
    const CRoutePlanSettings& Settings() const { return m_settings; }
    int32_t PointCount() const { return static_cast<int32_t>(m_points.size()); }
    CNavRoutePoint& Point(int32_t index) const { return *m_points[static_cast<std::size_t>(index)]; }
    // Index in the plan's list; -1 when the point is not in it.
    int32_t IndexOf(const CNavRoutePoint* point) const;
    CNavRouter* Router() const { return m_router; }
    void SetRouter(CNavRouter* router) { m_router = router; }

    // The plan point after or before `point` in the direction of travel (by
    // its route point's index); null at the end or for a point of no route.
    CNavRoutePoint* GetNextPoint(const CNavRoutePoint& point) const;
    CNavRoutePoint* GetPreviousPoint(const CNavRoutePoint& point) const;
    // The first and the last point of travel; null in an empty plan.
    CNavRoutePoint* FirstPointOfTravel() const;
    CNavRoutePoint* LastPointOfTravel() const;

    // Inserts the point at the index of the plan's list, searches its
    // station weights and recomputes.
    void InsertRoutePoint(std::unique_ptr<CNavRoutePoint> point, int32_t index);
    // Appends a route point (height 0, no waypoint) to the route and a plan
    // point for it; null with the route's error (0xB0000 read-only) when the
    // route refuses it, and with 0xB0000 when the route was destroyed.
    CNavRoutePoint* InsertPointAt(const CGeoPos& position, float arrivalRadiusM, int32_t& error);
    // Metres along the route from the start of travel to the point, leg by
    // leg; 0 for the start and for a point of no route.
    float GetDistanceFromStart(const CNavRoutePoint& point) const;
    // Asks the router, when there is one, to recompute at the GPS clock's now.
    void RecomputeRouter() const;

    // -- from the route (CRouteFollower)
    void OnRouteDestroying(CRoute& route) override;
    void OnRoutePointsReplaced(CRoute& route) override;

    // Leg values the chart view shows and lets the pen edit, each when 1:
    // the points' leg currents, level offsets and leg winds.
    int32_t CurrentSwitch = 0;
    int32_t OffsetSwitch = 0;
    int32_t WindSwitch = 0;
    CStr File;                      // the plan's file; deleted when the plan leaves a plan list
    bool Forward = true;            // travel from the route's first point to its last
    int32_t CurrentSource = 0;
    int32_t SeriesSource = 0;
    int32_t WindSource = 0;
    DateTime Departure = 0.0;       // start of travel when no own ship is attached to the router
    bool HidePointNames = false;    // the chart view writes no point names for this plan

private:
    CNavRoutePoint* PointOfRouteIndex(int32_t index) const;
    // One plan point for each point the route holds now (none without one).
    void MakePoints();
    void RemakePoints();

    CRoutePlanSettings m_settings;
    CRoute* m_route;                                       // borrowed; null once destroyed
    CNavRouter* m_router = nullptr;                        // borrowed; told to recompute
    std::vector<std::unique_ptr<CNavRoutePoint>> m_points; // route order
};

// The GPS clock's now (the handheld's clock before the GPS clock exists).
DateTime RoutePlanNow();
