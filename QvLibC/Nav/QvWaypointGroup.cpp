/*
 * Supplies the plain-group side of the shared membership rules: it tells the base class which
 * waypoint counter to change, which default group to fall back on and what that group is called.
 * Assign copies the base data before the members, and Delete hands the group to its database.
 */
#include "QvLibC/Nav/QvWaypointGroup.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "QvLibC/Nav/QvWaypointManager.h"

CWaypointGroup::CWaypointGroup(const GUID& guid, uint16_t flags, const CStr& name, uint32_t created,
                               uint32_t modified, CWaypointDatabase* database, CWaypointManager& manager)
    : CWaypointGroupBase(guid, flags, name, created, modified, database, manager)
{
}

void CWaypointGroup::Assign(const CWaypointObject& sourceObject, WithReferences references, int32_t& error)
{
    const auto& source = AssignSourceAs<CWaypointGroup>(sourceObject, "CWaypointGroup::Assign");
    // When the base copy reports an error, the members stay as they were.
    CWaypointObject::Assign(source, references, error);
    if (error != ErrNone) return;
    if (references == WithReferences::Yes) CopyMembers(source);
}

// DeleteGroup destroys this object, so nothing may use the group after the call.
void CWaypointGroup::Delete(int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    // Only a database's group gets here: one without a database is
    // read-only unless flagged modifiable, and none is made so.
    if (Database() != nullptr) Database()->DeleteGroup(*this);
}

// Returned by reference, so that the base class can raise and lower the waypoint's own count.
int32_t& CWaypointGroup::Counter(CWaypoint& waypoint) const
{
    return waypoint.GroupCounter();
}

CWaypointGroupBase& CWaypointGroup::DefaultGroupOfKind() const
{
    return Manager().DefaultGroup();
}

const CStr& CWaypointGroup::DefaultGroupName() const
{
    return Manager().GetUngroupedText();
}
