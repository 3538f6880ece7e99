// GraphicsStartupTest.cpp: the pixel tables come up with the library.
#include "QvLibC/Graphics/QvGraphicsStartup.h"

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
