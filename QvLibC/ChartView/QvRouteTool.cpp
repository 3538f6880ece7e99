// QvRouteTool.cpp: the route-editing pen tool (see the header).
#include "QvLibC/ChartView/QvRouteTool.h"

#include "QvLibC/ChartView/QvPenToolContext.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRoutePoint.h"
#include "QvLibC/Nav/QvNavVectorMath.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvWaypoint.h"

#include <cmath>
#include <memory>

namespace {

using Drag = CNavChartView::Drag;
using RouteHit = CNavChartView::RouteHit;

// Lengths are compared on the screen, so the same current may snap to zero at one chart scale and
// stay at another.
constexpr float kRouteToolLegVectorSnapPixels = 15.0f;   // a shorter leg current or wind is zero
constexpr float kRouteToolOffsetSnapPixels = 10.0f;
constexpr float kRouteToolPointRadiusM = 50.0f;          // arrival radius of points the pen inserts

// The cast gives null both for a null object and for an object that is not a waypoint, so callers
// need a single null test.
CWaypoint* RouteToolWaypoint(CWaypointObject* object) { return dynamic_cast<CWaypoint*>(object); }

} // namespace

CRouteTool::CRouteTool(CPenToolContext& context) : m_context(context) {}

// The selection is kept as an id and looked up in the edited route at every call, so no pointer to
// a point is held between pen events. The result can be null, and the drag and release methods
// test it first.
CNavRoutePoint* CRouteTool::SelectedPoint() const { return m_context.EditedRoutePoint(m_selectedId); }

// Null clears the selection, stored as id 0. The id is set before the event is fired, so a handler
// that asks for the selected point gets the new one. Selecting the current point again sends
// nothing.
void CRouteTool::SelectPoint(CNavRoutePoint* point)
{
    if (point == SelectedPoint()) return;
    m_selectedId = point != nullptr ? point->Id() : 0;
    m_context.FireItemEvent(point, CNavChartView::kEventSelectedRoutePoint);
    m_context.NotifyChange();
}

// Drops an id that no longer resolves in the edited route; a selection that still resolves is
// kept. No event is fired here.
void CRouteTool::FollowEditedRoute()
{
    if (SelectedPoint() == nullptr) m_selectedId = 0;
}

void CRouteTool::PenDown(int32_t m, CNavChartView::PenDragState& drag, int32_t& error)
{
    error = 0;
    const CNavChartView& view = m_context.View();
    const CNavChartView::HitResults& hits = view.Hits();
    CNavRoutePlan* edited = view.Routes().EditedRoute;
    // A press that hits no route pans the chart, whatever the modifiers. A press on a route other
    // than the edited one leaves the drag state as it was.
    if (edited == nullptr || hits.RouteHitRoute != edited) {
        if (hits.RouteHitRoute == nullptr) {
            drag.DragState = Drag::Pan;
            drag.DragOffsetX = drag.DragOffsetY = 0;
        }
        return;
    }
    // Any modifier bit stops editing here, while attaching a waypoint looks at bit 0 alone.
    if (m != 0) return;
    // Used for the three value handles. It sets the id directly, so unlike SelectPoint it fires no
    // selection event; the offsets keep the distance between the pen and the handle it grabbed.
    auto selectHit = [&](Drag dragState) {
        m_selectedId = hits.RouteHitPoint->Id();
        drag.DragOffsetX = hits.RouteHitOffsetX;
        drag.DragOffsetY = hits.RouteHitOffsetY;
        drag.DragState = dragState;
    };
    switch (hits.RouteHitKind) {
    case RouteHit::Current:
        selectHit(Drag::LegCurrent);
        break;
    case RouteHit::Offset:
        selectHit(Drag::LegOffset);
        break;
    case RouteHit::Wind:
        selectHit(Drag::LegWind);
        break;
    case RouteHit::Point:
        drag.DragOffsetX = hits.RouteHitOffsetX;
        drag.DragOffsetY = hits.RouteHitOffsetY;
        SelectPoint(hits.RouteHitPoint);
        drag.DragState = Drag::RoutePoint;
        break;
    case RouteHit::Leg:
        // A forbidden or refused insertion returns before NotifyChange. On success
        // InsertPointOnLeg has already selected the new point and set the drag state.
        if (!view.RouteEditAllows(CNavChartView::kRouteEditInsertPoints)) return;
        if (!InsertPointOnLeg(drag, error)) return;
        break;
    default:
        return;
    }
    m_context.NotifyChange();
}

// A new point at the cursor after the hit leg's start, which then follows
// the pen; false with nothing inserted into the plan when the route refuses.
bool CRouteTool::InsertPointOnLeg(CNavChartView::PenDragState& drag, int32_t& error)
{
    const CNavChartView& view = m_context.View();
    CNavRoutePlan& edited = *view.Routes().EditedRoute;
    // A leg is identified by its start point. With a hit on the leg from point 2 to point 3 the
    // index is 2, the new point becomes 3 and the old point 3 becomes 4.
    const int32_t index = view.Hits().RouteHitPoint->GetIndex();
    CRoutePoint* routePoint =
        edited.Route()->InsertPointAtLatLon(index + 1, view.CursorPosition(), kRouteToolPointRadiusM, error);
    if (error != 0 || routePoint == nullptr) return false;
    // The route and the plan hold separate points, so the plan gets its own wrapper of the new
    // route point at the same index. The route goes first because it can refuse.
    auto planned = std::make_unique<CNavRoutePoint>(&edited, routePoint);
    // Taken before the move, which leaves the unique_ptr empty.
    CNavRoutePoint* point = planned.get();
    edited.InsertRoutePoint(std::move(planned), index + 1);
    m_context.FireItemEvent(point, CNavChartView::kEventRoutePointInserted);
    SelectPoint(point);
    drag.DragOffsetX = drag.DragOffsetY = 0;
    drag.DragState = Drag::RoutePoint;
    return true;
}

// The selected point to the dragged pixel; a waypoint it carries is
// detached first, since the point no longer lies on it.
bool CRouteTool::MoveSelectedPoint(int32_t x, int32_t y, int32_t& error)
{
    CNavRoutePoint* point = SelectedPoint();
    // Having nothing to move is no failure: false is returned only with error set.
    if (!m_context.View().RouteEditAllows(CNavChartView::kRouteEditMovePoints) || point == nullptr) return true;
    CGeoPos position;
    m_context.View().ViewCalibration()->PixelToGeo(position, {double(x), double(y)});
    CRoutePoint& routePoint = point->RoutePoint();
    // Detaching comes before the move, and if it fails the position is left alone. The same event
    // reports attaching and detaching, so a handler must look at the point to tell which happened.
    if (routePoint.Waypoint() != nullptr) {
        routePoint.SetWaypoint(nullptr, error);
        if (error != 0) return false;
        m_context.FireItemEvent(point, CNavChartView::kEventWaypointAttached);
    }
    point->SetPosition(position, error);
    if (error != 0) return false;
    m_context.FireItemEvent(point, CNavChartView::kEventRoutePointMoved);
    m_context.NotifyScroll();
    return true;
}

void CRouteTool::DragLegValue(Drag drag, int32_t x, int32_t y, int32_t dy)
{
    const CNavChartView& view = m_context.View();
    CNavRoutePoint* point = SelectedPoint();
    if (!view.RouteEditAllows(CNavChartView::kRouteEditLegValues) || point == nullptr) return;
    const CVectorScale& scale = view.VectorScale;
    if (drag == Drag::LegOffset) {
        // dy is added to the present offset, so it counts as a step and not as a total. At 20
        // pixels per metre, a dy of 10 raises the offset by 0.5 m.
        point->SetOffset(float(dy) / scale.OffsetScale + point->LevelOffset());
    } else {
        const bool current = drag == Drag::LegCurrent;
        const CPolarVector value(view.GetDraggedLegVector(x, y, 0.0f, *point, current));
        if (current) point->SetCurrent(PairOf(value));
        else point->SetWind(PairOf(value));
    }
    m_context.FireItemEvent(point, CNavChartView::kEventLegValueSet);
    m_context.NotifyScroll();
}

void CRouteTool::ReleasePoint(int32_t m, int32_t x, int32_t y, int32_t& error)
{
    CNavRoutePoint* point = SelectedPoint();
    if (point == nullptr) return;
    // With this option the release is only reported, and no waypoint is attached here.
    if ((m_context.View().Routes().RouteEditOptions & CNavChartView::kRouteEditReportRelease) != 0) {
        m_context.FireItemEvent(point, CNavChartView::kEventRoutePointReleased);
    } else if (AttachWaypointUnderPen(*point, m, x, y, error)) {
        m_context.NotifyChange();
    }
}

void CRouteTool::SnapLegValue(Drag drag)
{
    CNavRoutePoint* point = SelectedPoint();
    if (point == nullptr) return;
    const CVectorScale& scale = m_context.View().VectorScale;
    if (drag == Drag::LegOffset) {
        // The negated test also returns when the comparison involves a NaN, leaving the value
        // unchanged.
        if (!(std::fabs(point->LevelOffset() * scale.OffsetScale) < kRouteToolOffsetSnapPixels)) return;
        point->SetOffset(0.0f);
    } else {
        const bool current = drag == Drag::LegCurrent;
        const CPolarVector& value = current ? point->Current() : point->Wind();
        const float factor = current ? scale.GetFactor() : scale.GetBaseFactor();
        // The factor is the value per pixel: at 0.1, a length of 1.2 is 12 pixels and snaps to
        // zero, while 1.5 is exactly 15 and stays.
        if (!(value.Length() / factor < kRouteToolLegVectorSnapPixels)) return;
        // Length 0, direction kept.
        if (current) point->SetCurrent({0.0f, value.Angle()});
        else point->SetWind({0.0f, value.Angle()});
    }
    m_context.FireItemEvent(point, CNavChartView::kEventLegValueSet);
    m_context.NotifyScroll();
}

// A plan whose route was destroyed (a transfer took it back) is no route
// to edit: the tap does nothing, as without an edited route.
bool CRouteTool::Tap(int32_t m, int32_t x, int32_t y, int32_t& error)
{
    const CNavChartView& view = m_context.View();
    const CNavRoutePlan* edited = view.Routes().EditedRoute;
    if (edited == nullptr || edited->Route() == nullptr || !view.RouteEditAllows(CNavChartView::kRouteEditInsertPoints))
        return true;
    return AppendPoint(m, x, y, error);
}

// A point appended at the cursor, attached to a waypoint whose symbol lies
// under the pen (unless modifier bit 0); false when an error ends the
// operation.
bool CRouteTool::AppendPoint(int32_t m, int32_t x, int32_t y, int32_t& error)
{
    const CNavChartView& view = m_context.View();
    CNavRoutePoint* point =
        view.Routes().EditedRoute->InsertPointAt(view.CursorPosition(), kRouteToolPointRadiusM, error);
    if (error != 0 || point == nullptr) return false;
    m_context.FireItemEvent(point, CNavChartView::kEventRoutePointInserted);
    SelectPoint(point);
    // The result is ignored because finding no waypoint is normal; only error decides the outcome.
    // By then the point is already in the plan and selected, even when attaching fails.
    AttachWaypointUnderPen(*point, m, x, y, error);
    return error == 0;
}

// The point attached to the waypoint whose symbol lies under the pen,
// unless modifier bit 0 holds it back; true when it was attached.
bool CRouteTool::AttachWaypointUnderPen(CNavRoutePoint& point, int32_t m, int32_t x, int32_t y, int32_t& error)
{
    CWaypoint* waypoint = RouteToolWaypoint(m_context.View().HitTestWaypointSymbol(x, y));
    // Modifier 2 still attaches, 1 and 3 do not. False covers both this case and a failed
    // attachment, so callers that must tell them apart read error.
    if (waypoint == nullptr || (m & 1) != 0) return false;
    point.RoutePoint().SetWaypoint(waypoint, error);
    if (error != 0) return false;
    m_context.FireItemEvent(&point, CNavChartView::kEventWaypointAttached);
    return true;
}
