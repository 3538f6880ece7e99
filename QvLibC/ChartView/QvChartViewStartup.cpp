/*
 * Connects the overlay units to library start-up in two stages: registration only stores a
 * function in a slot, and the units' own start-ups run when that slot is called, so it must be
 * filled before then.
 */
#include "QvLibC/ChartView/QvChartViewStartup.h"

#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/ChartView/QvAisTargetLayer.h"
#include "QvLibC/ChartView/QvCurrentStationLayer.h"
#include "QvLibC/ChartView/QvGridOverlayLayer.h"
#include "QvLibC/ChartView/QvNavChartViewUnit.h"
#include "QvLibC/ChartView/QvOwnShipLayer.h"
#include "QvLibC/ChartView/QvRouteLayer.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"

void RegisterChartViewStartup()
{
    SetStartupSlot(StartupSlot::InitChartOverlays, {&InitChartOverlays});
}

void InitChartOverlays()
{
    InitWaypointLayer();
    InitAisTargetLayer();
    InitOwnShipLayer();
    InitGridOverlayLayer();
    InitRouteLayer();
    InitCurrentStationLayer();
    InitNavChartViewUnit();
}
