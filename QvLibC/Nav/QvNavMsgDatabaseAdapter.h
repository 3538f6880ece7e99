// QvNavMsgDatabaseAdapter.h: a waypoint database as the instrument link's
// transfers see it (INavMsgWaypointDatabase of QvNavMsgTransferData.h):
// uploads read its waypoints and routes, downloads create waypoints and
// routes in it.
//
// The adapter hands out one view object per waypoint and route, made when
// first asked for and kept while the adapter lives, so a transfer may hold
// the pointers it got; a Delete through a view removes the model object and
// the view. The database must outlive the adapter, and nothing but the
// adapter may delete the objects whose views a running transfer holds.
// User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgTransferData.h"

#include <map>
#include <memory>

class CRoute;
class CWaypoint;
class CWaypointDatabase;

class CNavMsgDatabaseAdapter : public INavMsgWaypointDatabase {
public:
    explicit CNavMsgDatabaseAdapter(CWaypointDatabase& database);
    ~CNavMsgDatabaseAdapter() override;
    CNavMsgDatabaseAdapter(const CNavMsgDatabaseAdapter&) = delete;
    CNavMsgDatabaseAdapter& operator=(const CNavMsgDatabaseAdapter&) = delete;

    int32_t RouteCount() const override;
    INavMsgRoute* Route(int32_t index) override;
    // Null while the database is read-only.
    INavMsgRoute* CreateRoute() override;
    int32_t WaypointCount() const override;
    INavMsgWaypoint* Waypoint(int32_t index) override;
    // Null while the database is read-only.
    INavMsgWaypoint* CreateWaypointAt(double latitude, double longitude) override;

    // The view of a model object (made on first use).
    INavMsgWaypoint* ViewOf(CWaypoint& waypoint);
    INavMsgRoute* ViewOf(CRoute& route);
    // The model object behind a view this adapter made; null for another.
    CWaypoint* ModelOf(const INavMsgWaypoint& view) const;

    class WaypointView;
    class RouteView;

private:
    void Forget(const CWaypoint& waypoint);
    void Forget(const CRoute& route);

    CWaypointDatabase& m_database;
    std::map<const CWaypoint*, std::unique_ptr<WaypointView>> m_waypoints;
    std::map<const CRoute*, std::unique_ptr<RouteView>> m_routes;
};
