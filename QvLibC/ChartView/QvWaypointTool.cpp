// QvWaypointTool.cpp: the waypoint pen tool (see the header).
#include "QvLibC/ChartView/QvWaypointTool.h"

#include "QvLibC/ChartView/QvViewPixel.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvObjectSelection.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"

#include <algorithm>

namespace {

using Drag = CNavChartView::Drag;

CWaypoint* WaypointToolWaypoint(CWaypointObject* object) { return dynamic_cast<CWaypoint*>(object); }

} // namespace

CWaypointTool::CWaypointTool(CNavChartView& view) : m_view(view) {}

void CWaypointTool::Detach() { m_selectionCopy.SetCapacity(0); }

bool CWaypointTool::PenDown(int32_t m, int32_t x, int32_t y, CNavChartView::PenDragState& drag)
{
    CObjectSelection* selection = m_view.Selection;
    if (m_view.PenTools().MultiSelect && (m == 1 || m == 3) && selection != nullptr) {
        drag.DragState = Drag::SelectionBox;
        m_selectionCopy.SetCount(0);
        for (CWaypoint* waypoint : selection->Items()) m_selectionCopy.Add(waypoint);
        return false;
    }
    CWaypoint* waypoint = WaypointToolWaypoint(m_view.Hits().WaypointLabelHit);
    if (waypoint == nullptr || waypoint->IsReadOnly() || selection == nullptr) {
        if (m == 0) drag.DragState = Drag::Pan;
        return true;
    }
    if (m == 4) {
        ToggleSelection(*waypoint);
        m_view.FireItemEvent({}, nullptr, CNavChartView::kEventSelectionChanged);
    } else if (m == 0) {
        selection->Clear();
        m_draggedWaypoint = waypoint;
        selection->Add(*waypoint);
        m_view.FireItemEvent({}, waypoint, CNavChartView::kEventSelectionChanged);
        const CPoint2I offset = PenOffsetToViewPixel(
            *m_view.ViewCalibration(), {waypoint->Position().latitude, waypoint->Position().longitude}, x, y);
        drag.DragOffsetX = offset.x;
        drag.DragOffsetY = offset.y;
        drag.DragState = Drag::Waypoint;
    }
    m_view.NotifyChange();
    return true;
}

bool CWaypointTool::MoveDraggedWaypoint(int32_t x, int32_t y, int32_t& error)
{
    // The pen-down selected the dragged waypoint alone; the manager takes a
    // waypoint the model deletes out of every selection, so one no longer
    // selected may be freed: the drag ends (compared by address only).
    const CObjectSelection* selection = m_view.Selection;
    if (selection == nullptr || selection->Items().IndexOf(m_draggedWaypoint) < 0) m_draggedWaypoint = nullptr;
    if (m_draggedWaypoint == nullptr) return true;
    CGeoPos position;
    m_view.ViewCalibration()->PixelToGeo(position, {double(x), double(y)});
    m_draggedWaypoint->SetLatLon(position, error);
    if (error != 0) return false;
    m_view.FireItemEvent({}, m_draggedWaypoint, CNavChartView::kEventWaypointMoved);
    m_view.NotifyScroll();
    return true;
}

void CWaypointTool::DragSelectionBox(int32_t m, int32_t x, int32_t y)
{
    if (m_view.Selection == nullptr) return;
    SelectInBox(m, x, y);
    m_view.FireItemEvent({}, nullptr, CNavChartView::kEventSelectionChanged);
    m_view.NotifyScroll();
}

void CWaypointTool::EndSelectionBox(bool tap)
{
    if (CWaypoint* waypoint = WaypointToolWaypoint(m_view.Hits().WaypointLabelHit);
        waypoint && !waypoint->IsReadOnly() && tap && m_view.Selection != nullptr) {
        ToggleSelection(*waypoint);
        m_view.FireItemEvent({}, nullptr, CNavChartView::kEventSelectionChanged);
    }
    m_view.NotifyChange();
}

void CWaypointTool::Tap(int32_t m, int32_t& error)
{
    if (m == 1 && m_view.Hits().WaypointLabelHit == nullptr) ClearSelection();
    else CreateWaypointAtCursor(error);
}

void CWaypointTool::ClearSelection()
{
    if (m_view.Selection != nullptr) m_view.Selection->Clear();
    m_view.FireItemEvent({}, nullptr, CNavChartView::kEventSelectionChanged);
    m_view.NotifyChange();
}

void CWaypointTool::ToggleSelection(CWaypoint& waypoint)
{
    CObjectSelection& selection = *m_view.Selection;
    if ((waypoint.SelectionMarks() & selection.Mark()) != 0) selection.Remove(waypoint);
    else selection.Add(waypoint);
}

// The selection box from the pen-down point to the pen: modifier 3 takes
// the boxed waypoints out of the selection the box started with, 1 adds
// them to it. Box edges: left and top inside, right and bottom outside.
void CWaypointTool::SelectInBox(int32_t m, int32_t x, int32_t y)
{
    const int32_t left = std::min(m_view.PenDownX(), x), right = std::max(m_view.PenDownX(), x);
    const int32_t top = std::min(m_view.PenDownY(), y), bottom = std::max(m_view.PenDownY(), y);
    CObjectSelection& selection = *m_view.Selection;
    const uint16_t mark = selection.Mark();
    auto marked = [&](const CWaypoint& waypoint) { return (waypoint.SelectionMarks() & mark) != 0; };
    auto forEachBoxed = [&](auto&& action) {
        const CDrawnObjectList* drawn = m_view.DrawnObjects;
        if (drawn == nullptr) return;
        for (int32_t i = 0; i < drawn->Count(); ++i) {
            const CDrawnObjectEntry& entry = drawn->Entry(i);
            const CPoint2I p = WaypointPixelOf(entry);
            if (entry.waypoint != nullptr && left <= p.x && p.x < right && top <= p.y && p.y < bottom)
                action(*entry.waypoint);
        }
    };
    selection.Clear();
    if (m == 3) {
        for (CWaypoint* waypoint : m_selectionCopy) selection.Add(*waypoint);
        forEachBoxed([&](CWaypoint& waypoint) {
            if (marked(waypoint)) selection.Remove(waypoint);
        });
    } else if (m == 1) {
        forEachBoxed([&](CWaypoint& waypoint) {
            if (!marked(waypoint)) selection.Add(waypoint);
        });
        for (CWaypoint* waypoint : m_selectionCopy)
            if (!marked(*waypoint)) selection.Add(*waypoint);
    }
}

// A new waypoint at the cursor, selected. Only with a waypoint database;
// without one the tap does nothing.
void CWaypointTool::CreateWaypointAtCursor(int32_t& error)
{
    CWaypointDatabase* database = m_view.Waypoints().WaypointDatabase;
    if (database == nullptr) return;
    CObjectSelection* selection = m_view.Selection;
    if (selection != nullptr) selection->Clear();
    CWaypoint* waypoint = database->CreateWaypointAt(m_view.CursorPosition(), error);
    if (error != 0 || waypoint == nullptr) return;
    if (selection != nullptr) selection->Add(*waypoint);
    m_view.FireItemEvent({}, waypoint, CNavChartView::kEventWaypointCreated);
    m_view.FireItemEvent({}, waypoint, CNavChartView::kEventSelectionChanged);
    m_view.NotifyChange();
}
