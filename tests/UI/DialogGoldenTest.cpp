// UIGolden for the dialogs: a dialog form of each kind on a portrait and a
// landscape screen, against the pictures in tests/fixtures/ui/
// (tools/update-ui-golden.sh rewrites them).
#include "QvLibC/UI/QvDialogForm.h"

#include "QvLibC/UI/QvFont.h"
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
    GoldenDialog(DialogKind kind)
        : CDialogForm(CStr("Settings"), kind, nullptr), m_font(CStr("Tahoma"), 8, 0)
    {
        auto* panel = new CPanel(this);
        m_text = new CLabel(panel, CStr("Content of page 2"), &m_font);
        SetContentPanel(panel);
        panel->SetPageCount(3);
        panel->SetPage(2);
    }
    void Relayout(int32_t orientation) override
    {
        CDialogForm::Relayout(orientation);
        m_text->SetBounds(ScaleX(8), ScaleY(8), ContentPanel()->Width() - ScaleX(16), ScaleY(20));
    }
    std::vector<platform::PixelRect> TextBoxes() const
    {
        std::vector<platform::PixelRect> boxes;
        for (const CControl* control : {static_cast<const CControl*>(CaptionLabel()),
                                        static_cast<const CControl*>(PageLabel()), static_cast<const CControl*>(m_text)}) {
            const platform::PixelPoint o = control->GetOrigin();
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
        DialogBench bench(row.shape);
        GoldenDialog form(row.kind);
        form.SetVisible(true);
        PumpQueuedMessages();
        ExpectScreenMatchesGolden(platform::ScreenSurface(), row.name, form.TextBoxes());
    }
}

} // namespace
