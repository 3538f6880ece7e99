// UIGolden for the dialogs: a dialog form of each kind on a portrait and a
// landscape screen, a message dialog and a popup panel, against the
// pictures in tests/fixtures/ui/ (tools/update-golden.sh ui rewrites them).
#include "QvLibC/UI/QvDialogForm.h"

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "QvLibC/UI/QvPopupPanel.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPanel.h"
#include "QvLibC/UI/QvScreenScale.h"
#include "tests/UI/DialogBench.h"
#include "tests/UI/GoldenScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A dialog of three pages whose panel holds one line of text.
class GoldenDialog : public CDialogForm {
public:
    // Builds the page content by hand: the panel is a child of the form, the label a child of the
    // panel, and SetContentPanel then makes the panel the one that ContentPanel() returns in
    // Relayout.
    GoldenDialog(DialogKind kind)
        : CDialogForm(CStr("Settings"), kind, nullptr), m_font(CStr("Tahoma"), 8, 0)
    {
        auto* panel = new CPanel(this);
        m_text = new CLabel(panel, CStr("Content of page 2"), &m_font);
        SetContentPanel(panel);
        // The count goes first, so that 2 already lies within a count of 3 when the page is
        // chosen.
        panel->SetPageCount(3);
        panel->SetPage(2);
    }
    void Relayout(int32_t orientation) override
    {
        // The base class lays out the form first, because the label's width is taken from the
        // content panel's width just below. With a scale of one, a panel 200 wide gives a label
        // from 8 to 192, a margin of 8 on either side.
        CDialogForm::Relayout(orientation);
        m_text->SetBounds(ScaleX(8), ScaleY(8), ContentPanel()->Width() - ScaleX(16), ScaleY(20));
    }
    // Boxes for the caption, the page label and the content text, in window coordinates. They
    // serve as screen coordinates only while the form's window starts at the screen's corner;
    // ScreenBoxOf is the variant for windows that lie elsewhere.
    std::vector<platform::PixelRect> TextBoxes() const
    {
        std::vector<platform::PixelRect> boxes;
        // The casts give the braced list one element type, which the range-for needs to deduce it.
        for (const CControl* control : {static_cast<const CControl*>(CaptionLabel()),
                                        static_cast<const CControl*>(PageLabel()), static_cast<const CControl*>(m_text)}) {
            const platform::PixelPoint o = control->GetOrigin();
            // Right and bottom are exclusive, as the comparison expects: origin 8 and width 100
            // give 8 to 108, with 107 the last column inside.
            boxes.push_back({o.x, o.y, o.x + control->Width(), o.y + control->Height()});
        }
        return boxes;
    }

private:
    CFont m_font;
    CLabel* m_text = nullptr;
};

TEST(UIGolden, DialogFormOfEachKind)
{
    struct Row {
        const char* name;
        ScreenShape shape;
        DialogKind kind;
    };
    // All three kinds in both orientations at 96 dpi, then CloseOK alone at 192 dpi. Each name is
    // also the file name of the golden picture, so a renamed row needs its picture renamed too.
    const Row rows[] = {
        {"dialog-kind0-portrait-96", {240, 320, 96}, DialogKind::OK},
        {"dialog-kind1-portrait-96", {240, 320, 96}, DialogKind::CloseOK},
        {"dialog-kind2-portrait-96", {240, 320, 96}, DialogKind::Close},
        {"dialog-kind0-landscape-96", {320, 240, 96}, DialogKind::OK},
        {"dialog-kind1-landscape-96", {320, 240, 96}, DialogKind::CloseOK},
        {"dialog-kind2-landscape-96", {320, 240, 96}, DialogKind::Close},
        {"dialog-kind1-portrait-192", {480, 640, 192}, DialogKind::CloseOK},
        {"dialog-kind1-landscape-192", {640, 480, 192}, DialogKind::CloseOK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh bench for each row, declared before the form so that the form is destroyed while
        // the library is still up.
        DialogBench bench(row.shape);
        GoldenDialog form(row.kind);
        form.SetVisible(true);
        PumpQueuedMessages();
        ExpectScreenMatchesGolden(platform::ScreenSurface(), row.name, form.TextBoxes());
    }
}

// Adds the window's corner to the control's origin within it: a window at 20 and an origin of 8
// with width 60 give 28 to 88 on the screen.
platform::PixelRect ScreenBoxOf(const CControl& control)
{
    const platform::PixelPoint o = control.GetOrigin();
    const platform::PixelRect window = platform::GetWindowRect(const_cast<CControl&>(control).GetWindowHandle());
    return {window.left + o.x, window.top + o.y, window.left + o.x + control.Width(),
            window.top + o.y + control.Height()};
}

TEST(UIGolden, MessageDialogYesNoHelp)
{
    for (const auto& [name, shape] : {std::pair{"message-portrait-96", ScreenShape{240, 320, 96}},
                                      std::pair{"message-landscape-96", ScreenShape{320, 240, 96}}}) {
        SCOPED_TRACE(name);
        DialogBench bench(shape);
        CMessageDialog dialog(nullptr, CStr("The track has 5000 points. Delete the oldest half to go on recording?"),
                              CStr("Help"));
        dialog.SetVisible(true);
        PumpQueuedMessages();
        std::vector<platform::PixelRect> boxes{ScreenBoxOf(*dialog.TitleLabel())};
        // The message comes as a rectangle relative to the dialog, not as a control, so it is
        // shifted by Left and Top here instead of going through ScreenBoxOf.
        const platform::PixelRect text = dialog.TextRect();
        boxes.push_back({dialog.Left() + text.left, dialog.Top() + text.top, dialog.Left() + text.right,
                         dialog.Top() + text.bottom});
        for (const CButton* button : dialog.Buttons()) boxes.push_back(ScreenBoxOf(*button));
        ExpectScreenMatchesGolden(platform::ScreenSurface(), name, boxes);
    }
}

TEST(UIGolden, PopupPanelFirstPage)
{
    DialogBench bench({240, 320, 96});
    CFont font(CStr("Tahoma"), 8, kFontBold);
    CPopupPanel popup(CStr("Main menu"), nullptr);
    const std::pair<const char*, const char*> items[] = {
        {"View", "btn_main_view.bmp"},       {"GPS", "btn_main_gps.bmp"},
        {"Charts", "btn_main_chartset.bmp"}, {"Find chart", "btn_main_chartfind.bmp"},
        {"Regional", "btn_main_regional.bmp"}, {"About", "btn_main_about.bmp"},
        {"Close", "btn_main_close.bmp"}};
    for (const auto& [caption, picture] : items) {
        // An item starts without a parent. Its picture path is built from GUIFolder, which the
        // bench has set, so the bench must exist before this loop.
        auto* item = new CButton(nullptr, CStr(caption), &font);
        item->LoadBitmap(GUIPicturePath(picture));
        item->Transparent = true;
        popup.AddItem(item);
    }
    popup.SetVisible(true);
    PumpQueuedMessages();
    std::vector<platform::PixelRect> boxes{ScreenBoxOf(*popup.CaptionLabel()), ScreenBoxOf(*popup.PageLabel())};
    // An item with no parent is in no window and has no place on the screen, so it gets no text
    // box.
    for (const CControl* item : popup.Items())
        if (item->GetParent() != nullptr) boxes.push_back(ScreenBoxOf(*item));
    ExpectScreenMatchesGolden(platform::ScreenSurface(), "popup-portrait-96", boxes);
}

} // namespace
