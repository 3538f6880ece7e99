// QvRouteTool.cpp: the route-editing pen tool (see the header).
#include "QvLibC/ChartView/QvRouteTool.h"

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

constexpr float kRouteToolLegVectorSnapPixels = 15.0f;   // a shorter leg current or wind is zero
constexpr float kRouteToolOffsetSnapPixels = 10.0f;
constexpr float kRouteToolPointRadiusM = 50.0f;          // arrival radius of points the pen inserts

CWaypoint* RouteToolWaypoint(CWaypointObject* object) { return dynamic_cast<CWaypoint*>(object); }

} // namespace

CRouteTool::CRouteTool(CNavChartView& view) : m_view(view) {}

void CRouteTool::SelectPoint(CNavRoutePoint* point)
{
    if (point == m_selectedPoint) return;
    m_selectedPoint = point;
    m_view.FireItemEvent({}, point, CNavChartView::kEventSelectedRoutePoint);
    m_view.NotifyChange();
}

void CRouteTool::FollowEditedRoute(const CNavRoutePlan* edited)
{
    if (m_selectedPoint == nullptr) return;
    // Compared by address only: a point of a plan that went is freed.
    for (int32_t i = 0; edited != nullptr && i < edited->PointCount(); ++i)
        if (&edited->Point(i) == m_selectedPoint) return;
    m_selectedPoint = nullptr;
}

void CRouteTool::PenDown(int32_t m, CNavChartView::PenDragState& drag, int32_t& error)
{
    error = 0;
    const CNavChartView::HitResults& hits = m_view.Hits();
    CNavRoutePlan* edited = m_view.Routes().EditedRoute;
    if (edited == nullptr || hits.RouteHitRoute != edited) {
        if (hits.RouteHitRoute == nullptr) {
            drag.DragState = Drag::Pan;
            drag.DragOffsetX = drag.DragOffsetY = 0;
        }
        return;
    }
    if (m != 0) return;
    auto selectHit = [&](Drag dragState) {
        m_selectedPoint = hits.RouteHitPoint;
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
        if (!m_view.RouteEditAllows(CNavChartView::kRouteEditInsertPoints)) return;
        if (!InsertPointOnLeg(drag, error)) return;
        break;
    default:
        return;
    }
    m_view.NotifyChange();
}

// A new point at the cursor after the hit leg's start, which then follows
// the pen; false with nothing inserted into the plan when the route refuses.
bool CRouteTool::InsertPointOnLeg(CNavChartView::PenDragState& drag, int32_t& error)
{
    CNavRoutePlan& edited = *m_view.Routes().EditedRoute;
    const int32_t index = m_view.Hits().RouteHitPoint->GetIndex();
    CRoutePoint* routePoint =
        edited.Route().InsertPointAtLatLon(index + 1, m_view.CursorPosition(), kRouteToolPointRadiusM, error);
    if (error != 0 || routePoint == nullptr) return false;
    auto planned = std::make_unique<CNavRoutePoint>(&edited, routePoint);
    CNavRoutePoint* point = planned.get();
    edited.InsertRoutePoint(std::move(planned), index + 1);
    m_view.FireItemEvent({}, point, CNavChartView::kEventRoutePointInserted);
    SelectPoint(point);
    drag.DragOffsetX = drag.DragOffsetY = 0;
    drag.DragState = Drag::RoutePoint;
    return true;
}

// The selected point to the dragged pixel; a waypoint it carries is
// detached first, since the point no longer lies on it.
bool CRouteTool::MoveSelectedPoint(int32_t x, int32_t y, int32_t& error)
{
    if (!m_view.RouteEditAllows(CNavChartView::kRouteEditMovePoints) || m_selectedPoint == nullptr) return true;
    CGeoPos position;
    m_view.ViewCalibration()->PixelToGeo(position, {double(x), double(y)});
    CRoutePoint& routePoint = m_selectedPoint->RoutePoint();
    if (routePoint.Waypoint() != nullptr) {
        routePoint.SetWaypoint(nullptr, error);
        if (error != 0) return false;
        m_view.FireItemEvent({}, m_selectedPoint, CNavChartView::kEventWaypointAttached);
    }
    m_selectedPoint->SetPosition(position, error);
    if (error != 0) return false;
    m_view.FireItemEvent({}, m_selectedPoint, CNavChartView::kEventRoutePointMoved);
    m_view.NotifyScroll();
    return true;
}

void CRouteTool::DragLegValue(Drag drag, int32_t x, int32_t y, int32_t dy)
{
    if (!m_view.RouteEditAllows(CNavChartView::kRouteEditLegValues) || m_selectedPoint == nullptr) return;
    const CVectorScale& scale = m_view.VectorScale;
    if (drag == Drag::LegOffset) {
        m_selectedPoint->SetOffset(float(dy) / scale.OffsetScale + m_selectedPoint->LevelOffset());
    } else {
        const bool current = drag == Drag::LegCurrent;
        const CPolarVector value(m_view.GetDraggedLegVector(x, y, 0.0f, *m_selectedPoint, current));
        if (current) m_selectedPoint->SetCurrent(PairOf(value));
        else m_selectedPoint->SetWind(PairOf(value));
    }
    m_view.FireItemEvent({}, m_selectedPoint, CNavChartView::kEventLegValueSet);
    m_view.NotifyScroll();
}

void CRouteTool::ReleasePoint(int32_t m, int32_t x, int32_t y, int32_t& error)
{
    if (m_selectedPoint == nullptr) return;
    if ((m_view.Routes().RouteEditOptions & CNavChartView::kRouteEditReportRelease) != 0) {
        m_view.FireItemEvent({}, m_selectedPoint, CNavChartView::kEventRoutePointReleased);
    } else if (AttachWaypointUnderPen(*m_selectedPoint, m, x, y, error)) {
        m_view.NotifyChange();
    }
}

void CRouteTool::SnapLegValue(Drag drag)
{
    if (m_selectedPoint == nullptr) return;
    const CVectorScale& scale = m_view.VectorScale;
    if (drag == Drag::LegOffset) {
        if (!(std::fabs(m_selectedPoint->LevelOffset() * scale.OffsetScale) < kRouteToolOffsetSnapPixels)) return;
        m_selectedPoint->SetOffset(0.0f);
    } else {
        const bool current = drag == Drag::LegCurrent;
        const CPolarVector& value = current ? m_selectedPoint->Current() : m_selectedPoint->Wind();
        const float factor = current ? scale.GetFactor() : scale.GetBaseFactor();
        if (!(value.Length() / factor < kRouteToolLegVectorSnapPixels)) return;
        // Length 0, direction kept.
        if (current) m_selectedPoint->SetCurrent({0.0f, value.Angle()});
        else m_selectedPoint->SetWind({0.0f, value.Angle()});
    }
    m_view.FireItemEvent({}, m_selectedPoint, CNavChartView::kEventLegValueSet);
    m_view.NotifyScroll();
}

bool CRouteTool::Tap(int32_t m, int32_t x, int32_t y, int32_t& error)
{
    if (m_view.Routes().EditedRoute == nullptr || !m_view.RouteEditAllows(CNavChartView::kRouteEditInsertPoints))
        return true;
    return AppendPoint(m, x, y, error);
}

// A point appended at the cursor, attached to a waypoint whose symbol lies
// under the pen (unless modifier bit 0); false when an error ends the
// operation.
bool CRouteTool::AppendPoint(int32_t m, int32_t x, int32_t y, int32_t& error)
{
    CNavRoutePoint* point =
        m_view.Routes().EditedRoute->InsertPointAt(m_view.CursorPosition(), kRouteToolPointRadiusM, error);
    if (error != 0 || point == nullptr) return false;
    m_view.FireItemEvent({}, point, CNavChartView::kEventRoutePointInserted);
    SelectPoint(point);
    AttachWaypointUnderPen(*point, m, x, y, error);
    return error == 0;
}

// The point attached to the waypoint whose symbol lies under the pen,
// unless modifier bit 0 holds it back; true when it was attached.
bool CRouteTool::AttachWaypointUnderPen(CNavRoutePoint& point, int32_t m, int32_t x, int32_t y, int32_t& error)
{
    CWaypoint* waypoint = RouteToolWaypoint(m_view.HitTestWaypointSymbol(x, y));
    if (waypoint == nullptr || (m & 1) != 0) return false;
    point.RoutePoint().SetWaypoint(waypoint, error);
    if (error != 0) return false;
    m_view.FireItemEvent({}, &point, CNavChartView::kEventWaypointAttached);
    return true;
}
