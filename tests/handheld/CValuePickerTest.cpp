// The pickers' common base: the look of an item (no face until pressed, the
// current value's item filled light green on the screen), the value kept in
// the item, a tap ending the run with 1 after its handler, the close button
// with 2, and the items going before the font they draw with.
#include "handheld/wnd/ValuePicker.h"

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "tests/UI/DialogBench.h"

#include <gtest/gtest.h>

namespace {

// Three items, the middle one current; a tap records the item's value.
class ThreeValuePicker : public CValuePicker {
public:
    ThreeValuePicker() : CValuePicker(CStr("Pick"), nullptr, 15)
    {
        for (const int32_t value : {10, 20, 30})
            AddValueItem(CStr(value == 10 ? "ten" : value == 20 ? "twenty" : "thirty"), value, value == 20, &Pick);
    }
    CButton* Item(int32_t index) const { return static_cast<CButton*>(Items()[index]); }
    int32_t picked = -1;

private:
    static void Pick(CControl* form, CControl* item, int32_t, int32_t)
    {
        ThreeValuePicker& picker = PickerOf<ThreeValuePicker>(form);
        picker.picked = ValueOf(item);
        picker.EndWithPick();
    }
};

TEST(CValuePicker, ItemsShareOneLookAndTheCurrentOneIsFilledLightGreen)
{
    DialogBench bench({240, 320, 96});
    ThreeValuePicker picker;
    ASSERT_EQ(picker.Items().Count(), 3);
    EXPECT_EQ(picker.Font()->Points(), 15);
    EXPECT_EQ(picker.Font()->Style(), kFontBold);
    EXPECT_STREQ(picker.Font()->FaceName().Text(), "Arial");
    for (int32_t i = 0; i < 3; ++i) {
        const CButton& item = *picker.Item(i);
        SCOPED_TRACE(item.Caption().Text());
        EXPECT_EQ(item.UserValue, (i + 1) * 10);
        EXPECT_EQ(item.Font, picker.Font());
        EXPECT_TRUE(item.Transparent);
        EXPECT_EQ(item.Margin, 1);
        EXPECT_EQ(item.PicturePlacement, 0) << "picture above the caption";
        EXPECT_EQ(item.PressedFrameColour, item.PressedFaceColour);
        EXPECT_EQ(item.DisabledFrameColour, 0xFFFFFFu);
        EXPECT_EQ(item.FillWhenNotPressed, i == 1);
        EXPECT_EQ(item.FaceColour, i == 1 ? 0xB7FDC8u : 0xFFFFFFu);  // RGB 200, 253, 183 in 0x00BBGGRR
    }
    picker.SetVisible(true);
    PumpQueuedMessages();
    // Just inside the frame of each item: the screen's 0x00RRGGBB.
    for (int32_t i = 0; i < 3; ++i) {
        const platform::PixelPoint centre = DialogBench::CentreOf(*picker.Item(i));
        const int32_t x = centre.x - picker.Item(i)->Width() / 2 + 3;
        const int32_t y = centre.y - picker.Item(i)->Height() / 2 + 3;
        EXPECT_EQ(DialogBench::ScreenPixel(x, y), i == 1 ? 0xC8FDB7u : 0xFFFFFFu) << "item " << i;
    }
}

TEST(CValuePicker, ATapEndsWithOneAfterItsHandlerAndCloseWithTwo)
{
    DialogBench bench({240, 320, 96});
    {
        ThreeValuePicker picker;
        DialogScript script;
        script.Then([&] { bench.QueueTap(DialogBench::CentreOf(*picker.Item(2))); });
        script.Start();
        EXPECT_EQ(picker.ShowModal(), kModalOK);
        EXPECT_EQ(picker.picked, 30);
    }
    ThreeValuePicker picker;
    DialogScript script;
    script.Then([&] { bench.QueueTap(DialogBench::CentreOf(*picker.CloseButton())); });
    script.Start();
    EXPECT_EQ(picker.ShowModal(), kModalCancel);
    EXPECT_EQ(picker.picked, -1);
}

}  // namespace
