// QvRouteTool.h: the chart view's route-editing pen tool: selecting and
// moving the points of the edited route, inserting points on its legs and
// appending them with a tap, attaching waypoints to released points and
// dragging the handles of the points' leg currents, leg winds and level
// offsets. It keeps the selected route point by its id (CNavRoutePoint::Id),
// so a point that went with its plan is never touched and one that took its
// memory is not taken for it; the view hands it the route tool's pen-down,
// the moves and pen-ups of its drags and its taps. What it may change
// follows the route-edit option word (the view's kRouteEdit bits).
//
// Owners read the tool through CNavChartView::RouteTool (const); the
// operations that change it are the view's to call. Modifier bits as the view's pen arguments carry them (0 to 7). Frames:
// view pixels x right, y down, centres at whole numbers. User-interface
// thread only.
#pragma once

#include "QvLibC/ChartView/QvNavChartView.h"

#include <cstdint>

class CNavRoutePoint;
class CPenToolContext;

class CRouteTool {
public:
    // The view the tool works on: its hits, edited route, vector scale and
    // callbacks.
    explicit CRouteTool(CPenToolContext& context);
    CRouteTool(const CRouteTool&) = delete;
    CRouteTool& operator=(const CRouteTool&) = delete;

    // The selected point of the edited route, or null.
    CNavRoutePoint* SelectedPoint() const;

    // -- the view's operations --
    // A new selected point: kEventSelectedRoutePoint and the change callback.
    void SelectPoint(CNavRoutePoint* point);
    // The edited route changed (EditRoutes): the selected point is kept
    // while it is one of the edited route's points and forgotten, without
    // an event, otherwise (another route, none, the point deleted).
    void FollowEditedRoute();
    // The pen-down (modifiers m, already masked): on the edited route's
    // point a point drag, on a handle a leg-value drag, on a leg a new point
    // there (kRouteEditInsertPoints); off every route a pan. Sets the drag.
    void PenDown(int32_t m, CNavChartView::PenDragState& drag, int32_t& error);
    // A pen move of the point drag to the dragged pixel; false when an
    // error ends the operation.
    bool MoveSelectedPoint(int32_t x, int32_t y, int32_t& error);
    // A pen move of a leg-value drag (`drag`: LegCurrent, LegWind or
    // LegOffset) to the dragged pixel; the offset follows the pen's
    // vertical move dy.
    void DragLegValue(CNavChartView::Drag drag, int32_t x, int32_t y, int32_t dy);
    // The pen-up of the point drag: reported (kRouteEditReportRelease) or,
    // on a waypoint's symbol and without modifier bit 0, attached to it.
    void ReleasePoint(int32_t m, int32_t x, int32_t y, int32_t& error);
    // The pen-up of a leg-value drag: a short vector or offset becomes 0.
    void SnapLegValue(CNavChartView::Drag drag);
    // A tap of the pan: a point appended at the cursor when the route may
    // gain points; false when an error ends the operation.
    bool Tap(int32_t m, int32_t x, int32_t y, int32_t& error);

private:
    bool InsertPointOnLeg(CNavChartView::PenDragState& drag, int32_t& error);
    bool AppendPoint(int32_t m, int32_t x, int32_t y, int32_t& error);
    bool AttachWaypointUnderPen(CNavRoutePoint& point, int32_t m, int32_t x, int32_t y, int32_t& error);

    CPenToolContext& m_context;
    uint64_t m_selectedId = 0;   // 0: none
};
