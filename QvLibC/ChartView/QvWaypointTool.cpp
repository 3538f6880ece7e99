// QvWaypointTool.cpp: the waypoint pen tool (see the header).
#include "QvLibC/ChartView/QvWaypointTool.h"

#include "QvLibC/ChartView/QvPenToolContext.h"
#include "QvLibC/ChartView/QvViewPixel.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Nav/QvDrawnObjectList.h"
#include "QvLibC/Nav/QvObjectSelection.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"

#include <algorithm>

namespace {

using Drag = CNavChartView::Drag;

// Turns pen input on the chart into waypoint selection, dragging and creation. PenDown picks the
// mode and stores it in the drag state; later moves go to MoveDraggedWaypoint or DragSelectionBox,
// and a pen-up ends in EndSelectionBox or Tap. Between calls the tool keeps GUIDs, not pointers,
// and looks the waypoint up again at each use, so a deletion in between yields null. Changes go to
// the view's selection first and are then reported through the context's events and notifications.
CWaypoint* WaypointToolWaypoint(CWaypointObject* object) { return dynamic_cast<CWaypoint*>(object); }

} // namespace

CWaypointTool::CWaypointTool(CPenToolContext& context) : m_context(context) {}

CWaypoint* CWaypointTool::DraggedWaypoint() const
{
    // The pen-down selected the dragged waypoint alone; the manager takes a
    // waypoint the model deletes out of every selection.
    return m_dragged ? m_context.SelectedWaypoint(*m_dragged) : nullptr;
}

// Assigning a fresh vector also lets go of the storage, which clear() would keep.
void CWaypointTool::Detach() { m_selectionCopy = std::vector<GUID>(); }

bool CWaypointTool::PenDown(int32_t m, int32_t x, int32_t y, CNavChartView::PenDragState& drag)
{
    const CNavChartView& view = m_context.View();
    CObjectSelection* selection = view.Selection;
    // Tested before any label hit, so with multiple selection on, modifiers 1 and 3 start a box
    // even on a waypoint's label.
    if (view.PenTools().MultiSelect && (m == 1 || m == 3) && selection != nullptr) {
        drag.DragState = Drag::SelectionBox;
        m_selectionCopy.clear();
        for (const CWaypoint* waypoint : selection->Items()) m_selectionCopy.push_back(waypoint->Guid());
        return false;
    }
    CWaypoint* waypoint = WaypointToolWaypoint(view.Hits().WaypointLabelHit);
    // A read-only waypoint counts as bare chart here: modifier 0 pans, and other modifiers leave
    // DragState as it came in.
    if (waypoint == nullptr || waypoint->IsReadOnly() || selection == nullptr) {
        if (m == 0) drag.DragState = Drag::Pan;
        return true;
    }
    if (m == 4) {
        ToggleSelection(*waypoint);
        m_context.FireItemEvent(nullptr, CNavChartView::kEventSelectionChanged);
    } else if (m == 0) {
        // The GUID and the selection are both set before the event fires, because DraggedWaypoint
        // needs the two together and a handler may ask for it.
        selection->Clear();
        m_dragged = waypoint->Guid();
        selection->Add(*waypoint);
        m_context.FireItemEvent(waypoint, CNavChartView::kEventSelectionChanged);
        // The pen lands on the label, seldom on the waypoint's own pixel; the gap between them is
        // kept in the drag.
        const CPoint2I offset = PenOffsetToViewPixel(
            *view.ViewCalibration(), {waypoint->Position().latitude, waypoint->Position().longitude}, x, y);
        drag.DragOffsetX = offset.x;
        drag.DragOffsetY = offset.y;
        drag.DragState = Drag::Waypoint;
    }
    m_context.NotifyChange();
    return true;
}

bool CWaypointTool::MoveDraggedWaypoint(int32_t x, int32_t y, int32_t& error)
{
    CWaypoint* waypoint = DraggedWaypoint();
    // Dropping the GUID makes later moves of this drag end here too. It counts as success, with
    // error untouched.
    if (waypoint == nullptr) {
        m_dragged.reset();
        return true;
    }
    CGeoPos position;
    m_context.View().ViewCalibration()->PixelToGeo(position, {double(x), double(y)});
    waypoint->SetLatLon(position, error);
    // A refused position fires no event and keeps m_dragged, so the next move can try again.
    if (error != 0) return false;
    m_context.FireItemEvent(waypoint, CNavChartView::kEventWaypointMoved);
    m_context.NotifyScroll();
    return true;
}

void CWaypointTool::DragSelectionBox(int32_t m, int32_t x, int32_t y)
{
    // SelectInBox and ToggleSelection dereference the selection unchecked, so their callers test
    // it first.
    if (m_context.View().Selection == nullptr) return;
    SelectInBox(m, x, y);
    m_context.FireItemEvent(nullptr, CNavChartView::kEventSelectionChanged);
    m_context.NotifyScroll();
}

void CWaypointTool::EndSelectionBox(bool tap)
{
    // Only a tap toggles here; after a real drag the selection already stands as the last
    // DragSelectionBox left it.
    if (CWaypoint* waypoint = WaypointToolWaypoint(m_context.View().Hits().WaypointLabelHit);
        waypoint && !waypoint->IsReadOnly() && tap && m_context.View().Selection != nullptr) {
        ToggleSelection(*waypoint);
        m_context.FireItemEvent(nullptr, CNavChartView::kEventSelectionChanged);
    }
    m_context.NotifyChange();
}

void CWaypointTool::Tap(int32_t m, int32_t& error)
{
    // Any label blocks clearing, a read-only one included: modifier 1 on a label creates a
    // waypoint, as other modifiers do everywhere.
    if (m == 1 && m_context.View().Hits().WaypointLabelHit == nullptr) ClearSelection();
    else CreateWaypointAtCursor(error);
}

void CWaypointTool::ClearSelection()
{
    if (CObjectSelection* selection = m_context.View().Selection) selection->Clear();
    m_context.FireItemEvent(nullptr, CNavChartView::kEventSelectionChanged);
    m_context.NotifyChange();
}

void CWaypointTool::ToggleSelection(CWaypoint& waypoint)
{
    CObjectSelection& selection = *m_context.View().Selection;
    // Membership is a bit in the waypoint itself, tested against this selection's mark, so no list
    // is searched.
    if ((waypoint.SelectionMarks() & selection.Mark()) != 0) selection.Remove(waypoint);
    else selection.Add(waypoint);
}

// The selection box from the pen-down point to the pen: modifier 3 takes
// the boxed waypoints out of the selection the box started with, 1 adds
// them to it; a waypoint of that selection the model deleted since is
// left out. Box edges: left and top inside, right and bottom outside.
void CWaypointTool::SelectInBox(int32_t m, int32_t x, int32_t y)
{
    const CNavChartView& view = m_context.View();
    // The pen may move either way from the pen-down point: down at x 50 and now at 20 gives left
    // 20, right 50, so a waypoint at 20 is in and one at 50 is out. A box without width or height
    // holds nothing.
    const int32_t left = std::min(view.PenDownX(), x), right = std::max(view.PenDownX(), x);
    const int32_t top = std::min(view.PenDownY(), y), bottom = std::max(view.PenDownY(), y);
    CObjectSelection& selection = *view.Selection;
    const uint16_t mark = selection.Mark();
    auto marked = [&](const CWaypoint& waypoint) { return (waypoint.SelectionMarks() & mark) != 0; };
    auto forEachStarting = [&](auto&& action) {
        for (const GUID& guid : m_selectionCopy)
            if (CWaypoint* waypoint = m_context.ModelWaypoint(guid)) action(*waypoint);
    };
    auto forEachBoxed = [&](auto&& action) {
        const CDrawnObjectList* drawn = view.DrawnObjects;
        if (drawn == nullptr) return;
        for (int32_t i = 0; i < drawn->Count(); ++i) {
            const CDrawnObjectEntry& entry = drawn->Entry(i);
            const CPoint2I p = WaypointPixelOf(entry);
            if (entry.waypoint != nullptr && left <= p.x && p.x < right && top <= p.y && p.y < bottom)
                action(*entry.waypoint);
        }
    };
    // Each move rebuilds the selection from the starting copy, so a shrinking box gives waypoints
    // back. With modifier 3, start A, B, C and a box over B and D leave A, C; once the box is off
    // B, it is A, B, C again.
    selection.Clear();
    if (m == 3) {
        forEachStarting([&](CWaypoint& waypoint) { selection.Add(waypoint); });
        forEachBoxed([&](CWaypoint& waypoint) {
            if (marked(waypoint)) selection.Remove(waypoint);
        });
    } else if (m == 1) {
        forEachBoxed([&](CWaypoint& waypoint) {
            // The mark is read live, so a waypoint both boxed and in the starting selection is
            // added once: start A with a box over A and B gives A, B.
            if (!marked(waypoint)) selection.Add(waypoint);
        });
        forEachStarting([&](CWaypoint& waypoint) {
            if (!marked(waypoint)) selection.Add(waypoint);
        });
    }
}

// A new waypoint at the cursor, selected and made the dragged waypoint
// before the owner hears of it. Only with a waypoint database; without one
// the tap does nothing.
void CWaypointTool::CreateWaypointAtCursor(int32_t& error)
{
    const CNavChartView& view = m_context.View();
    CWaypointDatabase* database = view.Waypoints().WaypointDatabase;
    if (database == nullptr) return;
    CObjectSelection* selection = view.Selection;
    if (selection != nullptr) selection->Clear();
    CWaypoint* waypoint = database->CreateWaypointAt(view.CursorPosition(), error);
    // Either kind of failure stops here, before m_dragged changes or an event fires.
    if (error != 0 || waypoint == nullptr) return;
    m_dragged = waypoint->Guid();
    if (selection != nullptr) selection->Add(*waypoint);
    m_context.FireItemEvent(waypoint, CNavChartView::kEventWaypointCreated);
    m_context.FireItemEvent(waypoint, CNavChartView::kEventSelectionChanged);
    m_context.NotifyChange();
}
