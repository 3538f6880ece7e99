/*
 * Edits the language, the UTC offset and the display units. The units and the offset are working
 * copies that reach the settings, the chart view and the GPS clock only on OK, whereas a language
 * choice takes effect at once and is taken back on any other ending. The pickers and the preset
 * buttons change the copies, after which SetTexts rewrites every text from them. The public
 * constructor does the whole round: it builds, shows, and then stores or reverts.
 */
#include "handheld/wnd/RegionalSettingsForm.h"

#include "handheld/wnd/AppStart.h"
#include "handheld/wnd/UnitPicker.h"
#include "handheld/wnd/LanguagePicker.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/UTCOffsetPicker.h"

#include "QvLibC/Base/QvFormatDateTime.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFlowPanel.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <string>

const CLanguageText kRegionalSettingsCaption = {
    {"Regional settings", "Landinstellingen", "L\xE4ndereinstellungen", "", "", "", "", ""}};
const CLanguageText kRegionalLanguagePickerCaption = {
    {"Choose language", "Kies taal", "W\xE4hle Sprache", "", "", "", "", ""}};
const CLanguageText kRegionalUTCOffsetPickerCaption = {
    {"UTC offset", "UTC-verschil", "UTC Differenz", "", "", "", "", ""}};
const CLanguageText kRegionalSmallDistanceCaption = {
    {"Small distance", "Kleine afstand", "Kleine Abstand", "", "", "", "", ""}};
// The German literal is split because a hex escape takes in every hex digit that follows: unsplit,
// the "e" would become part of the character code.
const CLanguageText kRegionalLargeDistanceCaption = {
    {"Large distance", "Grote afstand", "Gro\xDF" "e Abstand", "", "", "", "", ""}};
const CLanguageText kRegionalSpeedCaption = {{"Speed", "Snelheid", "Geschwindigkeit", "", "", "", "", ""}};

namespace {

const CLanguageText kRegionalLanguageLabel = {{"Language", "Taal", "Sprache", "", "", "", "", ""}};
const CLanguageText kRegionalUTCOffsetLabel = {{"UTC Offset", "UTC-verschil", "UTC Differenz", "", "", "", "", ""}};
const CLanguageText kRegionalNautical = {{"Nautical", "Nautisch", "Nautisch", "", "", "", "", ""}};
const CLanguageText kRegionalUS = {{"US", "US", "US", "", "", "", "", ""}};
const CLanguageText kRegionalMetric = {{"Metric", "Metrisch", "Metrisch", "", "", "", "", ""}};

// Every control of the form is this high (vertical reference pixels).
constexpr int32_t kRegionalRowHeight = 30;

// The four units that one preset button sets together. The rows are indexed by the enumerator's
// value, so their order must follow Preset. Depth has no button of its own on the form.
struct RegionalPresetRow {
    UnitId depth;
    UnitId smallDistance;
    UnitId distance;
    UnitId speed;
};
// By CRegionalSettingsForm::Preset. Metric speed is metres per second, the
// unit the settings start with, not kilometres per hour.
constexpr RegionalPresetRow kRegionalPresets[] = {
    {kUnitFoot, kUnitFoot, kUnitNauticalMile, kUnitKnot},                 // nautical
    {kUnitFoot, kUnitFoot, kUnitStatuteMile, kUnitMilePerHour},           // US
    {kUnitMetre, kUnitMetre, kUnitKilometre, kUnitMetrePerSecond},        // metric
};

// The cast holds because these handlers are installed only on this form's own buttons, so the form
// passed in is a CRegionalSettingsForm.
CRegionalSettingsForm& RegionalFormOf(CControl* form)
{
    return *static_cast<CRegionalSettingsForm*>(form);
}

CLabel* NewRegionalLabel(CFont* font)
{
    // Made without a parent: the flow panel takes the control over in Lay.
    auto* label = new CLabel(nullptr, CStr(), font);
    label->Transparent = true;
    label->WordWrap = 1;
    return label;
}

CButton* NewRegionalButton(CFont* font, CControlPointEvent onTap)
{
    auto* button = new CButton(nullptr, CStr(), font);
    button->OnClick = onTap;
    return button;
}

}  // namespace

// Turns minutes into a fraction of a day for the formatter and puts the sign in front: 330 gives
// "+5:30", -210 gives "-3:30", and 0 gives "0:00" without a sign.
CStr FormatUTCOffset(int32_t minutes)
{
    // The formatter prints |days|, so the sign is ours to add.
    const CStr time = FormatDateTime(CStr("h:nn"), static_cast<double>(minutes) / 60.0 / 24.0);
    std::string text;
    if (minutes > 0) text += '+';
    else if (minutes < 0) text += '-';
    text.append(time.View());
    return CStr(std::string_view(text));
}

// Constructing the form is the whole dialog: when this returns, the user has closed it and the
// outcome has been applied. As the delegated constructor has finished by then, an exception out of
// the modal loop still runs the destructor, which releases the controls before the font.
CRegionalSettingsForm::CRegionalSettingsForm(const CStr& caption, CWindow* owner, CMainWindow& window)
    : CRegionalSettingsForm(caption, owner, window, NoModalLoop{})
{
    ShowModal();
    Conclude();
}

// Builds the form complete with its texts but leaves showing and concluding it to the caller.
CRegionalSettingsForm::CRegionalSettingsForm(const CStr& caption, CWindow* owner, CMainWindow& window, NoModalLoop)
    : CDialogForm(caption, DialogKind::CloseOK, owner), m_window(window),
      m_font(std::make_unique<CFont>(CStr("Arial"), 8, kFontBold))
{
    // Build comes first, since the other two steps use the controls and values it sets.
    Build();
    Lay();
    SetTexts();
}

CRegionalSettingsForm::~CRegionalSettingsForm()
{
    // The controls borrow the font: the panel that owns them goes first.
    SetContentPanel(nullptr);
}

void CRegionalSettingsForm::Build()
{
    CFont* font = m_font.get();
    m_languageLabel = NewRegionalLabel(font);
    m_utcOffsetLabel = NewRegionalLabel(font);
    m_smallDistanceLabel = NewRegionalLabel(font);
    m_largeDistanceLabel = NewRegionalLabel(font);
    m_speedLabel = NewRegionalLabel(font);
    m_languageButton = NewRegionalButton(font, &OnLanguage);
    m_utcOffsetButton = NewRegionalButton(font, &OnUTCOffset);
    m_smallDistanceButton = NewRegionalButton(font, &OnSmallDistance);
    m_largeDistanceButton = NewRegionalButton(font, &OnLargeDistance);
    m_speedButton = NewRegionalButton(font, &OnSpeed);
    m_nauticalButton = NewRegionalButton(font, &OnNautical);
    m_usButton = NewRegionalButton(font, &OnUS);
    m_metricButton = NewRegionalButton(font, &OnMetric);

    // Remembered because the language picker changes the program's current language while the form
    // is still open; Conclude goes back to this one unless the form ends with OK.
    m_openingLanguage = CurrentLanguage();
    const CSettings& settings = m_window.Settings();
    m_depthUnit = settings.UnitDepth;
    m_distanceUnit = settings.UnitDistance;
    m_smallDistanceUnit = settings.UnitDistanceSmall;
    m_speedUnit = settings.UnitSpeed;
    m_utcOffset = settings.UTCOffset;
}

void CRegionalSettingsForm::Lay()
{
    // The null pointer ends the variable argument list; a control added to the form belongs before
    // it.
    SetControlsHeight(ScaleY(kRegionalRowHeight), m_languageLabel, m_utcOffsetLabel, m_smallDistanceLabel,
                      m_largeDistanceLabel, m_speedLabel, m_languageButton, m_utcOffsetButton,
                      m_smallDistanceButton, m_largeDistanceButton, m_speedButton, m_nauticalButton, m_usButton,
                      m_metricButton, nullptr);
    auto* panel = new CFlowPanel(this);
    SetContentPanel(panel);
    // Priorities: a page preferably breaks before the units section.
    panel->AddGroup(0, m_languageLabel, m_languageButton, nullptr);
    panel->AddGroup(0, m_utcOffsetLabel, m_utcOffsetButton, nullptr);
    panel->AddItem(1, ScaleY(10), true);
    panel->AddGroup(2, m_smallDistanceLabel, m_smallDistanceButton, nullptr);
    panel->AddGroup(2, m_largeDistanceLabel, m_largeDistanceButton, nullptr);
    panel->AddGroup(2, m_speedLabel, m_speedButton, nullptr);
    panel->AddItem(2, ScaleY(5), false);
    panel->AddGroup(2, m_usButton, m_metricButton, nullptr);
    panel->AddGroup(2, m_nauticalButton, nullptr);
}

// Writes all texts, labels included, because a language pick changes every one of them and not
// just the button that was tapped.
void CRegionalSettingsForm::SetTexts()
{
    SetCaption(GetLanguageString(kRegionalSettingsCaption));
    m_languageLabel->SetText(GetLanguageString(kRegionalLanguageLabel));
    m_utcOffsetLabel->SetText(GetLanguageString(kRegionalUTCOffsetLabel));
    m_smallDistanceLabel->SetText(GetLanguageString(kRegionalSmallDistanceCaption));
    m_largeDistanceLabel->SetText(GetLanguageString(kRegionalLargeDistanceCaption));
    m_speedLabel->SetText(GetLanguageString(kRegionalSpeedCaption));
    // Languages count from 1 and the names from 0, so language 2 is LanguageNames[1].
    m_languageButton->SetCaption(CStr(LanguageNames[CurrentLanguage() - 1]));
    m_utcOffsetButton->SetCaption(FormatUTCOffset(m_utcOffset));
    m_smallDistanceButton->SetCaption(GetUnitName(m_smallDistanceUnit));
    m_largeDistanceButton->SetCaption(GetUnitName(m_distanceUnit));
    m_speedButton->SetCaption(GetUnitName(m_speedUnit));
    m_nauticalButton->SetCaption(GetLanguageString(kRegionalNautical));
    m_usButton->SetCaption(GetLanguageString(kRegionalUS));
    m_metricButton->SetCaption(GetLanguageString(kRegionalMetric));
}

// Replaces all four working units at once, also those picked singly before. Nothing is stored
// until the form ends with OK.
void CRegionalSettingsForm::ApplyPreset(Preset preset)
{
    const RegionalPresetRow& row = kRegionalPresets[static_cast<int32_t>(preset)];
    m_depthUnit = row.depth;
    m_smallDistanceUnit = row.smallDistance;
    m_distanceUnit = row.distance;
    m_speedUnit = row.speed;
    SetTexts();
}

// The working units and offset need no undoing, as they vanish with the form; only the language
// has already changed outside it.
void CRegionalSettingsForm::Conclude()
{
    if (ModalResult == kModalOK)
        Store();
    else
        SetLanguage(m_openingLanguage);
}

void CRegionalSettingsForm::Store()
{
    CMainWindow& window = m_window;
    CSettings& settings = window.Settings();
    CNavChartView& view = window.View();
    // Taken before the first write, so that the check at the end can tell failures of this round
    // from earlier ones.
    const uint32_t failedBefore = settings.FailedWrites();
    // Saved without a comparison, unlike the units: the current language is already the chosen
    // one.
    SaveLanguage();
    window.RefreshLanguage();
    bool unitsChanged = false;
    // Each unit is written only if it differs. Going from the nautical to the US preset leaves
    // depth and small distance at feet, so just distance and speed are stored, and the texts are
    // updated once. The chart view is handed the two distance units only; depth and speed go to
    // the settings alone.
    if (m_depthUnit != settings.UnitDepth) {
        settings.SetUnitDepth(m_depthUnit);
        unitsChanged = true;
    }
    if (m_smallDistanceUnit != settings.UnitDistanceSmall) {
        settings.SetUnitDistanceSmall(m_smallDistanceUnit);
        view.EditUnits([&](auto& units) { units.SmallDistanceUnit = m_smallDistanceUnit; });
        unitsChanged = true;
    }
    if (m_distanceUnit != settings.UnitDistance) {
        settings.SetUnitDistance(m_distanceUnit);
        view.EditUnits([&](auto& units) { units.DistanceUnit = m_distanceUnit; });
        unitsChanged = true;
    }
    if (m_speedUnit != settings.UnitSpeed) {
        settings.SetUnitSpeed(m_speedUnit);
        unitsChanged = true;
    }
    // The info panel and the simulator panel show values in these units.
    if (unitsChanged) window.UpdateTexts();
    // Written even when unchanged.
    if (GPSClock != nullptr) GPSClock->SetTimeOffset(m_utcOffset);
    // The setting is stored whether or not there is a clock to take the offset.
    settings.SetUTCOffset(m_utcOffset);
    window.TellIfSettingsNotSaved(failedBefore);
}

// Runs one picker on the form. The pickers used here show themselves in their constructor and put
// the choice into the form, so the inner block is the whole dialog, and the picker is gone before
// the texts are rewritten. That happens after a cancelled picker too, and then changes nothing.
template <typename Picker>
void CRegionalSettingsForm::RunPicker(CControl* form, const CLanguageText& caption)
{
    CRegionalSettingsForm& regional = RegionalFormOf(form);
    {
        Picker picker(GetLanguageString(caption), &regional, regional);
    }
    regional.SetTexts();
}

void CRegionalSettingsForm::OnLanguage(CControl* form, CControl*, int32_t, int32_t)
{
    // The rewrite after this picker turns the open form to the new language at once; the main
    // window follows only when Store refreshes it.
    RunPicker<CLanguagePicker>(form, kRegionalLanguagePickerCaption);
}

void CRegionalSettingsForm::OnUTCOffset(CControl* form, CControl*, int32_t, int32_t)
{
    RunPicker<CUTCOffsetPicker>(form, kRegionalUTCOffsetPickerCaption);
}

void CRegionalSettingsForm::OnSmallDistance(CControl* form, CControl*, int32_t, int32_t)
{
    // The row's label text serves as the picker's caption too, as it does for large distance and
    // speed.
    RunPicker<CSmallDistanceUnitPicker>(form, kRegionalSmallDistanceCaption);
}

void CRegionalSettingsForm::OnLargeDistance(CControl* form, CControl*, int32_t, int32_t)
{
    RunPicker<CDistanceUnitPicker>(form, kRegionalLargeDistanceCaption);
}

void CRegionalSettingsForm::OnSpeed(CControl* form, CControl*, int32_t, int32_t)
{
    RunPicker<CSpeedUnitPicker>(form, kRegionalSpeedCaption);
}

// The preset buttons open no picker: a tap changes the working units directly, and the unit
// buttons show them at once.
void CRegionalSettingsForm::OnNautical(CControl* form, CControl*, int32_t, int32_t)
{
    RegionalFormOf(form).ApplyPreset(Preset::Nautical);
}

void CRegionalSettingsForm::OnUS(CControl* form, CControl*, int32_t, int32_t)
{
    RegionalFormOf(form).ApplyPreset(Preset::US);
}

void CRegionalSettingsForm::OnMetric(CControl* form, CControl*, int32_t, int32_t)
{
    RegionalFormOf(form).ApplyPreset(Preset::Metric);
}
