// RegionalSettingsForm.h: the modal form for the program's language, the
// UTC offset of displayed times and the display units (small distance,
// large distance, speed), with three presets (nautical, US, metric) that
// also set the depth unit, which the form does not show.
//
// The units and the UTC offset are working copies; they reach the settings
// record only when the form is left with OK. The language is the exception:
// the language picker switches the whole program at once, so the form
// relabels itself in the new language; OK saves it, any other end switches
// back to the language the program had when the form opened.
//
// The constructor builds the form, runs it modally and, when the run has
// ended, stores (OK) or switches the language back; the opener deletes the
// form at once. Storing there rather than in the destructor lets a failed
// registry write leave as CException instead of ending the program from a
// destructor. It edits the main window's settings and
// shows them there. Unit ids are those of QvUnitTable.h;
// the UTC offset is in minutes added to UTC. Texts Windows-1252.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/UI/QvDialogForm.h"

#include <cstdint>
#include <memory>

class CButton;
class CFont;
class CLabel;
class CMainWindow;

extern const CLanguageText kRegionalSettingsCaption;
extern const CLanguageText kRegionalLanguagePickerCaption;
extern const CLanguageText kRegionalUTCOffsetPickerCaption;
extern const CLanguageText kRegionalSmallDistanceCaption;
extern const CLanguageText kRegionalLargeDistanceCaption;
extern const CLanguageText kRegionalSpeedCaption;

// The offset as the form and the UTC offset picker show it: the hours and
// two-digit minutes of |minutes| ("h:nn" through FormatDateTime), "+" before
// a positive and "-" before a negative offset; 0 is "0:00".
CStr FormatUTCOffset(int32_t minutes);

class CRegionalSettingsForm : public CDialogForm {
public:
    enum class Preset { Nautical, US, Metric };

    // Returns when the form has closed and its result has been applied.
    CRegionalSettingsForm(const CStr& caption, CWindow* owner, CMainWindow& window);
    // Builds the form without running it; nothing is stored or switched
    // back (tests).
    struct NoModalLoop {};
    CRegionalSettingsForm(const CStr& caption, CWindow* owner, CMainWindow& window, NoModalLoop);
    ~CRegionalSettingsForm() override;

    // ---- the working values, read and set by the pickers
    UnitId DistanceUnit() const { return m_distanceUnit; }
    void SetDistanceUnit(UnitId unit) { m_distanceUnit = unit; }
    UnitId SmallDistanceUnit() const { return m_smallDistanceUnit; }
    void SetSmallDistanceUnit(UnitId unit) { m_smallDistanceUnit = unit; }
    UnitId SpeedUnit() const { return m_speedUnit; }
    void SetSpeedUnit(UnitId unit) { m_speedUnit = unit; }
    int32_t UTCOffset() const { return m_utcOffset; }
    void SetUTCOffset(int32_t minutes) { m_utcOffset = minutes; }
    UnitId DepthUnit() const { return m_depthUnit; }
    int32_t OpeningLanguage() const { return m_openingLanguage; }

    // All four units of a preset at once, then the texts.
    void ApplyPreset(Preset preset);
    // Caption, labels and button captions from the working values in the
    // current language.
    void SetTexts();

    CButton* LanguageButton() const { return m_languageButton; }
    CButton* UTCOffsetButton() const { return m_utcOffsetButton; }
    CButton* SmallDistanceButton() const { return m_smallDistanceButton; }
    CButton* LargeDistanceButton() const { return m_largeDistanceButton; }
    CButton* SpeedButton() const { return m_speedButton; }
    CButton* NauticalButton() const { return m_nauticalButton; }
    CButton* USButton() const { return m_usButton; }
    CButton* MetricButton() const { return m_metricButton; }
    CLabel* LanguageLabel() const { return m_languageLabel; }
    CLabel* UTCOffsetLabel() const { return m_utcOffsetLabel; }
    CLabel* SmallDistanceLabel() const { return m_smallDistanceLabel; }
    CLabel* LargeDistanceLabel() const { return m_largeDistanceLabel; }
    CLabel* SpeedLabel() const { return m_speedLabel; }

private:
    void Build();
    void Lay();
    // OK: language, units and UTC offset to the settings, the main window
    // and the GPS clock; otherwise the opening language again.
    void Conclude();
    void Store();

    // Runs the picker on this form with the caption in the current
    // language, then sets the texts from what it changed.
    template <typename Picker>
    static void RunPicker(CControl* form, const CLanguageText& caption);
    static void OnLanguage(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnUTCOffset(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnSmallDistance(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnLargeDistance(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnSpeed(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnNautical(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnUS(CControl* form, CControl* control, int32_t x, int32_t y);
    static void OnMetric(CControl* form, CControl* control, int32_t x, int32_t y);

    // Controls: owned by the content panel (a flow panel), which the form
    // deletes before the font they borrow.
    CButton* m_largeDistanceButton = nullptr;
    CButton* m_smallDistanceButton = nullptr;
    CButton* m_languageButton = nullptr;
    CButton* m_metricButton = nullptr;
    CButton* m_nauticalButton = nullptr;
    CButton* m_speedButton = nullptr;
    CButton* m_usButton = nullptr;
    CButton* m_utcOffsetButton = nullptr;
    CMainWindow& m_window;
    std::unique_ptr<CFont> m_font;
    CLabel* m_languageLabel = nullptr;
    CLabel* m_smallDistanceLabel = nullptr;
    CLabel* m_largeDistanceLabel = nullptr;
    CLabel* m_speedLabel = nullptr;
    CLabel* m_utcOffsetLabel = nullptr;
    int32_t m_openingLanguage = LanguageEnglish;
    UnitId m_depthUnit = kUnitMetre;
    UnitId m_distanceUnit = kUnitKilometre;
    UnitId m_smallDistanceUnit = kUnitMetre;
    UnitId m_speedUnit = kUnitMetrePerSecond;
    int32_t m_utcOffset = 0;                      // minutes
};
