// RoutePlanTestSupport.h: a route of a waypoint database on a running
// library (geodetic database, GPS clock, fake time), positions placed in
// metres around an origin, and an own ship the route planner can follow
// whose position, motion and devices the test sets.
#pragma once

#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvNavRouterOwnShip.h"
#include "QvLibC/Nav/QvNavSnapshot.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "tests/Nav/WaypointTestSupport.h"

#include <memory>
#include <vector>

namespace route_plan_support {

// Origin of the test routes: off the Dutch coast.
constexpr double kOriginLatDeg = 52.0;
constexpr double kOriginLonDeg = 4.0;

// The position `north` and `east` metres from the origin (its horizontal
// frame, height 0).
inline CGeoPos At(double north, double east)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, {kOriginLatDeg * kDegree, kOriginLonDeg * kDegree, 0.0});
    CGeoPos3 out;
    HorizontalToGeodetic(out, {north, east, 0.0}, frame);
    return {out.latitude, out.longitude};
}

class FakeOwnShip final : public CNavRouterOwnShip {
public:
    FakeOwnShip() { Place(At(0.0, 0.0)); }

    void Place(const CGeoPos& position)
    {
        m_position = position;
        MakeHorizontalCoordinateSystem(m_frame, {position.latitude, position.longitude, 0.0});
    }
    void Move(float courseRad, float speedMps) { m_track = CPolarVector(speedMps, courseRad); }

    bool IsRunning() const override { return running; }
    CGeoPos Position() const override { return m_position; }
    const CCoordinateSystem& HorizontalFrame() const override { return m_frame; }
    const CPolarVector& GroundTrack() const override { return m_track; }
    bool IsAutopilotEngaged() const override { return autopilot; }
    void GetNavSnapshot(CNavSnapshot& snapshot) const override
    {
        snapshot = CNavSnapshot{};
        snapshot.SetPosition(m_position.latitude, m_position.longitude);
        snapshot.SetFlag(CNavSnapshot::Flag::PositionValid, true);
        ++snapshots;
    }
    CNavMsgRouteOutput* RouteOutput() const override { return routeOutput; }
    CNavMsgDataOutput* DataOutput() const override { return dataOutput; }

    bool running = true;
    bool autopilot = false;
    CNavMsgRouteOutput* routeOutput = nullptr;
    CNavMsgDataOutput* dataOutput = nullptr;
    mutable int snapshots = 0;

private:
    CGeoPos m_position;
    CCoordinateSystem m_frame;
    CPolarVector m_track;
};

// A waypoint manager with one database, on a library with the GPS clock.
class RoutePlanTest : public ::testing::Test {
protected:
    RoutePlanTest()
    {
        m_image = SolidBitmap(1, 1, 0xFF000000);
        m_manager = std::make_unique<CWaypointManager>(*m_image, *m_image, 0.0f, 0.0f, CStr("Tahoma"), &m_scheme);
        m_database = &m_manager->CreateDatabase();
    }
    ~RoutePlanTest() override
    {
        m_router.reset();
        m_plan.reset();
        m_manager.reset();
    }

    // A route through the points (metres north and east of the origin), each
    // with the arrival radius.
    CRoute& MakeRoute(const std::vector<CPoint2D>& points, float radiusM = 100.0f)
    {
        int32_t error = -1;
        CRoute* route = m_database->CreateRoute(error);
        EXPECT_EQ(error, 0);
        for (const CPoint2D& p : points) {
            route->InsertPointAtLatLon(route->PointCount(), At(p.x, p.y), radiusM, error);
            EXPECT_EQ(error, 0);
        }
        return *route;
    }
    CNavRoutePlan& MakePlan(const std::vector<CPoint2D>& points, const CRoutePlanSettings& settings,
                            float radiusM = 100.0f)
    {
        m_plan = std::make_unique<CNavRoutePlan>(MakeRoute(points, radiusM), settings);
        return *m_plan;
    }
    CNavRouter& Follow(CNavRouterOwnShip* ownShip, CPolarDiagramSet* polars = nullptr)
    {
        m_router = std::make_unique<CNavRouter>(*m_plan, ownShip, polars);
        return *m_router;
    }

    ScopedSeededGuids m_guids{20260517};
    FakeTimeSource m_time{FakeTimeSource::UtcMs(2026, 5, 17, 10, 30, 0, 0)};
    ScopedLibrary m_library{{{StartupSlot::InitPixelTables, {&InitPixelTables}},
                             {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                             {StartupSlot::InitWaypointNamePrefix, {&InitWaypointNamePrefix, &ReleaseWaypointNamePrefix}},
                             {StartupSlot::GPSClockCreate, {&CGPSClock::Create}}}};
    FakeColourScheme m_scheme;
    std::unique_ptr<CBmp32> m_image;
    std::unique_ptr<CWaypointManager> m_manager;
    CWaypointDatabase* m_database = nullptr;
    std::unique_ptr<CNavRoutePlan> m_plan;
    std::unique_ptr<CNavRouter> m_router;
};

} // namespace route_plan_support
