/*
 * Mirrors a route as a list of plan points in the same order, and answers questions about order
 * and distance in the direction of travel. The plan registers as a follower of the route, whose
 * callbacks rebuild the list or empty it. Insertions end in RecomputeRouter, while a rebuild calls
 * the router's FollowNewPlanPoints instead. Neighbour and distance lookups use the index a point
 * reports for itself, so they rely on plan and route staying in step.
 */
#include "QvLibC/Nav/QvNavRoutePlan.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvRoutePoint.h"
#include "QvLibC/NavMsg/QvGPSClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

DateTime RoutePlanNow()
{
    return GPSClock != nullptr ? GPSClock->Now() : CHighResolutionClock::Now();
}

CNavRoutePlan::CNavRoutePlan(CRoute& route, const CRoutePlanSettings& settings)
    : m_settings(settings), m_route(&route)
{
    // The points are made before registering, so a callback from the route finds a filled list.
    MakePoints();
    route.AddFollower(*this);
}

CNavRoutePlan::~CNavRoutePlan()
{
    // m_route is null once the route has announced its destruction, so a route that is gone is not
    // called.
    if (m_route != nullptr) m_route->RemoveFollower(*this);
}

void CNavRoutePlan::MakePoints()
{
    // Without a route the list is left as it is, which after RemakePoints means empty.
    if (m_route == nullptr) return;
    m_points.reserve(static_cast<std::size_t>(m_route->PointCount()));
    for (int32_t i = 0; i < m_route->PointCount(); ++i) {
        m_points.push_back(std::make_unique<CNavRoutePoint>(this, &m_route->Point(i)));
        m_points.back()->FindStationWeights();
    }
}

// The old points live until the router has moved on to the new ones.
void CNavRoutePlan::RemakePoints()
{
    // MakePoints only appends, so m_points has to be emptied here first, or old and new points
    // would mix.
    const std::vector<std::unique_ptr<CNavRoutePoint>> old = std::exchange(m_points, {});
    MakePoints();
    if (m_router != nullptr) m_router->FollowNewPlanPoints();
}

void CNavRoutePlan::OnRouteDestroying(CRoute&)
{
    // Cleared before the remake so that MakePoints adds nothing and the router moves on to an
    // empty plan.
    m_route = nullptr;
    RemakePoints();
}

void CNavRoutePlan::OnRoutePointsReplaced(CRoute&) { RemakePoints(); }

int32_t CNavRoutePlan::IndexOf(const CNavRoutePoint* point) const
{
    for (std::size_t i = 0; i < m_points.size(); ++i)
        if (m_points[i].get() == point) return static_cast<int32_t>(i);
    return -1;
}

CNavRoutePoint* CNavRoutePlan::PointOfRouteIndex(int32_t index) const
{
    // Turns a step past either end into null, so the neighbour methods need no end test of their
    // own.
    if (index < 0 || index >= PointCount()) return nullptr;
    return m_points[static_cast<std::size_t>(index)].get();
}

CNavRoutePoint* CNavRoutePlan::GetNextPoint(const CNavRoutePoint& point) const
{
    const int32_t index = point.GetIndex();
    // Without this test, a point of index -1 travelling forward would get index 0, the first
    // point, as its successor.
    if (index < 0) return nullptr;
    // Travelling backward through four points, the point after index 3 is 2, and after 0 comes -1,
    // which gives null.
    return PointOfRouteIndex(Forward ? index + 1 : index - 1);
}

CNavRoutePoint* CNavRoutePlan::GetPreviousPoint(const CNavRoutePoint& point) const
{
    const int32_t index = point.GetIndex();
    // Here the backward direction needs the test: -1 + 1 would give the first point of the route.
    if (index < 0) return nullptr;
    return PointOfRouteIndex(Forward ? index - 1 : index + 1);
}

CNavRoutePoint* CNavRoutePlan::FirstPointOfTravel() const
{
    if (m_points.empty()) return nullptr;
    return Forward ? m_points.front().get() : m_points.back().get();
}

CNavRoutePoint* CNavRoutePlan::LastPointOfTravel() const
{
    if (m_points.empty()) return nullptr;
    return Forward ? m_points.back().get() : m_points.front().get();
}

void CNavRoutePlan::InsertRoutePoint(std::unique_ptr<CNavRoutePoint> point, int32_t index)
{
    CNavRoutePoint& inserted = *point;
    // Indices out of range are pulled in: with three points, 9 appends at 3 and -2 inserts at 0.
    const std::size_t at = static_cast<std::size_t>(std::clamp(index, 0, PointCount()));
    m_points.insert(m_points.begin() + static_cast<std::ptrdiff_t>(at), std::move(point));
    inserted.FindStationWeights();
    RecomputeRouter();
}

CNavRoutePoint* CNavRoutePlan::InsertPointAt(const CGeoPos& position, float arrivalRadiusM, int32_t& error)
{
    if (m_route == nullptr) {
        error = ErrWptReadOnly;
        return nullptr;
    }
    // The route goes first because it may refuse; the plan then stays unchanged and the route has
    // set the error.
    CRoutePoint* routePoint = m_route->InsertPointAtLatLon(m_route->PointCount(), position, arrivalRadiusM, error);
    if (routePoint == nullptr) return nullptr;
    auto point = std::make_unique<CNavRoutePoint>(this, routePoint);
    CNavRoutePoint* inserted = point.get();
    // PointCount() is the plan's own count before the insertion, so the point goes to the end, as
    // it did in the route.
    InsertRoutePoint(std::move(point), PointCount());
    return inserted;
}

float CNavRoutePlan::GetDistanceFromStart(const CNavRoutePoint& point) const
{
    const int32_t index = point.GetIndex();
    // The loop below ends only on reaching index, so a point of another route must be turned away
    // here.
    if (index < 0 || m_route == nullptr || point.RoutePoint().Route() != m_route) return 0.0f;
    const int32_t start = Forward ? 0 : m_route->PointCount() - 1;
    const int32_t step = Forward ? 1 : -1;
    float distance = 0.0f;
    for (int32_t i = start; i != index; i += step) {
        // Cumulative distances fall when travelling backward, hence fabs. With 0, 100 and 250 m,
        // going backward to index 0 adds 150 and 100, giving 250. The difference is taken in
        // double before narrowing.
        const double leg = m_route->Point(i + step).CumulativeDistance() - m_route->Point(i).CumulativeDistance();
        distance += static_cast<float>(std::fabs(leg));
    }
    return distance;
}

void CNavRoutePlan::RecomputeRouter() const
{
    if (m_router != nullptr) m_router->Recompute(RoutePlanNow());
}
