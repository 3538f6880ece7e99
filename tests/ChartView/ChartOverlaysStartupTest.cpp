// ChartOverlaysStartupTest.cpp: the chart view's start-up slot and its own
// unit: the route colours registered with the colour scheme while the
// library runs, at their start values every time the library comes up.
#include "QvLibC/ChartView/QvChartViewStartup.h"
#include "QvLibC/ChartView/QvNavChartViewUnit.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "tests/ChartView/NavChartViewFixture.h"
#include "tests/support/ScopedStartupSlots.h"

#include <gtest/gtest.h>

TEST(ChartOverlaysStartup, RegistrationFillsTheLastSlot)
{
    ScopedStartupSlots slots;
    RegisterChartViewStartup();
    EXPECT_EQ(GetStartupSlot(StartupSlot::InitChartOverlays).Initialize, &InitChartOverlays);
}

TEST(ChartOverlaysStartup, RouteColoursAreRegisteredAtTheirStartValuesAndGiveNightModeDimmedValues)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ScopedNavChartViewLibrary library;
        EXPECT_EQ(ListedRouteColour, 0xFF0000AFu);
        EXPECT_EQ(ActiveRouteColour, 0xFF00AF00u);
        EXPECT_EQ(EditedRouteColour, 0xFFAF0000u);
        EXPECT_EQ(RouteTextColour1, 0u);
        EXPECT_EQ(RouteTextColour2, 0u);
        ColourScheme->SetNightMode(true);
        ColourScheme->SetMode(CColourScheme::kModeNight);
        EXPECT_EQ(ListedRouteColour, 0xFF000057u);
        EXPECT_EQ(EditedRouteColour, 0xFF570000u);
        // Left in night mode: the shut-down puts the day values back, and
        // the next start begins from them.
        RouteTextColour1 = 0x00123456;
    }
    EXPECT_EQ(ListedRouteColour, 0xFF0000AFu);
    EXPECT_EQ(RouteTextColour1, 0u);
}
