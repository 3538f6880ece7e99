// QvMeasurementTool.cpp: the distance-measurement pen tool (see the header).
#include "QvLibC/ChartView/QvMeasurementTool.h"

#include "QvLibC/ChartView/QvHitHandle.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvViewPixel.h"
#include "QvLibC/Nav/QvNavBoat.h"

#include <memory>

namespace {

constexpr int32_t kMeasurementBoatBindUnits = 10;   // a point dropped this near the boat follows it

} // namespace

CMeasurementTool::CMeasurementTool(CNavChartView& view) : m_view(view) {}

bool CMeasurementTool::Holds(const CGeoPos* point) const
{
    if (point == nullptr) return false;
    for (const CGeoPos* listed : m_points)
        if (listed == point) return true;
    return false;
}

void CMeasurementTool::PickPoint(CGeoPos& point)
{
    m_draggedPoint = &point;
    m_view.FireItemEvent({}, &point, CNavChartView::kEventMeasurementPicked);
    m_view.NotifyChange();
}

bool CMeasurementTool::MoveDraggedPoint(int32_t x, int32_t y)
{
    if (m_draggedPoint == nullptr) return false;
    m_view.ViewCalibration()->PixelToGeo(*m_draggedPoint, {double(x), double(y)});
    m_view.FireItemEvent({}, m_draggedPoint, CNavChartView::kEventMeasurementMoved);
    return true;
}

void CMeasurementTool::DropDraggedPoint(int32_t x, int32_t y)
{
    const CNavBoat* boat = m_view.Boat;
    if (m_draggedPoint == nullptr || boat == nullptr || !boat->PositionValid()) return;
    if (PenNearBoat(x, y)) {
        m_boatBoundPoint = m_draggedPoint;
        *m_draggedPoint = boat->Position();
        m_view.FireItemEvent({}, m_draggedPoint, CNavChartView::kEventMeasurementMoved);
        m_view.NotifyChange();
    } else if (m_boatBoundPoint == m_draggedPoint) {
        m_boatBoundPoint = nullptr;
    }
}

void CMeasurementTool::AddPoint(int32_t x, int32_t y)
{
    auto point = std::make_unique<CGeoPos>();
    m_view.ViewCalibration()->PixelToGeo(*point, {double(x), double(y)});
    CGeoPos* added = point.get();
    m_points.Add(point.release());
    if (PenNearBoat(x, y)) {
        m_boatBoundPoint = added;
        *added = m_view.Boat->Position();
    }
    // Reported with or without a boat position: the owner learns of every
    // point the list gains.
    m_view.FireItemEvent({}, added, CNavChartView::kEventMeasurementAdded);
    m_view.NotifyChange();
}

void CMeasurementTool::FollowBoat(const CGeoPos& boatPosition)
{
    if (m_boatBoundPoint != nullptr && m_boatBoundPoint != m_draggedPoint) *m_boatBoundPoint = boatPosition;
}

void CMeasurementTool::Clear()
{
    m_boatBoundPoint = nullptr;
    m_draggedPoint = nullptr;
    m_points.SetCapacity(0);
}

bool CMeasurementTool::PenNearBoat(int32_t x, int32_t y) const
{
    const CNavBoat* boat = m_view.Boat;
    if (boat == nullptr || !boat->PositionValid()) return false;
    CPoint2I pixel;
    return GeoToViewPixel(*m_view.ViewCalibration(), boat->Position(), pixel) &&
           HitHandle(x, y, pixel, kMeasurementBoatBindUnits);
}
