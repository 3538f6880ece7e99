/*
 * Keeps group members and the waypoints' group counters consistent, moving a waypoint out of the
 * default group and back as its count leaves and reaches 0. AddMember and RemoveMember do this
 * work; the checked forms and CopyMembers go through them.
 */
#include "QvLibC/Nav/QvWaypointGroupBase.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointManager.h"

bool CWaypointGroupBase::AddMember(CWaypoint& waypoint)
{
    if (m_members.Add(&waypoint) < 0) return false;
    // The default group is not counted: the counter covers the other groups only.
    if (IsDefaultGroup()) return true;
    int32_t& counter = Counter(waypoint);
    // Tested before the count is raised, so 0 means that this is the first group. While default
    // groups are suspended the waypoint stays in the default group.
    if (counter == 0 && !Manager().SuspendDefaultGroups()) DefaultGroupOfKind().m_members.Remove(&waypoint);
    ++counter;
    return true;
}

bool CWaypointGroupBase::RemoveMember(CWaypoint& waypoint)
{
    if (m_members.Remove(&waypoint) < 0) return false;
    if (IsDefaultGroup()) return true;
    int32_t& counter = Counter(waypoint);
    if (counter > 0) --counter;
    if (counter == 0) DefaultGroupOfKind().m_members.Add(&waypoint);
    return true;
}

void CWaypointGroupBase::AddWaypoint(CWaypoint& waypoint, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    if (AddMember(waypoint)) Touch();
}

void CWaypointGroupBase::RemoveWaypoint(CWaypoint& waypoint, int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    if (RemoveMember(waypoint)) Touch();
}

const CStr& CWaypointGroupBase::GetName() const
{
    return IsDefaultGroup() ? DefaultGroupName() : Name();
}

int64_t CWaypointGroupBase::GetMemorySize(IncludeObject include) const
{
    int64_t size = CWaypointObject::GetMemorySize(IncludeObject::No) + 4 * static_cast<int64_t>(m_members.Capacity());
    if (include == IncludeObject::Yes) size += static_cast<int64_t>(sizeof(*this));
    return size;
}

void CWaypointGroupBase::CopyMembers(const CWaypointGroupBase& source)
{
    // Copying from itself would empty the source in the loop below.
    if (&source == this) return;
    while (m_members.Count() > 0) RemoveMember(*m_members[m_members.Count() - 1]);
    const bool sameManager = &source.Manager() == &Manager();
    for (int32_t i = source.m_members.Count() - 1; i >= 0; --i) {
        CWaypoint* member = source.m_members[i];
        // A member of another manager is replaced by the counterpart recorded in this one; without
        // a counterpart it is left out.
        if (!sameManager) member = dynamic_cast<CWaypoint*>(Manager().FindCorrespondence(member));
        if (member != nullptr) AddMember(*member);
    }
}
