// QvChartViewStartup.h: the chart view's part of library start-up.
//
// RegisterChartViewStartup fills the slot StartupSlot::InitChartOverlays
// (the last step of LibraryInitialize, after the GPS clock) with
// InitChartOverlays; the program's main calls it before LibraryInitialize.
//
// InitChartOverlays runs the start-ups of the overlay units in a fixed
// order: the waypoint layer, the AIS layer, the own-ship layer, the grid
// overlay, the route layer, the current-station layers, and last the view's
// own unit (InitNavChartViewUnit). Each registers its colours with the
// colour scheme and appends its teardown to the exit procedures, which run
// from last to first at shut-down.
#pragma once

void RegisterChartViewStartup();
void InitChartOverlays();
