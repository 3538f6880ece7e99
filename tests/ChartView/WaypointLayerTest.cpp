/*
 * Runs the library through one start and shut-down and compares the shared overlay colours with a
 * set of day values at both ends. The colours and the boat symbol are globals, so the inner scope
 * matters: leaving it shuts the library down while night mode is still on, and the checks after it
 * look at what remains.
 */
#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Graphics/QvColourScheme.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>


// Night mode dims the shared overlay colours in place; the library's
// shut-down puts every day value back and releases the boat symbol, also
// when it happens at night.
TEST(WaypointLayerUnit, RegistersTheOverlayColoursAndTheBoatSymbolForTheLibrarysLife)
{
    // A default-constructed set holds the day values and is not touched by the colour scheme.
    const COverlayColours day;
    {
        ScopedLibrary library({{StartupSlot::InitPixelTables, {&InitPixelTables}},
                               {StartupSlot::InitColourScheme, {&InitColourScheme}},
                               {StartupSlot::InitChartOverlays, {&InitWaypointLayer}}});
        ASSERT_NE(BoatSymbol, nullptr);
        EXPECT_EQ(BoatSymbol->Count(), 0);
        ASSERT_NE(ColourScheme, nullptr);
        EXPECT_EQ(ColourScheme->ColourCount(), kOverlayArgbColourCount);

        ColourScheme->SetNightMode(true);
        ColourScheme->SetMode(CColourScheme::kModeNight);
        const uint32_t factor = ColourScheme->DimFactor();
        for (int32_t i = 0; i < kOverlayArgbColourCount; ++i) {
            // OverlayArgbColour takes a set that can be changed, so the constant day values are
            // copied first.
            COverlayColours copy = day;
            EXPECT_EQ(*OverlayArgbColour(OverlayColours, i), CColourScheme::Dim(*OverlayArgbColour(copy, i), factor))
                << "colour " << i + 1;
        }
        // Two of the text colours, checked against their day values written out.
        EXPECT_EQ(OverlayColours.whiteLabelText, CColourScheme::Dim(0x00FFFFFF, factor));
        EXPECT_EQ(OverlayColours.logbookText, CColourScheme::Dim(0x007F0000, factor));
        // Gives the symbol points, so that the shut-down has a filled one to release.
        BoatSymbol->SetCount(7);
    }
    EXPECT_EQ(BoatSymbol, nullptr);
    for (int32_t i = 0; i < kOverlayArgbColourCount; ++i) {
        COverlayColours copy = day;
        EXPECT_EQ(*OverlayArgbColour(OverlayColours, i), *OverlayArgbColour(copy, i)) << "colour " << i + 1;
    }
    for (int32_t i = 0; i < kOverlayTextColourCount; ++i) {
        COverlayColours copy = day;
        EXPECT_EQ(*OverlayTextColour(OverlayColours, i), *OverlayTextColour(copy, i)) << "text colour " << i + 1;
    }
}
