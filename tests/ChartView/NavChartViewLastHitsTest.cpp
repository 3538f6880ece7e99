// What the chart view keeps of its last hit test once the things it found
// go away: the owner edits the routes, the stations or the tracks, or the
// model deletes a waypoint, between a hit test and what reads its results
// (the tap's report at pen-up, the chart menu's reading of Hits()). A hit
// whose item went is dropped; one whose item the view still shows stays.
//
// The pen operations are called directly, so that the change comes between
// the pen-down and the pen-up. Pixels: view pixels, y down.
#include "tests/ChartView/PenToolsFixture.h"

#include "QvLibC/ChartView/QvCurrentStationLayer.h"
#include "QvLibC/ChartView/QvRouteLayer.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/ChartView/QvWaypointTool.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvNavLogbook.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePlanList.h"
#include "QvLibC/Nav/QvTimeSeriesSet.h"
#include "QvLibC/Nav/QvTrackList.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using PenView = CNavChartView;

class LastHitsTest : public testing::TestWithParam<ScreenShape> {
protected:
    int32_t U(int32_t n) const { return GetParam().dpi == 192 ? 2 * n : n; }
    CNavChartView& V() { return m_view.View(); }
    // A pen-down at the pixel (which runs the hit tests), `change`, then the
    // pen-up there: a tap of the pan tool, which reports the tapped item.
    void TapAround(int32_t x, int32_t y, const std::function<void()>& change)
    {
        int32_t error = -1;
        V().PenDown(0, 0, x, y, error);
        change();
        V().PenUp(0, 0, x, y, error);
        EXPECT_EQ(error, 0);
    }

    PenToolsView m_view{GetParam()};
};

// A route P0 (60, 100), P1 (160, 100), P2 (160, 200) in reference units,
// with a plan the view shows; the pen goes down on P1.
class LastRouteHitTest : public LastHitsTest {
protected:
    LastRouteHitTest()
    {
        CWaypointDatabase& database = m_view.Manager().CreateDatabase();
        int32_t error = -1;
        m_route = database.CreateRoute(error);
        for (const auto& [x, y] : {std::pair{60, 100}, {160, 100}, {160, 200}}) {
            m_route->InsertPointAtLatLon(m_route->PointCount(), m_view.GeoAt(U(x), U(y)), 50.0f, error);
            EXPECT_EQ(error, 0);
        }
        m_listed = {m_route};
        m_other = NewPlan();
    }
    ~LastRouteHitTest() override
    {
        V().EditRoutes([](auto& routes) { routes = CNavChartView::RouteLayerOptions{}; });
    }
    std::unique_ptr<CNavRoutePlan> NewPlan() { return std::make_unique<CNavRoutePlan>(*m_route, CRoutePlanSettings{}); }
    // The plan listed in the view, owned by the view's route collection.
    void ListPlan(std::unique_ptr<CNavRoutePlan> plan)
    {
        m_collection.Add(std::move(plan));
        V().EditRoutes([&](auto& routes) {
            routes.RouteDisplayOptions = kRouteDisplayListed;
            routes.RouteCollection = &m_collection;
            routes.RouteList = &m_listed;
        });
    }

    CRoute* m_route = nullptr;
    std::unique_ptr<CNavRoutePlan> m_other;   // another plan of the route, never shown
    CRoutePlanList m_collection;
    std::vector<const CRoute*> m_listed;   // the route, listed
};

TEST_P(LastRouteHitTest, AnEditOfTheRoutesKeepsTheRouteHitOnlyWhileTheViewStillShowsIt)
{
    struct Row {
        const char* name;
        bool listed;                                   // the plan is listed, else edited
        std::function<void(CNavChartView::RouteLayerOptions&, std::unique_ptr<CNavRoutePlan>&)> edit;
        bool kept;
    };
    const Row rows[] = {
        {"the edited plan is freed", false,
         [](auto& routes, auto& plan) {
             routes.EditedRoute = nullptr;
             plan.reset();
         },
         false},
        {"another plan of the route is edited", false,
         [this](auto& routes, auto&) { routes.EditedRoute = m_other.get(); }, false},
        {"the listed plan leaves its collection", true,
         [this](auto&, auto&) {
             int32_t error = -1;
             m_collection.RemovePlanOfRoute(m_route, error);   // and is freed with its entry
             EXPECT_EQ(error, 0);
         },
         false},
        {"only the edit options change", false,
         [](auto& routes, auto&) { routes.RouteEditOptions = CNavChartView::kRouteEditMovePoints; }, true},
        {"the edited plan is listed instead", false,
         [this](auto& routes, auto&) {
             m_collection.Add(*routes.EditedRoute);   // referred to, not owned
             routes.EditedRoute = nullptr;
             routes.RouteDisplayOptions = kRouteDisplayListed;
             routes.RouteCollection = &m_collection;
             routes.RouteList = &m_listed;
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CNavRoutePlan> plan = NewPlan();
        CNavRoutePlan* shown = plan.get();
        CNavRoutePoint* p1 = &shown->Point(1);
        if (row.listed) ListPlan(std::move(plan));
        else V().EditRoutes([&](auto& routes) { routes.EditedRoute = shown; });
        m_view.tapped.clear();

        TapAround(U(160), U(100), [&] {
            ASSERT_EQ(V().Hits().RouteHitRoute, shown);
            ASSERT_EQ(V().Hits().RouteHitPoint, p1);
            V().EditRoutes([&](auto& routes) { row.edit(routes, plan); });
            // What the chart menu would read now.
            EXPECT_EQ(V().Hits().RouteHitRoute, row.kept ? shown : nullptr);
            EXPECT_EQ(V().Hits().RouteHitPoint, row.kept ? p1 : nullptr);
        });
        const std::vector<RecordedItem> tapped =
            row.kept ? std::vector<RecordedItem>{{PenView::kTappedRoutePoint, p1, 0}} : std::vector<RecordedItem>{};
        EXPECT_EQ(m_view.tapped, tapped);

        V().EditRoutes([](auto& routes) { routes = CNavChartView::RouteLayerOptions{}; });
        int32_t error = -1;
        m_collection.RemovePlanOfRoute(m_route, error);
    }
}

// A waypoint the model deletes leaves the view's drawn list (the manager
// sees to that), and the pen-up finds its hit gone; the owner's edit of the
// time series and its detaching of the model (the boat with its logbook)
// take their hits with them.
TEST_P(LastHitsTest, ATapReportsNoItemThatWentBetweenPenDownAndPenUp)
{
    CWaypointDatabase& database = m_view.Manager().CreateDatabase();
    struct Row {
        const char* name;
        // Puts an item under the pixel (U(100), U(100)) and returns it.
        std::function<void*()> place;
        std::function<void()> takeAway;
    };
    std::unique_ptr<CTimeSeriesSet> series;
    CWaypoint* waypoint = nullptr;
    CNavLogbook logbook;
    const Row rows[] = {
        {"the model deletes a waypoint whose label was hit",
         [&]() -> void* {
             int32_t error = -1;
             waypoint = database.CreateWaypointAt(m_view.GeoAt(U(80), U(100)), error);
             V().DrawnObjects->Add(*waypoint, {U(70), U(90), U(90), U(110)}, {U(70), U(90), U(130), U(110)},
                                   PackWaypointPixel({U(80), U(100)}));
             return waypoint;
         },
         [&] {
             int32_t error = -1;
             waypoint->Delete(error);
             EXPECT_EQ(error, 0);
         }},
        {"the owner replaces the time series",
         [&]() -> void* {
             series = std::make_unique<CTimeSeriesSet>();
             CTimeSeriesFields fields;
             fields.position = m_view.GeoAt(U(100), U(100));
             CTimeSeries& gauge = series->Add(std::make_unique<CTimeSeries>(fields));
             V().EditStations([&](auto& stations) {
                 stations.StationOptions = kStationOptionSeries;
                 stations.SeriesSet = series.get();
             });
             return &gauge;
         },
         [&] {
             V().EditStations([&](auto& stations) {
                 stations.SeriesSet = nullptr;
                 series.reset();
             });
         }},
        {"the owner detaches the model (last: the view stays detached)",
         [&]() -> void* {
             CNavSnapshot snapshot;
             const CGeoPos at = m_view.GeoAt(U(100), U(100));
             snapshot.SetPosition(at.latitude, at.longitude);
             snapshot.SetFlag(CNavSnapshot::Flag::PositionValid, true);
             CLogbookEntry& entry = logbook.AddEntry(CStr("marker"), CStr(), snapshot);
             entry.EntryValue = 1;
             m_view.Boat().Logbook = &logbook;
             return &entry;
         },
         [&] { V().Detach(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_view.tapped.clear();
        void* item = row.place();
        // First the item is there at pen-up and reported.
        TapAround(U(100), U(100), [] {});
        ASSERT_EQ(m_view.tapped.size(), 1u);
        EXPECT_EQ(m_view.tapped[0].item, item);
        m_view.tapped.clear();
        TapAround(U(100), U(100), row.takeAway);
        EXPECT_EQ(m_view.tapped, std::vector<RecordedItem>{});
    }
    m_view.Boat().Logbook = nullptr;
}

// The waypoint tool's drag: the model deletes the dragged waypoint between
// the pen-down and the move (and takes it out of the selection and the
// drawn list); the move and the pen-up touch and report nothing.
TEST_P(LastHitsTest, AWaypointTheModelDeletesWhileItIsDraggedIsNotMoved)
{
    CWaypointDatabase& database = m_view.Manager().CreateDatabase();
    int32_t error = -1;
    CWaypoint* waypoint = database.CreateWaypointAt(m_view.GeoAt(U(80), U(80)), error);
    ASSERT_NE(waypoint, nullptr);
    V().DrawnObjects->Add(*waypoint, {U(70), U(70), U(90), U(90)}, {U(70), U(70), U(130), U(95)},
                          PackWaypointPixel({U(80), U(80)}));
    V().EditPenTools([](auto& penTools) { penTools.ToolMode = PenView::Tool::Waypoints; });
    V().PenDown(0, 0, U(100), U(85), error);   // on its label
    ASSERT_EQ(V().WaypointTool().DraggedWaypoint(), waypoint);

    waypoint->Delete(error);                   // frees it
    ASSERT_EQ(error, 0);
    m_view.events.clear();
    V().PenMove(8, U(140), U(125), error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(V().WaypointTool().DraggedWaypoint(), nullptr);
    V().PenUp(0, 0, U(140), U(125), error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(m_view.events, std::vector<RecordedItem>{});
}

// Replay: the pen-down on a drawn track keeps the track and time the tap
// would choose; the owner then hands the view another track list.
TEST_P(LastHitsTest, AReplayTapOnATrackThatLeftTheViewChoosesNothing)
{
    auto tracks = std::make_unique<CTrackList>();
    AddDrawnTwoPointTrack(*tracks, 46000.0, 200.0, float(U(20)), float(U(300)), float(U(220)), float(U(300)));
    V().EditTracks([&](auto& trackOptions) { trackOptions.TrackList = tracks.get(); });
    V().EditReplay([](auto& replay) { replay.Replay = true; });
    m_view.events.clear();

    TapAround(U(170), U(302), [&] {
        ASSERT_EQ(V().PenDrag().DragState, PenView::Drag::Replay);
        V().EditTracks([&](auto& trackOptions) {
            trackOptions.TrackList = nullptr;
            tracks.reset();
        });
    });
    EXPECT_EQ(V().Replaying().ReplayTrack, nullptr);
    EXPECT_EQ(m_view.events, std::vector<RecordedItem>{});
    V().EditReplay([](auto& replay) { replay.Replay = false; });
}

INSTANTIATE_TEST_SUITE_P(Screens, LastHitsTest, testing::Values(kScreen96, kScreen192),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });
INSTANTIATE_TEST_SUITE_P(Screens, LastRouteHitTest, testing::Values(kScreen96, kScreen192),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });

} // namespace
