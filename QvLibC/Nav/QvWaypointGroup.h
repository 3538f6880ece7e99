// QvWaypointGroup.h: a plain waypoint group (QvWaypointGroupBase.h for the
// membership rules). Counts itself in the waypoints' GroupCount.
#pragma once

#include "QvLibC/Nav/QvWaypointGroupBase.h"

class CWaypointGroup : public CWaypointGroupBase {
public:
    CWaypointGroup(const GUID& guid, uint16_t flags, const CStr& name, uint32_t created, uint32_t modified,
                   CWaypointDatabase* database, CWaypointManager& manager);

    // Base copy; the members only with references.
    void Assign(const CWaypointObject& source, WithReferences references, int32_t& error) override;
    void Delete(int32_t& error) override;

protected:
    int32_t& Counter(CWaypoint& waypoint) const override;
    CWaypointGroupBase& DefaultGroupOfKind() const override;
    const CStr& DefaultGroupName() const override;
};
