/*
 * Holds the chart view's route and label colours as plain variables and lends their addresses to
 * the colour scheme. Init and Done work as a pair: each address handed over in one is withdrawn in
 * the other, so a colour added here needs a line in both.
 */
#include "QvLibC/ChartView/QvNavChartViewUnit.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Graphics/QvColourScheme.h"

namespace {

constexpr uint32_t kListedRouteColour = 0xFF0000AF;
constexpr uint32_t kActiveRouteColour = 0xFF00AF00;
constexpr uint32_t kEditedRouteColour = 0xFFAF0000;

} // namespace

uint32_t ListedRouteColour = kListedRouteColour;
uint32_t ActiveRouteColour = kActiveRouteColour;
uint32_t EditedRouteColour = kEditedRouteColour;
uint32_t RouteTextColour1 = 0;
uint32_t RouteTextColour2 = 0;

void InitNavChartViewUnit()
{
    // Registered before the scheme is tested, so Done also runs when there was no scheme and has
    // to test for itself.
    RegisterExitProcedure(&DoneNavChartViewUnit);
    // Assigned again so that a repeated start does not register leftover values.
    ListedRouteColour = kListedRouteColour;
    ActiveRouteColour = kActiveRouteColour;
    EditedRouteColour = kEditedRouteColour;
    RouteTextColour1 = 0;
    RouteTextColour2 = 0;
    if (!ColourScheme) return;
    ColourScheme->RegisterColour(&ListedRouteColour);
    ColourScheme->RegisterColour(&ActiveRouteColour);
    ColourScheme->RegisterColour(&EditedRouteColour);
    ColourScheme->AddColourEntry(&RouteTextColour1);
    ColourScheme->AddColourEntry(&RouteTextColour2);
}

void DoneNavChartViewUnit()
{
    // The colour scheme goes down after this unit (exit procedures run last
    // registered first), so it is still there.
    if (!ColourScheme) return;
    ColourScheme->UnregisterColour(&ListedRouteColour);
    ColourScheme->UnregisterColour(&ActiveRouteColour);
    ColourScheme->UnregisterColour(&EditedRouteColour);
    ColourScheme->UnregisterColourEntry(&RouteTextColour1);
    ColourScheme->UnregisterColourEntry(&RouteTextColour2);
}
