// Tracking: once a second (and after every change of a tracking setting)
// the view is moved so that the tracked position lies at the tracking point
// and turned as the tracking mode says.
//
// Each mode gives three things: the screen direction of the motion (for the
// look-ahead, radians clockwise from screen up), the speed it uses (m/s) and
// the view's new rotation (radians, the base viewer's convention, in which a
// true course c shows on the screen at rotation + c):
//
//   mode       direction              speed              rotation
//   follow     rotation + COG         SOG                unchanged
//   chart up   chart rotation + COG   SOG                the chart's under the position (else unchanged)
//   course up  0                      SOG                -COG
//   head up    0                      speed thr. water   -heading
//   leg up     COG - leg bearing      SOG                -leg bearing (follow without an active leg)
//   north up   COG                    SOG                0
//   wind up    0                      wind over water    -(wind direction - pi)
//
// In replay the motion comes from the replay track at the replay time.
//
// Sections: tracking state; the tracked position and motion; the tracking
// point; the mode step.
#include "QvLibC/ChartView/QvNavChartView.h"

#include "QvLibC/MXJ2/QvMXJ2Chart.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/Nav/QvTrackPoint.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <algorithm>
#include <cmath>
#include <numbers>

struct CNavChartView::TrackingStep {
    float direction = 0.0f;     // screen direction of motion, radians clockwise from up
    float speed = 0.0f;         // m/s
    double rotation = 0.0;      // the view's new rotation
};

namespace {

constexpr float kNavTrackingPi = std::numbers::pi_v<float>;
// The look-ahead reaches its full shift at this speed (m/s).
constexpr float kNavTrackingFullShiftSpeed = 1.5f;
// The most of the half view the look-ahead shifts by.
constexpr float kNavTrackingMostShift = 0.75f;
// Room kept free at the edges with the look-ahead, in reference units.
constexpr int32_t kNavTrackingEdgeRoom = 75;

CGeoPos NavTrackingPointPosition(const CTrackPoint& point)
{
    return {TrackUnitsToRadians(point.latitude), TrackUnitsToRadians(point.longitude)};
}

} // namespace

// -- tracking state -----------------------------------------------------------------------

bool CNavChartView::IsTracking() const
{
    if (m_penTools.ToolMode != Tool::Pan || m_tracking.TrackingMode == Tracking::tmNone) return false;
    if (m_replay.Replay) return true;
    return Boat && (m_tracking.TrackingFlag || Boat->GetState() == CNavBoat::Running);
}

bool CNavChartView::CanPan() const
{
    return m_drag.DragState != Drag::SelectionBox && !IsTracking();
}

// -- the tracked position and motion --------------------------------------------------------

bool CNavChartView::GetTrackedPosition(CGeoPos& position) const
{
    const CGeodeticCalibration* view = ViewCalibration();
    if (!view) return false;
    if (!m_replay.Replay) {
        if (!Boat) return false;
        position = Boat->Position();
        return Boat->PositionValid();
    }
    if (!m_replay.ReplayTrack) return false;
    // An untimed (or empty) track has no point for a time.
    const int32_t i = m_replay.ReplayTrack->FindPointIndexByTime(m_replay.ReplayTime);
    if (i < 0) return false;
    const CTrackPoint& at = m_replay.ReplayTrack->Point(i);
    const bool between = i < m_replay.ReplayTrack->Count() - 1 && m_replay.ReplayTime >= at.time;
    if (between) {
        const CTrackPoint& next = m_replay.ReplayTrack->Point(i + 1);
        const double span = next.time - at.time;
        // Times that do not increase (a damaged file) give no fraction.
        if (span > 0.0) {
            const double f = (m_replay.ReplayTime - at.time) / span;
            CPoint2D p0;
            CPoint2D p1;
            view->GeoToPixel(p0, NavTrackingPointPosition(at));
            view->GeoToPixel(p1, NavTrackingPointPosition(next));
            const CPoint2D pixel = {std::floor(p0.x + (p1.x - p0.x) * f + 0.5),
                                    std::floor(p0.y + (p1.y - p0.y) * f + 0.5)};
            view->PixelToGeo(position, pixel);
            return true;
        }
    }
    position = NavTrackingPointPosition(at);
    return true;
}

void CNavChartView::GetTrackedMotion(float& course, float& speed) const
{
    if (m_replay.Replay) {
        if (m_replay.ReplayTrack) m_replay.ReplayTrack->GetVelocityAtTime(m_replay.ReplayTime, speed, course);
        return;
    }
    if (!Boat) return;
    const CPolarVector& ground = Boat->Vectors().GroundTrack();
    course = ground.Angle();
    speed = ground.Length();
}

void CNavChartView::GetTrackedWind(float& direction, float& speed) const
{
    if (m_replay.Replay) {
        if (m_replay.ReplayTrack) m_replay.ReplayTrack->GetVelocityAtTime(m_replay.ReplayTime, speed, direction);
        return;
    }
    if (!Boat) return;
    const CPolarVector& wind = Boat->Vectors().WindOverWater();
    direction = wind.Angle() - kNavTrackingPi;
    speed = wind.Length();
}

// -- the tracking point ------------------------------------------------------------------------

CPoint2D CNavChartView::GetTrackingPoint(float direction, float speed) const
{
    const int32_t w = ViewWidth();
    const int32_t h = ViewHeight();
    if (w == 0 || h == 0) return {0.0, 0.0};
    float fx = m_tracking.PlotPosition[0];
    float fy = m_tracking.PlotPosition[1];
    if (m_tracking.LookAhead) {
        const float mx = std::min(kNavTrackingMostShift, float(w - ScaleX(kNavTrackingEdgeRoom)) / float(w));
        const float my = std::min(kNavTrackingMostShift, float(h - ScaleY(kNavTrackingEdgeRoom)) / float(h));
        const float z = std::clamp(speed * (kNavTrackingPi / 2.0f) / kNavTrackingFullShiftSpeed, -kNavTrackingPi / 2.0f,
                                   kNavTrackingPi / 2.0f);
        fx = (1.0f - mx * std::sin(z) * std::sin(direction)) * 0.5f;
        fy = (1.0f + my * std::sin(z) * std::cos(direction)) * 0.5f;
    }
    return {double(float(w) * fx - 0.5f), double(float(h) * fy - 0.5f)};
}

// -- the mode step --------------------------------------------------------------------------------

CNavChartView::TrackingStep CNavChartView::FollowStep() const
{
    float course = 0.0f;
    float speed = 0.0f;
    GetTrackedMotion(course, speed);
    return {float(Rotation()) + course, speed, Rotation()};
}

bool CNavChartView::ComputeTrackingStep(const CGeoPos& position, TrackingStep& step)
{
    float course = 0.0f;
    float speed = 0.0f;
    switch (m_tracking.TrackingMode) {
    case Tracking::tmFollow:
        step = FollowStep();
        return true;
    case Tracking::tmChartUp: {
        GetTrackedMotion(course, speed);
        CChartViewEntry* entry = GetVisibleChartAt(position);
        const double rotation = entry && entry->Chart ? entry->Chart->Calibration().Rotation() : Rotation();
        step = {float(rotation) + course, speed, rotation};
        return true;
    }
    case Tracking::tmCourseUp:
        GetTrackedMotion(course, speed);
        step = {0.0f, speed, -double(course)};
        return true;
    case Tracking::tmHeadUp:
        if (m_replay.Replay) {
            GetTrackedMotion(course, speed);
        } else if (Boat) {
            course = Boat->Vectors().Heading();
            speed = Boat->Vectors().Run();
        }
        step = {0.0f, speed, -double(course)};
        return true;
    case Tracking::tmLegUp: {
        const CNavRouter* router = Boat ? Boat->Router() : nullptr;
        if (m_replay.Replay || !router || !router->LegBearingValid) {
            step = FollowStep();
            return true;
        }
        GetTrackedMotion(course, speed);
        step = {course - router->LegBearing, speed, -double(router->LegBearing)};
        return true;
    }
    case Tracking::tmNorthUp:
        GetTrackedMotion(course, speed);
        step = {course, speed, 0.0};
        return true;
    case Tracking::tmWindUp:
        GetTrackedWind(course, speed);
        step = {0.0f, speed, -double(course)};
        return true;
    default:
        return false;
    }
}

void CNavChartView::UpdateTracking()
{
    if (MoveToTrackedPosition()) NotifyChange();
}

bool CNavChartView::MoveToTrackedPosition()
{
    if (!IsTracking()) return false;
    CGeoPos position;
    if (!GetTrackedPosition(position)) return false;
    // A position the view's projection cannot show (a pole on a Mercator
    // view: a GPS may report latitude 90) would give the view a calibration
    // it cannot build; the view stays where it is.
    CPoint2D pixel;
    ViewCalibration()->GeoToPixel(pixel, position);
    if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y)) return false;
    TrackingStep step;
    if (!ComputeTrackingStep(position, step)) return false;
    const CPoint2D point = GetTrackingPoint(step.direction, step.speed);
    if (m_tracking.ZoomFlag) GotoPositionRotated(position, point, step.rotation);
    else SetPositionAt(position, point, step.rotation);
    return true;
}
