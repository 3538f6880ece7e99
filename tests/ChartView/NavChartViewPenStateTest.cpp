// Only the chart view's own pen operations change the pen state: an owner
// reads the hit results, the drag and the tools through getters and
// cannot stage a drag, drive a tool, fire the pen's item events or reach
// the context through which the tools work on the view. Each
// requirement below is something an owner might write; none may compile
// (the first, reading, must).
#include "QvLibC/ChartView/QvMeasurementTool.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvRouteTool.h"
#include "QvLibC/ChartView/QvWaypointTool.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Takes a const view, so each getter named here has to be callable on a const object. The braces
// call nothing: they ask whether the expressions compile for View.
template <class View>
concept OwnerReadsThePenState = requires(const View& view) {
    view.Hits().RouteHitKind;
    view.PenDrag().DragState;
    view.Measurement().DraggedPoint();
    view.WaypointTool().DraggedWaypoint();
    view.RouteTool().SelectedPoint();
};

// The generic lambda leaves the drag's type open, so the concept does not depend on how that type
// is named. The cast to void uses the parameter without changing it.
template <class View>
concept OwnerStagesADrag = requires(View& view) { view.EditPenDrag([](auto& drag) { (void)drag; }); };

// The view is not const here, so a refusal cannot be put down to the owner holding a const view.
template <class View>
concept OwnerDrivesTheMeasurementTool = requires(View& view, CGeoPos& point) { view.Measurement().PickPoint(point); };

template <class View>
concept OwnerEndsAMeasurementDrag = requires(View& view) { view.Measurement().EndDrag(); };

// Reading Points() is allowed, as other tests do; the call asked about is Add on what it returns.
// The nullptr is a placeholder argument that is never passed.
template <class View>
concept OwnerChangesTheMeasuredPointsBehindTheView = requires(View& view) { view.Measurement().Points().Add(nullptr); };

// PenDragState is named through CNavChartView itself, not through View, so the type has to stay
// public: an inaccessible name here would be a compile error, not a false concept.
template <class View>
concept OwnerDrivesTheWaypointTool = requires(View& view, CNavChartView::PenDragState& drag) {
    view.WaypointTool().PenDown(0, 0, 0, drag);
};

template <class View>
concept OwnerFillsTheSelectionCopy = requires(View& view) { view.WaypointTool().SelectionCopy().push_back({}); };

template <class View>
concept OwnerSelectsARoutePoint = requires(View& view) { view.RouteTool().SelectPoint(nullptr); };

template <class View>
concept OwnerDrivesTheRouteTool = requires(View& view, CNavChartView::PenDragState& drag, int32_t& error) {
    view.RouteTool().PenDown(0, drag, error);
};

template <class View>
concept OwnerSetsTheActiveRoutePoint = requires(View& view) { view.SetActiveRoutePoint(nullptr); };

template <class View>
concept OwnerRunsTheRouteToolsPenDown = requires(View& view, int32_t& error) { view.EditRoute(0, error); };

template <class View>
concept OwnerStoresARouteHit = requires(View& view) { view.HitTestRoutes(0, 0); };

template <class View>
concept OwnerFiresAnItemEvent = requires(const View& view) { view.FireItemEvent(nullptr, 0); };

// Access is checked as part of substituting View, so a member the owner may not name makes the
// concept false instead of stopping the build.
template <class View>
concept OwnerReachesThePenToolContext = requires(View& view) { view.m_toolContext.NotifyChange(); };

template <class View>
concept OwnerFollowsTheEditedRoute = requires(View& view) { view.RouteTool().FollowEditedRoute(); };

// The checks are all made by the compiler: a broken one stops the build, and at run time the body
// does nothing.
TEST(NavChartViewPenState, OnlyTheViewsPenOperationsChangeIt)
{
    // This also supports the refusals below that go through Measurement(), WaypointTool() or
    // RouteTool(): those getters are shown to exist, so such a refusal comes from the call made on
    // their result.
    static_assert(OwnerReadsThePenState<CNavChartView>);
    // A negated concept holds for whatever reason the expression fails to compile, a misspelt or
    // renamed member included. A rename in the view or its tools must therefore be carried into
    // the concepts above.
    static_assert(!OwnerStagesADrag<CNavChartView>);
    static_assert(!OwnerDrivesTheMeasurementTool<CNavChartView>);
    static_assert(!OwnerEndsAMeasurementDrag<CNavChartView>);
    static_assert(!OwnerChangesTheMeasuredPointsBehindTheView<CNavChartView>);
    static_assert(!OwnerDrivesTheWaypointTool<CNavChartView>);
    static_assert(!OwnerFillsTheSelectionCopy<CNavChartView>);
    static_assert(!OwnerSelectsARoutePoint<CNavChartView>);
    static_assert(!OwnerDrivesTheRouteTool<CNavChartView>);
    static_assert(!OwnerSetsTheActiveRoutePoint<CNavChartView>);
    static_assert(!OwnerRunsTheRouteToolsPenDown<CNavChartView>);
    static_assert(!OwnerStoresARouteHit<CNavChartView>);
    static_assert(!OwnerFiresAnItemEvent<CNavChartView>);
    static_assert(!OwnerReachesThePenToolContext<CNavChartView>);
    static_assert(!OwnerFollowsTheEditedRoute<CNavChartView>);
}

} // namespace
