// What the pen tools hold while the model changes under a drag: each tool
// keeps its items by something no later item can share, so a deleted item
// is never touched again (the sanitizer would report it) and an item that
// took a deleted item's memory is not taken for it (the pen would move an
// unrelated item).
//
// A new item "in the memory of" a deleted one is made in place, as the
// allocator may do right after the free (the sanitizer's quarantine delays
// that reuse, so the tests make it certain). The pen operations are called
// directly, so that the change comes between the pen-down and the moves.
// Pixels: view pixels of the 240 x 320 screen, y down.
#include "tests/ChartView/PenToolsFixture.h"

#include "QvLibC/ChartView/QvMeasurementTool.h"
#include "QvLibC/ChartView/QvRouteTool.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/ChartView/QvWaypointTool.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvObjectSelection.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

using PenView = CNavChartView;

constexpr uint32_t kPenHeld = 8;   // the move flag while the pen is down

class HeldItemsTest : public testing::Test {
protected:
    CNavChartView& V() { return m_view.View(); }
    void ExpectAt(const CGeoPos& position, int32_t x, int32_t y)
    {
        const CPoint2D pixel = m_view.PixelOf(position);
        EXPECT_NEAR(pixel.x, x, 0.01);
        EXPECT_NEAR(pixel.y, y, 0.01);
    }
    static CGeoPos LatLon(const CGeoPos3& position) { return {position.latitude, position.longitude}; }
    // The rest of a drag: the events heard so far forgotten, a move to the
    // pixel and the pen-up there.
    void FinishDragAt(int32_t x, int32_t y)
    {
        m_view.events.clear();
        V().PenMove(kPenHeld, x, y, m_error);
        V().PenUp(0, 0, x, y, m_error);
        EXPECT_EQ(m_error, 0);
    }

    PenToolsView m_view{kScreen96};
    int32_t m_error = -1;
};

// A selection box started with two selected waypoints; a waypoint transfer
// deletes one of them before the box moves. The box's selection is the one
// left plus what it spans, and nothing reads the deleted waypoint.
TEST_F(HeldItemsTest, ASelectionBoxOutlivesAWaypointTheModelDeletes)
{
    CWaypointDatabase& database = m_view.Manager().CreateDatabase();
    CWaypoint* kept = database.CreateWaypointAt(m_view.GeoAt(40, 40), m_error);
    CWaypoint* deleted = database.CreateWaypointAt(m_view.GeoAt(60, 40), m_error);
    ASSERT_NE(deleted, nullptr);
    V().Selection->Add(*kept);
    V().Selection->Add(*deleted);
    V().EditPenTools([](auto& penTools) {
        penTools.ToolMode = PenView::Tool::Waypoints;
        penTools.MultiSelect = true;
    });
    V().PenDown(0, 1, 150, 150, m_error);   // modifier 1: a box that adds to the selection
    ASSERT_EQ(V().PenDrag().DragState, PenView::Drag::SelectionBox);

    deleted->Delete(m_error);                // frees it
    ASSERT_EQ(m_error, 0);
    V().PenMove(kPenHeld | 1, 200, 200, m_error);
    EXPECT_EQ(std::vector<CWaypoint*>(V().Selection->Items().begin(), V().Selection->Items().end()),
              std::vector<CWaypoint*>{kept});
    V().PenUp(0, 1, 200, 200, m_error);
    EXPECT_EQ(m_error, 0);
}

// A route P0 (60, 100), P1 (160, 100), P2 (160, 200), edited with moves
// allowed; the pen goes down on P1.
class HeldRoutePointTest : public HeldItemsTest {
protected:
    HeldRoutePointTest()
    {
        CWaypointDatabase& database = m_view.Manager().CreateDatabase();
        m_route = database.CreateRoute(m_error);
        for (const auto& [x, y] : {std::pair{60, 100}, {160, 100}, {160, 200}})
            m_route->InsertPointAtLatLon(m_route->PointCount(), m_view.GeoAt(x, y), 50.0f, m_error);
        m_plan = std::make_unique<CNavRoutePlan>(*m_route, CRoutePlanSettings{});
        V().EditPenTools([](auto& penTools) { penTools.ToolMode = PenView::Tool::Routes; });
        V().EditRoutes([&](auto& routes) {
            routes.EditedRoute = m_plan.get();
            routes.RouteEditOptions = CNavChartView::kRouteEditMovePoints;
        });
    }
    ~HeldRoutePointTest() override
    {
        V().EditRoutes([](auto& routes) { routes = CNavChartView::RouteLayerOptions{}; });
    }
    // The plan point of route point 1 is deleted and a plan point of route
    // point 2 made in its memory (the plan now holds route point 2 twice).
    CNavRoutePoint* ReplacePointOneInPlace()
    {
        CNavRoutePoint* p1 = &m_plan->Point(1);
        p1->~CNavRoutePoint();
        return new (p1) CNavRoutePoint(m_plan.get(), &m_route->Point(2));
    }

    CRoute* m_route = nullptr;
    std::unique_ptr<CNavRoutePlan> m_plan;
};

TEST_F(HeldRoutePointTest, APointThatTookTheDraggedPointsMemoryIsNotDragged)
{
    V().PenDown(0, 0, 160, 100, m_error);
    ASSERT_EQ(V().PenDrag().DragState, PenView::Drag::RoutePoint);
    ASSERT_EQ(V().RouteTool().SelectedPoint(), &m_plan->Point(1));

    ReplacePointOneInPlace();
    V().EditRoutes([](auto&) {});            // the owner tells the view
    FinishDragAt(180, 130);
    EXPECT_EQ(V().RouteTool().SelectedPoint(), nullptr);
    ExpectAt(LatLon(m_route->Point(2).Position()), 160, 200);
    EXPECT_EQ(m_view.events, std::vector<RecordedItem>{});
}

// The owner replaces the edited plan by a new plan of the route and frees
// the old one, the dragged point with it, between the pen-down and the move.
TEST_F(HeldRoutePointTest, ADragWhosePointWentWithItsPlanMovesNothing)
{
    V().PenDown(0, 0, 160, 100, m_error);
    ASSERT_EQ(V().PenDrag().DragState, PenView::Drag::RoutePoint);
    auto replacement = std::make_unique<CNavRoutePlan>(*m_route, CRoutePlanSettings{});
    V().EditRoutes([&](auto& routes) {
        routes.EditedRoute = replacement.get();
        m_plan = std::move(replacement);   // frees the old plan
    });
    FinishDragAt(180, 130);
    EXPECT_EQ(V().RouteTool().SelectedPoint(), nullptr);
    ExpectAt(LatLon(m_route->Point(1).Position()), 160, 100);
    EXPECT_EQ(m_view.events, std::vector<RecordedItem>{});
}

// The route hit of a tap: the point hit is replaced the same way between
// the pen-down and the pen-up; the tap reports nothing.
TEST_F(HeldRoutePointTest, ATapReportsNoPointThatTookTheHitPointsMemory)
{
    V().EditPenTools([](auto& penTools) { penTools.ToolMode = PenView::Tool::Pan; });
    V().PenDown(0, 0, 160, 100, m_error);
    ASSERT_EQ(V().Hits().RouteHitPoint, &m_plan->Point(1));
    ReplacePointOneInPlace();
    V().EditRoutes([](auto&) {});
    EXPECT_EQ(V().Hits().RouteHitPoint, nullptr);
    V().PenUp(0, 0, 160, 100, m_error);
    EXPECT_EQ(m_view.tapped, std::vector<RecordedItem>{});
}

// A transfer takes back the route of the edited plan (a received route the
// download deletes) while one of its points is dragged: the drag moves
// nothing, a tap appends nothing, and the view paints without the route.
TEST_F(HeldRoutePointTest, ARouteDeletedUnderTheEditedPlanIsNeitherDraggedNorExtended)
{
    V().EditRoutes([](auto& routes) {
        routes.RouteEditOptions = CNavChartView::kRouteEditMovePoints | CNavChartView::kRouteEditInsertPoints;
    });
    V().PenDown(0, 0, 160, 100, m_error);
    ASSERT_EQ(V().PenDrag().DragState, PenView::Drag::RoutePoint);

    m_route->Delete(m_error);                // frees the route and its points
    ASSERT_EQ(m_error, 0);
    FinishDragAt(180, 130);
    EXPECT_EQ(V().RouteTool().SelectedPoint(), nullptr);
    EXPECT_EQ(m_view.events, std::vector<RecordedItem>{});

    m_view.Tap(100, 250);
    EXPECT_EQ(m_plan->PointCount(), 0);
    EXPECT_EQ(m_view.events, std::vector<RecordedItem>{});
    m_view.Paint();
}

// A measured point is dragged; the owner's edit takes it out and lays out a
// new point, which the allocator may place in the old one's memory.
TEST_F(HeldItemsTest, AMeasuredPointThatTookTheDraggedPointsMemoryIsNotDragged)
{
    V().EditPenTools([](auto& penTools) { penTools.ToolMode = PenView::Tool::Measurement; });
    m_view.Tap(100, 100);
    ASSERT_EQ(V().Measurement().Points().Count(), 1);
    V().PenDown(0, 0, 100, 100, m_error);
    ASSERT_NE(V().Measurement().DraggedPoint(), nullptr);

    const CGeoPos elsewhere = m_view.GeoAt(50, 250);
    V().EditMeasurement([&](CMeasuredPoints& points) {
        points.Remove(0);   // frees it
        points.Add(elsewhere);
    });
    EXPECT_EQ(V().Measurement().DraggedPoint(), nullptr);
    FinishDragAt(130, 100);
    ASSERT_EQ(V().Measurement().Points().Count(), 1);
    ExpectAt(*V().Measurement().Points()[0], 50, 250);
    EXPECT_EQ(m_view.events, std::vector<RecordedItem>{});
}

} // namespace
