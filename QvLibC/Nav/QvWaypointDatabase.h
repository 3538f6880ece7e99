// QvWaypointDatabase.h: a set of waypoints, routes, groups, callback groups
// and types that the database owns. It makes new objects with default names
// ("wp1", "Route 1") and removes objects together with everything that
// refers to them, and reports both to its manager.
//
// The database lives in memory only (it is a library component: the program
// never makes one, and there is no file form of it). Read-only flag: while
// set, every object of the database refuses changes (ErrWptReadOnly), and so
// do the database's own Create operations.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeoPos3.h"
#include "QvLibC/Nav/QvWaypointObjectList.h"
#include "QvLibC/Nav/QvWaypointType.h"

#include <array>

class CRoute;
class CWaypoint;
class CWaypointCallbackGroup;
class CWaypointGroup;
class CWaypointManager;

class CWaypointDatabase : public CObject {
public:
    // Made and attached by CWaypointManager::CreateDatabase.
    explicit CWaypointDatabase(CWaypointManager& manager);
    // Destroys every object, taking each out of the manager's lists.
    ~CWaypointDatabase() override;
    CWaypointDatabase(const CWaypointDatabase&) = delete;
    CWaypointDatabase& operator=(const CWaypointDatabase&) = delete;

    bool Dirty() const { return m_dirty; }
    void ClearDirty() { m_dirty = false; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    uint32_t Modified() const { return m_modified; }
    CWaypointManager& Manager() const { return *m_manager; }

    const CWaypointObjectList<CWaypointGroup>& Groups() const { return m_groups; }
    const CWaypointObjectList<CWaypointCallbackGroup>& CallbackGroups() const { return m_callbackGroups; }
    const CWaypointObjectList<CRoute>& RouteList() const { return m_routeList; }
    const CWaypointObjectList<CWaypointType>& Types() const { return m_types; }
    const CWaypointObjectList<CWaypoint>& WaypointList() const { return m_waypointList; }

    // Modified = now, Dirty set.
    void Touch();

    // New objects; null with ErrWptReadOnly while the database is read-only.
    // A new waypoint: the next free "wp" name, label position 5, the
    // default type, no proximity circle, in both default groups.
    CWaypoint* CreateWaypoint(const CGeoPos3& position, int32_t& error);
    CWaypoint* CreateWaypointAt(const CGeoPos& position, int32_t& error);
    // "Route" of the current language, a blank and the next free number.
    CRoute* CreateRoute(int32_t& error);
    CWaypointGroup* CreateGroup(const CStr& name, int32_t& error);
    CWaypointCallbackGroup* CreateCallbackGroup(const CStr& name, int32_t& error);
    // Images and hot spot as CWaypointType::SetSymbol checks them.
    CWaypointType* CreateType(const CStr& name, const CBmp32& symbol, const CBmp32& mark, bool drawMark,
                              float hotSpotX, float hotSpotY, const std::array<CWaypointFontSpec, 3>& families,
                              int32_t& error);

    // -- reached through the objects' Delete (which checked read-only) --
    // Linked route points are unlinked (they keep their positions).
    void DeleteWaypoint(CWaypoint& waypoint);
    // Members leave; a waypoint left in no group returns to the default one.
    void DeleteGroup(CWaypointGroup& group);
    void DeleteCallbackGroup(CWaypointCallbackGroup& group);
    // Waypoints of the type (in every attached database and outside any)
    // get the manager's default type.
    void DeleteType(CWaypointType& type);
    // The route leaves the route list; the database is touched.
    void RemoveRoute(CRoute& route);
    // Takes the waypoint out of every group of this database.
    void RemoveFromGroups(CWaypoint& waypoint);

private:
    bool RefuseWhenReadOnly(int32_t& error) const;
    GUID NewGuid() const;
    void DestroyWaypoint(CWaypoint& waypoint);
    void DestroyGroup(CWaypointGroup& group);
    void DestroyCallbackGroup(CWaypointCallbackGroup& group);
    void DestroyType(CWaypointType& type);
    void DestroyRoute(CRoute& route);

    CWaypointObjectList<CWaypointGroup> m_groups;
    CWaypointObjectList<CWaypointCallbackGroup> m_callbackGroups;
    bool m_dirty = false;
    bool m_readOnly = false;
    CWaypointObjectList<CRoute> m_routeList;
    uint32_t m_modified = 0;
    CWaypointObjectList<CWaypointType> m_types;
    CWaypointObjectList<CWaypoint> m_waypointList;
    CWaypointManager* m_manager;   // borrowed: the manager owns the database
};
