// NavInfoPanel.h: the strip below the chart. It shows one of two label sets:
// course and speed over ground (navigation type 0) or the own ship's
// position (type 1); a tap on it switches the type (the main window's
// handler). Its texts are red while the values are not current: the own
// ship stopped, no fix, the GPS silent or closed (as the boat is drawn).
// Texts are Windows-1252.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/UI/QvImage.h"

#include <cstdint>
#include <memory>

class CFont;
class CLabel;
class CNavBoat;
class CSettings;

extern const CLanguageText kInfoPanelPositionCaption;
// Hemisphere letters of the coordinate texts.
extern const CLanguageText kInfoPanelNorth;
extern const CLanguageText kInfoPanelSouth;
extern const CLanguageText kInfoPanelEast;
extern const CLanguageText kInfoPanelWest;

// The panel's text colours (0x00BBGGRR).
constexpr platform::ColourRef kInfoPanelNoFixColour = 0x0000CF;
constexpr platform::ColourRef kInfoPanelFixColour = 0x000000;

class CNavInfoPanel : public CImage {
public:
    explicit CNavInfoPanel(CControl* parent);
    ~CNavInfoPanel() override;

    void Paint(CBmp32* target) override;

    // Type 0: course and speed; any other: the position.
    void ShowLabelSet(int32_t type);
    // Places the labels inside the panel (the main window's relayout).
    void Layout();
    void SetPositionCaption();
    // Red unless the own ship's values are current
    // (CNavBoat::GPSValuesCurrent); the labels are invalidated only when the
    // colour changes.
    void UpdateFixColour(const CNavBoat& boat);
    // The position, speed and course of the own ship, "---" without a
    // valid position, course and speed "---" from a silent GPS, the course
    // "---" while there is none (GroundCourseKnown). Only labels whose text
    // changes are invalidated.
    void UpdateValues(const CNavBoat& boat, const CSettings& settings);
    // The speed unit's name, then UpdateValues.
    void UpdateTexts(const CNavBoat& boat, const CSettings& settings);

    CLabel* CourseValue() const { return m_courseValue; }
    CLabel* SpeedValue() const { return m_speedValue; }
    CLabel* SpeedUnit() const { return m_speedUnit; }
    CLabel* PositionCaption() const { return m_positionCaption; }
    CLabel* Latitude() const { return m_latitude; }
    CLabel* Longitude() const { return m_longitude; }
    CLabel* CourseCaption() const { return m_courseCaption; }

private:
    static void SetLabelText(CLabel* label, const CStr& text);
    static bool SpeedOutlivedItsGPS(const CNavBoat& boat);

    std::unique_ptr<CFont> m_bold8;
    std::unique_ptr<CFont> m_bold12;
    std::unique_ptr<CFont> m_bold15;
    // Children of the panel: deleted with its control tree.
    CLabel* m_courseCaption = nullptr;
    CLabel* m_speedCaption = nullptr;
    CLabel* m_courseValue = nullptr;
    CLabel* m_speedValue = nullptr;
    CLabel* m_degreeSign = nullptr;
    CLabel* m_speedUnit = nullptr;
    CLabel* m_positionCaption = nullptr;
    CLabel* m_latitude = nullptr;
    CLabel* m_longitude = nullptr;
};
