// NavChartViewRoutesTest.cpp: which routes the view's paint hands to the
// route painter: the listed routes (without the active and the edited one),
// the route of the boat's route follower and the edited route.
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvRouteLayer.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePlanList.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "tests/ChartView/NavChartViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using RouteViewLayer = CNavChartView::PaintLayer;

class NavChartViewRoutesTest : public testing::Test {
protected:
    // Sets up a view with a chart, a boat and a waypoint database, but no routes: each test adds
    // its plans and switches on the layers it needs.
    NavChartViewRoutesTest()
    {
        m_view.SetBounds(0, 0, 240, 320);
        m_chart = OpenNavChartViewTestChart();
        m_view.ShowChart(m_chart.get());
        m_view.Attach(&m_waypoints.Manager(), nullptr, &m_boat.Boat());
        m_database = &m_waypoints.Manager().CreateDatabase();
        // The lambda captures nothing and gets the vector through the context pointer, so m_layers
        // must be alive whenever the view paints.
        m_view.OnPaintLayer = {[](void* context, RouteViewLayer layer) {
                                   static_cast<std::vector<RouteViewLayer>*>(context)->push_back(layer);
                               },
                               &m_layers};
    }
    ~NavChartViewRoutesTest() override
    {
        // Members are destroyed in reverse order, so m_collection and its plans go before m_boat.
        // A router built on one of those plans is taken off the boat first.
        m_boat.Boat().AttachRouter(nullptr);
        m_view.Detach();
    }

    // A plan of `points` points around the view centre, kept in the view's
    // route collection.
    CNavRoutePlan& AddPlan(int32_t points)
    {
        // Starts at -1 so that the check for 0 shows CreateRoute has set it.
        int32_t error = -1;
        CRoute* route = m_database->CreateRoute(error);
        EXPECT_EQ(error, 0);
        const CGeoPos centre = m_view.ViewCentrePosition();
        // AddPlan(3) places points at 0, 2e-5 and 4e-5 in latitude and 0, 3e-5 and 6e-5 in
        // longitude from the centre; AddPlan(0) skips the loop and gives a plan without points.
        for (int32_t i = 0; i < points; ++i)
            route->InsertPointAtLatLon(i, {centre.latitude + 2e-5 * i, centre.longitude + 3e-5 * i}, 0.0f, error);
        auto plan = std::make_unique<CNavRoutePlan>(*route, CRoutePlanSettings{});
        // Taken before the move: the plan stays at its address when the collection takes over the
        // pointer, so the reference remains good while the collection keeps the plan.
        CNavRoutePlan& kept = *plan;
        m_collection.Add(std::move(plan));
        return kept;
    }
    std::vector<RouteViewLayer> Paint()
    {
        // Drops what earlier paints reported, so the result describes this one Draw.
        m_layers.clear();
        m_view.Draw(m_target);
        // Keeps the three route layers in the order they were reported, repeats included, so
        // comparing the result also checks the order and that nothing is drawn twice.
        std::vector<RouteViewLayer> routes;
        for (const RouteViewLayer layer : m_layers)
            if (layer == RouteViewLayer::ListedRoutes || layer == RouteViewLayer::ActiveRoute ||
                layer == RouteViewLayer::EditedRoute)
                routes.push_back(layer);
        return routes;
    }

    ScopedNavChartViewLibrary m_library;
    NavChartViewBoatRig m_boat;
    NavChartViewWaypoints m_waypoints;
    CNavChartView m_view{nullptr, 4};
    std::unique_ptr<CMXJ2Chart> m_chart;
    CWaypointDatabase* m_database = nullptr;
    CRoutePlanList m_collection;
    std::vector<RouteViewLayer> m_layers;
    CBmp32 m_target{240, 320};
};

} // namespace

TEST_F(NavChartViewRoutesTest, ListedRoutesNeedTheirSwitchListAndCollection)
{
    CNavRoutePlan& plan = AddPlan(3);
    CNavRoutePlan& empty = AddPlan(0);
    // The lists name routes, while the plans are in m_collection. The view is given a list's
    // address, so the vectors must outlive the paints.
    const std::vector<const CRoute*> listed{plan.Route()};
    const std::vector<const CRoute*> onlyEmpty{empty.Route()};
    struct Row {
        const char* name;
        uint32_t display;
        const std::vector<const CRoute*>* list;
        bool collection;
        bool painted;
    };
    // Each row after the first differs from it in one condition, which is then the reason nothing
    // is painted.
    const Row rows[] = {
        {"switched_on", kRouteDisplayListed, &listed, true, true},
        {"switched_off", 0, &listed, true, false},
        {"no_list", kRouteDisplayListed, nullptr, true, false},
        {"no_collection", kRouteDisplayListed, &listed, false, false},
        {"a_plan_without_points", kRouteDisplayListed, &onlyEmpty, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Sets all three fields for each row, so nothing carries over from the row before.
        m_view.EditRoutes([&](auto& routes) {
            routes.RouteDisplayOptions = row.display;
            routes.RouteList = row.list;
            routes.RouteCollection = row.collection ? &m_collection : nullptr;
        });
        EXPECT_EQ(Paint(), row.painted ? std::vector<RouteViewLayer>{RouteViewLayer::ListedRoutes}
                                       : std::vector<RouteViewLayer>{});
    }
}

// The active and the edited route are drawn in their own places, never as
// listed routes.
TEST_F(NavChartViewRoutesTest, ActiveAndEditedRoutesLeaveTheList)
{
    CNavRoutePlan& active = AddPlan(3);
    CNavRoutePlan& edited = AddPlan(2);
    // Both routes are listed, so a missing ListedRoutes layer below means they were left out, not
    // that the list was empty.
    const std::vector<const CRoute*> listed{active.Route(), edited.Route()};
    m_view.EditRoutes([&](auto& routes) {
        routes.RouteDisplayOptions = kRouteDisplayListed;
        routes.RouteList = &listed;
        routes.RouteCollection = &m_collection;
    });
    m_boat.Boat().AttachRouter(std::make_unique<CNavRouter>(active, nullptr));
    m_view.EditRoutes([&](auto& routes) { routes.EditedRoute = &edited; });
    // With one route followed and the other edited, none of the two listed routes remains and the
    // listed layer is not reported at all.
    EXPECT_EQ(Paint(), (std::vector<RouteViewLayer>{RouteViewLayer::ActiveRoute, RouteViewLayer::EditedRoute}));

    // The followed route open in the editor is drawn once, as the edited one.
    m_view.EditRoutes([&](auto& routes) { routes.EditedRoute = &active; });
    // The other route is now neither followed nor edited, so it returns as a listed route, while
    // ActiveRoute is no longer reported.
    EXPECT_EQ(Paint(), (std::vector<RouteViewLayer>{RouteViewLayer::ListedRoutes, RouteViewLayer::EditedRoute}));
}
