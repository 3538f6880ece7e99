// CButton and CCheckBox, driven by taps through the headless display.
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvCheckBox.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvPictureDrawing.h"
#include "tests/UI/ControlsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives push buttons and a checkbox with pen input and checks what their handlers saw and what
// was painted. Handlers write into static vectors, since they capture nothing, and each test
// empties its vector first. Bitmaps are written to the test device before a control loads them,
// and queued messages are pumped before pixels are read, because painting happens there.
class CButtonTest : public ControlsTest {};

// Columns of the screen row band [top, bottom) holding a dark (text) pixel.
std::pair<int32_t, int32_t> BlackColumns(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                         uint32_t (*pixel)(int32_t, int32_t))
{
    // Stays -1 when the area holds no dark pixel, so a caller can tell a missing caption from one
    // at the left edge.
    int32_t first = -1, last = -1;
    // Only the two low bytes, blue and green, are compared. The face colour 0xEBEBEB is far above
    // the limit, and lighter edge pixels of the glyphs do not count either.
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            if ((pixel(x, y) & 0xFF) < 0x60 && ((pixel(x, y) >> 8) & 0xFF) < 0x60) {
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(CButtonTest, EveryClickTogglesTheStateAndTheSecondCaptionShowsIt)
{
    auto* button = new CButton(&m_form, CStr("Start"), CStr("Stop"), &m_font);
    button->SetBounds(20, 40, 100, 30);
    static std::vector<int32_t> states;
    states.clear();
    button->OnClick = [](CControl*, CControl* control, int32_t, int32_t) {
        states.push_back(static_cast<CButton*>(control)->State);
    };
    for (int i = 0; i < 3; ++i) Tap({60, 55});
    // A new button starts in state 1, so three clicks give 2, 1, 2.
    EXPECT_EQ(states, (std::vector<int32_t>{2, 1, 2}));     // the state changes before the handler
    // State 2 shows "Stop": narrower than "Start".
    const auto stopColumns = BlackColumns(21, 41, 119, 69, &ScreenPixel);
    // The fourth click returns to state 1 and the first caption, whose dark columns must differ
    // from those just measured.
    Tap({60, 55});
    PumpQueuedMessages();
    const auto startColumns = BlackColumns(21, 41, 119, 69, &ScreenPixel);
    EXPECT_NE(stopColumns, startColumns);
}

TEST_F(CButtonTest, AFailedPictureLeavesTheCaptionCentred)
{
    // The content starts with the bitmap signature "BM", so a check of the first two bytes alone
    // would accept it.
    m_toolkit.Device().MakeFile("broken.bmp", "BM this is not a bitmap");
    auto* button = new CButton(&m_form, CStr("OK"), &m_font);
    button->SetBounds(20, 40, 100, 30);
    EXPECT_FALSE(button->LoadBitmap(CStr("\\missing.bmp")));
    EXPECT_FALSE(button->LoadBitmap(CStr("\\broken.bmp")));
    EXPECT_EQ(button->Picture(), nullptr);
    button->Invalidate();
    PumpQueuedMessages();
    const auto columns = BlackColumns(22, 42, 118, 68, &ScreenPixel);
    ASSERT_GE(columns.first, 0);
    // Compares the gap on the left with the gap on the right, the button's last column being 119.
    // A caption from column 60 to 79 would give 40 and 40.
    EXPECT_NEAR(columns.first - 20, 120 - 1 - columns.second, 3);     // centred, no margins
    EXPECT_EQ(ScreenPixel(23, 43), 0xEBEBEBu);                         // the face colour
}

TEST_F(CButtonTest, PictureAboveTheCaptionAndTheIconOnItsCorner)
{
    MakeBmp("GUI/picture.bmp", 16, 12, 0xFF00A000);
    MakeBmp("GUI/icon.bmp", 6, 6, 0xFFFF0000);
    // Set before the two GUIPicturePath calls below, which have to lead to the files just made in
    // GUI.
    GUIFolder = CStr("\\GUI\\");
    auto* button = new CButton(&m_form, CStr(""), &m_font);
    button->SetBounds(20, 40, 40, 40);
    ASSERT_TRUE(button->LoadBitmap(GUIPicturePath("picture.bmp")));
    ASSERT_TRUE(button->LoadIcon(GUIPicturePath("icon.bmp")));
    button->Invalidate();
    PumpQueuedMessages();
    // No caption: the picture centred, (40 - 16) / 2 = 12 and (40 - 12) / 2 = 14.
    // Opaque pixels blend by 255/256 (the rasteriser divides by 256).
    EXPECT_EQ(ScreenPixel(20 + 12, 40 + 14), 0x009F00u);
    // The picture covers columns 32 to 47, so column 31 must still show the face. The icon is
    // centred on the corner at (48, 66); the probe at column 49 lies beyond the picture, where
    // only the icon can give red.
    EXPECT_EQ(ScreenPixel(20 + 11, 40 + 14), 0xEBEBEBu);
    // The icon's bottom-right quarter lies outside the picture's corner.
    EXPECT_EQ(ScreenPixel(20 + 12 + 16 + 1, 40 + 14 + 12 - 1), 0xFE0000u);
    GUIFolder = CStr();
}

TEST_F(CButtonTest, TransparentButtonShowsItsFaceOnlyWhilePressed)
{
    auto* button = new CButton(&m_form, CStr(""), &m_font);
    button->SetBounds(20, 40, 60, 30);
    button->Transparent = true;
    PumpQueuedMessages();
    EXPECT_EQ(ScreenPixel(30, 50), 0xFFFFFFu);               // the form shows through
    // Down and up are injected separately, not through Tap, so that the screen can be read while
    // the pen is still held.
    platform::InjectPen(platform::PenAction::Down, {30, 50}, NextTime());
    PumpQueuedMessages();
    EXPECT_EQ(ScreenPixel(30, 50), 0xB7C8FDu);               // pressed face 0xFDC8B7 (0x00BBGGRR)
    platform::InjectPen(platform::PenAction::Up, {30, 50}, NextTime());
    PumpQueuedMessages();
    // Unpressed, the button draws no face, so the form beneath has to be painted again to remove
    // the pressed colour.
    EXPECT_EQ(ScreenPixel(30, 50), 0xFFFFFFu);
}

TEST_F(CButtonTest, CheckBoxBoxTapTogglesCaptionTapReports)
{
    MakeBmp("box0.bmp", 12, 12, 0xFFFFFFFF);
    MakeBmp("box1.bmp", 12, 12, 0xFF000000);
    auto unchecked = LoadPicture(CStr("\\box0.bmp"));
    auto checked = LoadPicture(CStr("\\box1.bmp"));
    ASSERT_NE(unchecked, nullptr);
    // The checkbox gets plain pointers while the locals above keep the pictures, so those must
    // live as long as it paints. The black picture serves for two of the three.
    auto* box = new CCheckBox(CStr("Track"), &m_font, unchecked.get(), checked.get(), checked.get());
    box->SetParent(&m_form);
    box->SetBounds(10, 100, 150, 20);
    static std::vector<std::string> events;
    events.clear();
    box->OnCheck = [](CControl*, CCheckBox* b, int32_t, int32_t, bool changed) {
        events.push_back(std::to_string(b->Value) + (changed ? " changed" : " same"));
    };
    // Starting from 2 shows the whole order: a tap on the box leads from 2 to 0, and the next one
    // from 0 to 1. A caption tap reports the current value and leaves it alone.
    box->Value = 2;
    // 15 is 5 pixels into the control, below the limit of 16; 100 is 90 pixels in and belongs to
    // the caption.
    Tap({15, 110});                                             // the box area: x < 12 + 2 x 2
    Tap({100, 110});                                            // the caption
    Tap({15, 110});
    EXPECT_EQ(events, (std::vector<std::string>{"0 changed", "0 same", "1 changed"}));
    EXPECT_EQ(ScreenPixel(13, 110), 0x000000u);                 // the checked picture
}

} // namespace
