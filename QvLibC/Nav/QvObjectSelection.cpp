/*
 * Keeps a list of borrowed waypoints in step with one mark bit on each waypoint, so that Remove
 * can turn away an unselected one without searching.
 */
#include "QvLibC/Nav/QvObjectSelection.h"

#include "QvLibC/Nav/QvWaypoint.h"

CObjectSelection::CObjectSelection(int32_t capacity, uint16_t mark, CWaypointManager& manager)
    : m_manager(&manager), m_mark(mark)
{
    m_items.SetCapacity(capacity);
}

CObjectSelection::~CObjectSelection()
{
    Clear();
}

void CObjectSelection::Add(CWaypoint& waypoint)
{
    m_items.Add(&waypoint);
    waypoint.SetSelectionMark(m_mark, true);
}

void CObjectSelection::Clear()
{
    for (CWaypoint* waypoint : m_items) waypoint->SetSelectionMark(m_mark, false);
    m_items.SetCount(0);
}

int32_t CObjectSelection::Remove(CWaypoint& waypoint)
{
    if ((waypoint.SelectionMarks() & m_mark) == 0) return -1;
    for (int32_t i = m_items.Count() - 1; i >= 0; --i) {
        if (m_items[i] != &waypoint) continue;
        m_items.Extract(i);
        // Duplicates are allowed: with A, B, A the first Remove(A) returns 2 and keeps the bit,
        // the second returns 0 and clears it.
        if (m_items.IndexOf(&waypoint) < 0) waypoint.SetSelectionMark(m_mark, false);
        return i;
    }
    return -1;
}
