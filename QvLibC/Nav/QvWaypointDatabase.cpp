/*
 * Makes, owns and destroys a set of waypoint objects while keeping the manager's lists in step.
 * The create functions share one path: refuse when read-only, build the object under a new GUID,
 * enter it in the database's list and the manager's, and touch the database. Removal cuts the
 * references held by routes, groups and waypoints before the object is deleted, because the lists
 * hold plain pointers. The Delete functions and the destructor share the private Destroy
 * functions, so both follow the same order of steps.
 */
#include "QvLibC/Nav/QvWaypointDatabase.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointCallbackGroup.h"
#include "QvLibC/Nav/QvWaypointGroup.h"
#include "QvLibC/Nav/QvWaypointGuids.h"
#include "QvLibC/Nav/QvWaypointManager.h"
#include "QvLibC/Nav/QvWaypointNamePrefix.h"
#include "QvLibC/Nav/QvWaypointTexts.h"
#include "QvLibC/Nav/QvWaypointTime.h"

CWaypointDatabase::CWaypointDatabase(CWaypointManager& manager) : m_modified(WaypointTimeNow()), m_manager(&manager)
{
}

CWaypointDatabase::~CWaypointDatabase()
{
    // Routes first (they unlink from the waypoints), then waypoints (they
    // leave the groups), then groups, then types (re-typing what still uses
    // them in other databases).
    while (m_routeList.Count() > 0) DestroyRoute(*m_routeList[m_routeList.Count() - 1]);
    // DestroyWaypoint takes the waypoint out of this list, so the count falls by one each time and
    // the loop ends.
    while (m_waypointList.Count() > 0) {
        CWaypoint& waypoint = *m_waypointList[m_waypointList.Count() - 1];
        // A waypoint with a distance above 0 has an entry in the proximity list. DestroyWaypoint
        // does not clear that entry, so it goes here, while the waypoint still exists.
        if (waypoint.ProximityDistance() > 0.0f) m_manager->ProximityWaypoints().Remove(&waypoint);
        DestroyWaypoint(waypoint);
    }
    while (m_groups.Count() > 0) DestroyGroup(*m_groups[m_groups.Count() - 1]);
    while (m_callbackGroups.Count() > 0) DestroyCallbackGroup(*m_callbackGroups[m_callbackGroups.Count() - 1]);
    while (m_types.Count() > 0) DestroyType(*m_types[m_types.Count() - 1]);
}

void CWaypointDatabase::Touch()
{
    m_modified = WaypointTimeNow();
    m_dirty = true;
}

bool CWaypointDatabase::RefuseWhenReadOnly(int32_t& error) const
{
    // The error is written in both cases, so an old code left by the caller is cleared and the
    // create functions go on with ErrNone.
    error = m_readOnly ? ErrWptReadOnly : ErrNone;
    return m_readOnly;
}

// Throws when there is no random source. The create functions call it before they add anything to
// a list, so such a failure leaves the database as it was.
GUID CWaypointDatabase::NewGuid() const
{
    return CreateObjectGuid();
}

CWaypoint* CWaypointDatabase::CreateWaypoint(const CGeoPos3& position, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return nullptr;
    CWaypointFields fields;
    // The name is made unique among this database's waypoints alone, so two databases may each
    // hold the same name.
    fields.name = MakeUniqueName(m_waypointList, WaypointNamePrefix());
    fields.created = fields.modified = WaypointTimeNow();
    fields.labelPosition = m_manager->DefaultLabelPosition();
    fields.position = position;
    fields.type = &m_manager->DefaultType();
    auto* waypoint = new CWaypoint(NewGuid(), fields, this, *m_manager);
    // A negative result means that the list already holds this GUID and did not take the new
    // waypoint, so it is deleted here.
    if (m_waypointList.Add(waypoint) < 0) {
        delete waypoint;
        throw CException("CWaypointDatabase::CreateWaypoint: duplicate GUID");
    }
    Touch();
    // Enters the waypoint in the manager's list and in both default groups, the place of a
    // waypoint that no other group holds.
    m_manager->NotifyAddedWaypoint(*waypoint);
    return waypoint;
}

CWaypoint* CWaypointDatabase::CreateWaypointAt(const CGeoPos& position, int32_t& error)
{
    return CreateWaypoint({position.latitude, position.longitude, 0.0}, error);
}

CRoute* CWaypointDatabase::CreateRoute(int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return nullptr;
    // The word comes from the language in use at this moment and becomes part of the stored name,
    // so a later change of language does not rename the route.
    const CStr prefix = GetLanguageString(RouteText).ConcatChar(' ');
    const uint32_t now = WaypointTimeNow();
    auto* route = new CRoute(NewGuid(), MakeUniqueName(m_routeList, prefix), now, now, this, *m_manager);
    if (m_routeList.Add(route) < 0) {
        delete route;
        throw CException("CWaypointDatabase::CreateRoute: duplicate GUID");
    }
    Touch();
    m_manager->NotifyAddedRoute(*route);
    return route;
}

CWaypointGroup* CWaypointDatabase::CreateGroup(const CStr& name, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return nullptr;
    // An over-long name is refused before the group exists, so nothing has to be undone. A name
    // exactly at the limit passes.
    if (name.Length() > CWaypointObject::kMaxNameLength) {
        error = ErrWptNameTooLong;
        return nullptr;
    }
    const uint32_t now = WaypointTimeNow();
    auto* group = new CWaypointGroup(NewGuid(), 0, name, now, now, this, *m_manager);
    // The group needs a place in both lists. When the first Add fails the second is not tried;
    // when the second fails, the Remove below takes the group out of the first list before it is
    // deleted. Callback groups and types are added in the same way.
    if (m_groups.Add(group) < 0 || m_manager->Groups().Add(group) < 0) {
        m_groups.Remove(group);
        delete group;
        throw CException("CWaypointDatabase::CreateGroup: duplicate GUID");
    }
    Touch();
    return group;
}

CWaypointCallbackGroup* CWaypointDatabase::CreateCallbackGroup(const CStr& name, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return nullptr;
    if (name.Length() > CWaypointObject::kMaxNameLength) {
        error = ErrWptNameTooLong;
        return nullptr;
    }
    const uint32_t now = WaypointTimeNow();
    auto* group = new CWaypointCallbackGroup(NewGuid(), 0, name, nullptr, nullptr, 0, now, now, this, *m_manager);
    if (m_callbackGroups.Add(group) < 0 || m_manager->CallbackGroups().Add(group) < 0) {
        m_callbackGroups.Remove(group);
        delete group;
        throw CException("CWaypointDatabase::CreateCallbackGroup: duplicate GUID");
    }
    Touch();
    return group;
}

CWaypointType* CWaypointDatabase::CreateType(const CStr& name, const CBmp32& symbol, const CBmp32& mark,
                                             bool drawMark, float hotSpotX, float hotSpotY,
                                             const std::array<CWaypointFontSpec, 3>& families, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return nullptr;
    if (name.Length() > CWaypointObject::kMaxNameLength) {
        error = ErrWptNameTooLong;
        return nullptr;
    }
    if (!CWaypointType::CheckSymbol(symbol.Width(), symbol.Height(), hotSpotX, hotSpotY, error)) return nullptr;
    // Too small is tested first, so a mark 0 wide and higher than kMaxMarkSide reports
    // ErrWptIconTooSmall.
    if (mark.Width() < 1 || mark.Height() < 1) error = ErrWptIconTooSmall;
    else if (mark.Width() > CWaypointType::kMaxMarkSide || mark.Height() > CWaypointType::kMaxMarkSide)
        error = ErrWptIconTooLarge;
    if (error != ErrNone) return nullptr;
    const uint32_t now = WaypointTimeNow();
    auto* type = new CWaypointType(NewGuid(), 0, name, now, now, symbol, mark, drawMark, hotSpotX, hotSpotY, families,
                                   this, *m_manager);
    if (m_types.Add(type) < 0 || m_manager->Types().Add(type) < 0) {
        m_types.Remove(type);
        delete type;
        throw CException("CWaypointDatabase::CreateType: duplicate GUID");
    }
    Touch();
    return type;
}

void CWaypointDatabase::DeleteWaypoint(CWaypoint& waypoint)
{
    DestroyWaypoint(waypoint);
}

// Route points and groups let go while the waypoint is still whole, then the manager clears its
// own lists, and only then is the memory freed. RemoveFromGroups may send the waypoint back to a
// default group for a moment; NotifyRemovedWaypoint takes it out again.
void CWaypointDatabase::DestroyWaypoint(CWaypoint& waypoint)
{
    m_waypointList.Remove(&waypoint);
    Touch();
    waypoint.UnlinkAllRoutePoints();
    // This database's own groups first: while it is being destroyed the
    // manager no longer lists it among the attached databases.
    RemoveFromGroups(waypoint);
    m_manager->NotifyRemovedWaypoint(waypoint);
    delete &waypoint;
}

void CWaypointDatabase::DeleteGroup(CWaypointGroup& group)
{
    DestroyGroup(group);
}

// Each member that leaves has its counter lowered. A waypoint held by two groups goes from 2 to 1
// and stays out of the default group; one held only here goes from 1 to 0 and returns to it.
void CWaypointDatabase::DestroyGroup(CWaypointGroup& group)
{
    m_groups.Remove(&group);
    Touch();
    while (group.Members().Count() > 0) group.RemoveMember(*group.Members()[group.Members().Count() - 1]);
    m_manager->Groups().Remove(&group);
    delete &group;
}

void CWaypointDatabase::DeleteCallbackGroup(CWaypointCallbackGroup& group)
{
    DestroyCallbackGroup(group);
}

void CWaypointDatabase::DestroyCallbackGroup(CWaypointCallbackGroup& group)
{
    m_callbackGroups.Remove(&group);
    Touch();
    while (group.Members().Count() > 0) group.RemoveMember(*group.Members()[group.Members().Count() - 1]);
    m_manager->CallbackGroups().Remove(&group);
    delete &group;
}

void CWaypointDatabase::DeleteType(CWaypointType& type)
{
    DestroyType(type);
}

// The type leaves both lists first, then the waypoints that use it get the default type, and only
// then is it deleted, so they never point at freed memory.
void CWaypointDatabase::DestroyType(CWaypointType& type)
{
    m_types.Remove(&type);
    Touch();
    m_manager->Types().Remove(&type);
    CWaypointType& fallback = m_manager->DefaultType();
    for (int32_t d = 0; d < m_manager->DatabaseCount(); ++d) {
        CWaypointDatabase& database = m_manager->Database(d);
        // A database is touched once however many of its waypoints changed, and not at all when
        // none did.
        bool changed = false;
        for (CWaypoint* waypoint : database.m_waypointList) {
            if (&waypoint->Type() != &type) continue;
            waypoint->ReplaceType(fallback);
            changed = true;
        }
        if (changed) database.Touch();
    }
    // Waypoints outside a database would otherwise keep a destroyed type.
    for (CWaypoint* waypoint : m_manager->WaypointsWithoutDatabase())
        if (&waypoint->Type() == &type) waypoint->ReplaceType(fallback);
    delete &type;
}

// Takes the route off the list without deleting it; the object is still alive when this returns.
void CWaypointDatabase::RemoveRoute(CRoute& route)
{
    m_routeList.Remove(&route);
    Touch();
}

void CWaypointDatabase::DestroyRoute(CRoute& route)
{
    m_routeList.Remove(&route);
    // The points let go of their waypoints here, while both still exist: the destructor destroys
    // the waypoints after the routes.
    route.UnlinkAllPoints();
    m_manager->ForgetRoute(route);
    delete &route;
}

void CWaypointDatabase::RemoveFromGroups(CWaypoint& waypoint)
{
    // The loop stops once the counter reaches 0, since no further group of this kind can hold the
    // waypoint. The counter includes groups of other databases, so when one of those holds it the
    // loop runs to the end.
    for (int32_t i = m_groups.Count() - 1; i >= 0 && waypoint.GroupCount() > 0; --i)
        if (m_groups[i]->RemoveMember(waypoint)) Touch();
    for (int32_t i = m_callbackGroups.Count() - 1; i >= 0 && waypoint.CallbackGroupCount() > 0; --i)
        if (m_callbackGroups[i]->RemoveMember(waypoint)) Touch();
}
