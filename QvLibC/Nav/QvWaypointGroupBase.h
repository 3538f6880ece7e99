// QvWaypointGroupBase.h: what the two group kinds (CWaypointGroup and
// CWaypointCallbackGroup) share: members in GUID order and the rules that
// keep each kind's default group complete.
//
// For each kind the manager keeps a default group ("Ungrouped"): a waypoint
// is in it exactly while the waypoint's counter of that kind (the number of
// non-default groups of the kind holding it) is 0. Joining the first
// non-default group leaves the default group; leaving the last one goes
// back to it.
#pragma once

#include "QvLibC/Nav/QvWaypointObject.h"
#include "QvLibC/Nav/QvWaypointObjectList.h"

class CWaypoint;

class CWaypointGroupBase : public CWaypointObject {
public:
    using CWaypointObject::CWaypointObject;

    bool IsDefaultGroup() const { return (Flags() & FlagDefaultGroup) != 0; }
    const CWaypointObjectList<CWaypoint>& Members() const { return m_members; }
    bool HasMember(const CWaypoint& waypoint) const { return m_members.Contains(&waypoint); }

    // Adding a member: refused (false) when already a member; otherwise a
    // non-default group counts the waypoint, which leaves the default group
    // of the kind with its first group (unless the manager suspends that).
    bool AddMember(CWaypoint& waypoint);
    // False when the waypoint is not a member. A non-default group uncounts
    // it; at a count of 0 it goes back to the default group of the kind.
    bool RemoveMember(CWaypoint& waypoint);
    // The changing forms for users of a database's groups: the read-only
    // check, then AddMember or RemoveMember, then a touch when it changed.
    void AddWaypoint(CWaypoint& waypoint, int32_t& error);
    void RemoveWaypoint(CWaypoint& waypoint, int32_t& error);

    // "Ungrouped" in the current language for a default group.
    const CStr& GetName() const override;
    int64_t GetMemorySize(IncludeObject include) const override;

protected:
    // The member counter of this kind in a waypoint, and the kind's default group.
    virtual int32_t& Counter(CWaypoint& waypoint) const = 0;
    virtual CWaypointGroupBase& DefaultGroupOfKind() const = 0;
    virtual const CStr& DefaultGroupName() const = 0;
    // All members leave; then the source's members (or their counterparts
    // in this manager) join, from the last to the first.
    void CopyMembers(const CWaypointGroupBase& source);

private:
    CWaypointObjectList<CWaypoint> m_members;
};
