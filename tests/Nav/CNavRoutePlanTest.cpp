// Route plans and plan points: legs in both directions of travel, speeds,
// the environment at a point's arrival (grid wind and current, the level of
// a time series), days of arrival, and the plan list.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Geodesy/QvMapProjections.h"
#include "QvLibC/Nav/QvGridDataSet.h"
#include "QvLibC/Nav/QvNavMsgDatabaseAdapter.h"
#include "QvLibC/Nav/QvRoutePlanList.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvTimeSeriesSet.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "tests/Nav/NavFileTestSupport.h"
#include "tests/Nav/RoutePlanTestSupport.h"

#include <cmath>
#include <numbers>

using namespace route_plan_support;

namespace plan_point_tests {

constexpr DateTime kT0 = 46159.0;   // 2026-05-17 00:00 UTC

// A grid of 4 x 3 cells of 100 km around the origin holding the same
// vector (u east, v north) in every cell, at two times ten days apart.
class ConstantGrid {
public:
    ConstantGrid(int32_t kind, float u, float v)
    {
        CCoordinateSystem mercator;
        MakeMercatorCoordinateSystem(mercator, 0.0, WGS84Datum);
        CPoint2D origin;
        GeoToMercator(origin, {kOriginLatDeg * kDegree, kOriginLonDeg * kDegree}, mercator);
        CGeodeticCalibration calibration;
        int32_t error = -1;
        calibration.SetCalibration2({0.0, 0.0}, {3.0, 2.0}, {origin.x - 150e3, origin.y + 100e3},
                                    {origin.x + 150e3, origin.y - 100e3}, 4, 3, mercator, error);
        EXPECT_EQ(error, 0);
        auto file = std::make_unique<CGridFile>();
        file->geometries.push_back(std::make_unique<CGridGeometry>(calibration, 4, 3, 4, 3));
        auto series = std::make_unique<CGridSeries>(kind, CGridSeries::Values::Vector, *file->geometries[0], 1.0f);
        for (DateTime time : {kT0, kT0 + 10.0}) {
            auto step = std::make_unique<CGridStep>();
            step->time = time;
            step->rowStride = 4;
            for (int cell = 0; cell < 12; ++cell) step->values.insert(step->values.end(), {u, v});
            series->AddStep(std::move(step), error);
            EXPECT_EQ(error, 0);
        }
        file->series.push_back(std::move(series));
        set.AddFile(std::move(file));
    }
    CGridDataSet set;
};

} // namespace plan_point_tests

using namespace plan_point_tests;

TEST_F(RoutePlanTest, LegsAtTheEndsOfTravel)
{
    CNavRoutePlan& plan = MakePlan({{0, 0}, {1000, 0}, {1000, 1000}}, CRoutePlanSettings{});
    struct Row {
        const char* name;
        bool forward;
        int32_t index;
        bool hasCourse;
        double courseRad;
        double distanceM;
    };
    const Row kRows[] = {
        {"forward_first", true, 0, true, 0.0, 1000.0},
        {"forward_middle", true, 1, true, std::numbers::pi / 2.0, 1000.0},
        {"forward_last", true, 2, false, 0.0, 0.0},
        {"backward_last", false, 2, true, -std::numbers::pi / 2.0, 1000.0},
        {"backward_middle", false, 1, true, std::numbers::pi, 1000.0},
        {"backward_first", false, 0, false, 0.0, 0.0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        plan.Forward = row.forward;
        const CNavRoutePoint& point = plan.Point(row.index);
        float course = 99.0f;
        EXPECT_EQ(point.GetLegCourse(course), row.hasCourse);
        if (row.hasCourse) {
            EXPECT_NEAR(std::remainder(course - row.courseRad, 2.0 * std::numbers::pi), 0.0, 1e-3);
        }
        EXPECT_NEAR(point.GetLegDistance(), row.distanceM, 5.0);   // sphere against the ellipsoid's frame: 0.3 % at 52 N
        EXPECT_EQ(point.GetIndex(), row.index);
    }
    plan.Forward = false;
    EXPECT_EQ(plan.GetDistanceFromStart(plan.Point(2)), 0.0f);
    EXPECT_NEAR(plan.GetDistanceFromStart(plan.Point(0)), 2000.0f, 4.0f);
    EXPECT_EQ(plan.GetNextPoint(plan.Point(0)), nullptr);
    EXPECT_EQ(plan.GetPreviousPoint(plan.Point(0)), &plan.Point(1));
}

TEST_F(RoutePlanTest, PlanSpeedFlagOverridesThePointsOwnSpeed)
{
    CRoutePlanSettings settings;
    settings.planSpeed = 3.0f;
    CNavRoutePlan& plan = MakePlan({{0, 0}, {1000, 0}}, settings);
    CNavRoutePoint& point = plan.Point(1);
    EXPECT_EQ(point.LegSpeed, 3.0f) << "a new point starts at the plan speed";
    point.LegSpeed = 5.0f;
    EXPECT_EQ(point.GetLegSpeed(), 5.0f);
    plan.Settings().usePlanSpeed = true;
    EXPECT_EQ(point.GetLegSpeed(), 3.0f);
    const CNavRoutePoint start(CGeoPos3{0.1, 0.1, 0.0}, 50.0f);
    EXPECT_EQ(start.LegSpeed, 0.0f);
    EXPECT_EQ(start.RoutePoint().ArrivalRadius(), 50.0f);
    EXPECT_EQ(start.GetIndex(), -1);
}

TEST_F(RoutePlanTest, GridWindIsTurnedRoundAndCurrentKeepsItsSense)
{
    ConstantGrid wind(CGridSeries::Wind, 3.0f, 4.0f);
    ConstantGrid current(CGridSeries::Current, 3.0f, 4.0f);
    CRoutePlanSettings settings;
    CNavRoutePlan& plan = MakePlan({{0, 0}, {1000, 0}}, settings);
    plan.WindSource = CNavRoutePlan::kSourceGrid;
    plan.CurrentSource = CNavRoutePlan::kSourceGrid;
    CNavRoutePoint& point = plan.Point(0);

    plan.Settings().gridData = &wind.set;
    point.SetArrival(kT0 + 1.0);
    point.UpdateEnvironment();
    EXPECT_FLOAT_EQ(point.Wind().X(), -4.0f);
    EXPECT_FLOAT_EQ(point.Wind().Y(), -3.0f);
    EXPECT_EQ(point.Current().Length(), 0.0f) << "no current series in this set";

    plan.Settings().gridData = &current.set;
    point.UpdateEnvironment();
    EXPECT_FLOAT_EQ(point.Current().X(), 4.0f);
    EXPECT_FLOAT_EQ(point.Current().Y(), 3.0f);

    point.SetArrival(0.0);   // not timed yet
    point.UpdateEnvironment();
    EXPECT_EQ(point.Current().Length(), 0.0f);
    EXPECT_EQ(point.Wind().Length(), 0.0f);

    plan.CurrentSource = 0;
    point.SetCurrent(CPolarPair{1.5f, 0.5f});
    point.UpdateEnvironment();
    EXPECT_FLOAT_EQ(point.Current().Length(), 1.5f) << "a current of no source is the user's";
}

TEST_F(RoutePlanTest, SeriesLevelAgainstTheMinimum)
{
    // A tide series at -0.5 all along (one sample an hour for 200 hours).
    Bytes file(16, 0);
    PutU32(file, 0x01000000);
    file.resize(80, 0);
    PutText(file, "Tide");
    for (int k = 0; k < 200; ++k) PutF32(file, -0.5f);
    WriteDeviceFile("\\tide.ts", file);
    CTimeSeriesFields fields;
    fields.name = "Tide";
    fields.dataFile = "\\tide.ts";
    fields.guid.Data1 = 0x7E;
    fields.seriesStart = kT0;
    fields.seriesEnd = kT0 + 199.0 / 24.0;
    fields.interval = 3600;
    fields.windowLength = 5 * 86400;
    CTimeSeriesSet series;
    series.Add(std::make_unique<CTimeSeries>(fields));

    CRoutePlanSettings settings;
    settings.timeSeries = &series;
    settings.baseLevel = 3.0f;
    settings.minimumLevel = 3.5f;
    CNavRoutePlan& plan = MakePlan({{0, 0}, {1000, 0}}, settings);
    plan.SeriesSource = CNavRoutePlan::kSourceSeries;
    CNavRoutePoint& point = plan.Point(1);
    point.Series = fields.guid;
    point.SeriesFactor = 2.0f;
    point.SeriesTimeOffset = 1800;
    point.SetOffset(1.0f);
    point.SetArrival(kT0 + 2.0);
    point.UpdateEnvironment();
    EXPECT_FLOAT_EQ(point.Level(), 3.0f);
    EXPECT_FLOAT_EQ(point.SeriesLevel(), 2.0f);
    EXPECT_FLOAT_EQ(point.LevelMargin(), -0.5f);
    EXPECT_TRUE(point.LevelShort());

    point.SetArrival(0.0);
    point.UpdateEnvironment();
    EXPECT_FLOAT_EQ(point.Level(), 4.0f) << "base level + offset, no series contribution";
    EXPECT_FALSE(point.LevelShort());
}

TEST_F(RoutePlanTest, ChangesOfAPointRecomputeItsRouter)
{
    CRoutePlanSettings settings;
    settings.planSpeed = 2.0f;
    CNavRoutePlan& plan = MakePlan({{0, 0}, {1000, 0}}, settings);
    plan.Departure = kT0;
    CNavRouter& router = Follow(nullptr);
    router.Recompute(kT0);
    const DateTime before = plan.Point(1).Arrival();
    EXPECT_GT(before, kT0);

    plan.Departure = kT0 + 1.0;
    plan.Point(1).SetOffset(0.0f);   // unchanged: no recomputation
    EXPECT_EQ(plan.Point(1).Arrival(), before);
    plan.Point(1).SetOffset(0.25f);
    EXPECT_NEAR(plan.Point(1).Arrival() - before, 1.0, 1e-9);

    int32_t error = -1;
    plan.Point(1).SetPosition(At(2000, 0), error);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR((plan.Point(1).Arrival() - plan.Departure) * 86400.0, 1000.0, 2.0) << "2 km at 2 m/s";
}

TEST_F(RoutePlanTest, InsertPointAtAppendsToRouteAndPlan)
{
    CRoutePlanSettings settings;
    settings.planSpeed = 1.0f;
    CNavRoutePlan& plan = MakePlan({{0, 0}}, settings);
    int32_t error = -1;
    CNavRoutePoint* added = plan.InsertPointAt(At(500, 0), 30.0f, error);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(plan.PointCount(), 2);
    EXPECT_EQ(&plan.Point(1), added);
    EXPECT_EQ(added->GetIndex(), 1);
    EXPECT_EQ(added->RoutePoint().ArrivalRadius(), 30.0f);

    m_database->SetReadOnly(true);
    EXPECT_EQ(plan.InsertPointAt(At(900, 0), 30.0f, error), nullptr);
    EXPECT_EQ(error, ErrWptReadOnly);
    EXPECT_EQ(plan.PointCount(), 2);
    EXPECT_EQ(plan.Route()->PointCount(), 2);
    // A read-only route point still takes new station weights and times.
    plan.Point(1).SetPosition(At(900, 0), error);
    EXPECT_EQ(error, ErrWptReadOnly);
}

TEST_F(RoutePlanTest, ArrivalsOnANewLocalDay)
{
    CNavRoutePlan& plan = MakePlan({{0, 0}, {1000, 0}, {2000, 0}}, CRoutePlanSettings{});
    // 22:50 and 23:10 UTC: 23:50 and 00:10 an hour east of Greenwich.
    plan.Point(0).SetLegTiming(0.0, kT0 + 22.0 / 24.0 + 50.0 / 1440.0);
    plan.Point(1).SetLegTiming(1200.0, kT0 + 23.0 / 24.0 + 10.0 / 1440.0);
    plan.Point(2).SetLegTiming(600.0, kT0 + 23.0 / 24.0 + 20.0 / 1440.0);
    EXPECT_FALSE(plan.Point(1).ArrivesOnNewDay()) << "same UTC day";
    GPSClock->SetTimeOffset(60);
    EXPECT_FALSE(plan.Point(0).ArrivesOnNewDay()) << "the start has no previous point";
    EXPECT_TRUE(plan.Point(1).ArrivesOnNewDay());
    EXPECT_FALSE(plan.Point(2).ArrivesOnNewDay());
    EXPECT_DOUBLE_EQ(plan.Point(2).GetTimeFromStart(), 1800.0);
    plan.Forward = false;
    EXPECT_DOUBLE_EQ(plan.Point(0).GetTimeFromStart(), 1200.0) << "legs of points 0 and 1 travelling backward";
    GPSClock->SetTimeOffset(0);
}

TEST_F(RoutePlanTest, PlanListRemovesThePlanOfARouteWithItsFile)
{
    CRoute& first = MakeRoute({{0, 0}, {100, 0}});
    CRoute& second = MakeRoute({{0, 0}, {0, 100}});
    CRoutePlanList list;
    auto owned = std::make_unique<CNavRoutePlan>(first, CRoutePlanSettings{});
    CNavRoutePlan* firstPlan = owned.get();
    firstPlan->File = "\\first.plan";
    WriteDeviceFile("\\first.plan", Bytes{1, 2, 3});
    list.Add(std::move(owned));
    CNavRoutePlan borrowed(second, CRoutePlanSettings{});
    list.Add(borrowed);
    EXPECT_EQ(list.FindByRoute(&first), firstPlan);
    EXPECT_EQ(list.FindByRoute(&second), &borrowed);

    int32_t error = -1;
    list.RemovePlanOfRoute(&first, error);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(FileExists(CStr("\\first.plan")));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FindByRoute(&first), nullptr);
    list.RemovePlanOfRoute(&first, error);   // no plan: nothing happens
    EXPECT_EQ(error, 0);
    list.RemovePlanOfRoute(&second, error);   // only referred to: forgotten, not destroyed
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(borrowed.Route(), &second);
}

// A download that takes back a route it received (the transfers delete it
// through the database adapter) while a plan of that route is followed, the
// own ship inside the first point's circle: the plan and its router keep
// nothing of the deleted route.
TEST_F(RoutePlanTest, ARouteATransferTakesBackLeavesItsPlanAndRouterWithoutPoints)
{
    CNavMsgDatabaseAdapter adapter(*m_database);
    INavMsgRoute* received = adapter.CreateRoute();
    ASSERT_NE(received, nullptr);
    int32_t error = -1;
    for (const CGeoPos& position : {At(0, 0), At(1000, 0), At(1000, 1000)}) {
        INavMsgWaypoint* waypoint = adapter.CreateWaypointAt(position.latitude, position.longitude);
        ASSERT_NE(waypoint, nullptr);
        received->InsertPoint(received->PointCount(), *waypoint, {}, 100.0, error);
        ASSERT_EQ(error, 0);
    }
    m_plan = std::make_unique<CNavRoutePlan>(*m_database->RouteList()[0], CRoutePlanSettings{});
    FakeOwnShip ship;
    ship.Place(At(10, 0));
    CNavRouter& router = Follow(&ship);
    bool finished = true;
    router.CheckArrival(finished);
    ASSERT_EQ(router.ArrivalRecords().size(), 1u);
    ASSERT_EQ(router.ActivePoint(), &m_plan->Point(1));

    CRoutePlanList list;
    list.Add(*m_plan);
    received->Delete(error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(m_plan->Route(), nullptr);
    EXPECT_EQ(m_plan->PointCount(), 0);
    EXPECT_EQ(list.FindByRoute(nullptr), nullptr);
    EXPECT_EQ(router.ActivePoint(), nullptr);
    EXPECT_TRUE(router.ArrivalRecords().empty());
    router.Recompute(RoutePlanNow());
    router.CheckArrival(finished);
    EXPECT_FALSE(finished);
    EXPECT_EQ(m_plan->InsertPointAt(At(0, 0), 50.0f, error), nullptr);
    EXPECT_EQ(error, ErrWptReadOnly);
    EXPECT_EQ(m_plan->PointCount(), 0);
}

// A route given the points of another (Assign) under its plan: the plan
// follows the new points, one plan point for each, and its router starts
// again at the first point of travel.
TEST_F(RoutePlanTest, ARouteGivenOtherPointsGivesItsPlanNewPoints)
{
    CRoute& route = MakeRoute({{0, 0}, {1000, 0}, {1000, 1000}});
    m_plan = std::make_unique<CNavRoutePlan>(route, CRoutePlanSettings{});
    CNavRoutePlan& plan = *m_plan;
    CNavRouter& router = Follow(nullptr);
    router.SetActivePoint(&plan.Point(2));
    CRoute& source = MakeRoute({{0, 0}, {0, 2000}});

    int32_t error = -1;
    route.Assign(source, WithReferences::No, error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(plan.PointCount(), 2);
    for (int32_t i = 0; i < plan.PointCount(); ++i) {
        EXPECT_EQ(&plan.Point(i).RoutePoint(), &route.Point(i));
        EXPECT_EQ(plan.Point(i).Plan(), &plan);
    }
    EXPECT_EQ(router.ActivePoint(), &plan.Point(0));
    // The new 2 km leg (the route measures on the sphere), not the old 1 km.
    EXPECT_NEAR(plan.GetDistanceFromStart(plan.Point(1)), 2000.0f, 10.0f);
}
