// Steering outputs of the route planner: where the own ship is relative to
// the leg from F (the point before the active point, or the start point) to
// the active point A, and the course to steer.
//
// Glossary: f, a  F and A in the own ship's horizontal frame (metres);
// D = a - f; P  the foot of the own ship on the leg line; O  P's fraction
// along the leg (0 at F, 1 at A); Q  the arrival radius there; I  the leg
// length (three-dimensional).
#include "QvLibC/Nav/QvNavRouter.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Geometry/QvIntersections.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Nav/QvNavRoutePlan.h"
#include "QvLibC/Nav/QvNavRouterOwnShip.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/Nav/QvRouteSteering.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSteerShortestLegM = 0.01f;
constexpr float kSteerMinimumGroundSpeed = 0.01f;   // m/s

CPoint3F SteerLocalPoint(const CGeoPos3& position, const CCoordinateSystem& frame)
{
    CPoint3D local;
    Geodetic3ToHorizontal(local, position, frame);
    return {static_cast<float>(local.x), static_cast<float>(local.y), static_cast<float>(local.z)};
}

CPoint2F SteerPlane(const CPoint3F& p) { return {p.x, p.y}; }

} // namespace

float CNavRouter::DistanceFromOwnShip(const CRoutePoint& point, bool withHeight) const
{
    CGeoPos3 position = point.Position();
    if (!withHeight) position.height = 0.0;
    return VectorLength3DF(SteerLocalPoint(position, m_ownShip->HorizontalFrame()));
}

void CNavRouter::ComputeSteering(CNavRoutePoint& from)
{
    const CCoordinateSystem& frame = m_ownShip->HorizontalFrame();
    const CRoutePoint& start = from.RoutePoint();
    const CRoutePoint& target = m_activePoint->RoutePoint();
    const CPoint3F f3 = SteerLocalPoint(start.Position(), frame);
    const CPoint3F a3 = SteerLocalPoint(target.Position(), frame);
    const CPoint2F f = SteerPlane(f3);
    const CPoint2F a = SteerPlane(a3);

    DistanceToActivePoint = VectorLength3DF(a3);
    DistanceToActivePointValid = true;

    const CRoute* route = m_plan->Route();
    const int32_t active = route != nullptr && target.Route() == route ? route->IndexOfPoint(&target) : -1;
    const double beyond = active < 0           ? 0.0
                          : m_plan->Forward ? route->GetDistanceBetween(active, route->PointCount() - 1)
                                            : route->GetDistanceBetween(0, active);
    DistanceToGo = DistanceToActivePoint + static_cast<float>(beyond);
    DistanceToGoValid = true;

    // The ground track's component towards the active point; with the own
    // ship on the point itself there is no direction to it.
    const CPolarVector& track = m_ownShip->GroundTrack();
    const float groundSpeed = track.Length();
    const float toTarget = VectorLengthF(a);
    VelocityMadeGood = 0.0f;
    if (groundSpeed > kSteerMinimumGroundSpeed && toTarget > 0.0f)
        VelocityMadeGood = (track.X() / groundSpeed * (a.x / toTarget) + track.Y() / groundSpeed * (a.y / toTarget)) *
                           groundSpeed;
    VelocityMadeGoodValid = true;

    CPoint2F steer = a;
    const float legLength = Distance3DF(a3, f3);
    if (legLength > kSteerShortestLegM) {
        const CPoint2F d{a.x - f.x, a.y - f.y};
        LegBearing = VectorAngleF(d);
        LegBearingValid = true;
        CPoint2F foot;
        IntersectLinesF(f, a, CPoint2F{}, CPoint2F{d.y, -d.x}, foot);
        const float along = std::fabs(d.y) > std::fabs(d.x) ? (foot.y - f.y) / d.y : (foot.x - f.x) / d.x;
        AlongTrackDistance = along * legLength;
        AlongTrackValid = true;
        const float offLeg = VectorLengthF(foot);
        const float startRadius = start.ArrivalRadius();
        const float endRadius = target.ArrivalRadius();
        const float radius = along < 0.0f   ? startRadius
                             : along > 1.0f ? endRadius
                                            : startRadius + (endRadius - startRadius) * along;
        CorridorWidth = 2.0f * radius;
        // Positive: the own ship is right of the leg and must steer left.
        const float side = static_cast<float>(-OriginSideOfLineF(f, a, CPoint2F{}, 0.0f));
        CrossTrackError = offLeg * side;
        RelativeCrossTrackError = radius > 0.0f ? offLeg / radius * side : 0.0f;
        CrossTrackValid = true;
        if (m_ownShip->IsAutopilotEngaged()) steer = ChooseSteerPoint(from, f, a, foot, along, radius, legLength);
    }

    CourseToSteer = VectorAngleF(steer);
    CourseToSteerValid = true;
    CGeoPos3 steerPosition;
    HorizontalToGeodetic(steerPosition, CPoint3D{steer.x, steer.y, 0.0}, frame);
    SteerPoint = CGeoPos{steerPosition.latitude, steerPosition.longitude};
}

CPoint2F CNavRouter::ChooseSteerPoint(CNavRoutePoint& from, const CPoint2F& f, const CPoint2F& a,
                                      const CPoint2F& foot, float along, float radius, float legLength)
{
    const float turnRadius = std::min(from.RoutePoint().ArrivalRadius(), legLength);
    const float fromStart = VectorLengthF(f);
    if (fromStart >= turnRadius) {
        TurnPoint = nullptr;
        return LookAheadSteerPoint(foot, along, radius, f, a);
    }
    // Inside the circle of the leg's start: the turn onto this leg runs on
    // an arc from where the own ship entered the circle.
    if (TurnPoint != &from) {
        TurnPoint = &from;
        EntryPosition = m_ownShip->Position();
        EntryDistance = fromStart;
    }
    CPoint3D entry;
    GeodeticToHorizontal(entry, EntryPosition, m_ownShip->HorizontalFrame());
    CTurnCircle circle;
    if (EntryDistance >= fromStart &&
        TurnCircle(circle, CPoint2F{static_cast<float>(entry.x), static_cast<float>(entry.y)}, f, a, EntryDistance,
                   legLength))
        return TurnArcSteerPoint(circle, m_ownShip->GroundTrack().Length(), EntryDistance, f, a);
    return LookAheadSteerPoint(foot, along, radius, f, a);
}
