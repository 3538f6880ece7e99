// QvRoute.h: a route: a waypoint object holding its points in route order.
//
// The route owns its points. Point i's CumulativeDistance is the sum of the
// great-circle legs before it (metres); CourseToNext of point i and
// CourseToPrevious of point i + 1 describe the leg between them. Destroying
// a route unlinks its points from their waypoints first, so no waypoint is
// left holding a destroyed point, and tells its followers (the route plans
// of it, CRouteFollower) before its points go, so no plan is left holding
// one either; Assign tells them once it has replaced the points.
#pragma once

#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Nav/QvWaypointObject.h"
#include "QvLibC/Nav/QvRouteFollower.h"
#include "QvLibC/Nav/QvRoutePoint.h"

#include <memory>
#include <vector>

class CWaypoint;

class CRoute : public CWaypointObject {
public:
    CRoute(const GUID& guid, const CStr& name, uint32_t created, uint32_t modified, CWaypointDatabase* database,
           CWaypointManager& manager);
    ~CRoute() override;

    int32_t PointCount() const { return static_cast<int32_t>(m_points.size()); }
    CRoutePoint& Point(int32_t index) const { return *m_points[static_cast<std::size_t>(index)]; }
    // Linear search; -1 when the point is not in this route.
    int32_t IndexOfPoint(const CRoutePoint* point) const;

    // A new point at index 0..PointCount(), linked to the waypoint when one
    // is given (taking its position); null with ErrWptReadOnly when the
    // route is read-only. An index outside the route breaks the caller's
    // contract (CException).
    CRoutePoint* InsertPoint(int32_t index, CWaypoint* waypoint, const CGeoPos3& position, float arrivalRadiusM,
                             int32_t& error);
    CRoutePoint* InsertPointAtLatLon(int32_t index, const CGeoPos& position, float arrivalRadiusM, int32_t& error);
    // The smallest positive number not used as a point name, as text.
    CStr MakePointName() const;
    // Measures again the legs next to point `index` and shifts the points
    // after it by the change.
    void RecomputeDistances(int32_t index);
    // |distance(a) - distance(b)|, metres.
    double GetDistanceBetween(int32_t a, int32_t b) const;
    void UnlinkAllPoints();
    // A follower is told of the route's destruction and of Assign replacing
    // its points until it leaves; registering it twice changes nothing.
    void AddFollower(CRouteFollower& follower);
    void RemoveFollower(CRouteFollower& follower);

    void Assign(const CWaypointObject& source, WithReferences references, int32_t& error) override;
    int64_t GetMemorySize(IncludeObject include) const override;
    void Delete(int32_t& error) override;

private:
    void DestroyPoints();
    void AppendCopyOf(const CRoutePoint& source, WithReferences references, bool sameManager);
    void TellFollowersOfDestruction();
    void TellFollowersOfNewPoints();

    std::vector<std::unique_ptr<CRoutePoint>> m_points;   // route order; owned
    std::vector<CRouteFollower*> m_followers;             // not owned; each leaves before it goes
};
