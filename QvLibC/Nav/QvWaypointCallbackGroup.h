// QvWaypointCallbackGroup.h: a waypoint group that also keeps a callback
// {function, context} and a value for its owner (QvWaypointGroupBase.h for
// the membership rules). Counts itself in the waypoints'
// CallbackGroupCount. The model itself never calls the callback.
#pragma once

#include "QvLibC/Nav/QvWaypointGroupBase.h"

class CWaypointCallbackGroup : public CWaypointGroupBase {
public:
    using Callback = int32_t (*)(int32_t value, CWaypoint* waypoint);

    CWaypointCallbackGroup(const GUID& guid, uint16_t flags, const CStr& name, Callback callback, void* context,
                           int32_t value, uint32_t created, uint32_t modified, CWaypointDatabase* database,
                           CWaypointManager& manager);

    Callback GetCallback() const { return m_callback; }
    void* CallbackContext() const { return m_callbackContext; }
    int32_t CallbackValue() const { return m_callbackValue; }

    // Base copy and the callback; the members only with references.
    void Assign(const CWaypointObject& source, WithReferences references, int32_t& error) override;
    void Delete(int32_t& error) override;

protected:
    int32_t& Counter(CWaypoint& waypoint) const override;
    CWaypointGroupBase& DefaultGroupOfKind() const override;
    const CStr& DefaultGroupName() const override;

private:
    Callback m_callback = nullptr;
    void* m_callbackContext = nullptr;   // borrowed; for the callback's owner
    int32_t m_callbackValue = 0;
};
