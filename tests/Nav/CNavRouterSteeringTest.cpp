// Route following: cross-track error, along-track distance and corridor,
// the steer points of the autopilot (look-ahead and turn arc), and the
// arrival check with its records and callbacks.
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvRouteSteering.h"
#include "tests/Nav/RoutePlanTestSupport.h"

#include <cmath>
#include <numbers>

using namespace route_plan_support;

namespace router_steering_tests {

constexpr DateTime kNow = 46159.5;

struct ArrivalLog {
    void Arrive(CNavRouter*) { ++arrivals; }
    void Leave(CNavRouter*, CRoutePoint* point, CArrivalRecord* record, float closestDistance)
    {
        left.push_back(point);
        closest.push_back(closestDistance);
        EXPECT_EQ(record->closestDistance, closestDistance);
    }
    int arrivals = 0;
    std::vector<CRoutePoint*> left;
    std::vector<float> closest;
};

} // namespace router_steering_tests

using namespace router_steering_tests;

class RouteFollowingTest : public RoutePlanTest {
protected:
    // A northbound leg of 2 km from F (radius 100 m) to A (radius 300 m),
    // then 2 km east; the own ship heads for A.
    RouteFollowingTest()
    {
        int32_t error = -1;
        CRoute* route = m_database->CreateRoute(error);
        route->InsertPointAtLatLon(0, At(0, 0), 100.0f, error);
        route->InsertPointAtLatLon(1, At(2000, 0), 300.0f, error);
        route->InsertPointAtLatLon(2, At(2000, 2000), 300.0f, error);
        m_plan = std::make_unique<CNavRoutePlan>(*route, CRoutePlanSettings{});
        Follow(&m_ship);
        m_router->SetActivePoint(&m_plan->Point(1));
    }
    CNavRouter& Router() { return *m_router; }
    void SailTo(double north, double east)
    {
        m_ship.Place(At(north, east));
        m_router->Recompute(kNow);
    }

    FakeOwnShip m_ship;
};

TEST_F(RouteFollowingTest, CrossTrackErrorAndCorridorAlongTheLeg)
{
    struct Row {
        const char* name;
        double north;
        double east;
        float crossTrack;   // m, positive: steer left
        float along;        // m from F
        float corridor;     // m
    };
    const Row kRows[] = {
        {"on_the_line", 500, 0, 0.0f, 500.0f, 2.0f * 150.0f},
        {"east_of_the_line", 1000, 50, 50.0f, 1000.0f, 2.0f * 200.0f},
        {"west_of_the_line", 1000, -50, -50.0f, 1000.0f, 2.0f * 200.0f},
        {"before_the_start", -400, 30, 30.0f, -400.0f, 2.0f * 100.0f},
        {"beyond_the_end", 2400, -20, -20.0f, 2400.0f, 2.0f * 300.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        SailTo(row.north, row.east);
        ASSERT_TRUE(Router().CrossTrackValid);
        EXPECT_NEAR(Router().CrossTrackError, row.crossTrack, 0.05f);
        EXPECT_NEAR(Router().AlongTrackDistance, row.along, 0.5f);
        EXPECT_NEAR(Router().CorridorWidth, row.corridor, 0.5f);
        EXPECT_NEAR(Router().RelativeCrossTrackError, row.crossTrack / (row.corridor / 2.0f), 1e-3f);
        EXPECT_NEAR(Router().LegBearing, 0.0f, 1e-3f);
        EXPECT_NEAR(Router().DistanceToActivePoint, std::hypot(2000.0 - row.north, row.east), 0.5f);
        // Without the autopilot the course to steer points at the active point.
        EXPECT_NEAR(Router().CourseToSteer, std::atan2(-row.east, 2000.0 - row.north), 1e-3f);
        EXPECT_NEAR(GreatCircleDistance(Router().SteerPoint, At(2000, 0)), 0.0, 0.5);
    }
}

TEST_F(RouteFollowingTest, DistanceToGoAndVelocityMadeGood)
{
    m_ship.Move(std::numbers::pi_v<float> / 4.0f, 2.0f);
    SailTo(1000, 0);
    const double rest = m_plan->Route()->GetDistanceBetween(1, 2);
    EXPECT_NEAR(Router().DistanceToGo, 1000.0 + rest, 1.0);
    EXPECT_NEAR(Router().VelocityMadeGood, 2.0 * std::cos(std::numbers::pi / 4.0), 1e-3);
    SailTo(2000, 0);   // on the active point: no direction to it
    EXPECT_TRUE(Router().VelocityMadeGoodValid);
    EXPECT_EQ(Router().VelocityMadeGood, 0.0f);
}

TEST_F(RouteFollowingTest, AutopilotLooksAheadAlongTheLeg)
{
    m_ship.autopilot = true;
    m_ship.Move(0.0f, 2.0f);
    SailTo(1000, 40);
    // The foot of the own ship on the leg plus the radius there (200 m).
    EXPECT_NEAR(Router().CourseToSteer, std::atan2(-40.0, 200.0), 2e-3);
    EXPECT_NEAR(GreatCircleDistance(Router().SteerPoint, At(1200, 0)), 0.0, 0.5);
    SailTo(1900, 40);   // the look-ahead would pass the active point: it is clamped there
    EXPECT_NEAR(GreatCircleDistance(Router().SteerPoint, At(2000, 0)), 0.0, 0.5);
    EXPECT_EQ(Router().TurnPoint, nullptr);
}

TEST(LookAheadSteerPoint, ClampsToTheLeg)
{
    const CPoint2F f{-100.0f, 0.0f};
    const CPoint2F a{900.0f, 0.0f};
    struct Row {
        const char* name;
        CPoint2F foot;
        float along;
        float radius;
        CPoint2F steer;
    };
    const Row kRows[] = {
        {"on_the_leg", {0.0f, 0.0f}, 0.1f, 50.0f, {50.0f, 0.0f}},
        {"far_before_the_start", {-400.0f, 0.0f}, -0.3f, 50.0f, f},
        {"past_the_end", {880.0f, 0.0f}, 0.98f, 50.0f, a},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const CPoint2F steer = LookAheadSteerPoint(row.foot, row.along, row.radius, f, a);
        EXPECT_FLOAT_EQ(steer.x, row.steer.x);
        EXPECT_FLOAT_EQ(steer.y, row.steer.y);
    }
}

TEST(TurnCircle, EntryAlmostBehindTheTurnStillGivesAnArc)
{
    // The entry lies 10 m behind F and a little aside while the entry
    // distance remembered is 10.5 m: half the chord exceeds the entry range,
    // and asin would see 1.02 without the clamp.
    const CPoint2F f{0.0f, 0.0f};
    const CPoint2F a{100.0f, 0.0f};
    CTurnCircle circle;
    ASSERT_TRUE(TurnCircle(circle, {-10.0f, 0.3f}, f, a, 10.5f, 100.0f));
    EXPECT_TRUE(std::isfinite(circle.radius));
    EXPECT_TRUE(std::isfinite(circle.centre.x) && std::isfinite(circle.centre.y));
    EXPECT_TRUE(std::isfinite(circle.nearest.x) && std::isfinite(circle.nearest.y));

    EXPECT_FALSE(TurnCircle(circle, {10.5f, 0.5f}, f, a, 10.5f, 100.0f)) << "entry within 1 m of the leg point";
    EXPECT_FALSE(TurnCircle(circle, {-10.0f, 0.0f}, f, a, 10.0f, 100.0f)) << "a turn straight back";
}

TEST(TurnArcSteerPoint, StaysOnTheArcForAShortLookAhead)
{
    // Entering F's circle heading north, the next leg runs east.
    const CPoint2F f{0.0f, 0.0f};
    const CPoint2F a{0.0f, 1000.0f};
    CTurnCircle circle;
    ASSERT_TRUE(TurnCircle(circle, {-80.0f, 0.0f}, f, a, 80.0f, 1000.0f));
    EXPECT_NEAR(DistanceF(circle.centre, {-80.0f, 0.0f}), circle.radius, 0.01f);
    const CPoint2F steer = TurnArcSteerPoint(circle, 0.0f, 80.0f, f, a);
    EXPECT_NEAR(DistanceF(steer, circle.centre), circle.radius, 0.05f);
    EXPECT_GT(steer.y, circle.nearest.y) << "turning towards the next leg";
    const CPoint2F beyond = TurnArcSteerPoint(circle, 500.0f, 80.0f, f, a);
    EXPECT_NEAR(beyond.x, 0.0f, 0.01f) << "a long look-ahead runs past the exit onto the leg";
    EXPECT_GT(beyond.y, 80.0f);
}

TEST_F(RouteFollowingTest, InsideTheStartCircleTheAutopilotTurnsOnAnArc)
{
    m_router->SetActivePoint(&m_plan->Point(2));   // the east leg from A
    m_ship.autopilot = true;
    m_ship.Move(0.0f, 2.0f);
    SailTo(1750, 0);   // 250 m before A, inside its 300 m circle
    EXPECT_EQ(Router().TurnPoint, &m_plan->Point(1));
    EXPECT_NEAR(Router().EntryDistance, 250.0f, 0.5f);
    EXPECT_GT(Router().CourseToSteer, 0.0f) << "turning to starboard, towards the east leg";
    EXPECT_LT(Router().CourseToSteer, std::numbers::pi_v<float> / 2.0f);
    SailTo(1500, 0);   // outside again
    EXPECT_EQ(Router().TurnPoint, nullptr);
}

TEST_F(RouteFollowingTest, ArrivalRecordsFollowTheClosestApproach)
{
    ArrivalLog log;
    Router().SetArriveCallback(CNavRouter::ArriveCallback::Bind<&ArrivalLog::Arrive>(log));
    Router().SetLeaveCallback(CNavRouter::LeaveCallback::Bind<&ArrivalLog::Leave>(log));
    Router().AutoAdvance = false;
    CRoutePoint& a = m_plan->Point(1).RoutePoint();
    bool finished = true;

    m_ship.Place(At(1600, 0));   // outside A's 300 m circle
    Router().CheckArrival(finished);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(Router().ArrivalRecords().empty());

    for (double north : {1800.0, 1900.0, 1850.0}) {
        m_ship.Place(At(north, 0));
        Router().CheckArrival(finished);
    }
    EXPECT_EQ(log.arrivals, 1) << "one record while inside";
    ASSERT_EQ(Router().ArrivalRecords().size(), 1u);
    EXPECT_NEAR(Router().ArrivalRecords()[0]->closestDistance, 150.0f, 0.5f) << "the active point's record takes the distance now";

    Router().AutoAdvance = true;   // on to the east leg; A's record stays
    m_ship.Place(At(1950, 0));
    Router().CheckArrival(finished);
    EXPECT_EQ(Router().ActivePoint(), &m_plan->Point(2));
    const int snapshotsBefore = m_ship.snapshots;
    m_ship.Place(At(1990, 0));   // closer: A's record follows
    Router().CheckArrival(finished);
    EXPECT_EQ(m_ship.snapshots, snapshotsBefore + 1);
    EXPECT_NEAR(Router().ArrivalRecords()[0]->closestDistance, 10.0f, 0.5f);
    m_ship.Place(At(2000, 200));   // moving away inside: kept
    Router().CheckArrival(finished);
    EXPECT_NEAR(Router().ArrivalRecords()[0]->closestDistance, 10.0f, 0.5f);
    EXPECT_EQ(m_ship.snapshots, snapshotsBefore + 1);

    m_ship.Place(At(2000, 400));   // out of A's circle
    Router().CheckArrival(finished);
    ASSERT_EQ(log.left.size(), 1u);
    EXPECT_EQ(log.left[0], &a);
    EXPECT_NEAR(log.closest[0], 10.0f, 0.5f);
    EXPECT_TRUE(Router().ArrivalRecords().empty());
    EXPECT_FALSE(finished);
}
