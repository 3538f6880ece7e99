/*
 * Presents model waypoints and routes through the transfer interfaces by wrapping each in a view
 * that forwards to it. Two maps keyed by the model object's address own the views; ViewOf fills
 * them on demand, so one object yields the same pointer however it is reached. ModelOf goes the
 * other way when a transfer hands a view back. Deleting through a view removes the model object
 * first and then the map entry, which destroys the view.
 */
#include "QvLibC/Nav/QvNavMsgDatabaseAdapter.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"

class CNavMsgDatabaseAdapter::WaypointView : public INavMsgWaypoint {
public:
    // Holds plain references and owns neither object, so the view must not be used once its
    // waypoint or the adapter is gone.
    WaypointView(CNavMsgDatabaseAdapter& owner, CWaypoint& waypoint) : m_owner(owner), m_waypoint(waypoint) {}

    CStr Name() const override { return m_waypoint.Name(); }
    CStr GetSubName() const override { return m_waypoint.GetSubName(); }
    float GetProximityDistance() const override { return m_waypoint.ProximityDistance(); }
    double Latitude() const override { return m_waypoint.Position().latitude; }
    double Longitude() const override { return m_waypoint.Position().longitude; }
    void SetName(const CStr& name, int32_t& error) override { m_waypoint.SetName(name, error); }
    void SetSubName(const CStr& subName, int32_t& error) override { m_waypoint.SetSubName(subName, error); }
    void SetProximityDistance(float distanceM, int32_t& error) override
    {
        m_waypoint.SetProximityDistance(distanceM, error);
    }
    void Delete(int32_t& error) override
    {
        error = ErrNone;
        // Forget destroys this view while Delete is still running, so both references are copied
        // to locals and no member is read afterwards. Forget uses the waypoint only for its
        // address, as the map key. If the model refuses the deletion, the view stays and the
        // caller's pointer remains valid.
        CWaypoint& waypoint = m_waypoint;
        CNavMsgDatabaseAdapter& owner = m_owner;
        waypoint.Delete(error);
        if (error == ErrNone) owner.Forget(waypoint);        // destroys this view
    }

    CWaypoint& Model() const { return m_waypoint; }

private:
    CNavMsgDatabaseAdapter& m_owner;
    CWaypoint& m_waypoint;
};

class CNavMsgDatabaseAdapter::RouteView : public INavMsgRoute {
public:
    RouteView(CNavMsgDatabaseAdapter& owner, CRoute& route) : m_owner(owner), m_route(route) {}

    CStr GetName() const override { return m_route.GetName(); }
    int32_t PointCount() const override { return m_route.PointCount(); }
    // A point that follows no waypoint has no view: null.
    INavMsgWaypoint* PointWaypoint(int32_t index) override
    {
        // The index goes to the route as given; callers keep it from 0 to PointCount() - 1.
        CWaypoint* waypoint = m_route.Point(index).Waypoint();
        return waypoint != nullptr ? m_owner.ViewOf(*waypoint) : nullptr;
    }
    // `value` is the point's arrival radius in metres.
    void InsertPoint(int32_t index, INavMsgWaypoint& waypoint, const std::array<uint8_t, 16>&, double value,
                     int32_t& error) override
    {
        error = ErrNone;
        // The transfer knows only the interface, but the route needs the model waypoint to link
        // its point to. ModelOf also refuses views that this adapter did not make.
        CWaypoint* model = m_owner.ModelOf(waypoint);
        if (model == nullptr) {
            error = ErrUnknown;                  // a view of another database
            return;
        }
        // The point starts at the waypoint's present position. The unnamed 16-byte argument is
        // ignored, and the radius is narrowed to float.
        m_route.InsertPoint(index, model, model->Position(), static_cast<float>(value), error);
    }
    void SetName(const CStr& name, int32_t& error) override { m_route.SetName(name, error); }
    void Delete(int32_t& error) override
    {
        error = ErrNone;
        // Same order as in WaypointView: locals first, then the model, and the view last and only
        // on success.
        CRoute& route = m_route;
        CNavMsgDatabaseAdapter& owner = m_owner;
        route.Delete(error);
        if (error == ErrNone) owner.Forget(route);           // destroys this view
    }

private:
    CNavMsgDatabaseAdapter& m_owner;
    CRoute& m_route;
};

CNavMsgDatabaseAdapter::CNavMsgDatabaseAdapter(CWaypointDatabase& database) : m_database(database) {}
// Defined here, where WaypointView and RouteView are complete; the header only declares them, and
// the maps' unique_ptr members need the full types to destroy them.
CNavMsgDatabaseAdapter::~CNavMsgDatabaseAdapter() = default;

int32_t CNavMsgDatabaseAdapter::RouteCount() const { return m_database.RouteList().Count(); }
// The index only selects the model object. The view is looked up by that object, so a pointer
// already handed out stays right when list positions shift.
INavMsgRoute* CNavMsgDatabaseAdapter::Route(int32_t index) { return ViewOf(*m_database.RouteList()[index]); }
int32_t CNavMsgDatabaseAdapter::WaypointCount() const { return m_database.WaypointList().Count(); }
INavMsgWaypoint* CNavMsgDatabaseAdapter::Waypoint(int32_t index) { return ViewOf(*m_database.WaypointList()[index]); }

INavMsgRoute* CNavMsgDatabaseAdapter::CreateRoute()
{
    // The interface has no error parameter, so the code ends in this local and the caller learns
    // of a refusal only through null.
    int32_t error = ErrNone;
    CRoute* route = m_database.CreateRoute(error);
    return route != nullptr ? ViewOf(*route) : nullptr;
}

INavMsgWaypoint* CNavMsgDatabaseAdapter::CreateWaypointAt(double latitude, double longitude)
{
    int32_t error = ErrNone;
    CWaypoint* waypoint = m_database.CreateWaypointAt(CGeoPos{latitude, longitude}, error);
    return waypoint != nullptr ? ViewOf(*waypoint) : nullptr;
}

INavMsgWaypoint* CNavMsgDatabaseAdapter::ViewOf(CWaypoint& waypoint)
{
    // operator[] adds an empty slot for an unknown object, so null here means no view was made
    // yet. The reference lets the next line fill that slot without a second lookup.
    std::unique_ptr<WaypointView>& view = m_waypoints[&waypoint];
    if (view == nullptr) view = std::make_unique<WaypointView>(*this, waypoint);
    return view.get();
}

INavMsgRoute* CNavMsgDatabaseAdapter::ViewOf(CRoute& route)
{
    std::unique_ptr<RouteView>& view = m_routes[&route];
    if (view == nullptr) view = std::make_unique<RouteView>(*this, route);
    return view.get();
}

CWaypoint* CNavMsgDatabaseAdapter::ModelOf(const INavMsgWaypoint& view) const
{
    // Null for an object of any other class that implements the interface.
    const auto* ours = dynamic_cast<const WaypointView*>(&view);
    if (ours == nullptr) return nullptr;
    const auto found = m_waypoints.find(&ours->Model());
    // The cast alone would accept a WaypointView of another adapter. Two adapters over one
    // database can both hold a view of the same waypoint, so finding the key is not enough: the
    // stored view must be this very object.
    return found != m_waypoints.end() && found->second.get() == ours ? &ours->Model() : nullptr;
}

// Erasing the entry destroys the view; an object that never had one is simply not found.
void CNavMsgDatabaseAdapter::Forget(const CWaypoint& waypoint) { m_waypoints.erase(&waypoint); }
void CNavMsgDatabaseAdapter::Forget(const CRoute& route) { m_routes.erase(&route); }
