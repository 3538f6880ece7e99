/*
 * Shows the view settings as working copies and applies them when the modal run ends with OK.
 * Build fills the copies from the settings and makes the controls, Lay hands the controls to a
 * flow panel, and SetTrackingCaption puts the mode's name on the tracking button. While the form
 * runs, the tap and check handlers change the copies alone. Apply then writes the copies to the
 * chart view and the settings and refreshes the main window.
 */
#include "handheld/wnd/ViewSettingsForm.h"

#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/TrackingModePicker.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvCheckBox.h"
#include "QvLibC/UI/QvFlowPanel.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPictureDrawing.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <iterator>

// These four texts are visible to other sources through the extern declarations in the header;
// without those, a const at namespace scope would be local to this one.
const CLanguageText kViewSettingsCaption = {{"View", "Beeld", "Ansicht", "", "", "", "", ""}};
const CLanguageText kViewTrackingPickerCaption = {
    {"GPS tracking menu", "GPS volgen menu", "GPS folgen Men\xFC", "", "", "", "", ""}};
const CLanguageText kViewNoTracking = {{"No tracking", "Niet volgen", "Nicht folgen", "", "", "", "", ""}};
const CLanguageText kViewChartUpTracking = {
    {"Chart Up tracking", "Chart Up volgen", "Chart Up folgen", "", "", "", "", ""}};

namespace {

const CLanguageText kViewTrackingLabel = {{"GPS tracking", "GPS volgen", "GPS folgen", "", "", "", "", ""}};
const CLanguageText kViewZoomBox = {
    {"Enable 100% zoom", "Zet 100% zoom aan", "100% Zoom einschalten", "", "", "", "", ""}};
const CLanguageText kViewTrackBox = {{"Show track", "Toon traject", "Spur anzeigen", "", "", "", "", ""}};
const CLanguageText kViewScaleBox = {{"Show scale", "Toon schaal", "Skala anzeigen", "", "", "", "", ""}};
const CLanguageText kViewNorthArrowBox = {
    {"Show north arrow", "Toon noordpijl", "Nordpfeil anzeigen", "", "", "", "", ""}};
const CLanguageText kViewCourseUpTracking = {
    {"Course Up tracking", "Course Up volgen", "Course Up folgen", "", "", "", "", ""}};
const CLanguageText kViewLegUpTracking = {{"Leg Up tracking", "Leg Up volgen", "Leg Up folgen", "", "", "", "", ""}};
const CLanguageText kViewNorthUpTracking = {
    {"North Up tracking", "North Up volgen", "North Up folgen", "", "", "", "", ""}};

// Heights in vertical reference pixels.
constexpr int32_t kViewTrackingRowHeight = 30;
constexpr int32_t kViewCheckBoxHeight = 25;

// Indexed by CNavChartView::Tracking; null: no name, the caption stays.
const CLanguageText* const kViewTrackingModeNames[] = {
    &kViewNoTracking,         // tmNone
    nullptr,                  // tmFollow
    &kViewChartUpTracking,    // tmChartUp
    &kViewCourseUpTracking,   // tmCourseUp
    nullptr,                  // tmHeadUp
    &kViewLegUpTracking,      // tmLegUp
    &kViewNorthUpTracking,    // tmNorthUp
    nullptr,                  // tmWindUp
};

CViewSettingsForm& ViewFormOf(CControl* form)
{
    return *static_cast<CViewSettingsForm*>(form);
}

// Makes a check box set to the given value; the caller must put it in a panel, which then owns it.
// The font and pictures are borrowed and have to outlive the box.
CCheckBox* NewViewCheckBox(const CLanguageText& caption, CFont* font, CBmp32* checked, CBmp32* unchecked,
                           CBmp32* mixed, bool value, CCheckBoxHandler onCheck)
{
    // CCheckBox takes the unchecked picture before the checked one, the reverse of this function's
    // parameters.
    auto* box = new CCheckBox(GetLanguageString(caption), font, unchecked, checked, mixed);
    box->Value = value ? 1 : 0;
    box->OnCheck = onCheck;
    return box;
}

}  // namespace

const CLanguageText* ViewTrackingModeName(int32_t mode)
{
    constexpr int32_t count = static_cast<int32_t>(std::size(kViewTrackingModeNames));
    // The range test comes first, as the mode may come from the stored settings: the table has 8
    // entries, so -1 and 8 give null, like the modes without a name.
    return mode >= 0 && mode < count ? kViewTrackingModeNames[mode] : nullptr;
}

CViewSettingsForm::CViewSettingsForm(const CStr& caption, CWindow* owner, CMainWindow& window)
    : CViewSettingsForm(caption, owner, window, NoModalLoop{})
{
    // The delegated constructor has finished the form by now. Any result other than kModalOK skips
    // Apply, and the copies go away with the form.
    if (ShowModal() == kModalOK) Apply();
}

CViewSettingsForm::CViewSettingsForm(const CStr& caption, CWindow* owner, CMainWindow& window, NoModalLoop)
    : CDialogForm(caption, DialogKind::CloseOK, owner), m_window(window),
      m_font(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold)),
      m_checkedImage(LoadPicture(GUIPicturePath("btn_check_checked.bmp"))),
      m_uncheckedImage(LoadPicture(GUIPicturePath("btn_check_unchecked.bmp"))),
      m_mixedImage(LoadPicture(GUIPicturePath("btn_check_mixed.bmp")))
{
    // The order matters: Lay uses the controls that Build makes, and SetTrackingCaption needs both
    // the button and the mode copy.
    Build();
    Lay();
    SetTrackingCaption();
}

CViewSettingsForm::~CViewSettingsForm()
{
    // The controls borrow the font and the pictures: the panel that owns
    // them goes first.
    SetContentPanel(nullptr);
}

void CViewSettingsForm::Build()
{
    // The copies are read before the controls are made, because the check boxes take their first
    // value from them.
    const CSettings& settings = m_window.Settings();
    m_trackingMode = settings.TrackingMode;
    m_zoom = settings.TrackingZoom100;
    m_drawScale = settings.DrawScale;
    m_drawCompassNeedle = settings.DrawCompassNeedle;
    m_drawTrack = settings.DrawTrack;

    CFont* font = m_font.get();
    m_trackingLabel = new CLabel(nullptr, GetLanguageString(kViewTrackingLabel), font);
    // Made without a text; SetTrackingCaption fills it in once the form is laid out.
    m_trackingButton = new CButton(nullptr, CStr(), font);
    m_trackingButton->OnClick = &OnTracking;
    CBmp32* checked = m_checkedImage.get();
    CBmp32* unchecked = m_uncheckedImage.get();
    CBmp32* mixed = m_mixedImage.get();
    m_zoomBox = NewViewCheckBox(kViewZoomBox, font, checked, unchecked, mixed, m_zoom, &OnCheck);
    m_trackBox = NewViewCheckBox(kViewTrackBox, font, checked, unchecked, mixed, m_drawTrack, &OnCheck);
    m_scaleBox = NewViewCheckBox(kViewScaleBox, font, checked, unchecked, mixed, m_drawScale, &OnCheck);
    m_northArrowBox =
        NewViewCheckBox(kViewNorthArrowBox, font, checked, unchecked, mixed, m_drawCompassNeedle, &OnCheck);
}

void CViewSettingsForm::Lay()
{
    // The null pointer ends the list of controls, here and in the AddGroup calls below; without it
    // the callee could not tell where the list stops.
    SetControlsHeight(ScaleY(kViewTrackingRowHeight), m_trackingLabel, m_trackingButton, nullptr);
    SetControlsHeight(ScaleY(kViewCheckBoxHeight), m_zoomBox, m_trackBox, m_scaleBox, m_northArrowBox, nullptr);
    auto* panel = new CFlowPanel(this);
    // From here the panel is the form's content, and the destructor removes it with
    // SetContentPanel(nullptr).
    SetContentPanel(panel);
    // Priorities: a page preferably breaks before the drawing switches.
    panel->AddGroup(0, m_trackingLabel, m_trackingButton, nullptr);
    panel->AddGroup(0, m_zoomBox, nullptr);
    panel->AddItem(1, ScaleY(10), true);
    panel->AddGroup(2, m_trackBox, nullptr);
    panel->AddGroup(2, m_scaleBox, nullptr);
    panel->AddGroup(2, m_northArrowBox, nullptr);
}

void CViewSettingsForm::SetTrackingCaption()
{
    // A mode without a name, such as 1, leaves the caption untouched.
    if (const CLanguageText* name = ViewTrackingModeName(m_trackingMode))
        m_trackingButton->SetCaption(GetLanguageString(*name));
}

void CViewSettingsForm::Apply()
{
    CMainWindow& window = m_window;
    CSettings& settings = window.Settings();
    CNavChartView& view = window.View();
    // Read before the first setter, so that the closing TellIfSettingsNotSaved covers the writes
    // of this whole run.
    const uint32_t failedBefore = settings.FailedWrites();
    // The tracking mode goes to the live view and to the settings, and both must be given the same
    // value: the view acts on its own copy, while the next opening of this form reads the
    // settings. The layout and the status icons are refreshed after both have it.
    view.EditTracking([&](auto& tracking) { tracking.TrackingMode = CNavChartView::Tracking(m_trackingMode); });
    settings.SetTrackingMode(m_trackingMode);
    window.UpdateLayout();
    window.UpdateStatusIcons();

    // The zoom flag follows the same steps as a second change of its own, so the layout and icons
    // are refreshed once for the mode and once for the zoom.
    view.EditTracking([&](auto& tracking) { tracking.ZoomFlag = m_zoom; });
    settings.SetTrackingZoom100(m_zoom);
    window.UpdateLayout();
    window.UpdateStatusIcons();

    // The three drawing switches are stored in the settings without a direct edit of the view.
    // ApplyViewSettings therefore has to come after them.
    settings.SetDrawTrack(m_drawTrack);
    settings.SetDrawCompassNeedle(m_drawCompassNeedle);
    settings.SetDrawScale(m_drawScale);
    window.ApplyViewSettings();
    window.TellIfSettingsNotSaved(failedBefore);
}

void CViewSettingsForm::OnTracking(CControl* form, CControl*, int32_t, int32_t)
{
    CViewSettingsForm& view = ViewFormOf(form);
    {
        // Picks into the copy only: nothing is applied before OK.
        CTrackingModePicker picker(GetLanguageString(kViewTrackingPickerCaption), &view, view.m_trackingMode);
    }
    // Runs after a closed picker too; the mode is then unchanged, so the button gets the same name
    // again.
    view.SetTrackingCaption();
}

void CViewSettingsForm::OnCheck(CControl* form, CCheckBox* box, int32_t, int32_t, bool)
{
    // Pairs a check box member with the copy it controls, both as member pointers, so that one
    // handler serves the four boxes.
    struct BoxCopy {
        CCheckBox* CViewSettingsForm::*box;
        bool CViewSettingsForm::*copy;
    };
    // A new check box that uses OnCheck needs a row here, or its ticks never reach a copy and
    // Apply writes the old value.
    static constexpr BoxCopy kBoxCopies[] = {
        {&CViewSettingsForm::m_zoomBox, &CViewSettingsForm::m_zoom},
        {&CViewSettingsForm::m_trackBox, &CViewSettingsForm::m_drawTrack},
        {&CViewSettingsForm::m_scaleBox, &CViewSettingsForm::m_drawScale},
        {&CViewSettingsForm::m_northArrowBox, &CViewSettingsForm::m_drawCompassNeedle},
    };
    CViewSettingsForm& view = ViewFormOf(form);
    // The box is recognised by its address, so one row matches. The copy follows the box's Value
    // and not the handler's last argument; any value other than 0 counts as on.
    for (const BoxCopy& row : kBoxCopies)
        if (view.*row.box == box) view.*row.copy = box->Value != 0;
}
