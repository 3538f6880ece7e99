/*
 * Supplies what sets the callback kind of waypoint group apart: its stored callback data, and the
 * hooks through which the base class finds this kind's counter, default group and default name.
 * The base class holds the membership logic, so the hooks must all refer to the same kind of
 * group; mixing them would count members against the wrong default group.
 */
#include "QvLibC/Nav/QvWaypointCallbackGroup.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "QvLibC/Nav/QvWaypointManager.h"

CWaypointCallbackGroup::CWaypointCallbackGroup(const GUID& guid, uint16_t flags, const CStr& name, Callback callback,
                                               void* context, int32_t value, uint32_t created, uint32_t modified,
                                               CWaypointDatabase* database, CWaypointManager& manager)
    : CWaypointGroupBase(guid, flags, name, created, modified, database, manager), m_callback(callback),
      m_callbackContext(context), m_callbackValue(value)
{
}

void CWaypointCallbackGroup::Assign(const CWaypointObject& sourceObject, WithReferences references, int32_t& error)
{
    const auto& source = AssignSourceAs<CWaypointCallbackGroup>(sourceObject, "CWaypointCallbackGroup::Assign");
    CWaypointObject::Assign(source, references, error);
    // After a failed base copy the callback, its context, the value and the members all stay as
    // they were.
    if (error != ErrNone) return;
    m_callback = source.m_callback;
    // Copies the pointer only, so both groups then share one context, which neither of them frees.
    m_callbackContext = source.m_callbackContext;
    m_callbackValue = source.m_callbackValue;
    if (references == WithReferences::Yes) CopyMembers(source);
}

void CWaypointCallbackGroup::Delete(int32_t& error)
{
    if (RefuseWhenReadOnly(error)) return;
    if (Database() != nullptr) Database()->DeleteCallbackGroup(*this);
}

int32_t& CWaypointCallbackGroup::Counter(CWaypoint& waypoint) const
{
    // Returned by reference so that the caller can change the waypoint's own count in place.
    return waypoint.CallbackGroupCounter();
}

CWaypointGroupBase& CWaypointCallbackGroup::DefaultGroupOfKind() const
{
    return Manager().DefaultCallbackGroup();
}

const CStr& CWaypointCallbackGroup::DefaultGroupName() const
{
    return Manager().GetUngroupedCallbackText();
}
