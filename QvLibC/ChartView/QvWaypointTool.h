// QvWaypointTool.h: the chart view's waypoint pen tool: selecting waypoints
// by their labels (one, toggled, or in a box), dragging a selected waypoint
// and creating one with a tap, which makes the new waypoint the dragged one. It keeps the waypoint its drag moves and the
// selection a selection box started with by the waypoints' GUIDs, so a
// waypoint the model deletes meanwhile is never touched; the view hands it
// the waypoint tool's pen-down, the moves and pen-up of its drags and its
// taps.
//
// Owners read the tool through CNavChartView::WaypointTool (const); the
// operations that change it are the view's to call. Modifier bits as the
// view's pen arguments carry them (0 to 7). Frames: view pixels x right,
// y down, centres at whole numbers. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/ChartView/QvNavChartView.h"

#include <cstdint>
#include <optional>
#include <vector>

class CPenToolContext;
class CWaypoint;

class CWaypointTool {
public:
    // The view the tool works on: its hits, selection, drawn objects,
    // waypoint database and callbacks.
    explicit CWaypointTool(CPenToolContext& context);
    CWaypointTool(const CWaypointTool&) = delete;
    CWaypointTool& operator=(const CWaypointTool&) = delete;

    // The waypoint the pen drags, or the one the last tap created until the
    // next pen-down; null otherwise (or when that waypoint left the
    // selection: the model deleted it).
    CWaypoint* DraggedWaypoint() const;
    // The GUIDs of the selection as a selection box found it at its
    // pen-down.
    const std::vector<GUID>& SelectionCopy() const { return m_selectionCopy; }

    // -- the view's operations --
    // At every pen-down, and at the start of every pen-up (a tap then makes
    // a new dragged waypoint).
    void EndDrag() { m_dragged.reset(); }
    // Forgets the selection copy (the view detaches).
    void Detach();
    // The pen-down (modifiers m): with multiple selection and modifier 1 or
    // 3 a selection box; on a writable waypoint's label modifier 4 toggles
    // it in the selection and 0 selects it alone and drags it; elsewhere
    // modifier 0 pans. Sets the drag; false when it started a selection box.
    bool PenDown(int32_t m, int32_t x, int32_t y, CNavChartView::PenDragState& drag);
    // A pen move of the waypoint drag to the dragged pixel; false when the
    // waypoint refuses the position (error set). A waypoint that left the
    // view's selection since the pen-down (the model deleted it) is no
    // longer dragged.
    bool MoveDraggedWaypoint(int32_t x, int32_t y, int32_t& error);
    // A pen move of the selection box to the pen.
    void DragSelectionBox(int32_t m, int32_t x, int32_t y);
    // The pen-up of a selection box: a tap on a writable waypoint's label
    // toggles it in the selection.
    void EndSelectionBox(bool tap);
    // A tap of the pan: modifier 1 off a label clears the selection,
    // otherwise a new waypoint at the cursor, the only one selected, which
    // becomes the dragged waypoint (no drag follows: the pen is up).
    void Tap(int32_t m, int32_t& error);
    // Clears the selection and tells the owner.
    void ClearSelection();

private:
    void ToggleSelection(CWaypoint& waypoint);
    void SelectInBox(int32_t m, int32_t x, int32_t y);
    void CreateWaypointAtCursor(int32_t& error);

    CPenToolContext& m_context;
    std::optional<GUID> m_dragged;
    std::vector<GUID> m_selectionCopy;
};
