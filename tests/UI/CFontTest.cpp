// CFont: cell height from points and the screen's dpi; Assign keeps an equal
// font's handle.
#include "QvLibC/UI/QvFont.h"

#include "tests/UI/ToolkitFixture.h"

#include <gtest/gtest.h>

namespace {

// Checks the cell height a font derives from its points and the screen, and what Assign does to
// its handle. A ScopedToolkit comes first in each test because the font takes its dpi from that
// screen. The computed height is also compared with the metrics the back buffer reports.
TEST(CFont, CellHeightFollowsTheScreenDpi)
{
    struct Row {
        const char* name;
        int32_t dpi;
        int32_t points;
        // For example, 9 points at 192 dpi give (1728 + 36) / 72 = 24.5, so 24.
        int32_t cell;
    };
    // (points x dpi + 36) / 72, truncated.
    constexpr Row kRows[] = {
        {"10pt_96dpi", 96, 10, 13},
        {"10pt_192dpi", 192, 10, 27},
        {"9pt_192dpi_rounds_down", 192, 9, 24},
        {"9pt_96dpi", 96, 9, 12},
        {"8pt_131dpi", 131, 8, 15},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ScopedToolkit toolkit({480, 640, row.dpi});
        CFont font(CStr("Tahoma"), row.points, 0);
        EXPECT_EQ(font.DotsPerInch(), row.dpi);
        EXPECT_EQ(font.CellHeight(), row.cell);
        ASSERT_NE(font.Handle(), nullptr);
        platform::TextMetrics metrics;
        ASSERT_TRUE(GlobalScreenMetrics->BackBuffer != nullptr);
        GlobalScreenMetrics->BackBuffer->GetTextMetrics(font.Handle(), metrics);
        EXPECT_EQ(metrics.height, row.cell);     // the platform font's cell is that height
    }
}

TEST(CFont, AssignRecreatesOnlyWhenSomethingDiffers)
{
    ScopedToolkit toolkit;
    CFont font(CStr("Tahoma"), 9, kFontBold);
    const CFont same(CStr("Tahoma"), 9, kFontBold);
    platform::Font* before = font.Handle();
    font.Assign(same);
    EXPECT_EQ(font.Handle(), before);
    const CFont italic(CStr("Tahoma"), 9, kFontBold | kFontItalic);
    font.Assign(italic);
    // A new font may reuse the old address, so the style below shows the change, not the pointer.
    EXPECT_NE(font.Handle(), nullptr);
    EXPECT_EQ(font.Style(), kFontBold | kFontItalic);
    const CFont larger(CStr("Arial"), 12, 0);
    font.Assign(larger);
    EXPECT_EQ(font.Points(), 12);
    // The default test screen has 192 dpi: 2340 / 72 = 32.5, so 32.
    EXPECT_EQ(font.CellHeight(), (12 * 192 + 36) / 72);
}

} // namespace
