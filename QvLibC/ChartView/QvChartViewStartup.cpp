#include "QvLibC/ChartView/QvChartViewStartup.h"

#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/ChartView/QvNavChartViewUnit.h"

void RegisterChartViewStartup()
{
    SetStartupSlot(StartupSlot::InitChartOverlays, {&InitChartOverlays});
}

void InitChartOverlays()
{
    InitNavChartViewUnit();
}
