// QvMeasurementTool.h: the chart view's distance-measurement pen tool. It
// owns the measured points and keeps the point bound to the boat and the
// point the pen drags by their ids; the view hands it the measurement's
// pen-down, moves and pen-up and paints its points.
//
// A tap adds a point at the pen; a point dropped within 10 units of a valid
// boat position is bound to the boat and follows it at every paint, unless
// the pen is dragging that very point. Moving a bound point elsewhere
// unbinds it.
//
// Owners read the tool through CNavChartView::Measurement (const); the
// operations that change it are the view's to call. Frames: view pixels x
// right, y down, centres at whole numbers; positions WGS 84 latitude,
// longitude in radians. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/ChartView/QvMeasuredPoints.h"
#include "QvLibC/Geodesy/QvGeoPos.h"

#include <cstdint>

class CPenToolContext;

class CMeasurementTool {
public:
    // The view the tool measures on: its calibration, boat and callbacks.
    explicit CMeasurementTool(CPenToolContext& context);
    CMeasurementTool(const CMeasurementTool&) = delete;
    CMeasurementTool& operator=(const CMeasurementTool&) = delete;

    // The measured points in their order (owners change them through
    // CNavChartView::EditMeasurement).
    const CPtrList<CGeoPos>& Points() const { return m_points.List(); }
    // The id of this very point (0: not measured), and the point of an id
    // (null once it went).
    uint64_t IdOf(const CGeoPos* point) const { return m_points.IdOf(point); }
    CGeoPos* Find(uint64_t id) const { return m_points.Find(id); }
    // The point that follows the boat, or null.
    CGeoPos* BoatBoundPoint() const { return m_points.Find(m_boatBoundId); }
    // The point the pen drags, or null while no measurement point is dragged.
    CGeoPos* DraggedPoint() const { return m_points.Find(m_draggedId); }

    // -- the view's operations --
    // The points as `edit` changes them; the bound and the dragged point
    // are forgotten when the edit took them out.
    template <class Edit> void EditPoints(Edit& edit)
    {
        edit(m_points);
        ForgetPointsTakenOut();
    }
    void EndDrag() { m_draggedId = 0; }
    // The pen-down on the measured point of this id: it is dragged from now
    // on, the owner hears of it (kEventMeasurementPicked), the view repaints.
    void PickPoint(uint64_t id);
    // A pen move to the dragged point's new pixel: the point goes there and
    // the owner hears of it (kEventMeasurementMoved); false when no point is
    // dragged.
    bool MoveDraggedPoint(int32_t x, int32_t y);
    // The pen-up of a drag: dropped near the boat the point binds to it
    // and takes its position; a bound point dropped elsewhere is unbound.
    void DropDraggedPoint(int32_t x, int32_t y);
    // A tap: a new point at the pen, bound to the boat when near it.
    void AddPoint(int32_t x, int32_t y);
    // The bound point to the boat's position, unless it is being dragged.
    void FollowBoat(const CGeoPos& boatPosition);
    // Forgets the points; the view's teardown.
    void Clear();

private:
    void ForgetPointsTakenOut();
    // Whether the pen lies within 10 units of the boat's pixel (a valid
    // boat position needed).
    bool PenNearBoat(int32_t x, int32_t y) const;

    CPenToolContext& m_context;
    CMeasuredPoints m_points;
    uint64_t m_boatBoundId = 0;   // 0: none
    uint64_t m_draggedId = 0;
};
