// The chart view's pen operations. Until the pen tools take them over they
// behave as the chart viewer's: the cursor follows the pen.
#include "QvLibC/ChartView/QvNavChartView.h"

void CNavChartView::PenDown(int32_t button, int32_t modifiers, int32_t x, int32_t y, int32_t& error)
{
    CMXJ2ChartViewer::PenDown(button, modifiers, x, y, error);
}

void CNavChartView::PenMove(uint32_t flags, int32_t x, int32_t y, int32_t& error)
{
    CMXJ2ChartViewer::PenMove(flags, x, y, error);
}

void CNavChartView::PenUp(int32_t button, int32_t modifiers, int32_t x, int32_t y, int32_t& error)
{
    CMXJ2ChartViewer::PenUp(button, modifiers, x, y, error);
}
