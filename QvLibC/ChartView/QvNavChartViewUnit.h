// QvNavChartViewUnit.h: the chart view unit's own process-wide colours: the
// route colours the view hands to the route painter for the listed, the
// active and the edited route, and the two route label colours.
//
// InitNavChartViewUnit (from InitChartOverlays at library start-up) sets them
// to their start values and registers them with the colour scheme, so that
// night mode dims them in place; DoneNavChartViewUnit, its exit procedure,
// undoes the registrations (which restores the day values).
//
// Route colours: 0xAARRGGBB. Label colours: 0x00BBGGRR text colours, 0 at
// start-up (nothing is drawn in them until an owner sets them).
#pragma once

#include <cstdint>

extern uint32_t ListedRouteColour;
extern uint32_t ActiveRouteColour;
extern uint32_t EditedRouteColour;
extern uint32_t RouteTextColour1;
extern uint32_t RouteTextColour2;

void InitNavChartViewUnit();
void DoneNavChartViewUnit();
