/*
 * Keeps one route point's position, name and waypoint link, and its courses to both neighbours.
 * The public setters first ask whether the route may be changed, then store and mark the route as
 * touched. LinkWaypoint and FollowWaypoint skip that check and leave the marking to their callers.
 * A changed position goes through UpdateRoute, which has the route measure its distances again and
 * then renews the courses on both sides.
 */
#include "QvLibC/Nav/QvRoutePoint.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvDatum.h"
#include "QvLibC/Geodesy/QvGeocentric.h"
#include "QvLibC/Geometry/QvMatrixTransforms.h"
#include "QvLibC/Geometry/QvPoint3D.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvWaypoint.h"

#include <cmath>

namespace {

CGeoPos3 RoutePointPositionWrapped(const CGeoPos3& position)
{
    // Wrapping gives a longitude one form, so that SetPosition can compare positions by plain
    // equality.
    return {position.latitude, NormalizeAngle(position.longitude), position.height};
}

} // namespace

CRoutePoint::CRoutePoint(CRoute* route, const CStr& name, const CGeoPos3& position, float arrivalRadiusM)
    : m_name(name), m_position(RoutePointPositionWrapped(position)), m_arrivalRadius(arrivalRadiusM), m_route(route)
{
}

CRoutePoint::~CRoutePoint() = default;

bool CRoutePoint::RefuseWhenRouteReadOnly(int32_t& error) const
{
    // A point without a route counts as read-only, so the setters may use m_route freely once this
    // has passed.
    error = m_route == nullptr || m_route->IsReadOnly() ? ErrWptReadOnly : ErrNone;
    return error != ErrNone;
}

void CRoutePoint::SetPosition(const CGeoPos3& position, int32_t& error)
{
    if (RefuseWhenRouteReadOnly(error)) return;
    // A linked point takes its position from the waypoint, so it cannot be moved on its own;
    // unlink it first.
    if (m_waypoint != nullptr) {
        error = ErrWptRoutePointAttached;
        return;
    }
    const CGeoPos3 wrapped = RoutePointPositionWrapped(position);
    if (wrapped.latitude == m_position.latitude && wrapped.longitude == m_position.longitude &&
        wrapped.height == m_position.height)
        return;
    m_position = wrapped;
    UpdateRoute();
    m_route->Touch();
}

void CRoutePoint::SetWaypoint(CWaypoint* waypoint, int32_t& error)
{
    if (RefuseWhenRouteReadOnly(error)) return;
    if (waypoint == m_waypoint) return;
    LinkWaypoint(waypoint);
    m_route->Touch();
}

void CRoutePoint::SetName(const CStr& name, int32_t& error)
{
    if (RefuseWhenRouteReadOnly(error)) return;
    // An unchanged name returns before the length test and does not touch the route.
    if (name.Equals(m_name)) return;
    if (name.Length() > CWaypointObject::kMaxNameLength) {
        error = ErrWptNameTooLong;
        return;
    }
    m_name = name;
    m_route->Touch();
}

void CRoutePoint::LinkWaypoint(CWaypoint* waypoint)
{
    if (m_waypoint != nullptr) {
        m_waypoint->UnlinkRoutePoint(*this);
        m_waypoint = nullptr;
    }
    if (waypoint == nullptr) return;
    // Set before the waypoint is told, so that whatever it calls on this point in return finds the
    // link in place.
    m_waypoint = waypoint;
    waypoint->LinkRoutePoint(*this);
}

void CRoutePoint::FollowWaypoint(const CGeoPos3& position)
{
    m_position = position;
    if (m_route != nullptr) UpdateRoute();
}

void CRoutePoint::UpdateRoute()
{
    const int32_t index = m_route->IndexOfPoint(this);
    // A point that is not in the route's list yet has no neighbours to measure.
    if (index < 0) return;
    m_route->RecomputeDistances(index);
    UpdateCourseToNext();
    UpdateCourseToPrevious();
}

// Renews both directions of the leg, this point's course and the next one's course back. The last
// point has no next and keeps its old value.
void CRoutePoint::UpdateCourseToNext()
{
    const int32_t index = m_route->IndexOfPoint(this);
    if (index < 0 || index + 1 >= m_route->PointCount()) return;
    CRoutePoint& next = m_route->Point(index + 1);
    m_courseToNext = CourseTo(next);
    // Measured from the other end rather than turned by half a circle, because north differs
    // between the two places and the courses are not exactly opposite.
    next.m_courseToPrevious = next.CourseTo(*this);
}

void CRoutePoint::UpdateCourseToPrevious()
{
    const int32_t index = m_route->IndexOfPoint(this);
    if (index < 1) return;
    CRoutePoint& previous = m_route->Point(index - 1);
    m_courseToPrevious = CourseTo(previous);
    previous.m_courseToNext = previous.CourseTo(*this);
}

// Converts the other point to geocentric coordinates and then into the horizontal frame at this
// point, where the direction is the angle from the x axis towards y, between -pi and pi. The local
// z is not used.
float CRoutePoint::CourseTo(const CRoutePoint& other) const
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, m_position);
    if (frame.datum == nullptr) return 0.0f;   // no geodetic database: no direction
    CPoint3D geocentric;
    Geodetic3ToGeocentric(geocentric, other.m_position, *frame.datum->ellipsoid);
    CPoint3D local;
    TransformPoint3D(local, geocentric, frame.toLocal);
    return static_cast<float>(std::atan2(local.y, local.x));
}
