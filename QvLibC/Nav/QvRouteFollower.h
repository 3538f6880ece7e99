// QvRouteFollower.h: what keeps pointers to the points of a route (a route
// plan does) and must let go of them before the route destroys them.
//
// A follower registers with the route (CRoute::AddFollower) and leaves it
// (CRoute::RemoveFollower) before it goes itself. The route tells it when it
// is destroyed (deleted from its database, or destroyed with the database
// or the manager: a transfer that takes back a received route deletes it)
// and when Assign has replaced all its points. User-interface thread only.
#pragma once

class CRoute;

class CRouteFollower {
public:
    virtual ~CRouteFollower() = default;

    // The route is being destroyed: its points are still there and go once
    // this returns. The follower is no longer registered with it.
    virtual void OnRouteDestroying(CRoute& route) = 0;
    // Assign replaced all the route's points: the old ones are already
    // destroyed (not to be read), the route holds the new ones.
    virtual void OnRoutePointsReplaced(CRoute& route) = 0;

protected:
    CRouteFollower() = default;
    CRouteFollower(const CRouteFollower&) = default;
    CRouteFollower& operator=(const CRouteFollower&) = default;
};
