// UIGolden: the labels form on the headless screen in day and night colours,
// portrait, landscape and square, at 192 and 96 dpi, against the pictures in
// tests/fixtures/ui/ (tools/update-golden.sh ui rewrites them).
#include "tests/UI/GoldenScreen.h"
#include "tests/UI/LabelsForm.h"
#include "tests/UI/ToolkitFixture.h"

#include "platform/WindowSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Draws two forms on headless screens of several shapes and compares each with a day and a night
// picture. Both tests take the same path for every shape: bring up a toolkit, show the form, pump
// the queue so that it paints, compare, switch the colour scheme to night, repaint and compare
// again. The shape's name becomes part of the picture's file name. Each form supplies the boxes
// where text is drawn and the comparison is tolerant; all other pixels must match exactly.
struct ShapeRow {
    const char* name;
    ScreenShape shape;
};
// Each shape comes at two densities with the same physical size: 480 x 640 at 192 dpi and 240 x
// 320 at 96 dpi are both 2.5 inches wide. With a day and a night picture for each, the six rows
// need twelve golden files, such as labels-portrait-192-day.png.
constexpr ShapeRow kShapes[] = {
    {"portrait-192", {480, 640, 192}}, {"portrait-96", {240, 320, 96}},
    {"landscape-192", {640, 480, 192}}, {"landscape-96", {320, 240, 96}},
    {"square-192", {480, 480, 192}},   {"square-96", {240, 240, 96}},
};

// Window coordinates pass for screen coordinates here because LabelsForm::Relayout places the form
// at 0, 0. A box covers the whole label, so its background colour is compared with the tolerance
// too.
std::vector<platform::PixelRect> TextBoxes(const LabelsForm& form)
{
    std::vector<platform::PixelRect> boxes;
    for (const CLabel* label : form.Labels()) {
        const platform::PixelPoint o = label->GetOrigin();
        boxes.push_back({o.x, o.y, o.x + label->Width(), o.y + label->Height()});
    }
    return boxes;
}

TEST(UIGolden, LabelsFormDayAndNight)
{
    for (const ShapeRow& row : kShapes) {
        SCOPED_TRACE(row.name);
        // The toolkit is declared before the form, so the form goes first at the end of each pass,
        // before the library is finalized.
        ScopedToolkit toolkit(row.shape);
        LabelsForm form;
        // Registered before the first paint, so the day picture already shows the colours under
        // the scheme. ControlsDayAndNight registers only after its day picture.
        form.RegisterColours();
        form.SetVisible(true);
        PumpQueuedMessages();
        ExpectScreenMatchesGolden(platform::ScreenSurface(), std::string("labels-") + row.name + "-day",
                                  TextBoxes(form));
        ColourScheme->SetNightMode(true);
        ColourScheme->SetMode(CColourScheme::kModeNight);
        // Invalidate asks for a repaint and the pump carries it out; the comparison reads the
        // composed screen, so both must come before it.
        form.Invalidate();
        PumpQueuedMessages();
        ExpectScreenMatchesGolden(platform::ScreenSurface(), std::string("labels-") + row.name + "-night",
                                  TextBoxes(form));
        // Back to day while the form, whose colour fields were registered by address, still
        // exists.
        ColourScheme->SetNightMode(false);
        ColourScheme->SetMode(CColourScheme::kModeDay);
    }
}

} // namespace

// ---- the controls --------------------------------------------------------------------------

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvCheckBox.h"
#include "QvLibC/UI/QvCheckList.h"
#include "QvLibC/UI/QvCheckListRow.h"
#include "QvLibC/UI/QvFlowPanel.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvPictureDrawing.h"
#include "QvLibC/UI/QvProgressBar.h"
#include "QvLibC/UI/QvScrollBar.h"

#include <filesystem>

namespace {

// Every control of the toolkit on one form, laid out in reference pixels.
class ControlsForm : public CWindow {
public:
    // Needs the library up and GUIFolder set, because the pictures are loaded right here. The
    // controls get their positions later, in Relayout, except for the two check boxes, which are
    // sized here and handed to the flow panel.
    ControlsForm() : CWindow(CStr("Controls"), nullptr), m_font(CStr("Tahoma"), 8, 0)
    {
        // Loaded before the check boxes are made, since those receive plain pointers to the
        // pictures. Both boxes share the same three.
        m_unchecked = LoadPicture(GUIPicturePath("btn_check_unchecked.bmp"));
        m_checked = LoadPicture(GUIPicturePath("btn_check_checked.bmp"));
        m_mixed = LoadPicture(GUIPicturePath("btn_check_mixed.bmp"));
        m_button = new CButton(this, CStr("Position"), &m_font);
        m_button->LoadBitmap(GUIPicturePath("btn_gps_position.bmp"));
        m_button->LoadIcon(GUIPicturePath("img_overlay_dialog.bmp"));
        m_plain = new CButton(this, CStr("Start"), CStr("Stop"), &m_font);
        m_plain->State = 2;
        m_panel = new CFlowPanel(this);
        // The check boxes are made without a parent; they join the form through the panel's
        // AddGroup below. Values 1 and 2 put the two boxes in different states, so one picture
        // covers both.
        m_box = new CCheckBox(CStr("Track"), &m_font, m_unchecked.get(), m_checked.get(), m_mixed.get());
        m_box->Value = 1;
        m_mixedBox = new CCheckBox(CStr("Log"), &m_font, m_unchecked.get(), m_checked.get(), m_mixed.get());
        m_mixedBox->Value = 2;
        // The width of 10 is in raw pixels at either density, while the height follows the scale.
        m_box->SetBounds(0, 0, 10, ScaleY(16));
        m_mixedBox->SetBounds(0, 0, 10, ScaleY(16));
        m_panel->AddGroup(0, m_box, m_mixedBox, nullptr);
        m_panel->AddItem(1, ScaleY(10), true);
        m_image = new CImage(this, GUIPicturePath("img_mt_warning.bmp"));
        m_progress = new CProgressBar(this);
        m_progress->Position = 40;
        m_scroll = new CScrollBar(this);
        m_scroll->SetHorizontal(true);
        m_list = new CCheckList(this, ScaleY(22), &m_font);
        // The rows are added between BeginUpdate and EndUpdate; a further row for this list
        // belongs inside the pair. The last text is the long one, to show how a row treats a
        // caption of that length.
        m_list->BeginUpdate();
        for (const char* text : {"Wadden Sea", "Marsdiep", "IJsselmeer", "Texelstroom, a long name of a chart"}) {
            auto* row = new CCheckListRow(m_list);
            row->Text = CStr(text);
            m_list->AddRow(row);
        }
        m_list->EndUpdate();
    }

    // With a scale of one the bands from top to bottom are 22 to 76, 80 to 114, 118 to 128, 132 to
    // 144 and 150 to 250. They must not overlap: a button, panel or list that reached over the
    // image, the progress bar or the scroll bar would bring their pixels under the text tolerance.
    void Relayout(int32_t orientation) override
    {
        CWindow::Relayout(orientation);
        const int32_t rw = GlobalScreenMetrics->ReferenceWidth;
        m_button->SetBounds(ScaleX(4), ScaleY(22), ScaleX(70), ScaleY(54));
        m_plain->SetBounds(ScaleX(80), ScaleY(22), ScaleX(70), ScaleY(24));
        m_image->SetBounds(ScaleX(160), ScaleY(22), ScaleX(40), ScaleY(40));
        m_panel->SetBounds(ScaleX(0), ScaleY(80), ScaleX(rw), ScaleY(34));
        // Taking 8 off the reference width leaves a margin of 4 on both sides: for a width of 240
        // the bar runs from 4 to 236.
        m_progress->SetBounds(ScaleX(4), ScaleY(118), ScaleX(rw - 8), ScaleY(10));
        m_scroll->SetBounds(ScaleX(4), ScaleY(132), ScaleX(rw - 8), ScaleY(12));
        m_list->SetBounds(ScaleX(4), ScaleY(150), ScaleX(rw - 8), ScaleY(100));
    }

    // Collects the address of each colour field first and registers them all in one loop at the
    // end. The scheme is given pointers into the form and its controls, so the fields must stay
    // where they are while it uses them.
    void RegisterColours()
    {
        std::vector<uint32_t*> colours = {&BackgroundColour, &FrameColour, &m_panel->BackgroundColour,
                                          &m_progress->BackgroundColour, &m_progress->BarColour,
                                          &m_image->BackgroundColour, &m_image->FrameColour,
                                          &m_list->BackgroundColour, &m_list->HighlightColour,
                                          &TitleLabel()->BackgroundColour, &TitleLabel()->TextColour};
        for (CButton* button : {m_button, m_plain})
            for (uint32_t* colour : {&button->FaceColour, &button->FrameColour, &button->TextColour})
                colours.push_back(colour);
        for (CCheckBox* box : {m_box, m_mixedBox})
            for (uint32_t* colour : {&box->BackgroundColour, &box->TextColour}) colours.push_back(colour);
        // The scroll bar, its thumb and its two arrows are all treated as CImage. The way through
        // CControl gives the list one type, but the cast back is unchecked, so a part added here
        // must really derive from CImage.
        for (CControl* part : {static_cast<CControl*>(m_scroll), static_cast<CControl*>(m_scroll->Thumb()),
                               static_cast<CControl*>(m_scroll->FirstArrow()),
                               static_cast<CControl*>(m_scroll->SecondArrow())}) {
            auto* image = static_cast<CImage*>(part);
            colours.push_back(&image->BackgroundColour);
            colours.push_back(&image->FrameColour);
        }
        // Covers the rows present at the time of the call; a row added later would have to be
        // registered separately.
        for (int32_t i = 0; i < m_list->RowCount(); ++i) {
            colours.push_back(&m_list->Row(i)->BackgroundColour);
            colours.push_back(&m_list->Row(i)->TextColour);
        }
        for (uint32_t* colour : colours) ColourScheme->RegisterColour(colour);
    }

    // The image, the progress bar and the scroll bar are left out on purpose of exactness: their
    // pixels must match the golden picture one for one. The panel and the list count as whole
    // boxes, so the check pictures and row backgrounds in them fall under the tolerance.
    std::vector<platform::PixelRect> TextBoxes() const
    {
        std::vector<platform::PixelRect> boxes;
        // The list type is spelled out because the pointers have different classes, from which no
        // common type could be deduced.
        for (const CControl* control :
             std::initializer_list<const CControl*>{TitleLabel(), m_button, m_plain, m_panel, m_list}) {
            const platform::PixelPoint o = control->GetOrigin();
            boxes.push_back({o.x, o.y, o.x + control->Width(), o.y + control->Height()});
        }
        return boxes;
    }

private:
    CFont m_font;
    std::unique_ptr<CBmp32> m_unchecked, m_checked, m_mixed;      // borrowed by the check boxes
    // Plain pointers that this class does not delete: the controls hang below the form, directly
    // or through the flow panel.
    CButton* m_button = nullptr;
    CButton* m_plain = nullptr;
    CFlowPanel* m_panel = nullptr;
    CCheckBox* m_box = nullptr;
    CCheckBox* m_mixedBox = nullptr;
    CImage* m_image = nullptr;
    CProgressBar* m_progress = nullptr;
    CScrollBar* m_scroll = nullptr;
    CCheckList* m_list = nullptr;
};

TEST(UIGolden, ControlsDayAndNight)
{
    // Portrait only: the list ends at 250 reference pixels, which fits a height of 320 but not the
    // 240 of the landscape shape.
    constexpr ShapeRow kControlShapes[] = {{"portrait-192", {480, 640, 192}}, {"portrait-96", {240, 320, 96}}};
    for (const ShapeRow& row : kControlShapes) {
        SCOPED_TRACE(row.name);
        ScopedToolkit toolkit(row.shape);
        // Made anew in each pass, as every toolkit has a device root of its own. The link and
        // GUIFolder must both be in place before the form is constructed.
        std::filesystem::create_directory_symlink(std::string(QV_SOURCE_DIR) + "/resources/GUI",
                                                  toolkit.Device().Host("GUI"));
        GUIFolder = CStr("\\GUI\\");
        {
            // The inner block destroys the form before GUIFolder is cleared and the toolkit goes
            // down.
            ControlsForm form;
            form.SetVisible(true);
            PumpQueuedMessages();
            ExpectScreenMatchesGolden(platform::ScreenSurface(), std::string("controls-") + row.name + "-day",
                                      form.TextBoxes());
            // Night: every colour of the form and its controls under the scheme.
            form.RegisterColours();
            ColourScheme->SetNightMode(true);
            ColourScheme->SetMode(CColourScheme::kModeNight);
            // The day picture is already on the screen, so the form has to be painted again before
            // the night comparison.
            form.Invalidate();
            PumpQueuedMessages();
            ExpectScreenMatchesGolden(platform::ScreenSurface(), std::string("controls-") + row.name + "-night",
                                      form.TextBoxes());
            ColourScheme->SetNightMode(false);
            ColourScheme->SetMode(CColourScheme::kModeDay);
        }
        // GUIFolder is a global that outlives the toolkit, so it is emptied at the end of each
        // pass rather than left pointing at this device's folder.
        GUIFolder = CStr();
    }
}

} // namespace
