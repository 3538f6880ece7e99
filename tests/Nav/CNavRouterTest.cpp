// The route planner's timing: speed over ground through a current, the
// polar diagram's speed, legs sailed at constant and varying environment,
// change delivery, direction changes and the run of the own ship to the
// active point.
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Nav/QvPolarDiagram.h"
#include "QvLibC/Nav/QvRouteLegMath.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "tests/Nav/RoutePlanTestSupport.h"

#include <cmath>
#include <numbers>

using namespace route_plan_support;

namespace router_timing_tests {

constexpr DateTime kDeparture = 46159.5;   // 2026-05-17 12:00 UTC
constexpr double kDaySeconds = 86400.0;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

// Times are counts of days, so a difference must be scaled before it is compared with a duration
// in seconds: a quarter of a day gives 21600.
double SecondsAfterDeparture(DateTime t) { return (t - kDeparture) * kDaySeconds; }

// A diagram of one curve (true wind 5 m/s) at 3 m/s from 0.6 rad off the
// wind round to dead downwind.
std::unique_ptr<CPolarDiagram> FlatPolar()
{
    // The speed is the same at every listed angle, so the expected results do not hang on how the
    // diagram interpolates. No point lies below 0.6 rad, which leaves courses close to the wind
    // without a speed.
    auto diagram = std::make_unique<CPolarDiagram>();
    auto curve = std::make_unique<CPolarCurve>(5.0f);
    for (float angle : {0.6f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f}) curve->AddPoint({angle, 3.0f});
    // The diagram takes ownership here; curve is null afterwards, so its points have to be added
    // first.
    diagram->AddCurve(std::move(curve));
    return diagram;
}

// Bound to the router as its change callback, it keeps the change bits of each call in order. The
// router pointer must be set before keepChanging, because Record then calls back into the router.
struct ChangeLog {
    void Record(CNavRouter*, uint32_t changes)
    {
        calls.push_back(changes);
        // Leaves a new change pending while the router is still delivering the last one, so
        // delivery never runs dry by itself.
        if (keepChanging) router->AddPendingChanges(CNavRouter::kChangedActivePoint);
    }
    std::vector<uint32_t> calls;
    bool keepChanging = false;
    CNavRouter* router = nullptr;
};

} // namespace router_timing_tests

using namespace router_timing_tests;

// The boat must cancel the part of the current across the course and keeps the rest of its speed
// along it: speed over ground = along + sqrt(water speed² - across²). No headway counts as
// failure, not as a speed of 0.
TEST(SpeedOverGroundOnCourse, HoldsTheCourseAgainstTheCrossCurrent)
{
    struct Row {
        const char* name;
        CPoint2F current;
        float speedThroughWater;
        float course;
        bool ok;
        float speedOverGround;
    };
    // Currents are {north, east} in the direction they set. In cross_current_slower, sqrt(3.1² -
    // 3²) = sqrt(0.61), about 0.78. On the west course the whole 3 m/s north lies across, leaving
    // sqrt(25 - 9) = 4. The foul current gives 2 - 2 = 0 and so fails.
    const Row kRows[] = {
        {"cross_current_as_fast_as_the_boat", {0.0f, 3.0f}, 3.0f, 0.0f, false, 0.0f},
        {"cross_current_slower", {0.0f, 3.0f}, 3.1f, 0.0f, true, std::sqrt(0.61f)},
        {"east_setting_on_north_course", {0.0f, 1.0f}, 2.0f, 0.0f, true, std::sqrt(3.0f)},
        {"fair_current", {1.0f, 0.0f}, 2.0f, 0.0f, true, 3.0f},
        {"foul_current_as_fast", {-2.0f, 0.0f}, 2.0f, 0.0f, false, 0.0f},
        {"no_current_no_speed", {0.0f, 0.0f}, 0.0f, 1.0f, false, 0.0f},
        {"west_course_cross_current", {3.0f, 0.0f}, 5.0f, -kHalfPi, true, 4.0f},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        float speed = -1.0f;
        EXPECT_EQ(SpeedOverGroundOnCourse(speed, row.current, row.speedThroughWater, row.course), row.ok);
        if (row.ok) {
            EXPECT_NEAR(speed, row.speedOverGround, 1e-5f);
        }
    }
}

TEST(PolarSpeedThroughWater, HeadsIntoTheCrossCurrent)
{
    auto polar = FlatPolar();
    // The wind vector points to where the wind comes from, unlike the current: {-5, 0} is a
    // southerly, so north is a downwind course, while {5, 0} below is dead ahead.
    const CPoint2F wind{-5.0f, 0.0f};
    CPolarLegSpeed result;
    ASSERT_TRUE(PolarSpeedThroughWater(result, {0.0f, 1.0f}, wind, *polar, 0.0f));
    EXPECT_GT(result.speed, 0.0f);
    EXPECT_LT(result.heading, 0.0f) << "current setting to starboard: heading to port of the course";
    // The sideways part of the boat's speed has to cancel the 1 m/s cross current, so sin(heading)
    // = -1 / speed. At 3 m/s that is about 0.34 rad to port.
    EXPECT_NEAR(result.heading, -std::asin(1.0f / result.speed), 1e-4f);
    ASSERT_TRUE(PolarSpeedThroughWater(result, {0.0f, -1.0f}, wind, *polar, 0.0f));
    EXPECT_GT(result.heading, 0.0f) << "current setting to port: heading to starboard";
    EXPECT_FALSE(PolarSpeedThroughWater(result, {}, {5.0f, 0.0f}, *polar, 0.0f)) << "dead into the wind";
    CPolarDiagram empty;
    EXPECT_FALSE(PolarSpeedThroughWater(result, {}, wind, empty, 0.0f));
}

TEST_F(RoutePlanTest, SinglePointPlanEndsAtDeparture)
{
    CNavRoutePlan& plan = MakePlan({{0, 0}}, CRoutePlanSettings{});
    plan.Departure = kDeparture;
    CNavRouter& router = Follow(nullptr);
    router.Recompute(kDeparture);
    EXPECT_TRUE(router.EndArrivalValid);
    EXPECT_EQ(router.EndArrival, kDeparture);
    EXPECT_TRUE(router.DistanceToGoValid);
    EXPECT_EQ(router.DistanceToGo, 0.0f);
    // One point makes no leg to be off, so the error keeps its unset value instead of a 0 that
    // would read as being on track.
    EXPECT_FALSE(router.CrossTrackValid);
    EXPECT_EQ(router.CrossTrackError, CNavRouter::kUnset);
}

TEST_F(RoutePlanTest, ConstantCurrentIsOneDivision)
{
    CRoutePlanSettings settings;
    settings.planSpeed = 2.0f;
    CNavRoutePlan& plan = MakePlan({{0, 0}, {1000, 0}, {1000, 1000}}, settings);
    plan.Departure = kDeparture;
    plan.CurrentSource = 1;   // the user's own current, set on the points
    // Equal currents at both ends of a leg make it constant, so the leg time needs no stepping.
    for (int32_t i = 0; i < 3; ++i) plan.Point(i).SetCurrent({1.0f, 0.0f});   // 1 m/s setting north
    CNavRouter& router = Follow(nullptr);
    router.Recompute(kDeparture);

    const double first = plan.Point(1).RoutePoint().CumulativeDistance();
    EXPECT_NEAR(plan.Point(1).LegDuration(), first / 3.0, 1e-3) << "fair current: 3 m/s";
    // Cumulative distance counts from the start of the route, so the second leg is the difference.
    // With legs of about 1000 m the times are some 333 s and 577 s.
    const double second = plan.Point(2).RoutePoint().CumulativeDistance() - first;
    EXPECT_NEAR(plan.Point(2).LegDuration(), second / std::sqrt(3.0), 0.01) << "cross current on the east leg";
    EXPECT_NEAR(SecondsAfterDeparture(router.EndArrival), first / 3.0 + second / std::sqrt(3.0), 0.01);
    EXPECT_NEAR(plan.Point(2).GetTimeFromStart(), first / 3.0 + second / std::sqrt(3.0), 0.01);
}

TEST_F(RoutePlanTest, VaryingCurrentIsSailedInSteps)
{
    CRoutePlanSettings settings;
    settings.planSpeed = 2.0f;
    CNavRoutePlan& plan = MakePlan({{0, 0}, {1000, 0}}, settings);
    plan.Departure = kDeparture;
    plan.CurrentSource = 1;
    plan.Point(1).SetCurrent({1.0f, 0.0f});   // from slack at the start to 1 m/s fair at the end
    CNavRouter& router = Follow(nullptr);
    router.Recompute(kDeparture);
    // Speed growing linearly from s to s + c over L: t = L / c ln((s + c) / s).
    const double length = plan.Point(1).RoutePoint().CumulativeDistance();
    const double exact = length / 1.0 * std::log(3.0 / 2.0);
    // For 1000 m the exact time is about 405.5 s. In 10 s steps the speed grows by 1 % a step and
    // the leg takes about 407.5 s, hence the tolerance of 4 s.
    EXPECT_NEAR(plan.Point(1).LegDuration(), exact, 4.0);
    EXPECT_GT(plan.Point(1).LegDuration(), exact) << "each 10 s step runs at the speed of its start";
}

TEST_F(RoutePlanTest, ZeroLengthLegWithVaryingCurrentTakesNoTime)
{
    CRoutePlanSettings settings;
    settings.planSpeed = 2.0f;
    CNavRoutePlan& plan = MakePlan({{0, 0}, {0, 0}, {1000, 0}}, settings);
    plan.Departure = kDeparture;
    plan.CurrentSource = 1;
    // The current differs between points 0 and 1 although they coincide, so the varying case is
    // met with no distance to interpolate over. The exact comparison with 0 below would also catch
    // a NaN.
    plan.Point(1).SetCurrent({0.5f, 1.0f});
    plan.Point(2).SetCurrent({0.5f, 1.0f});
    CNavRouter& router = Follow(nullptr);
    router.Recompute(kDeparture);
    EXPECT_EQ(plan.Point(1).LegDuration(), 0.0);
    EXPECT_EQ(plan.Point(1).Arrival(), kDeparture);
    EXPECT_GT(plan.Point(2).Arrival(), kDeparture) << "the legs after it are timed";
    EXPECT_TRUE(router.EndArrivalValid);
}

TEST_F(RoutePlanTest, AFailedLegLeavesTheRestUntimed)
{
    CRoutePlanSettings settings;
    settings.planSpeed = 2.0f;
    CNavRoutePlan& plan = MakePlan({{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}}, settings);
    plan.Departure = kDeparture;
    // A leg's speed is stored on the point where it ends. This one is positive, yet too small to
    // count as headway.
    plan.Point(2).LegSpeed = 0.005f;   // no headway on the second leg
    CNavRouter& router = Follow(nullptr);
    router.Recompute(kDeparture);
    EXPECT_GT(plan.Point(1).Arrival(), kDeparture);
    // Point 3 has a normal speed but no known start time, so it stays untimed too. An arrival of 0
    // means no time.
    for (int32_t i : {2, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan.Point(i).Arrival(), 0.0);
        EXPECT_EQ(plan.Point(i).LegDuration(), 0.0);
    }
    EXPECT_FALSE(router.EndArrivalValid);
}

TEST_F(RoutePlanTest, PredictionOnTheSecondLeg)
{
    CRoutePlanSettings settings;
    settings.planSpeed = 2.0f;
    CNavRoutePlan& plan = MakePlan({{0, 0}, {1000, 0}, {1000, 1000}}, settings);
    plan.Departure = kDeparture;
    CNavRouter& router = Follow(nullptr);
    const double firstLeg = plan.Point(1).RoutePoint().CumulativeDistance() / 2.0;
    // At 2 m/s, 100 s after the first turn is 200 m along the next leg. The prediction time must
    // be set before Recompute, which works out the position.
    router.PredictionTime = kDeparture + (firstLeg + 100.0) / kDaySeconds;   // 200 m into the east leg
    router.Recompute(kDeparture);
    ASSERT_TRUE(router.Predicted);
    EXPECT_NEAR(GreatCircleDistance(router.PredictedPosition, At(1000, 200)), 0.0, 1.0);
    EXPECT_NEAR(router.PredictedCourse, kHalfPi, 1e-3f);
}

TEST_F(RoutePlanTest, ChangeCallbackThatKeepsChangingIsStopped)
{
    MakePlan({{0, 0}, {1000, 0}}, CRoutePlanSettings{});
    CNavRouter& router = Follow(nullptr);
    ChangeLog log;
    log.router = &router;
    router.SetChangeCallback(CNavRouter::ChangeCallback::Bind<&ChangeLog::Record>(log));

    router.SetDirection(false);   // from the first point of travel to the other end
    // Turning round changes both direction and active point, but they arrive as combined bits in a
    // single call.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], CNavRouter::kChangedActivePoint | CNavRouter::kChangedDirection);
    EXPECT_EQ(router.ActivePoint(), &m_plan->Point(1)) << "the first point travelling backward is the route's last";
    router.SetDirection(false);
    EXPECT_EQ(log.calls.size(), 1u) << "no change, no call";

    log.calls.clear();
    log.keepChanging = true;
    // The open update holds the change back until EndUpdate, so the delivery loop runs inside the
    // try block.
    router.BeginUpdate();
    router.AddPendingChanges(CNavRouter::kChangedDirection);
    try {
        router.EndUpdate();
        ADD_FAILURE() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(e.Message(), "CNavRouter::EndUpdate: change called more than 10 times");
    }
    // Ten calls are allowed; the eleventh is still made before the exception is thrown.
    EXPECT_EQ(log.calls.size(), 11u);
    // The exception must not leave the update open.
    EXPECT_EQ(router.UpdateDepth(), 0);
}

TEST_F(RoutePlanTest, OwnShipIsTimedToTheActivePoint)
{
    CRoutePlanSettings settings;
    settings.planSpeed = 2.0f;
    MakePlan({{0, 0}, {1000, 0}, {2000, 0}}, settings);
    FakeOwnShip ship;
    ship.Place(At(-1000, 0));
    ship.Move(0.0f, 2.0f);
    CNavRouter& router = Follow(&ship);
    ASSERT_NE(router.StartPoint(), nullptr) << "heading for the first point: a start point at the own ship";
    router.Recompute(kDeparture);
    // 1000 m at 2 m/s to the first point, then 2000 m of route at the plan speed: 500 s + 1000 s =
    // 1500 s.
    EXPECT_NEAR(m_plan->Point(0).LegDuration(), 500.0, 1.0);
    EXPECT_NEAR(SecondsAfterDeparture(router.EndArrival), 1500.0, 2.0);

    struct Row {
        const char* name;
        bool running;
        float course;
    };
    // The first two rows have no speed towards the point: 2 cos(pi) = -2 and 2 cos(pi/2) = 0. The
    // last one heads straight for it, so only the running flag withholds the time.
    const Row kRows[] = {{"moving_away", true, std::numbers::pi_v<float>},
                         {"square_to_it", true, kHalfPi},
                         {"not_running", false, 0.0f}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ship.running = row.running;
        ship.Move(row.course, 2.0f);
        // The router reads the ship anew here, and the arrival found by the earlier run must be
        // cleared, not kept.
        router.Recompute(kDeparture);
        EXPECT_EQ(m_plan->Point(0).Arrival(), 0.0);
        EXPECT_FALSE(router.EndArrivalValid);
        EXPECT_TRUE(router.CourseToSteerValid) << "steering goes on without times";
    }
}

TEST_F(RoutePlanTest, LastPointReversesOnlyWithTheAutopilot)
{
    MakePlan({{0, 0}, {1000, 0}, {2000, 0}}, CRoutePlanSettings{});
    FakeOwnShip ship;
    // 10 m short of the last point, near enough to count as arrived. The ship stays put, so only
    // the autopilot flag differs between the two checks.
    ship.Place(At(1990, 0));
    CNavRouter& router = Follow(&ship);
    router.SetActivePoint(&m_plan->Point(2));

    bool finished = false;
    router.CheckArrival(finished);
    EXPECT_TRUE(finished) << "no autopilot: the route ends here";
    EXPECT_EQ(router.ActivePoint(), &m_plan->Point(2));
    EXPECT_TRUE(m_plan->Forward);

    router.Autopilot = true;
    router.CheckArrival(finished);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(m_plan->Forward);
    // The ship is already at point 2, so the way back begins with point 1.
    EXPECT_EQ(router.ActivePoint(), &m_plan->Point(1)) << "back the way it came";
    // Two checks at the same point leave one record.
    EXPECT_EQ(router.ArrivalRecords().size(), 1u);
}
