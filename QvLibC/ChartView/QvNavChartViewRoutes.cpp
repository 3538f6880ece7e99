// CNavChartView's route layers (the listed routes, the route the boat's
// route follower sails and the route open in the route-editing tool, each
// drawn by DrawRoute with the view's options, fonts, colours and units) and
// its environment layers (grid overlay, current stations, time series).
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvRouteTool.h"

#include "QvLibC/ChartView/QvCurrentStationLayer.h"
#include "QvLibC/ChartView/QvGridOverlayLayer.h"
#include "QvLibC/ChartView/QvNavChartViewUnit.h"
#include "QvLibC/ChartView/QvRouteLayer.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvRoutePlanList.h"

namespace {

// The plan value that a drag of the edited route's handles changes.
RoutePlanDrag PlanDragOf(CNavChartView::Drag drag)
{
    using Drag = CNavChartView::Drag;
    // Drag states other than these three, such as the selection box, map to None, so the route
    // options see a drag only while one of these plan values is being changed.
    switch (drag) {
    case Drag::LegCurrent: return RoutePlanDrag::Current;
    case Drag::LegWind: return RoutePlanDrag::Wind;
    case Drag::LegOffset: return RoutePlanDrag::Offset;
    default: return RoutePlanDrag::None;
    }
}

} // namespace

// Fills only what the route layers share. Each caller then adds its colour and point options and
// may replace a base value, as the listed routes do with textWithoutArrival. The font fields are
// addresses of the view's fonts, so a request must not outlive them.
CRouteDrawRequest CNavChartView::BaseRouteRequest() const
{
    CRouteDrawRequest request;
    request.viewCentre = ViewCentrePosition();
    request.viewRadiusM = ViewRadius();
    request.legBoxFont = &Font(ViewFont::Route1);
    request.routePointFont = &Font(ViewFont::Route2);
    request.levelWholeFont = &Font(ViewFont::Route3);
    request.levelDecimalsFont = &Font(ViewFont::Route4);
    request.textWithArrival = RouteTextColour1;
    request.textWithoutArrival = RouteTextColour2;
    request.depthUnit = m_units.DepthUnit;
    request.distanceUnit = m_units.DistanceUnit;
    request.smallDistanceUnit = m_units.SmallDistanceUnit;
    request.speedUnit = m_units.SpeedUnit;
    request.boatFillRgb = m_colours.WarningColour;
    request.polars = m_routes.PolarSet;
    return request;
}

// Draws the listed routes except the followed and the edited one, which have their own layers.
// They are excluded by comparing CRoute pointers, so a different plan object for the same route is
// still recognised.
void CNavChartView::DrawListedRoutes(CBmp32& target, const CGeodeticCalibration& view)
{
    if (!(m_routes.RouteDisplayOptions & kRouteDisplayListed) || !m_routes.RouteList || !m_routes.RouteCollection) return;
    const CNavRoutePlan* followed = ActiveRoutePlan();
    const CRoute* activeRoute = followed ? followed->Route() : nullptr;
    const CRoute* editedRoute = m_routes.EditedRoute ? m_routes.EditedRoute->Route() : nullptr;
    // Nothing in this request depends on a single route, so one request serves the whole loop.
    CRouteDrawRequest request = BaseRouteRequest();
    request.otherPointOptions = ListedRoutePointOptions(m_routes.RouteDisplayOptions);
    request.merge = true;
    request.routeColour = ListedRouteColour;
    // Replaces the base's second text colour, so listed routes use the same text colour with or
    // without an arrival.
    request.textWithoutArrival = RouteTextColour1;
    bool notified = false;
    // Walks the list backwards, so the first route in the list is painted last and lies on top
    // where routes overlap.
    for (auto route = m_routes.RouteList->rbegin(); route != m_routes.RouteList->rend(); ++route) {
        if (*route == activeRoute || *route == editedRoute) continue;
        const CNavRoutePlan* plan = m_routes.RouteCollection->FindByRoute(*route);
        if (!plan || plan->PointCount() < 1) continue;
        // The layer is announced once, just before its first drawing, and not at all if no route
        // qualifies. With three listed routes of which one has no plan, there is one notification
        // and two drawings.
        if (!notified) Notify(PaintLayer::ListedRoutes);
        notified = true;
        DrawRoute(target, view, VectorScale, *plan, request);
    }
}

void CNavChartView::DrawActiveRoute(CBmp32& target, const CGeodeticCalibration& view, const CPoint2D* boatPixel)
{
    const CNavRoutePlan* followed = ActiveRoutePlan();
    // A followed plan that is also open for editing is left to DrawEditedRoute, which keeps it
    // from being painted twice.
    if (!followed || followed == m_routes.EditedRoute || !m_routes.RouteCollection) return;
    // The plan drawn is the one the collection holds for the followed route, so a route the
    // collection does not know is not drawn here.
    const CNavRoutePlan* plan = m_routes.RouteCollection->FindByRoute(followed->Route());
    if (!plan || plan->PointCount() < 1) return;
    Notify(PaintLayer::ActiveRoute);
    const CRouteViewOptions options =
        RouteViewOptions(m_routes.RouteDisplayOptions, m_routes.RouteStyleOptions, *plan, RoutePlanDrag::None);
    CRouteDrawRequest request = BaseRouteRequest();
    // Relies on a non-null ActiveRoutePlan() implying a boat with a router, as neither is tested
    // here.
    request.activePoint = Boat->Router()->ActivePoint();
    request.selectedPoint = m_routeTool->SelectedPoint();
    request.styleBits = options.styleBits;
    request.otherPointOptions = options.pointOptions;
    request.selectedPointOptions = options.pointOptions;
    // In replay, or when the caller passes no pixel, the request keeps its default boatPixel.
    if (boatPixel && !m_replay.Replay) request.boatPixel = *boatPixel;
    request.routeColour = ActiveRouteColour;
    DrawRoute(target, view, VectorScale, *plan, request);
}

void CNavChartView::DrawEditedRoute(CBmp32& target, const CGeodeticCalibration& view, const CPoint2D* boatPixel)
{
    // The edited plan is drawn directly, without a collection lookup, so it appears even if the
    // collection does not hold it.
    if (!m_routes.EditedRoute || m_routes.EditedRoute->PointCount() < 1) return;
    Notify(PaintLayer::EditedRoute);
    const CRouteViewOptions options =
        RouteViewOptions(m_routes.RouteDisplayOptions, m_routes.RouteStyleOptions, *m_routes.EditedRoute,
                         PlanDragOf(m_drag.DragState));
    CRouteDrawRequest request = BaseRouteRequest();
    const CNavRoutePlan* followed = ActiveRoutePlan();
    // The active point is set only if the edited route is also the followed one, matched by route
    // rather than by plan.
    if (boatPixel && followed && followed->Route() == m_routes.EditedRoute->Route())
        request.activePoint = Boat->Router()->ActivePoint();
    request.selectedPoint = m_routeTool->SelectedPoint();
    request.styleBits = options.styleBits;
    request.otherPointOptions = options.pointOptions;
    // Unlike in the active route's layer, the selected point has options of its own here.
    request.selectedPointOptions = options.selectedPointOptions;
    if (boatPixel && !m_replay.Replay) request.boatPixel = *boatPixel;
    request.routeColour = EditedRouteColour;
    DrawRoute(target, view, VectorScale, *m_routes.EditedRoute, request);
}

// -- the grid and station layers --

void CNavChartView::UpdateOverlayGeometry()
{
    // The flag is cleared even when no cells can be built, so a later change of grid or view must
    // set it again.
    GridGeometryDirty = false;
    GridGeometry.SetCapacity(0);
    const CGeodeticCalibration* view = ViewCalibration();
    if (m_grid.GridData && view) BuildGridSampleCells(GridGeometry, *m_grid.GridData, *view);
}

void CNavChartView::DrawEnvironmentLayers(CBmp32& target, const CGeodeticCalibration& view)
{
    if (m_grid.GridData) {
        Notify(PaintLayer::GridOverlay);
        if (GridGeometryDirty) UpdateOverlayGeometry();
        // A GridTime of exactly 0.0 means the grid has no time of its own and follows the view
        // time.
        const DateTime time = m_grid.GridTime == 0.0 ? m_stations.ViewTime : m_grid.GridTime;
        DrawGridOverlay(target, view, VectorScale, *m_grid.GridData, GridGeometry, time, m_grid.ContourInterval, m_grid.GridMarkerPosition,
                        &Font(ViewFont::Grid), GridPainterFlags(m_grid.GridOptions));
    }
    // This test comes after the grid, so switching the stations off leaves the grid overlay
    // visible.
    if (!(m_stations.StationOptions & kStationOptionDraw)) return;
    // The painter flags are told which sets exist, because the branches below dereference the sets
    // on the strength of these flags alone.
    const uint8_t flags = StationPainterFlags(m_stations.StationOptions, m_stations.StationSet != nullptr, m_stations.SeriesSet != nullptr);
    if (flags & kStationFlagCurrents) {
        Notify(PaintLayer::CurrentStations);
        DrawCurrentStations(target, view, VectorScale, m_stations.ViewTime, *m_stations.StationSet, &Font(ViewFont::Grid), flags);
    }
    if (flags & kStationFlagSeries) {
        Notify(PaintLayer::TimeSeriesStations);
        DrawTimeSeriesStations(target, view, VectorScale, m_stations.ViewTime, *m_stations.SeriesSet, &Font(ViewFont::Route1),
                               &Font(ViewFont::Route3), &Font(ViewFont::Route4), m_units.DepthUnit, flags);
    }
}
