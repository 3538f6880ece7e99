/*
 * Checks the whole waypoint model and returns a text naming the first broken rule, or an empty
 * string when all hold. CheckWaypointModel first tests the order of the manager's lists, then
 * gathers the addresses of all live waypoints and looks up in that set what groups, selections and
 * drawn lists hold. After that it runs CheckWaypoint on each live waypoint and CheckRoute on each
 * route. Links are tested from both ends, and counters, marks and distances are recomputed from
 * the lists. Nothing is changed, so it can run after any step.
 */
#include "tests/Nav/WaypointTestSupport.h"

#include "QvLibC/Geodesy/QvGreatCircle.h"

#include <set>

namespace {

// Comparing neighbours is enough for the whole list. Equal GUIDs pass, because the proximity list
// type can hold duplicates; Occurrences finds those. Lists with no or one element are in order.
template <typename List>
bool InGuidOrder(const List& list)
{
    for (int32_t i = 1; i < list.Count(); ++i)
        if (CompareGuids(list[i - 1]->Guid(), list[i]->Guid()) > 0) return false;
    return true;
}

// Compares addresses and never reads the elements. It counts on after a hit, so that callers can
// tell one entry from two.
template <typename List, typename T>
int32_t Occurrences(const List& list, const T* object)
{
    int32_t n = 0;
    for (int32_t i = 0; i < list.Count(); ++i) n += list[i] == object ? 1 : 0;
    return n;
}

// The counter covers ordinary groups only, and the default group holds a waypoint exactly when
// that counter is 0. A waypoint in two groups has counter 2 and must be missing from the default
// group. It is a template because groups and callback groups are kept in lists of different types.
template <typename GroupList>
std::string CheckMembership(const GroupList& groups, const CWaypointGroupBase& defaultGroup, const CWaypoint& waypoint,
                            int32_t counter, const char* kind)
{
    int32_t holding = 0;
    for (int32_t i = 0; i < groups.Count(); ++i)
        if (!groups[i]->IsDefaultGroup() && groups[i]->HasMember(waypoint)) ++holding;
    if (holding != counter) return std::string(kind) + " counter differs from the groups holding the waypoint";
    if (defaultGroup.HasMember(waypoint) != (counter == 0)) return std::string(kind) + " default group membership";
    return "";
}

std::string CheckWaypoint(CWaypointManager& manager, const CWaypoint& waypoint)
{
    const int32_t listed = Occurrences(manager.ProximityWaypoints(), &waypoint);
    // Exactly one entry is wanted for a distance above zero and none otherwise, so a double entry
    // fails as well as a missing one.
    if (listed != (waypoint.ProximityDistance() > 0.0f ? 1 : 0)) return "proximity list vs distance";
    std::string broken = CheckMembership(manager.Groups(), manager.DefaultGroup(), waypoint, waypoint.GroupCount(),
                                         "group");
    if (!broken.empty()) return broken;
    broken = CheckMembership(manager.CallbackGroups(), manager.DefaultCallbackGroup(), waypoint,
                             waypoint.CallbackGroupCount(), "callback group");
    if (!broken.empty()) return broken;
    if (!manager.Types().Contains(&waypoint.Type())) return "waypoint type not in the manager's types";
    if (const auto* points = waypoint.RoutePoints()) {
        // A waypoint without links has a null list, so an empty one means the last unlink did not
        // drop it.
        if (points->Count() == 0) return "empty route-point list kept";
        for (const CRoutePoint* point : *points) {
            if (point->Waypoint() != &waypoint) return "route point names another waypoint";
            if (Occurrences(*points, point) != 1) return "route point held twice";
            if (point->Route() == nullptr || point->Route()->IndexOfPoint(point) < 0) return "route point not in a route";
            const CGeoPos3& a = point->Position();
            const CGeoPos3& b = waypoint.Position();
            // The comparison is exact, since a linked point has to carry the same position as its
            // waypoint and not a computed one.
            if (a.latitude != b.latitude || a.longitude != b.longitude || a.height != b.height)
                return "linked route point off its waypoint";
        }
    }
    // Rebuilds the marks from the lists: held by lists with marks 0x04 and 0x10, the waypoint must
    // show 0x14. Comparing the whole value catches a stale bit as well as a missing one. It relies
    // on each list having a bit of its own.
    uint16_t drawn = 0;
    for (int32_t i = 0; i < manager.DrawnListCount(); ++i) {
        const CDrawnObjectList& list = manager.DrawnList(i);
        bool held = false;
        for (int32_t e = 0; e < list.Count(); ++e) held = held || list.Entry(e).waypoint == &waypoint;
        if (held) drawn = static_cast<uint16_t>(drawn | list.Mark());
    }
    if (drawn != waypoint.DrawnMarks()) return "drawn marks vs drawn-object lists";
    uint16_t selected = 0;
    for (int32_t i = 0; i < manager.SelectionCount(); ++i)
        if (manager.Selection(i).Items().IndexOf(&waypoint) >= 0)
            selected = static_cast<uint16_t>(selected | manager.Selection(i).Mark());
    if (selected != waypoint.SelectionMarks()) return "selection marks vs selections";
    return "";
}

// The other end of the link test in CheckWaypoint: here the walk starts at the route and asks
// whether the waypoint knows the point.
std::string CheckRoute(const std::set<const CWaypoint*>& live, const CRoute& route)
{
    double sum = 0.0;
    for (int32_t i = 0; i < route.PointCount(); ++i) {
        const CRoutePoint& point = route.Point(i);
        if (point.Route() != &route) return "route point names another route";
        if (point.Waypoint() != nullptr) {
            // This must come before the waypoint is asked for its route points, because a
            // destroyed one may not be read.
            if (live.count(point.Waypoint()) == 0) return "route point linked to a destroyed waypoint";
            const auto* points = point.Waypoint()->RoutePoints();
            if (points == nullptr || Occurrences(*points, &point) != 1) return "link not held by the waypoint";
        }
        if (i > 0) {
            const CGeoPos3& a = route.Point(i - 1).Position();
            const CGeoPos3& b = point.Position();
            // The sum is built afresh from the positions, starting at 0, so the first point must
            // have a cumulative distance of about zero.
            sum += GreatCircleDistance({a.latitude, a.longitude}, {b.latitude, b.longitude});
        }
        // 1 mm per km of route: the sum is kept incrementally.
        if (std::fabs(point.CumulativeDistance() - sum) > 1e-3 + 1e-6 * sum) return "cumulative distance";
    }
    return "";
}

} // namespace

std::string CheckWaypointModel(CWaypointManager& manager)
{
    if (!InGuidOrder(manager.WaypointList()) || !InGuidOrder(manager.ProximityWaypoints()) ||
        !InGuidOrder(manager.RouteList()) || !InGuidOrder(manager.Groups()) || !InGuidOrder(manager.Types()) ||
        !InGuidOrder(manager.CallbackGroups()) || !InGuidOrder(manager.WaypointsWithoutDatabase()))
        return "a manager list out of GUID order";
    // Waypoints with and without a database both count as live. Addresses found elsewhere are only
    // looked up here, which needs no access to the object behind them.
    std::set<const CWaypoint*> live;
    for (CWaypoint* waypoint : manager.WaypointList()) live.insert(waypoint);
    for (CWaypoint* waypoint : manager.WaypointsWithoutDatabase()) live.insert(waypoint);
    int32_t databaseWaypoints = 0;
    int32_t databaseRoutes = 0;
    for (int32_t d = 0; d < manager.DatabaseCount(); ++d) {
        const CWaypointDatabase& database = manager.Database(d);
        databaseWaypoints += database.WaypointList().Count();
        databaseRoutes += database.RouteList().Count();
        for (const CWaypoint* waypoint : database.WaypointList())
            if (!manager.WaypointList().Contains(waypoint)) return "database waypoint not reported to the manager";
        for (const CWaypointGroup* group : database.Groups())
            for (const CWaypoint* member : group->Members())
                if (live.count(member) == 0) return "group holds a destroyed waypoint";
    }
    // Together with the lookup above, equal totals mean that the manager lists nothing beyond what
    // the databases hold.
    if (databaseWaypoints != manager.WaypointList().Count()) return "manager waypoint list vs databases";
    if (databaseRoutes != manager.RouteList().Count()) return "manager route list vs databases";
    for (const CWaypoint* waypoint : manager.ProximityWaypoints())
        if (live.count(waypoint) == 0) return "proximity list holds a destroyed waypoint";
    for (const CWaypoint* member : manager.DefaultGroup().Members())
        if (live.count(member) == 0) return "default group holds a destroyed waypoint";
    for (const CWaypoint* member : manager.DefaultCallbackGroup().Members())
        if (live.count(member) == 0) return "default callback group holds a destroyed waypoint";
    for (int32_t i = 0; i < manager.SelectionCount(); ++i)
        for (const CWaypoint* item : manager.Selection(i).Items())
            if (live.count(item) == 0) return "selection holds a destroyed waypoint";
    for (int32_t i = 0; i < manager.DrawnListCount(); ++i)
        for (int32_t e = 0; e < manager.DrawnList(i).Count(); ++e)
            if (live.count(manager.DrawnList(i).Entry(e).waypoint) == 0) return "drawn list holds a destroyed waypoint";
    // The set is ordered by address, so if several waypoints are broken, the one named can differ
    // between runs.
    for (const CWaypoint* waypoint : live) {
        std::string broken = CheckWaypoint(manager, *waypoint);
        if (!broken.empty()) return broken + " (" + std::string(waypoint->Name().View()) + ")";
    }
    for (const CRoute* route : manager.RouteList()) {
        std::string broken = CheckRoute(live, *route);
        if (!broken.empty()) return broken + " (" + std::string(route->Name().View()) + ")";
    }
    for (const CRoute* route : manager.RoutesWithoutDatabase()) {
        std::string broken = CheckRoute(live, *route);
        if (!broken.empty()) return broken;
    }
    return "";
}
