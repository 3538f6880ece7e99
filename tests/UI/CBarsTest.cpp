// CImage, CProgressBar and CScrollBar.
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvProgressBar.h"
#include "QvLibC/UI/QvScrollBar.h"

#include "tests/UI/ControlsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks three bar-like controls against both their reported state and the pixels they leave on
// the headless screen. Image and progress bar tests place a control on the fixture's form, pump
// the queued messages so that it paints, then read single pixels. The scroll bar tests share one
// bar built by their own fixture and work it with taps and drags, reading its position and the
// changes its callback recorded.
class CBarsTest : public ControlsTest {};

TEST_F(CBarsTest, ImageWithAMissingFileShowsItsFrame)
{
    auto* image = new CImage(&m_form, CStr("\\nothing.bmp"));
    image->SetBounds(10, 10, 40, 40);
    EXPECT_EQ(image->Picture(), nullptr);
    PumpQueuedMessages();
    EXPECT_EQ(ScreenPixel(10, 10), 0x000000u);                 // frame
    EXPECT_EQ(ScreenPixel(30, 30), 0xFFFFFFu);                 // background
}

TEST_F(CBarsTest, ProgressBarFill)
{
    struct Row {
        const char* name;
        int32_t minimum, maximum, position, filled;
    };
    // The width is (position - minimum) x 100 / (maximum - minimum) in whole pixels: 1 of 3 gives
    // 33, and 15 between 10 and 20 gives 50. Equal limits would divide by zero and count as full
    // instead, while a position above the maximum is reported unclamped, as 150.
    constexpr Row kRows[] = {
        {"half", 0, 100, 50, 50},
        {"truncated", 0, 3, 1, 33},
        {"equal_limits_full", 5, 5, 0, 100},
        {"above_maximum", 0, 100, 150, 150},
        {"offset_minimum", 10, 20, 15, 50},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // A local bar is destroyed at the end of its row, so the next row paints at the same place
        // without the previous bar there.
        CProgressBar bar(&m_form);
        bar.SetBounds(10, 60, 100, 10);
        bar.Minimum = row.minimum;
        bar.Maximum = row.maximum;
        bar.Position = row.position;
        EXPECT_EQ(bar.FilledWidth(), row.filled);
        bar.Invalidate();
        PumpQueuedMessages();
        // The bar covers columns 10 to 109, so these two probes are its first and last column: a
        // fill of 33 colours the first only.
        EXPECT_EQ(ScreenPixel(10, 65), row.filled > 0 ? 0x316AC5u : 0xEBEBEBu);
        EXPECT_EQ(ScreenPixel(109, 65), row.filled >= 100 ? 0x316AC5u : 0xEBEBEBu);   // the excess is clipped
    }
}

class ScrollBarTest : public ControlsTest {
protected:
    ScrollBarTest()
    {
        m_bar = new CScrollBar(&m_form);
        m_bar->SetHorizontal(true);
        m_bar->SetBounds(20, 200, 200, 20);        // arrows 25 each, track 2 + 200 - 50 = 152
        m_bar->OnChange = [](CControl* form, CScrollBar* bar) {
            s_changes.push_back(bar->Position());
            EXPECT_NE(form, nullptr);
        };
        // The record is static because the handler captures nothing, so it outlives each test and
        // has to be emptied before the next one starts.
        s_changes.clear();
        PumpQueuedMessages();
    }
    platform::PixelPoint ThumbCentre() const
    {
        const platform::PixelPoint o = m_bar->Thumb()->GetOrigin();
        return {o.x + m_bar->Thumb()->Width() / 2, o.y + m_bar->Thumb()->Height() / 2};
    }
    CScrollBar* m_bar = nullptr;
    static inline std::vector<int32_t> s_changes;
};

TEST_F(ScrollBarTest, ArrowsTrackAndEnds)
{
    m_bar->SetLineStep(5);
    Tap({30, 210});                                   // first arrow at position 0: nothing
    EXPECT_TRUE(s_changes.empty());
    Tap({215, 210});                                  // second arrow
    EXPECT_EQ(m_bar->Position(), 5);
    // The position goes from 5 to 15, so a page is 10 here, independent of the line step of 5.
    Tap({150, 210});                                  // the track right of the thumb: a page
    EXPECT_EQ(m_bar->Position(), 15);
    m_bar->SetPosition(90);
    // Drops the changes recorded so far, so that the check below judges the next tap alone.
    s_changes.clear();
    Tap({215, 210});                                  // at the maximum: nothing
    EXPECT_TRUE(s_changes.empty());
    // The arrows' handlers receive the bar.
    CControl* received = nullptr;
    static CControl** s_received = &received;
    m_bar->FirstArrow()->OnPenDown = [](CControl* form, CControl*, int32_t, int32_t) { *s_received = form; };
    Tap({30, 210});
    EXPECT_EQ(received, m_bar);
}

TEST_F(ScrollBarTest, DraggingTheThumbReachesExactlyTheEnds)
{
    // 400 pixels is far more than the 152 of the track, so the position has to stop at its limit.
    // Both points are computed before the pen moves.
    Drag(ThumbCentre(), {ThumbCentre().x + 400, 210});
    EXPECT_EQ(m_bar->Position(), 90);
    Drag(ThumbCentre(), {ThumbCentre().x - 400, 210});
    EXPECT_EQ(m_bar->Position(), 0);
    // To the far end of the track and no further: the maximum.
    const int32_t travel = m_bar->TrackLength() - m_bar->ThumbLength();
    Drag(ThumbCentre(), {ThumbCentre().x + travel, 210});
    EXPECT_EQ(m_bar->Position(), 90);
}

TEST_F(ScrollBarTest, RangeZeroDisablesAndAShortBarDoesNotDrag)
{
    m_bar->SetMaximum(0);
    EXPECT_FALSE(m_bar->Enabled);
    EXPECT_FALSE(m_bar->Thumb()->Visible());
    Tap({120, 210});
    EXPECT_TRUE(s_changes.empty());
    m_bar->SetMaximum(50);
    EXPECT_TRUE(m_bar->Enabled);
    // Shorter than two arrows and the smallest thumb: track - thumb <= 0.
    m_bar->SetBounds(20, 200, 60, 20);
    // At a width of 60 the track is 2 + 60 - 50 = 12. With no travel left there is no distance to
    // turn into a position, and the drag below must leave it at 0.
    ASSERT_LE(m_bar->TrackLength() - m_bar->ThumbLength(), 0);
    Drag(ThumbCentre(), {ThumbCentre().x + 30, 210});
    EXPECT_EQ(m_bar->Position(), 0);
}

} // namespace
