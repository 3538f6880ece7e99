// GraphicsStartupTest.cpp: the pixel tables come up with the library, and
// the screen metrics get their back buffer from this library.
#include "QvLibC/Graphics/QvGraphicsStartup.h"

#include "QvLibC/Base/QvScreenMetrics.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphicsStartup, RegisterFillsThePixelTablesSlot)
{
    const ScopedStartupSlots slots;
    EXPECT_EQ(GetStartupSlot(StartupSlot::InitPixelTables).Initialize, nullptr);
    RegisterGraphicsStartup();
    EXPECT_EQ(GetStartupSlot(StartupSlot::InitPixelTables).Initialize, &InitPixelTables);
    EXPECT_EQ(GetStartupSlot(StartupSlot::InitPixelTables).ExitProcedureFirst, nullptr);
}

TEST(GraphicsStartup, LibraryInitializeFillsTheTables)
{
    // Emptied first, as before the program's start-up.
    const CRowFunctions savedRows = RowFunctions;
    RowFunctions = CRowFunctions{};
    CoverageCurve[128] = 0;
    {
        const ScopedLibrary library({{StartupSlot::InitPixelTables, StartupEntry{&InitPixelTables}}});
        EXPECT_EQ(CoverageCurve[128], 157);
        EXPECT_NE(RowFunctions.BlendRowAlpha, nullptr);
        EXPECT_NE(RowFunctions.BlendPixelWeighted, nullptr);
    }
    RowFunctions = savedRows;
}

} // namespace

namespace {

TEST(GraphicsStartup, ScreenMetricsGetABackBufferOfTheScreenSize)
{
    const ScopedStartupSlots slots;              // puts the slot table back afterwards
    RegisterGraphicsStartup();
    {
        const ScopedLibrary library({{StartupSlot::InitPixelTables, StartupEntry{&InitPixelTables}},
                                     {StartupSlot::InitScreenMetrics, StartupEntry{&InitScreenMetrics}}});
        ASSERT_NE(GlobalScreenMetrics, nullptr);
        const CBmp32* buffer = GlobalScreenMetrics->BackBuffer;
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->Width(), 480);         // the default device profile's screen
        EXPECT_EQ(buffer->Height(), 640);
    }
    SetBackBufferFactory({});
}

} // namespace
