/*
 * Holds a route's points in order and keeps their cumulative distances and leg courses up to date
 * as points are inserted, moved or copied. Insertion and copying measure only the legs beside the
 * new point, and RecomputeDistances carries the difference on to the points behind it. Points can
 * be tied to waypoints, and those ties are cut before a point is freed. The followers hear of a
 * destruction while the old points still exist, but of an Assign only once the new ones are in
 * place.
 */
#include "QvLibC/Nav/QvRoute.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Geometry/QvPoint3D.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "QvLibC/Nav/QvWaypointManager.h"
#include "QvLibC/Nav/QvWaypointObjectList.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLinkToleranceM = 1.0;   // a paired waypoint this close takes over a copied point

// Great-circle leg between two points, latitude and longitude only.
double LegLength(const CRoutePoint& a, const CRoutePoint& b)
{
    CPoint3D ua;
    CPoint3D ub;
    GeoToUnitVector(ua, {a.Position().latitude, a.Position().longitude});
    GeoToUnitVector(ub, {b.Position().latitude, b.Position().longitude});
    return SphereDistance(ua, ub);
}

} // namespace

CRoute::CRoute(const GUID& guid, const CStr& name, uint32_t created, uint32_t modified, CWaypointDatabase* database,
               CWaypointManager& manager)
    : CWaypointObject(guid, 0, name, created, modified, database, manager)
{
}

CRoute::~CRoute()
{
    TellFollowersOfDestruction();
    DestroyPoints();
}

void CRoute::AddFollower(CRouteFollower& follower)
{
    if (std::find(m_followers.begin(), m_followers.end(), &follower) == m_followers.end())
        m_followers.push_back(&follower);
}

void CRoute::RemoveFollower(CRouteFollower& follower) { std::erase(m_followers, &follower); }

// One follower at a time leaves the list before it is told, so a follower
// that makes another one leave meanwhile (a router's change callback freeing
// a plan) is never told after it went.
void CRoute::TellFollowersOfDestruction()
{
    while (!m_followers.empty()) {
        CRouteFollower* follower = m_followers.back();
        m_followers.pop_back();
        follower->OnRouteDestroying(*this);
    }
}

// Each follower still registered when its turn comes.
void CRoute::TellFollowersOfNewPoints()
{
    // A callback may add or remove followers, which would upset a loop over the member itself. The
    // loop therefore runs over a copy and looks each follower up again before calling it; one that
    // joins meanwhile is not told.
    const std::vector<CRouteFollower*> followers = m_followers;
    for (CRouteFollower* follower : followers)
        if (std::find(m_followers.begin(), m_followers.end(), follower) != m_followers.end())
            follower->OnRoutePointsReplaced(*this);
}

void CRoute::DestroyPoints()
{
    // Unlink before destroying, so no waypoint keeps a destroyed point.
    while (!m_points.empty()) {
        m_points.back()->LinkWaypoint(nullptr);
        m_points.pop_back();
    }
}

int32_t CRoute::IndexOfPoint(const CRoutePoint* point) const
{
    for (std::size_t i = 0; i < m_points.size(); ++i)
        if (m_points[i].get() == point) return static_cast<int32_t>(i);
    return -1;
}

// Collects the names that are plain positive numbers and lets MakeUniqueNameFromNumbers pick a
// free one: with points 1, 2, 4 and "Harbour" the new name is 3.
CStr CRoute::MakePointName() const
{
    std::vector<int32_t> numbers;
    const CStr noPrefix;
    for (auto it = m_points.rbegin(); it != m_points.rend(); ++it) {
        const int32_t number = NumberAfterPrefix((*it)->Name(), noPrefix);
        if (number >= 1) numbers.push_back(number);
    }
    return MakeUniqueNameFromNumbers(numbers, noPrefix);
}

CRoutePoint* CRoute::InsertPoint(int32_t index, CWaypoint* waypoint, const CGeoPos3& position, float arrivalRadiusM,
                                 int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return nullptr;
    // An index equal to PointCount() appends. The read-only test comes first, so a read-only route
    // gives null even for an index outside it.
    if (index < 0 || index > PointCount()) throw CException("CRoute::InsertPoint: index outside the route");
    auto owned = std::make_unique<CRoutePoint>(this, MakePointName(), position, arrivalRadiusM);
    CRoutePoint* point = owned.get();
    m_points.insert(m_points.begin() + index, std::move(owned));
    // Start from the distance of the point now after it before anything is
    // measured: a linked point measures its legs at once, and a new first
    // point keeps the distance it starts with.
    if (index + 1 < PointCount()) point->SetCumulativeDistance(Point(index + 1).CumulativeDistance());
    if (waypoint != nullptr) {
        point->LinkWaypoint(waypoint);
    } else {
        point->UpdateCourseToNext();
        point->UpdateCourseToPrevious();
    }
    // Example: A at 0 m and B at 1000 m, with X inserted between them 400 m from A and 700 m from
    // B. X starts with B's 1000, becomes 400, B becomes 1100, and every point after B moves up by
    // 100.
    RecomputeDistances(index);
    Touch();
    return point;
}

CRoutePoint* CRoute::InsertPointAtLatLon(int32_t index, const CGeoPos& position, float arrivalRadiusM,
                                         int32_t& error)
{
    return InsertPoint(index, nullptr, {position.latitude, position.longitude, 0.0}, arrivalRadiusM, error);
}

// Only the legs on both sides of the point are measured; the points further on are shifted by as
// much as the next point moved. This relies on their distances having matched the next point's old
// value, so it has to run after each single change, before another point is changed. Point 0 has
// no leg before it and keeps its distance, and a route of one point is left alone.
void CRoute::RecomputeDistances(int32_t index)
{
    const int32_t count = PointCount();
    if (count < 2 || index < 0 || index >= count) return;
    CRoutePoint& point = Point(index);
    if (index >= 1) {
        const CRoutePoint& previous = Point(index - 1);
        point.SetCumulativeDistance(previous.CumulativeDistance() + LegLength(previous, point));
    }
    if (index + 1 >= count) return;
    CRoutePoint& next = Point(index + 1);
    // Read before the next line overwrites it, as the shift for the remaining points is the new
    // value less this one.
    const double oldNext = next.CumulativeDistance();
    next.SetCumulativeDistance(point.CumulativeDistance() + LegLength(point, next));
    const double change = next.CumulativeDistance() - oldNext;
    for (int32_t i = index + 2; i < count; ++i) Point(i).SetCumulativeDistance(Point(i).CumulativeDistance() + change);
}

// Uses the stored sums, so no leg is measured here. Both indices must lie within the route, as
// Point does not check them.
double CRoute::GetDistanceBetween(int32_t a, int32_t b) const
{
    return std::fabs(Point(a).CumulativeDistance() - Point(b).CumulativeDistance());
}

// The points stay in the route at their last positions, since cutting a link does not change the
// position.
void CRoute::UnlinkAllPoints()
{
    for (const auto& point : m_points) point->LinkWaypoint(nullptr);
}

// Appends a copy and measures the leg from the point before it, which is why Assign has to copy in
// route order. The name, position and arrival radius are always copied; a waypoint link is added
// only when references are wanted and the source has one.
void CRoute::AppendCopyOf(const CRoutePoint& source, WithReferences references, bool sameManager)
{
    m_points.push_back(std::make_unique<CRoutePoint>(this, source.Name(), source.Position(), source.ArrivalRadius()));
    CRoutePoint& point = *m_points.back();
    const int32_t index = PointCount() - 1;
    RecomputeDistances(index);
    point.UpdateCourseToPrevious();
    if (references == WithReferences::No || source.Waypoint() == nullptr) return;
    // Within one manager both routes can share the waypoint itself. Otherwise the point needs the
    // waypoint that this manager pairs with the source's; without one, or when the pair is another
    // kind of object, the copy stays unlinked.
    if (sameManager) {
        point.LinkWaypoint(source.Waypoint());
        return;
    }
    auto* paired = dynamic_cast<CWaypoint*>(Manager().FindCorrespondence(source.Waypoint()));
    if (paired == nullptr) return;
    const CGeoPos a{paired->Position().latitude, paired->Position().longitude};
    const CGeoPos b{point.Position().latitude, point.Position().longitude};
    // Compared by latitude and longitude only. A paired waypoint 0.6 m away is linked, while one 3
    // m away is not, so the copied point keeps the source's position.
    if (GreatCircleDistance(a, b) <= kLinkToleranceM) point.LinkWaypoint(paired);
}

void CRoute::Assign(const CWaypointObject& sourceObject, WithReferences references, int32_t& error)
{
    const CRoute& source = AssignSourceAs<CRoute>(sourceObject, "CRoute::Assign");
    CWaypointObject::Assign(source, references, error);
    // After a failed base assignment the old points are still whole. Assigning a route to itself
    // must stop here too, as DestroyPoints would empty the source before it is copied.
    if (error != ErrNone || &source == this) return;
    DestroyPoints();
    const bool sameManager = &source.Manager() == &Manager();
    for (const auto& point : source.m_points) AppendCopyOf(*point, references, sameManager);
    TellFollowersOfNewPoints();
}

int64_t CRoute::GetMemorySize(IncludeObject include) const
{
    // The base is asked to leave out the object itself, because sizeof(*this) below already covers
    // the base part and would otherwise count it twice.
    int64_t size = CWaypointObject::GetMemorySize(IncludeObject::No);
    size += 4 * static_cast<int64_t>(m_points.capacity());
    for (const auto& point : m_points)
        size += static_cast<int64_t>(sizeof(CRoutePoint)) + TextMemorySize(point->Name());
    if (include == IncludeObject::Yes) size += static_cast<int64_t>(sizeof(*this));
    return size;
}

// Takes the route out of its database, its waypoints and its manager before freeing it, so that
// none of them is left with the freed object. The destructor then tells the followers and destroys
// the points. The route must have been created with new, and the caller may not use it after a
// call that returns without error.
void CRoute::Delete(int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    if (Database() != nullptr) Database()->RemoveRoute(*this);
    UnlinkAllPoints();
    Manager().ForgetRoute(*this);
    delete this;
}
