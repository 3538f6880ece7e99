// QvMeasurementTool.cpp: the distance-measurement pen tool (see the header).
#include "QvLibC/ChartView/QvMeasurementTool.h"

#include "QvLibC/ChartView/QvHitHandle.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvPenToolContext.h"
#include "QvLibC/ChartView/QvViewPixel.h"
#include "QvLibC/Nav/QvNavBoat.h"

namespace {

constexpr int32_t kMeasurementBoatBindUnits = 10;   // a point dropped this near the boat follows it

} // namespace

CMeasurementTool::CMeasurementTool(CPenToolContext& context) : m_context(context) {}

// Looks both ids up again and zeroes those whose point is gone. The zero matters because
// FollowBoat and DropDraggedPoint compare the ids directly, without a lookup.
void CMeasurementTool::ForgetPointsTakenOut()
{
    if (BoatBoundPoint() == nullptr) m_boatBoundId = 0;
    if (DraggedPoint() == nullptr) m_draggedId = 0;
}

void CMeasurementTool::PickPoint(uint64_t id)
{
    m_draggedId = id;
    // DraggedPoint looks up m_draggedId, so the id must be stored before this call.
    m_context.FireItemEvent(DraggedPoint(), CNavChartView::kEventMeasurementPicked);
    m_context.NotifyChange();
}

bool CMeasurementTool::MoveDraggedPoint(int32_t x, int32_t y)
{
    CGeoPos* point = DraggedPoint();
    if (point == nullptr) return false;
    m_context.View().ViewCalibration()->PixelToGeo(*point, {double(x), double(y)});
    m_context.FireItemEvent(point, CNavChartView::kEventMeasurementMoved);
    return true;
}

void CMeasurementTool::DropDraggedPoint(int32_t x, int32_t y)
{
    const CNavBoat* boat = m_context.View().Boat;
    CGeoPos* point = DraggedPoint();
    // Without a valid boat position the drop changes nothing, and an existing binding stays.
    if (point == nullptr || boat == nullptr || !boat->PositionValid()) return;
    if (PenNearBoat(x, y)) {
        m_boatBoundId = m_draggedId;
        *point = boat->Position();
        m_context.FireItemEvent(point, CNavChartView::kEventMeasurementMoved);
        m_context.NotifyChange();
    } else if (m_boatBoundId == m_draggedId) {
        // Only the bound point's own drop unbinds: with 3 bound and 5 dragged, dropping 5 far away
        // leaves 3 following the boat.
        m_boatBoundId = 0;
    }
}

void CMeasurementTool::AddPoint(int32_t x, int32_t y)
{
    CGeoPos position;
    m_context.View().ViewCalibration()->PixelToGeo(position, {double(x), double(y)});
    const bool nearBoat = PenNearBoat(x, y);
    // PenNearBoat has already checked that Boat is set and its position valid.
    if (nearBoat) position = m_context.View().Boat->Position();
    const uint64_t id = m_points.Add(position);
    if (nearBoat) m_boatBoundId = id;
    // Reported with or without a boat position: the owner learns of every
    // point the list gains.
    m_context.FireItemEvent(m_points.Find(id), CNavChartView::kEventMeasurementAdded);
    m_context.NotifyChange();
}

void CMeasurementTool::FollowBoat(const CGeoPos& boatPosition)
{
    // Equal ids mean that the pen holds the bound point, or that both are 0 and there is nothing
    // to move. With 4 bound and 0 dragged, point 4 moves.
    if (m_boatBoundId == m_draggedId) return;
    if (CGeoPos* bound = BoatBoundPoint()) *bound = boatPosition;
}

void CMeasurementTool::Clear()
{
    m_boatBoundId = 0;
    m_draggedId = 0;
    // The list keeps its id counter when cleared, so an id kept from before finds no later point.
    m_points.Clear();
}

bool CMeasurementTool::PenNearBoat(int32_t x, int32_t y) const
{
    const CNavBoat* boat = m_context.View().Boat;
    if (boat == nullptr || !boat->PositionValid()) return false;
    CPoint2I pixel;
    // The && keeps HitHandle from using pixel when the conversion reports failure.
    return GeoToViewPixel(*m_context.View().ViewCalibration(), boat->Position(), pixel) &&
           HitHandle(x, y, pixel, kMeasurementBoatBindUnits);
}
