// QvObjectSelection.h: the waypoints the user has selected on the chart.
//
// Like CDrawnObjectList, the selection has its own bit in the waypoints'
// SelectionMarks, set exactly while it holds the waypoint; it borrows its
// waypoints, and once registered the manager owns the selection.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvPtrList.h"

#include <cstdint>

class CWaypoint;
class CWaypointManager;

class CObjectSelection : public CObject {
public:
    static constexpr int32_t kDefaultCapacity = 100;

    CObjectSelection(int32_t capacity, uint16_t mark, CWaypointManager& manager);
    ~CObjectSelection() override;
    CObjectSelection(const CObjectSelection&) = delete;
    CObjectSelection& operator=(const CObjectSelection&) = delete;

    const CPtrList<CWaypoint>& Items() const { return m_items; }
    uint16_t Mark() const { return m_mark; }
    CWaypointManager& Manager() const { return *m_manager; }

    // Appends the waypoint and sets the bit.
    void Add(CWaypoint& waypoint);
    void Clear();
    // As CDrawnObjectList::Remove.
    int32_t Remove(CWaypoint& waypoint);

private:
    CPtrList<CWaypoint> m_items{ListOrder::Unsorted, nullptr, 1, ListOwnership::Borrows, ListDuplicates::Allow};
    CWaypointManager* m_manager;   // borrowed
    uint16_t m_mark;
};
