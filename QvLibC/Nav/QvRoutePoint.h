// QvRoutePoint.h: one point of a route: name, position, arrival radius, an
// optional linked waypoint (whose position it then follows), and two values
// its route keeps current: the distance along the route from the first
// point and the courses to the neighbouring points.
//
// Distances in metres on the sphere of radius 6371007.181 m; courses in
// radians, the initial direction clockwise from true north in (-pi, pi].
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"

class CRoute;
class CWaypoint;

class CRoutePoint : public CObject {
public:
    // Distance and courses 0, no waypoint; the longitude wrapped.
    CRoutePoint(CRoute* route, const CStr& name, const CGeoPos3& position, float arrivalRadiusM);
    ~CRoutePoint() override;
    CRoutePoint(const CRoutePoint&) = delete;
    CRoutePoint& operator=(const CRoutePoint&) = delete;

    double CumulativeDistance() const { return m_cumulativeDistance; }
    float CourseToNext() const { return m_courseToNext; }
    float CourseToPrevious() const { return m_courseToPrevious; }
    const CStr& Name() const { return m_name; }
    const CGeoPos3& Position() const { return m_position; }
    float ArrivalRadius() const { return m_arrivalRadius; }
    CRoute* Route() const { return m_route; }
    CWaypoint* Waypoint() const { return m_waypoint; }

    // ErrWptReadOnly without a route or with a read-only one;
    // ErrWptRoutePointAttached while a waypoint is linked.
    void SetPosition(const CGeoPos3& position, int32_t& error);
    // Links (or with null unlinks) a waypoint; the route is touched.
    void SetWaypoint(CWaypoint* waypoint, int32_t& error);
    // Renames the point (a name that is not a number frees its number).
    void SetName(const CStr& name, int32_t& error);

    // The link itself, without checks or touch. A point linked to another
    // waypoint is unlinked from it first, so it is held by one waypoint only.
    void LinkWaypoint(CWaypoint* waypoint);
    // Takes the linked waypoint's position and updates the route.
    void FollowWaypoint(const CGeoPos3& position);
    // Distances from this point on, then the courses on both sides.
    void UpdateRoute();
    void UpdateCourseToNext();
    void UpdateCourseToPrevious();
    // Initial direction to the other point in this point's horizontal frame.
    float CourseTo(const CRoutePoint& other) const;

    // -- for the route --
    void SetCumulativeDistance(double distanceM) { m_cumulativeDistance = distanceM; }
    void SetCourses(float toNext, float toPrevious)
    {
        m_courseToNext = toNext;
        m_courseToPrevious = toPrevious;
    }
    void SetCourseToNext(float course) { m_courseToNext = course; }
    void SetCourseToPrevious(float course) { m_courseToPrevious = course; }

private:
    bool RefuseWhenRouteReadOnly(int32_t& error) const;

    double m_cumulativeDistance = 0.0;
    float m_courseToNext = 0.0f;
    float m_courseToPrevious = 0.0f;
    CStr m_name;
    CGeoPos3 m_position;
    float m_arrivalRadius = 0.0f;
    CRoute* m_route = nullptr;        // the owner
    CWaypoint* m_waypoint = nullptr;  // borrowed; holds this point in its RoutePoints
};
