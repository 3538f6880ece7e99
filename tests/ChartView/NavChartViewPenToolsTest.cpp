// The chart view's pen tools driven by injected stylus input on a headless
// screen: taps and drags, what they change and which item events and tapped
// items the owner hears of, in the order it hears them.
#include "tests/ChartView/PenToolsFixture.h"

#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/ChartView/QvRouteTool.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/Nav/QvObjectSelection.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace {

using PenView = CNavChartView;
constexpr double kPenToolsPi = std::numbers::pi;

RecordedItem PenEvent(int32_t kind, void* item = nullptr) { return {kind, item, 0}; }

// a - b wrapped into [-pi, pi].
double PenToolsAngleDifference(double a, double b) { return std::remainder(a - b, 2.0 * kPenToolsPi); }

class PenToolsTest : public testing::TestWithParam<ScreenShape> {
protected:
    bool Hi() const { return GetParam().dpi == 192; }
    int32_t U(int32_t n) const { return Hi() ? 2 * n : n; }
    CNavChartView& V() { return m_view.View(); }
    void ExpectNear(const CGeoPos& a, const CGeoPos& b)
    {
        // A pixel is 10 grid metres; a tenth of one in radians.
        EXPECT_NEAR(a.latitude, b.latitude, 1e-7);
        EXPECT_NEAR(a.longitude, b.longitude, 1e-7);
    }

    PenToolsView m_view{GetParam()};
};

TEST_P(PenToolsTest, ATapReportsTheTappedItemAndAMoveOfThreePixelsIsADrag)
{
    m_view.Tap(U(100), U(100));
    EXPECT_TRUE(m_view.tapped.empty());   // nothing hit, no chart under the pen
    V().AISScreenItems.Append({U(100), U(100), 244000111});
    m_view.Tap(U(100), U(100));
    m_view.Stroke({{U(100), U(100)}, {U(100) + 1, U(100) + 1}});   // 2 pixels: still a tap
    EXPECT_EQ(m_view.tapped, (std::vector<RecordedItem>{{PenView::kTappedAISTarget, nullptr, 244000111},
                                                        {PenView::kTappedAISTarget, nullptr, 244000111}}));
    m_view.tapped.clear();
    m_view.Stroke({{U(100), U(100)}, {U(100) + 2, U(100) + 1}});   // 3 pixels: a drag
    EXPECT_TRUE(m_view.tapped.empty());
    EXPECT_EQ(V().PenDrag().DragState, PenView::Drag::Nothing);
}

TEST_P(PenToolsTest, APanCarriesTheChartWithThePen)
{
    const CGeoPos grabbed = m_view.GeoAt(U(100), U(100));
    m_view.Stroke({{U(100), U(100)}, {U(110), U(104)}, {U(130), U(120)}});
    ExpectNear(m_view.GeoAt(U(130), U(120)), grabbed);
    EXPECT_TRUE(m_view.events.empty());
}

TEST_P(PenToolsTest, WhileTrackingThePanIsRefusedButTheCurrentEndStillDrags)
{
    const int32_t bx = U(120), by = U(160);
    V().EditTracking([&](auto& tracking) {
        tracking.TrackingFlag = true;
        tracking.TrackingMode = PenView::Tracking::tmNorthUp;
    });
    m_view.PlaceBoat(bx, by);               // after the change of mode, which moved the view
    ASSERT_TRUE(V().IsTracking());
    const CGeoPos before = m_view.GeoAt(U(30), U(30));
    m_view.Drag(U(30), U(30), U(60), U(70));
    ExpectNear(m_view.GeoAt(U(30), U(30)), before);

    // A current of 1.2 m/s to the east, drawn 60 pixels east of the boat
    // (0.02 m/s a pixel, north-up chart).
    m_view.Boat().Vectors().SetCurrent({1.2f, float(kPenToolsPi / 2)});
    V().EditOwnShip([](auto& ownShip) {
        ownShip.OwnShipOptions = OwnShipOptionDraw | OwnShipOptionVectors | OwnShipOptionHeadingGroup;
    });
    m_view.Paint();
    ASSERT_EQ(V().CurrentEndHandle.x, bx + 60);
    ASSERT_EQ(V().CurrentEndHandle.y, by);
    m_view.Drag(bx + 60, by, bx + 60, by - 40);
    const CPolarVector& current = m_view.Boat().Vectors().Current();
    // 72.1 pixels at the fixed 0.02 m/s a pixel, toward the north-east
    // (north-up chart: screen up is true north).
    EXPECT_NEAR(current.Length(), 0.02 * std::hypot(60.0, 40.0), 1e-4);
    EXPECT_NEAR(current.Angle(), std::atan2(60.0, 40.0), 1e-4);
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventCurrentSet)}));
    ExpectNear(m_view.GeoAt(U(30), U(30)), before);

    // Dropped within 12 pixels of the boat the current is cleared.
    m_view.events.clear();
    m_view.Paint();
    ASSERT_EQ(V().CurrentEndHandle.x, bx + 60);
    ASSERT_EQ(V().CurrentEndHandle.y, by - 40);
    m_view.Drag(bx + 60, by - 40, bx + 8, by - 8);
    EXPECT_EQ(m_view.Boat().Vectors().Current().Length(), 0.0f);
    EXPECT_EQ(m_view.events,
              (std::vector<RecordedItem>{PenEvent(PenView::kEventCurrentSet), PenEvent(PenView::kEventCurrentSet)}));
}

TEST_P(PenToolsTest, OnAChartTurnedAQuarterHeadingAndSpeedFollowTheDrawnLine)
{
    m_view.Calibrate(10.0, kPenToolsPi / 2);   // the view's x axis points north
    const int32_t bx = m_view.Width() / 2, by = m_view.Height() / 2;
    m_view.PlaceBoat(bx, by);
    const double north = V().ViewCalibration()->GetNorthAngle({double(bx), double(by)});
    ASSERT_NEAR(std::fabs(north), kPenToolsPi / 2, 1e-3);
    V().EditOwnShip([](auto& ownShip) {
        ownShip.OwnShipOptions = OwnShipOptionDraw | OwnShipOptionVectors | OwnShipOptionHeadingGroup;
    });
    CNavVectors& vectors = m_view.Boat().Vectors();

    // With no way through the water the heading line ends 20 pixels from
    // the boat, here to its right; the speed-through-water end lies on the
    // boat. Grabbed 6 units beyond its end (so that the speed-through-water
    // end, which comes first, is out of reach), the heading line's end is
    // dragged to straight up the screen.
    vectors.SetHDGTrue(float(kPenToolsPi / 2 - north));
    m_view.Paint();
    ASSERT_EQ(V().HeadingEndHandle.x, bx + 20);
    ASSERT_EQ(V().HeadingEndHandle.y, by);
    m_view.Drag(bx + 20 + U(6), by, bx + U(6), by - 50);
    EXPECT_NEAR(PenToolsAngleDifference(vectors.Heading(), -north), 0.0, 1e-3);

    // 0.8 m/s through the water: its end 40 pixels up the line, dragged
    // along it to 80 pixels from the boat: 80 pixels of ground over the
    // vector's 600 s.
    vectors.SetRun(0.8f);
    m_view.Paint();
    ASSERT_EQ(V().SpeedThroughWaterHandle.x, bx);
    ASSERT_EQ(V().SpeedThroughWaterHandle.y, by - 40);
    m_view.Drag(bx, by - 40, bx, by - 80);
    const double pixel = V().ViewCalibration()->GetMaxPixelSize({double(bx), double(by)});
    EXPECT_NEAR(vectors.Run(), 80.0 * pixel / 600.0, 1e-3);
    EXPECT_GT(vectors.Run(), 0.5);
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventHeadingSet),
                                                        PenEvent(PenView::kEventSpeedThroughWaterSet)}));
}

TEST_P(PenToolsTest, MeasurementPointsAreAddedDraggedAndFollowTheBoatWhenDroppedNearIt)
{
    V().EditPenTools([&](auto& penTools) { penTools.ToolMode = PenView::Tool::Measurement; });
    // Without a boat position the point is added and reported all the same.
    m_view.Tap(U(50), U(50));
    ASSERT_EQ(V().Measurement().Points().Count(), 1);
    CGeoPos* first = V().Measurement().Points()[0];
    ExpectNear(*first, m_view.GeoAt(U(50), U(50)));
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventMeasurementAdded, first)}));

    // 9 units from the boat: bound to it, at its position.
    const int32_t bx = U(120), by = U(160);
    m_view.PlaceBoat(bx, by);
    m_view.Tap(bx + U(9), by - U(9));
    ASSERT_EQ(V().Measurement().Points().Count(), 2);
    CGeoPos* second = V().Measurement().Points()[1];
    EXPECT_EQ(V().Measurement().BoatBoundPoint(), second);
    ExpectNear(*second, m_view.Boat().Position());
    // 10 units: not bound.
    m_view.Tap(bx + U(10), by);
    EXPECT_EQ(V().Measurement().BoatBoundPoint(), second);
    ASSERT_EQ(V().Measurement().Points().Count(), 3);

    // The first point picked up and dropped elsewhere.
    m_view.events.clear();
    m_view.Drag(U(50) + U(3), U(50), U(70) + U(3), U(80));
    ExpectNear(*first, m_view.GeoAt(U(70), U(80)));
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventMeasurementPicked, first),
                                                        PenEvent(PenView::kEventMeasurementMoved, first)}));
    // The bound point dragged away is released from the boat.
    m_view.Drag(bx, by, U(200), U(40));
    EXPECT_EQ(V().Measurement().BoatBoundPoint(), nullptr);
    ExpectNear(*second, m_view.GeoAt(U(200), U(40)));
}

// The pen operations called directly, so that the owner's edit comes
// between the pen-down and the move.
TEST_P(PenToolsTest, AMeasuredPointTheOwnerTakesOutIsNoLongerDraggedBoundOrHit)
{
    V().EditPenTools([&](auto& penTools) { penTools.ToolMode = PenView::Tool::Measurement; });
    const int32_t bx = U(120), by = U(160);
    m_view.PlaceBoat(bx, by);
    m_view.Tap(bx, by);
    ASSERT_EQ(V().Measurement().Points().Count(), 1);
    const CGeoPos* point = V().Measurement().Points()[0];
    ASSERT_EQ(V().Measurement().BoatBoundPoint(), point);
    int32_t error = -1;
    V().PenDown(0, 0, bx, by, error);
    ASSERT_EQ(V().Measurement().DraggedPoint(), point);
    ASSERT_EQ(V().Hits().MeasurementHit, point);

    V().EditMeasurement([](auto& points) { points.Clear(); });   // frees the point
    EXPECT_EQ(V().Measurement().DraggedPoint(), nullptr);
    EXPECT_EQ(V().Measurement().BoatBoundPoint(), nullptr);
    EXPECT_EQ(V().Hits().MeasurementHit, nullptr);
    m_view.events.clear();
    V().PenMove(8, bx + U(30), by, error);
    V().PenUp(0, 0, bx + U(30), by, error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(m_view.events.empty());
    m_view.Paint();
    EXPECT_EQ(V().Measurement().Points().Count(), 0);
}

// The edited route P0 (60, 100), P1 (160, 100), P2 (160, 200) in reference
// units; P1 is a waypoint's.
class RouteToolTest : public PenToolsTest {
protected:
    RouteToolTest()
    {
        m_database = &m_view.Manager().CreateDatabase();
        int32_t error = -1;
        m_waypoint = m_database->CreateWaypointAt(m_view.GeoAt(U(160), U(100)), error);
        m_route = m_database->CreateRoute(error);
        for (const auto& [x, y] : {std::pair{60, 100}, {160, 100}, {160, 200}}) {
            m_route->InsertPointAtLatLon(m_route->PointCount(), m_view.GeoAt(U(x), U(y)), 50.0f, error);
            EXPECT_EQ(error, 0);
        }
        m_route->Point(1).SetWaypoint(m_waypoint, error);
        EXPECT_EQ(error, 0);
        m_plan = std::make_unique<CNavRoutePlan>(*m_route, CRoutePlanSettings{});
        V().EditPenTools([&](auto& penTools) { penTools.ToolMode = PenView::Tool::Routes; });
        V().EditRoutes([&](auto& routes) {
            routes.EditedRoute = m_plan.get();
            routes.RouteEditOptions = CNavChartView::kRouteEditInsertPoints | CNavChartView::kRouteEditMovePoints;
        });
    }
    ~RouteToolTest() override
    {
        V().EditRoutes([&](auto& routes) { routes.EditedRoute = nullptr; });
    }
    CGeoPos PositionOf(int32_t index) const
    {
        const CGeoPos3& p = m_plan->Point(index).RoutePoint().Position();
        return {p.latitude, p.longitude};
    }

    CWaypointDatabase* m_database = nullptr;
    CWaypoint* m_waypoint = nullptr;
    CRoute* m_route = nullptr;
    std::unique_ptr<CNavRoutePlan> m_plan;
};

TEST_P(RouteToolTest, DraggingAPointThatCarriesAWaypointDetachesItFirst)
{
    CNavRoutePoint* p1 = &m_plan->Point(1);
    m_view.Stroke({{U(160), U(100)}, {U(170), U(110)}, {U(180), U(130)}});
    EXPECT_EQ(V().RouteTool().SelectedPoint(), p1);
    EXPECT_EQ(p1->RoutePoint().Waypoint(), nullptr);
    ExpectNear(PositionOf(1), m_view.GeoAt(U(180), U(130)));
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventSelectedRoutePoint, p1),
                                                        PenEvent(PenView::kEventWaypointAttached, p1),
                                                        PenEvent(PenView::kEventRoutePointMoved, p1),
                                                        PenEvent(PenView::kEventRoutePointMoved, p1)}));
    // Dropped back on the waypoint's symbol, the point takes it again.
    V().DrawnObjects->Add(*m_waypoint, {U(150), U(90), U(170), U(110)}, {U(150), U(90), U(200), U(115)},
                          PackWaypointPixel({U(160), U(100)}));
    m_view.events.clear();
    m_view.Drag(U(180), U(130), U(161), U(99));
    EXPECT_EQ(p1->RoutePoint().Waypoint(), m_waypoint);
    EXPECT_EQ(m_view.events.back(), PenEvent(PenView::kEventWaypointAttached, p1));
}

TEST_P(RouteToolTest, APenDownOnALegInsertsAPointThatFollowsThePen)
{
    m_view.Drag(U(110), U(100), U(110), U(60));
    ASSERT_EQ(m_plan->PointCount(), 4);
    CNavRoutePoint* inserted = &m_plan->Point(1);
    EXPECT_EQ(m_route->IndexOfPoint(&inserted->RoutePoint()), 1);
    ExpectNear(PositionOf(1), m_view.GeoAt(U(110), U(60)));
    EXPECT_EQ(V().RouteTool().SelectedPoint(), inserted);
    ASSERT_GE(m_view.events.size(), 3u);
    EXPECT_EQ(m_view.events[0], PenEvent(PenView::kEventRoutePointInserted, inserted));
    EXPECT_EQ(m_view.events[1], PenEvent(PenView::kEventSelectedRoutePoint, inserted));
    EXPECT_EQ(m_view.events[2], PenEvent(PenView::kEventRoutePointMoved, inserted));
    // Without the insert option the leg only pans... nothing is inserted.
    V().EditRoutes([&](auto& routes) { routes.RouteEditOptions = CNavChartView::kRouteEditMovePoints; });
    m_view.Drag(U(160), U(150), U(140), U(150));
    EXPECT_EQ(m_plan->PointCount(), 4);
}

TEST_P(RouteToolTest, ATapBesideTheRouteAppendsAPoint)
{
    m_view.Tap(U(40), U(250));
    ASSERT_EQ(m_plan->PointCount(), 4);
    ExpectNear(PositionOf(3), m_view.GeoAt(U(40), U(250)));
    CNavRoutePoint* appended = &m_plan->Point(3);
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventRoutePointInserted, appended),
                                                        PenEvent(PenView::kEventSelectedRoutePoint, appended)}));
}

TEST_P(RouteToolTest, AChangeOfTheEditedRouteDropsASelectedPointThatIsNoLongerInIt)
{
    CNavRoutePlan other(*m_route, CRoutePlanSettings{});   // another plan of the same route
    CNavRoutePoint* p1 = &m_plan->Point(1);
    struct Row {
        const char* name;
        std::function<void(CNavChartView::RouteLayerOptions&)> change;
        bool kept;
    };
    const Row rows[] = {
        {"the edit options change", [](auto& routes) { routes.RouteEditOptions = CNavChartView::kRouteEditMovePoints; },
         true},
        {"another plan is edited", [&](auto& routes) { routes.EditedRoute = &other; }, false},
        {"no route is edited", [](auto& routes) { routes.EditedRoute = nullptr; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        V().EditRoutes([&](auto& routes) {
            routes.EditedRoute = m_plan.get();
            routes.RouteEditOptions = CNavChartView::kRouteEditInsertPoints | CNavChartView::kRouteEditMovePoints;
        });
        m_view.Tap(U(160), U(100));
        ASSERT_EQ(V().RouteTool().SelectedPoint(), p1);
        V().EditRoutes(row.change);
        EXPECT_EQ(V().RouteTool().SelectedPoint(), row.kept ? p1 : nullptr);
    }
}

// The pen operations called directly: the route changes between the
// pen-down and the moves, which injected strokes cannot do.
TEST_P(RouteToolTest, ADragWhoseRouteIsNoLongerEditedMovesNothing)
{
    CNavRoutePlan other(*m_route, CRoutePlanSettings{});   // shares the route's points
    const CGeoPos before = PositionOf(1);
    int32_t error = -1;
    V().PenDown(0, 0, U(160), U(100), error);
    ASSERT_EQ(V().RouteTool().SelectedPoint(), &m_plan->Point(1));
    V().EditRoutes([&](auto& routes) { routes.EditedRoute = &other; });
    m_view.events.clear();
    V().PenMove(8, U(180), U(130), error);
    V().PenUp(0, 0, U(180), U(130), error);
    EXPECT_EQ(error, 0);
    ExpectNear(PositionOf(1), before);
    EXPECT_EQ(m_route->Point(1).Waypoint(), m_waypoint);
    EXPECT_TRUE(m_view.events.empty());
    V().EditRoutes([](auto& routes) { routes.EditedRoute = nullptr; });
}

TEST_P(RouteToolTest, ALegCurrentDroppedShorterThanFifteenPixelsIsZeroAndKeepsItsDirection)
{
    V().EditRoutes([](auto& routes) {
        routes.RouteEditOptions = CNavChartView::kRouteEditInsertPoints | CNavChartView::kRouteEditMovePoints |
                                  CNavChartView::kRouteEditLegValues;
    });
    m_plan->CurrentSwitch = 1;
    CNavRoutePoint& p1 = m_plan->Point(1);
    p1.SetCurrent({1.0f, float(kPenToolsPi / 2)});   // 1 m/s east: 50 pixels
    const int32_t px = U(160), py = U(100);
    // Grabbed at its handle (7 pixels short of the tip), dragged so that the
    // tip lies 10 pixels east of the point.
    m_view.Stroke({{px + 43, py}, {px + 20, py}, {px + 3, py}});
    EXPECT_EQ(p1.Current().Length(), 0.0f);
    EXPECT_NEAR(p1.Current().Angle(), kPenToolsPi / 2, 1e-4);
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventLegValueSet, &p1),
                                                        PenEvent(PenView::kEventLegValueSet, &p1),
                                                        PenEvent(PenView::kEventLegValueSet, &p1)}));
    // A tap 18 pixels east of the point (beyond 8 units on both screens,
    // within 20 pixels) opens the empty current handle there; dragged to
    // (20, -5) pixels from the point the current stays.
    m_view.Stroke({{px + 18, py - 3}, {px + 20, py - 5}});
    EXPECT_NEAR(p1.Current().Length(), 0.02 * std::hypot(20.0, 5.0), 1e-5);
    EXPECT_NEAR(p1.Current().Angle(), std::atan2(20.0, 5.0), 1e-4);
}

TEST_P(RouteToolTest, AnOffsetDroppedLessThanTenPixelsFromItsPointIsZero)
{
    V().EditRoutes([&](auto& routes) { routes.RouteEditOptions = CNavChartView::kRouteEditLegValues; });
    m_plan->OffsetSwitch = 1;
    CNavRoutePoint& p1 = m_plan->Point(1);
    p1.Series.Data1 = 7;      // a level series attached
    p1.SetOffset(1.0f);       // drawn 25 pixels below the point
    const int32_t px = U(160), py = U(100);
    m_view.Stroke({{px, py + 25}, {px, py + 15}, {px, py + 7}});   // 18 pixels up: 0.28
    EXPECT_EQ(p1.LevelOffset(), 0.0f);
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventLegValueSet, &p1),
                                                        PenEvent(PenView::kEventLegValueSet, &p1),
                                                        PenEvent(PenView::kEventLegValueSet, &p1)}));
    p1.SetOffset(1.0f);
    m_view.Stroke({{px, py + 25}, {px, py + 11}});   // 14 pixels up: 0.44, 11 pixels: kept
    EXPECT_NEAR(p1.LevelOffset(), 0.44f, 1e-6);
}

// The selection box needs modifier keys, which only an owner passes (the
// control passes none): the view's pen operations called directly.
TEST_P(PenToolsTest, TheSelectionBoxAddsOrRemovesTheBoxedWaypoints)
{
    CWaypointDatabase& database = m_view.Manager().CreateDatabase();
    int32_t error = -1;
    CWaypoint* drawn[3] = {};
    const int32_t at[3] = {50, 100, 200};
    for (int32_t i = 0; i < 3; ++i) {
        drawn[i] = database.CreateWaypointAt(m_view.GeoAt(at[i], at[i]), error);
        V().DrawnObjects->Add(*drawn[i], {at[i] - 5, at[i] - 5, at[i] + 5, at[i] + 5},
                              {at[i] - 5, at[i] - 5, at[i] + 40, at[i] + 8}, PackWaypointPixel({at[i], at[i]}));
    }
    V().Selection->Add(*drawn[2]);
    V().EditPenTools([&](auto& penTools) {
        penTools.ToolMode = PenView::Tool::Waypoints;
        penTools.MultiSelect = true;
    });
    auto selected = [&] {
        std::vector<CWaypoint*> items(V().Selection->Items().begin(), V().Selection->Items().end());
        std::sort(items.begin(), items.end());
        return items;
    };
    auto sorted = [](std::vector<CWaypoint*> items) {
        std::sort(items.begin(), items.end());
        return items;
    };
    // Modifier 1: the boxed ones join the selection the box started with;
    // the right and bottom edges lie outside the box.
    V().PenDown(0, 1, 40, 40, error);
    EXPECT_EQ(V().PenDrag().DragState, PenView::Drag::SelectionBox);
    V().PenMove(8 | 1, 100, 100, error);
    EXPECT_EQ(selected(), sorted({drawn[0], drawn[2]}));
    V().PenMove(8 | 1, 101, 101, error);
    EXPECT_EQ(selected(), sorted({drawn[0], drawn[1], drawn[2]}));
    V().PenUp(0, 1, 101, 101, error);
    EXPECT_EQ(V().PenDrag().DragState, PenView::Drag::Nothing);
    // Modifier 3: the boxed ones leave it.
    V().PenDown(0, 3, 40, 40, error);
    V().PenMove(8 | 3, 60, 60, error);
    EXPECT_EQ(selected(), sorted({drawn[1], drawn[2]}));
    V().PenUp(0, 3, 60, 60, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventSelectionChanged),
                                                        PenEvent(PenView::kEventSelectionChanged),
                                                        PenEvent(PenView::kEventSelectionChanged)}));
}

TEST_P(PenToolsTest, ATapOnATrackInReplayChoosesTheReplayTime)
{
    CTrackList tracks;
    CNavTrack* shown =
        AddDrawnTwoPointTrack(tracks, 46000.0, 200.0, float(U(20)), float(U(300)), float(U(220)), float(U(300)));
    V().EditTracks([&](auto& trackOptions) { trackOptions.TrackList = &tracks; });
    V().EditReplay([&](auto& replay) { replay.Replay = true; });
    m_view.Tap(U(170), U(302));
    EXPECT_EQ(V().Replaying().ReplayTrack, shown);
    EXPECT_NEAR((V().Replaying().ReplayTime - 46000.0) * 86400.0, 150.0, 1e-6);
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventReplayChosen, shown)}));
    V().EditReplay([&](auto& replay) {
        replay.Replay = false;
        replay.ReplayTrack = nullptr;
    });
    V().EditTracks([](auto& trackOptions) { trackOptions.TrackList = nullptr; });
}

TEST_P(PenToolsTest, TheWaypointToolMovesAWaypointAndCreatesOnesOnlyWithADatabase)
{
    CWaypointDatabase& database = m_view.Manager().CreateDatabase();
    int32_t error = -1;
    CWaypoint* waypoint = database.CreateWaypointAt(m_view.GeoAt(U(80), U(80)), error);
    V().DrawnObjects->Add(*waypoint, {U(70), U(70), U(90), U(90)}, {U(70), U(70), U(130), U(95)},
                          PackWaypointPixel({U(80), U(80)}));
    V().EditPenTools([&](auto& penTools) { penTools.ToolMode = PenView::Tool::Waypoints; });
    // Grabbed by its label, 20 units right of the symbol.
    m_view.Drag(U(100), U(85), U(140), U(125));
    const CGeoPos moved = m_view.GeoAt(U(120), U(120));
    EXPECT_NEAR(waypoint->Position().latitude, moved.latitude, 1e-7);
    EXPECT_NEAR(waypoint->Position().longitude, moved.longitude, 1e-7);
    EXPECT_EQ(m_view.events, (std::vector<RecordedItem>{PenEvent(PenView::kEventSelectionChanged, waypoint),
                                                        PenEvent(PenView::kEventWaypointMoved, waypoint)}));
    EXPECT_EQ(V().Selection->Items().Count(), 1);

    // A tap on open water: nothing without the view's database.
    m_view.events.clear();
    m_view.Tap(U(200), U(250));
    EXPECT_TRUE(m_view.events.empty());
    EXPECT_EQ(V().Selection->Items().Count(), 1);
    V().EditWaypoints([&](auto& waypoints) { waypoints.WaypointDatabase = &database; });
    m_view.Tap(U(200), U(250));
    ASSERT_EQ(m_view.events.size(), 2u);
    auto* created = static_cast<CWaypoint*>(m_view.events[0].item);
    EXPECT_EQ(m_view.events[0], PenEvent(PenView::kEventWaypointCreated, created));
    EXPECT_EQ(m_view.events[1], PenEvent(PenView::kEventSelectionChanged, created));
    EXPECT_NEAR(created->Position().latitude, m_view.GeoAt(U(200), U(250)).latitude, 1e-7);
    EXPECT_EQ(V().Selection->Items().Count(), 1);
    EXPECT_EQ(V().Selection->Items()[0], created);
    V().EditWaypoints([&](auto& waypoints) { waypoints.WaypointDatabase = nullptr; });
}

// A tap of the waypoint tool makes the new waypoint the dragged one: the
// owner sees it as such when it hears of it and after the pen-up. A hover
// moves nothing, and the next pen-down lets go of it.
TEST_P(PenToolsTest, TheWaypointATapCreatesBecomesTheDraggedWaypoint)
{
    CWaypointDatabase& database = m_view.Manager().CreateDatabase();
    V().EditPenTools([&](auto& penTools) { penTools.ToolMode = PenView::Tool::Waypoints; });
    V().EditWaypoints([&](auto& waypoints) { waypoints.WaypointDatabase = &database; });
    struct Heard {
        CNavChartView* view;
        std::vector<CWaypoint*> dragged;   // at each event
    } heard{&V(), {}};
    V().ItemEventCallback = {[](void* context, const CNavChartView::ItemEvent*) {
                                 auto& h = *static_cast<Heard*>(context);
                                 h.dragged.push_back(h.view->WaypointTool().DraggedWaypoint());
                             },
                             &heard};
    const CGeoPos tapped = m_view.GeoAt(U(200), U(250));
    m_view.Tap(U(200), U(250));
    ASSERT_EQ(database.WaypointList().Count(), 1);
    CWaypoint* created = database.WaypointList()[0];
    EXPECT_EQ(heard.dragged, (std::vector<CWaypoint*>{created, created}));
    EXPECT_EQ(V().WaypointTool().DraggedWaypoint(), created);
    EXPECT_EQ(V().PenDrag().DragState, PenView::Drag::Nothing);

    int32_t error = -1;
    V().PenMove(0, U(150), U(150), error);     // hover
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(created->Position().latitude, tapped.latitude, 1e-7);
    EXPECT_EQ(heard.dragged.size(), 2u);
    V().PenDown(0, 0, U(150), U(150), error);  // open water: a pan
    EXPECT_EQ(V().WaypointTool().DraggedWaypoint(), nullptr);
    V().PenUp(0, 0, U(190), U(150), error);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(created->Position().latitude, tapped.latitude, 1e-7);
    EXPECT_NEAR(created->Position().longitude, tapped.longitude, 1e-7);
    V().EditWaypoints([&](auto& waypoints) { waypoints.WaypointDatabase = nullptr; });
}

INSTANTIATE_TEST_SUITE_P(Screens, PenToolsTest, testing::Values(kScreen96, kScreen192),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });
INSTANTIATE_TEST_SUITE_P(Screens, RouteToolTest, testing::Values(kScreen96, kScreen192),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });

} // namespace
