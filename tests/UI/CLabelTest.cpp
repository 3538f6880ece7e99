// CLabel: colours, margins and alignments, drawn into the back buffer of a
// 240 x 320 screen at 96 dpi.
#include "QvLibC/UI/QvLabel.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvFont.h"
#include "tests/UI/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr platform::PixelRect kArea{0, 0, 120, 40};

// The label alone painted on grey at the back buffer's top-left.
struct Painted {
    explicit Painted(CLabel& label)
    {
        CBmp32& back = *GlobalScreenMetrics->BackBuffer;
        back.DC()->SetOrigin({0, 0});
        back.DC()->SetClipRect(std::nullopt);
        back.DC()->FillRect(kArea, 0x808080);
        label.PaintTree(kArea, &back, 0, 0);
        pixels = &back;
    }
    uint32_t At(int32_t x, int32_t y) const { return pixels->Row(y)[x] & 0xFFFFFF; }
    // Columns [first, last] holding a pixel of `colour` (0x00RRGGBB); -1 when none.
    std::pair<int32_t, int32_t> Columns(uint32_t colour) const
    {
        int32_t first = -1, last = -1;
        for (int32_t y = 0; y < kArea.bottom; ++y)
            for (int32_t x = 0; x < kArea.right; ++x)
                if (At(x, y) == colour) {
                    first = first < 0 ? x : std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
    CBmp32* pixels;
};

class CLabelTest : public ::testing::Test {
protected:
    ScopedToolkit m_toolkit{ScreenShape{240, 320, 96}};
    CFont m_font{CStr("DejaVu Sans"), 10, kFontBold};
};

TEST_F(CLabelTest, BackgroundTextAndDisabledColours)
{
    CLabel label(nullptr, CStr("HH"), &m_font);
    label.SetBounds(0, 0, 120, 40);
    label.BackgroundColour = 0x0000FF;                 // red as 0x00BBGGRR
    {
        Painted painted(label);
        EXPECT_EQ(painted.At(1, 1), 0xFF0000u);
        EXPECT_GE(painted.Columns(0x000000).first, 0);  // black text
    }
    label.Enabled = false;
    {
        Painted painted(label);
        EXPECT_LT(painted.Columns(0x000000).first, 0);
        EXPECT_GE(painted.Columns(0xC0C0C0).first, 0);  // disabled text colour
    }
    label.Transparent = true;
    Painted painted(label);
    EXPECT_EQ(painted.At(1, 1), 0x808080u);             // the parent's background stays
}

TEST_F(CLabelTest, MarginAndAlignment)
{
    CLabel label(nullptr, CStr("H"), &m_font);
    label.SetBounds(0, 0, 120, 40);
    label.TextMargin = 3;
    struct Row {
        const char* name;
        int32_t alignment;
        int32_t margin;
    };
    // Alignment 7 (middle right) keeps the margin on the right; 4 (middle
    // centre) ignores it, so the text stays centred.
    label.Alignment = 7;
    int32_t rightWithMargin = 0;
    {
        Painted painted(label);
        rightWithMargin = painted.Columns(0x000000).second;
    }
    label.TextMargin = 0;
    {
        Painted painted(label);
        EXPECT_EQ(painted.Columns(0x000000).second - rightWithMargin, 3);
    }
    label.Alignment = 4;
    std::pair<int32_t, int32_t> centred;
    {
        Painted painted(label);
        centred = painted.Columns(0x000000);
    }
    label.TextMargin = 10;
    Painted painted(label);
    EXPECT_EQ(painted.Columns(0x000000), centred);
    EXPECT_NEAR(centred.first + centred.second, 120, 4);   // centred within a few pixels of side bearing
}

TEST_F(CLabelTest, WrappedMiddleLeftBlockIsCentredVertically)
{
    CLabel label(nullptr, CStr("one two three four five six"), &m_font);
    label.SetBounds(0, 0, 70, 100);
    label.WordWrap = 1;
    label.Alignment = 1;
    CBmp32& back = *GlobalScreenMetrics->BackBuffer;
    back.DC()->SetOrigin({0, 0});
    back.DC()->SetClipRect(std::nullopt);
    label.PaintTree(platform::PixelRect{0, 0, 70, 100}, &back, 0, 0);
    int32_t top = -1, bottom = -1, left = 1000;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 70; ++x)
            if ((back.Row(y)[x] & 0xFFFFFF) == 0) {
                if (top < 0) top = y;
                bottom = y;
                left = std::min(left, x);
            }
    ASSERT_GE(top, 0);
    EXPECT_GT(bottom - top, 2 * 13);                    // several lines
    EXPECT_NEAR(top, 100 - 1 - bottom, 6);              // as far from the top as from the bottom
    EXPECT_LE(left, 2);                                 // each line starts at the left
}

TEST_F(CLabelTest, SetControlsTextColour)
{
    CLabel first(nullptr, CStr("a"), &m_font);
    CLabel second(nullptr, CStr("b"), &m_font);
    SetControlsTextColour(0x123456, nullptr);           // only the terminator: nothing
    EXPECT_EQ(first.TextColour, 0u);
    second.SetVisible(false);
    SetControlsTextColour(0x123456, &first, &second, nullptr);
    EXPECT_EQ(first.TextColour, 0x123456u);
    EXPECT_EQ(second.TextColour, 0x123456u);
}

} // namespace
