// QvNavChartViewPenTools.cpp: the chart view's pen operations: panning,
// dragging the ends of the own ship's vectors, selecting and moving
// waypoints, editing the edited route, measuring distances, choosing a
// replay time on a track and reporting a tapped item to the owner.
//
// A pen-down runs the hit tests and sets the drag state from them and the
// tool mode; pen moves apply the drag at once (value, item event, scroll
// callback so the owner repaints); the pen-up snaps short vectors to zero,
// finishes attachments and taps, and always ends the drag. A pen-up whose
// drag distance (Manhattan, pixels from the pen-down point) is below 3 is a
// tap.
//
// Sections: pen-down; pen move; pen-up; taps and events; drag conversions.
//
// Frames: view pixels (x right, y down, centres at whole numbers); a screen
// direction a = atan2(dy, dx) is the true direction a + pi/2 - N, N the
// north angle at the pixel (GetNorthAngle); navigation vectors x north,
// y east, m/s.
#include "QvLibC/ChartView/QvNavChartView.h"

#include "QvLibC/ChartView/QvGridOverlayLayer.h"
#include "QvLibC/ChartView/QvRouteTool.h"
#include "QvLibC/ChartView/QvViewPixel.h"
#include "QvLibC/ChartView/QvWaypointTool.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvPolarVector.h"
#include "QvLibC/MXJ2/QvMXJ2Chart.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavRoutePoint.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/Nav/QvNavVectorMath.h"
#include "QvLibC/Nav/QvObjectSelection.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointGuids.h"
#include "QvLibC/Nav/QvWaypointManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int32_t kPenToolsTapDistance = 3;          // pixels (Manhattan): below is a tap
constexpr float kPenToolsVectorSnapPixels = 12.0f;   // a current or true wind dropped nearer the boat is zero
constexpr double kPenToolsHalfPi = std::numbers::pi / 2.0;

// Modifier bits of the pen arguments and the move flags.
int32_t PenToolsModifiers(int64_t value) { return int32_t(value & 7); }

// The angle wrapped into [-pi, pi].
double PenToolsWrap(double angle) { return std::remainder(angle, 2.0 * std::numbers::pi); }

// The screen offset d (pixels) times the factor, turned into the navigation
// frame by pi/2 - N.
CPoint2F PenToolsNavigationVector(double dx, double dy, double factor, double north)
{
    const double turn = kPenToolsHalfPi - north;
    const double c = std::cos(turn), s = std::sin(turn);
    return {float((dx * c - dy * s) * factor), float((dx * s + dy * c) * factor)};
}

} // namespace

// ---- pen-down -----------------------------------------------------------------------

void CNavChartView::PenDown(int32_t button, int32_t modifiers, int32_t x, int32_t y, int32_t& error)
{
    CMXJ2ChartViewer::PenDown(button, modifiers, x, y, error);
    m_drag.DragState = Drag::Nothing;
    m_measurement.EndDrag();
    m_waypointTool->EndDrag();
    if (ViewCalibration() == nullptr) return;
    HitTest(x, y);
    if (button != 0) return;
    const int32_t m = PenToolsModifiers(modifiers);
    switch (m_penTools.ToolMode) {
    case Tool::Pan:
        if (m_replay.Replay) {
            DateTime time = 0.0;
            if (CNavTrack* track = HitTestTrack(x, y, time)) {
                m_drag.ReplayCandidateTrack = track;
                m_drag.ReplayCandidateTime = time;
                m_drag.DragState = Drag::Replay;
                return;
            }
        }
        [[fallthrough]];
    case Tool::PanEdit:
        if (CanPan() && m == 0) m_drag.DragState = Drag::Pan;
        break;
    case Tool::Waypoints:
        if (!m_waypointTool->PenDown(m, x, y, m_drag)) return;   // a selection box: no vector handle
        break;
    case Tool::Routes:
        EditRoute(m, error);
        if (error != 0) return;
        break;
    case Tool::Measurement:
        if (m_hits.MeasurementHit != nullptr) {
            StartDragAt(*m_hits.MeasurementHit, x, y);
            m_drag.DragState = Drag::MeasurementPoint;
            m_measurement.PickPoint(m_hitIds.MeasuredPoint);
        } else if (m == 0) {
            m_drag.DragState = Drag::Pan;
        }
        break;
    default:
        break;
    }
    if (m_drag.DragState == Drag::Nothing || m_drag.DragState == Drag::Pan) TakeOverVectorHandle(x, y);
}

// The drag offset from the pen to the position's rounded pixel.
void CNavChartView::StartDragAt(const CGeoPos& position, int32_t x, int32_t y)
{
    const CPoint2I offset = PenOffsetToViewPixel(*ViewCalibration(), position, x, y);
    m_drag.DragOffsetX = offset.x;
    m_drag.DragOffsetY = offset.y;
}

// With a valid boat position, a vector handle under the pen takes over the
// pan (so a handle can be dragged while tracking refuses a pan).
void CNavChartView::TakeOverVectorHandle(int32_t x, int32_t y)
{
    if (Boat == nullptr || !Boat->PositionValid()) return;
    struct Candidate {
        CScreenHandle CNavChartView::*handle;
        Drag dragState;
    };
    // In priority order.
    static const Candidate kCandidates[] = {
        {&CNavChartView::TrueWindHandle, Drag::TrueWind},
        {&CNavChartView::RelativeWindHandle, Drag::RelativeWind},
        {&CNavChartView::CurrentEndHandle, Drag::Current},
        {&CNavChartView::SpeedThroughWaterHandle, Drag::SpeedThroughWater},
        {&CNavChartView::HeadingEndHandle, Drag::Heading},
        {&CNavChartView::WaterTrackHandle, Drag::WaterTrack},
        {&CNavChartView::FirstTackHandle, Drag::FirstTack},
        {&CNavChartView::SecondTackHandle, Drag::SecondTack},
    };
    for (const Candidate& candidate : kCandidates) {
        const CScreenHandle& handle = this->*candidate.handle;
        if (!handle.Hit) continue;
        m_drag.DragState = candidate.dragState;
        m_drag.DragOffsetX = handle.x - x;
        m_drag.DragOffsetY = handle.y - y;
        return;
    }
}

void CNavChartView::EditRoute(int32_t modifiers, int32_t& error)
{
    m_routeTool->PenDown(PenToolsModifiers(modifiers), m_drag, error);
}

// ---- pen move -----------------------------------------------------------------------

void CNavChartView::PenMove(uint32_t flags, int32_t x, int32_t y, int32_t& error)
{
    CMXJ2ChartViewer::PenMove(flags, x, y, error);
    if (ViewCalibration() == nullptr) return;
    if (m_drag.DragState == Drag::Nothing) HitTest(x, y);
    else if (!ApplyDrag(PenToolsModifiers(flags), x, y, error)) return;
    if (m_annotations.DrawCursor && m_penTools.ToolMode != Tool::Measurement) NotifyChange();
}

// One pen move of the drag; false when an error ends the operation.
bool CNavChartView::ApplyDrag(int32_t m, int32_t x, int32_t y, int32_t& error)
{
    const int32_t dx = LastMoveX();
    const int32_t dy = LastMoveY();
    const bool moved = dx != 0 || dy != 0;
    // The dragged handle's pixel.
    const int32_t hx = x + m_drag.DragOffsetX;
    const int32_t hy = y + m_drag.DragOffsetY;
    int32_t event = 0;
    CNavVectors* vectors = Boat ? &Boat->Vectors() : nullptr;
    switch (m_drag.DragState) {
    case Drag::Pan:
        if (moved) ScrollBy(dx, dy);
        return true;
    case Drag::Current:
        if (vectors == nullptr) return true;
        vectors->SetCurrent(PairOf(GetDraggedCurrent(hx, hy, 0.0f)));
        event = kEventCurrentSet;
        break;
    case Drag::Heading:
        if (vectors == nullptr) return true;
        vectors->SetHDGTrue(GetDraggedDirection(hx, hy));
        event = kEventHeadingSet;
        break;
    case Drag::SpeedThroughWater:
        if (vectors == nullptr) return true;
        vectors->SetRun(GetDraggedLength(hx, hy, vectors->Heading()) /
                        float(VectorScale.SegmentCount * VectorScale.SegmentTime));
        event = kEventSpeedThroughWaterSet;
        break;
    case Drag::FirstTack:
    case Drag::SecondTack: {
        if (vectors == nullptr) return true;
        const bool first = m_drag.DragState == Drag::FirstTack;
        const CPolarVector& tack = first ? vectors->Tack1() : vectors->Tack2();
        const CPolarPair setting = first ? vectors->Tack1Setting() : vectors->Tack2Setting();
        const float speed = std::max(0.0f, GetDraggedLength(hx, hy, tack.Angle()));
        if (first) vectors->SetLeftTack({speed, setting.angle});
        else vectors->SetRightTack({speed, setting.angle});
        event = first ? kEventFirstTackSet : kEventSecondTackSet;
        break;
    }
    case Drag::WaterTrack: {
        if (vectors == nullptr) return true;
        // Drawn backwards from the boat while making way ahead.
        float heading = vectors->Heading();
        if (vectors->Run() > 0.0f) heading -= kNavPi;
        vectors->SetDriftAngle(float(PenToolsWrap(double(GetDraggedDirection(hx, hy)) - heading)));
        event = kEventDriftAngleSet;
        break;
    }
    case Drag::TrueWind: {
        if (vectors == nullptr) return true;
        const CPoint2F wind = GetDraggedWind(hx, hy, 0.0f);
        vectors->SetWindAbs(PairOf(CPolarVector(CPoint2F{-wind.x, -wind.y})));
        event = kEventTrueWindSet;
        break;
    }
    case Drag::RelativeWind:
        if (vectors == nullptr) return true;
        vectors->SetWindRel(PairOf(CPolarVector(GetDraggedWind(hx, hy, 0.0f))));
        event = kEventRelativeWindSet;
        break;
    case Drag::RoutePoint:
        return !moved || m_routeTool->MoveSelectedPoint(hx, hy, error);
    case Drag::MeasurementPoint:
        if (moved && m_measurement.MoveDraggedPoint(hx, hy)) NotifyScroll();
        return true;
    case Drag::Waypoint:
        return !moved || m_waypointTool->MoveDraggedWaypoint(hx, hy, error);
    case Drag::SelectionBox:
        m_waypointTool->DragSelectionBox(m, x, y);
        return true;
    case Drag::LegCurrent:
    case Drag::LegWind:
    case Drag::LegOffset:
        m_routeTool->DragLegValue(m_drag.DragState, hx, hy, dy);
        return true;
    default:
        return true;
    }
    FireItemEvent(nullptr, event);
    NotifyScroll();
    return true;
}

// ---- pen-up -------------------------------------------------------------------------

void CNavChartView::PenUp(int32_t button, int32_t modifiers, int32_t x, int32_t y, int32_t& error)
{
    CMXJ2ChartViewer::PenUp(button, modifiers, x, y, error);
    // Every pen-up ends the drag, also one that an error cuts short. The
    // waypoint tool lets go of its waypoint first: a tap of it makes the
    // waypoint it creates the dragged one, which stays until the next
    // pen-down.
    m_waypointTool->EndDrag();
    struct EndDrag {
        CNavChartView& view;
        ~EndDrag()
        {
            view.m_drag.DragState = Drag::Nothing;
            view.m_measurement.EndDrag();
        }
    } endDrag{*this};
    // The owner and the model may have taken away what the pen-down hit.
    DropStaleHits();
    if (ViewCalibration() == nullptr) return;
    const int32_t m = PenToolsModifiers(modifiers);
    const bool tap = DragDistance() < kPenToolsTapDistance;
    CNavVectors* vectors = Boat ? &Boat->Vectors() : nullptr;
    const int32_t hx = x + m_drag.DragOffsetX;
    const int32_t hy = y + m_drag.DragOffsetY;
    switch (m_drag.DragState) {
    case Drag::Nothing:
        if (button != 0 || !tap) break;
        if (m == 4 && m_hits.WaypointLabelHit == nullptr) m_waypointTool->ClearSelection();
        else ReportTappedItem();
        break;
    case Drag::Pan:
        PenUpPan(m, tap, x, y, error);
        break;
    case Drag::Current:
        if (vectors == nullptr || GetDraggedCurrent(hx, hy, kPenToolsVectorSnapPixels).Length() != 0.0f) break;
        vectors->SetCurrent({0.0f, 0.0f});
        FireItemEvent(nullptr, kEventCurrentSet);
        NotifyScroll();
        break;
    case Drag::TrueWind: {
        const CPoint2F wind = GetDraggedWind(hx, hy, kPenToolsVectorSnapPixels);
        if (vectors == nullptr || wind.x != 0.0f || wind.y != 0.0f) break;
        vectors->SetWindAbs({0.0f, 0.0f});
        FireItemEvent(nullptr, kEventTrueWindSet);
        NotifyScroll();
        break;
    }
    case Drag::RoutePoint:
        m_routeTool->ReleasePoint(m, x, y, error);
        break;
    case Drag::Replay:
        if (!tap || m_drag.ReplayCandidateTrack == nullptr) break;
        m_replay.ReplayTrack = m_drag.ReplayCandidateTrack;
        m_replay.ReplayTime = m_drag.ReplayCandidateTime;
        FireItemEvent(m_replay.ReplayTrack, kEventReplayChosen);
        // The new time and the view's move to it are one change.
        MoveToTrackedPosition();
        NotifyChange();
        break;
    case Drag::MeasurementPoint:
        m_measurement.DropDraggedPoint(x, y);
        break;
    case Drag::SelectionBox:
        m_waypointTool->EndSelectionBox(tap);
        break;
    case Drag::LegCurrent:
    case Drag::LegWind:
    case Drag::LegOffset:
        m_routeTool->SnapLegValue(m_drag.DragState);
        break;
    default:
        break;
    }
}

// The pen-up of a pan: a tap acts by tool.
void CNavChartView::PenUpPan(int32_t m, bool tap, int32_t x, int32_t y, int32_t& error)
{
    switch (m_penTools.ToolMode) {
    case Tool::Waypoints:
        if (tap) m_waypointTool->Tap(m, error);
        return;
    case Tool::Routes:
        if (tap && !m_routeTool->Tap(m, x, y, error)) return;
        NotifyChange();
        return;
    case Tool::Measurement:
        if (tap) m_measurement.AddPoint(x, y);
        return;
    default:
        if (tap) ReportTappedItem();
        return;
    }
}

// ---- taps and events ----------------------------------------------------------------

void CNavChartView::ReportTappedItem()
{
    if (m_hits.AISHit != 0) FireItemTapped(nullptr, kTappedAISTarget, m_hits.AISHit);
    else if (m_hits.WaypointLabelHit != nullptr) FireItemTapped(m_hits.WaypointLabelHit, kTappedWaypoint);
    else if (m_hits.RouteHitPoint != nullptr) FireItemTapped(m_hits.RouteHitPoint, kTappedRoutePoint);
    else if (m_hits.RouteHitRoute != nullptr) FireItemTapped(m_hits.RouteHitRoute, kTappedRoute);
    else if (m_hits.EnvironmentHit != nullptr) FireItemTapped(m_hits.EnvironmentHit, kTappedEnvironment);
    else if (m_hits.LogbookHit != nullptr) FireItemTapped(m_hits.LogbookHit, kTappedLogbookEntry);
    else if ((m_grid.GridOptions & kGridOptionMarker) != 0) FireItemTapped(nullptr, kTappedGridMarker);
    else if (!EntriesUnderCursor().empty() && EntriesUnderCursor().front()->Chart != nullptr)
        FireItemTapped(EntriesUnderCursor().front()->Chart, kTappedChart);
}

void CNavChartView::FireItemEvent(void* item, int32_t kind) const
{
    if (ItemEventCallback.Function == nullptr) return;
    const ItemEvent event{kind, item};
    ItemEventCallback.Function(ItemEventCallback.Context, &event);
}

void CNavChartView::FireItemTapped(void* item, int32_t kind, uint32_t identifier) const
{
    if (ItemTappedCallback.Function == nullptr) return;
    ItemEvent event{kind, item};
    event.Identifier = identifier;
    ItemTappedCallback.Function(ItemTappedCallback.Context, &event);
}

void CNavChartView::SetActiveRoutePoint(CNavRoutePoint* point) { m_routeTool->SelectPoint(point); }

void CNavChartView::DropStaleRouteSelection() { m_routeTool->FollowEditedRoute(); }

// ---- the pen tools' context -----------------------------------------------------------

CWaypoint* CNavChartView::ToolContext::SelectedWaypoint(const GUID& guid) const
{
    if (m_view.Selection == nullptr) return nullptr;
    for (CWaypoint* waypoint : m_view.Selection->Items())
        if (CompareGuids(waypoint->Guid(), guid) == 0) return waypoint;
    return nullptr;
}

CWaypoint* CNavChartView::ToolContext::ModelWaypoint(const GUID& guid) const
{
    CWaypointManager* manager = m_view.WaypointManager;
    if (manager == nullptr) return nullptr;
    for (CWaypointObjectList<CWaypoint>* list : {&manager->WaypointList(), &manager->WaypointsWithoutDatabase()})
        if (const int32_t index = list->IndexOfGuid(guid); index >= 0) return (*list)[index];
    return nullptr;
}

// ---- drag conversions ---------------------------------------------------------------

// The boat's pixel (not rounded) and the north angle there; false without a
// valid boat position or when the view cannot place it.
bool CNavChartView::BoatPixel(CPoint2D& pixel, double& northAngle) const
{
    const CGeodeticCalibration* calibration = ViewCalibration();
    if (calibration == nullptr || Boat == nullptr || !Boat->PositionValid()) return false;
    calibration->GeoToPixel(pixel, Boat->Position());
    if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y)) return false;
    northAngle = calibration->GetNorthAngle(pixel);
    return std::isfinite(northAngle);
}

CPolarVector CNavChartView::GetDraggedCurrent(int32_t x, int32_t y, float snap) const
{
    CPoint2D p;
    double north = 0.0;
    if (!BoatPixel(p, north)) return {};
    const double dx = x - p.x, dy = y - p.y;
    const double length = std::hypot(dx, dy);
    if (snap != 0.0f && length < snap) return {};
    const double direction = length <= 1e-9 ? 0.0 : std::atan2(dy, dx) + kPenToolsHalfPi - north;
    return CPolarVector(float(double(VectorScale.GetFactor()) * length), float(PenToolsWrap(direction)));
}

CPoint2F CNavChartView::GetDraggedWind(int32_t x, int32_t y, float snap) const
{
    CPoint2D p;
    double north = 0.0;
    if (!BoatPixel(p, north)) return {};
    const double dx = x - p.x, dy = y - p.y;
    if (snap != 0.0f && std::hypot(dx, dy) < snap) return {};
    return PenToolsNavigationVector(dx, dy, VectorScale.GetBaseFactor(), north);
}

CPoint2F CNavChartView::GetDraggedLegVector(int32_t x, int32_t y, float snap, const CNavRoutePoint& point,
                                             bool tenfold) const
{
    const CGeodeticCalibration* calibration = ViewCalibration();
    if (calibration == nullptr) return {};
    CPoint2D p;
    const CGeoPos3& position = point.RoutePoint().Position();
    calibration->GeoToPixel(p, {position.latitude, position.longitude});
    const double north = calibration->GetNorthAngle(p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(north)) return {};
    const double dx = x - p.x, dy = y - p.y;
    if (snap != 0.0f && std::hypot(dx, dy) < snap) return {};
    const float factor = tenfold ? VectorScale.GetFactor() : VectorScale.GetBaseFactor();
    return PenToolsNavigationVector(dx, dy, factor, north);
}

float CNavChartView::GetDraggedDirection(int32_t x, int32_t y) const
{
    CPoint2D p;
    double north = 0.0;
    if (!BoatPixel(p, north)) return 0.0f;
    return float(PenToolsWrap(std::atan2(y - p.y, x - p.x) + kPenToolsHalfPi - north));
}

// |d| times the cosine of the angle between d's true direction and the
// given true direction, in metres (the ground size of a pixel at the boat).
float CNavChartView::GetDraggedLength(int32_t x, int32_t y, float direction) const
{
    CPoint2D p;
    double north = 0.0;
    if (!BoatPixel(p, north)) return 0.0f;
    const double dx = x - p.x, dy = y - p.y;
    // The direction as a screen angle is direction + N - pi/2, so the
    // cosine is sin(direction + N - atan2(dy, dx)). On a chart that is not
    // north-up N matters: without it a drag along the heading line of a
    // chart turned by 90 degrees would give no length at all.
    const double angle = PenToolsWrap(direction + north - std::atan2(dy, dx));
    const double pixelSize = ViewCalibration()->GetMaxPixelSize(p);
    return float(std::hypot(dx, dy) * std::sin(angle) * pixelSize);
}
