/*
 * Records what was drawn in a pass and keeps a mark bit on the waypoints in step with the entries,
 * so that Remove can turn away an unmarked waypoint without a search.
 */
#include "QvLibC/Nav/QvDrawnObjectList.h"

#include "QvLibC/Base/QvGrowableArray.h"
#include "QvLibC/Nav/QvWaypoint.h"

#include <algorithm>

CDrawnObjectList::CDrawnObjectList(int32_t capacity, uint16_t mark, CWaypointManager& manager)
    : m_manager(&manager), m_mark(mark)
{
    m_entries.reserve(static_cast<std::size_t>(std::max(capacity, 0)));
}

CDrawnObjectList::~CDrawnObjectList()
{
    // This writes to the held waypoints, so they must still exist when the list is destroyed.
    Clear();
}

void CDrawnObjectList::Add(CWaypoint& waypoint, const CRectI& rect1, const CRectI& rect2,
                           const std::array<uint8_t, 8>& flags)
{
    if (m_entries.size() == m_entries.capacity())
        m_entries.reserve(static_cast<std::size_t>(NextCapacity(static_cast<int32_t>(m_entries.capacity()))));
    m_entries.push_back({rect1, rect2, flags, &waypoint});
    waypoint.SetDrawnMark(m_mark, true);
}

void CDrawnObjectList::Clear()
{
    // The bits go first, because the pointers needed to reach the waypoints are lost with the
    // entries.
    for (const CDrawnObjectEntry& entry : m_entries) entry.waypoint->SetDrawnMark(m_mark, false);
    m_entries.clear();
}

int32_t CDrawnObjectList::Remove(CWaypoint& waypoint)
{
    if ((waypoint.DrawnMarks() & m_mark) == 0) return -1;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (m_entries[static_cast<std::size_t>(i)].waypoint != &waypoint) continue;
        m_entries.erase(m_entries.begin() + i);
        // A waypoint added twice has two entries: the first Remove leaves the bit set, the second
        // clears it.
        const bool stillHeld = std::any_of(m_entries.begin(), m_entries.end(),
                                           [&](const CDrawnObjectEntry& e) { return e.waypoint == &waypoint; });
        if (!stillHeld) waypoint.SetDrawnMark(m_mark, false);
        return i;
    }
    return -1;
}
