#include "handheld/wnd/NavInfoPanel.h"

#include "handheld/common/Vaerlo4Settings.h"

#include "QvLibC/Base/QvAngleTexts.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <array>
#include <cmath>
#include <numbers>

const CLanguageText kInfoPanelPositionCaption = {{"Position", "Positie", "Position", "", "", "", "", ""}};
const CLanguageText kInfoPanelNorth = {{"N", "N", "N", "", "", "", "", ""}};
const CLanguageText kInfoPanelSouth = {{"S", "Z", "S", "", "", "", "", ""}};
const CLanguageText kInfoPanelEast = {{"E", "O", "O", "", "", "", "", ""}};
const CLanguageText kInfoPanelWest = {{"W", "W", "W", "", "", "", "", ""}};

namespace {

constexpr const char* kInfoPanelNoValue = "---";
// Alignment 7: middle right.
constexpr int32_t kInfoPanelValueAlignment = 7;

char InfoPanelLetter(const CLanguageText& text) { return GetLanguageText(text)[0]; }

// Whole degrees 0 to 359: a course just short of north (359.6) is "0", not
// "360".
CStr InfoPanelCourseText(float course)
{
    double degrees = NormalizeAngleF(course) * 180.0 / std::numbers::pi;
    if (degrees < 0) degrees += 360.0;
    const long whole = std::lround(degrees) % 360;
    return FloatToStrF(static_cast<double>(whole), 4, 0, kLocaleKindUser);
}

}  // namespace

CNavInfoPanel::CNavInfoPanel(CControl* parent) : CImage(parent)
{
    Transparent = true;
    Invalidate();
    m_bold8 = std::make_unique<CFont>(CStr("Arial"), 8, kFontBold);
    m_bold12 = std::make_unique<CFont>(CStr("Arial"), 12, kFontBold);
    m_bold15 = std::make_unique<CFont>(CStr("Arial"), 15, kFontBold);

    m_courseCaption = new CLabel(this, CStr("COG:"), m_bold12.get());
    m_speedCaption = new CLabel(this, CStr("SOG:"), m_bold12.get());
    m_courseValue = new CLabel(this, CStr(kInfoPanelNoValue), m_bold15.get());
    m_courseValue->Alignment = kInfoPanelValueAlignment;
    m_courseValue->Invalidate();
    m_speedValue = new CLabel(this, CStr(kInfoPanelNoValue), m_bold15.get());
    m_speedValue->Alignment = kInfoPanelValueAlignment;
    m_speedValue->Invalidate();
    m_degreeSign = new CLabel(this, CStr("\xB0"), m_bold12.get());
    m_speedUnit = new CLabel(this, CStr(), m_bold8.get());
    m_positionCaption = new CLabel(this, CStr(), m_bold8.get());
    m_latitude = new CLabel(this, CStr(), m_bold12.get());
    m_longitude = new CLabel(this, CStr(), m_bold12.get());
    SetControlsTransparent(1, m_courseCaption, m_speedCaption, m_courseValue, m_speedValue, m_degreeSign,
                           m_speedUnit, m_positionCaption, m_latitude, m_longitude, nullptr);
    // A tap anywhere on the panel, on a value too, is the panel's tap.
    SetControlsHitTestable(0, m_courseCaption, m_speedCaption, m_courseValue, m_speedValue, m_degreeSign, m_speedUnit,
                           m_positionCaption, m_latitude, m_longitude, nullptr);
    SetControlsTextColour(kInfoPanelNoFixColour, m_courseCaption, m_speedCaption, m_courseValue, m_speedValue,
                          m_degreeSign, m_speedUnit, m_positionCaption, m_latitude, m_longitude, nullptr);
}

// The fonts go first, then the picture control with the labels.
CNavInfoPanel::~CNavInfoPanel() = default;

void CNavInfoPanel::ShowLabelSet(int32_t type)
{
    const int32_t course = type == 0 ? 1 : 0;
    ShowControls(course, m_courseCaption, m_speedCaption, m_courseValue, m_speedValue, m_degreeSign, m_speedUnit,
                 nullptr);
    ShowControls(1 - course, m_positionCaption, m_latitude, m_longitude, nullptr);
}

void CNavInfoPanel::Layout()
{
    struct Place {
        CLabel* label;
        int32_t x, y, width, height;                 // reference pixels
    };
    const std::array<Place, 9> places = {{
        {m_courseCaption, 10, 10, 40, 20},
        {m_courseValue, 50, 10, 55, 20},
        {m_degreeSign, 110, 10, 55, 20},
        {m_speedCaption, 10, 35, 50, 20},
        {m_speedValue, 50, 35, 55, 20},
        {m_speedUnit, 110, 40, 55, 15},
        {m_positionCaption, 10, 5, 155, 20},
        {m_latitude, 10, 21, 155, 20},
        {m_longitude, 10, 40, 155, 20},
    }};
    for (const Place& place : places)
        place.label->SetBounds(ScaleX(place.x), ScaleY(place.y), ScaleX(place.width), ScaleY(place.height));
}

void CNavInfoPanel::SetPositionCaption()
{
    m_positionCaption->Text = GetLanguageString(kInfoPanelPositionCaption);
    m_positionCaption->Invalidate();
}

void CNavInfoPanel::UpdateFixColour(const CNavBoat& boat)
{
    // Red whenever the values are not being updated, whatever stopped them
    // (the communication stopped, no fix, the GPS silent or its cable
    // pulled): the same rule the boat is drawn by.
    const platform::ColourRef colour = boat.GPSValuesCurrent() ? kInfoPanelFixColour : kInfoPanelNoFixColour;
    if (m_latitude->TextColour == colour) return;
    SetControlsTextColour(colour, m_courseCaption, m_speedCaption, m_courseValue, m_speedValue, m_degreeSign,
                          m_speedUnit, m_positionCaption, m_latitude, m_longitude, nullptr);
}

void CNavInfoPanel::SetLabelText(CLabel* label, const CStr& text)
{
    if (label->Text == text) return;
    label->Text = text;
    label->Invalidate();
}

// The communication ended after its GPS had lost the course (a failed GPS
// whose warning was answered): the ground speed is its last value, which
// would stand alone beside a course of "---".
bool CNavInfoPanel::SpeedOutlivedItsGPS(const CNavBoat& boat)
{
    const CNavMsgGPS* gps = boat.GPS();
    return boat.GetState() != CNavBoat::Running && !boat.GroundCourseKnown() &&
           (gps == nullptr || !gps->Velocity().valid);
}

void CNavInfoPanel::UpdateValues(const CNavBoat& boat, const CSettings& settings)
{
    if (!boat.PositionValid()) {
        const CStr none(kInfoPanelNoValue);
        for (CLabel* label : {m_latitude, m_longitude, m_speedValue, m_courseValue}) SetLabelText(label, none);
        return;
    }
    const CGeoPos& position = boat.Position();
    SetLabelText(m_latitude, FormatAngle(position.latitude, AngleStyleDegreesMinutes, InfoPanelLetter(kInfoPanelNorth),
                                         InfoPanelLetter(kInfoPanelSouth), 1));
    SetLabelText(m_longitude, FormatAngle(position.longitude, AngleStyleDegreesMinutes,
                                          InfoPanelLetter(kInfoPanelEast), InfoPanelLetter(kInfoPanelWest), 2));
    // A silent GPS: the last position stays (in red) for the skipper's
    // reckoning, a course and speed from it would only mislead.
    if (boat.GPSDataStale() || SpeedOutlivedItsGPS(boat)) {
        const CStr none(kInfoPanelNoValue);
        for (CLabel* label : {m_speedValue, m_courseValue}) SetLabelText(label, none);
        return;
    }
    const CPolarVector& track = boat.Vectors().GroundTrack();
    const double speed = ConvertQuantity(track.Length(), kUnitMetrePerSecond, settings.UnitSpeed);
    SetLabelText(m_speedValue, FloatToStrF(speed, 4, 1, kLocaleKindUser));
    SetLabelText(m_courseValue, boat.GroundCourseKnown() ? InfoPanelCourseText(track.Angle()) : CStr(kInfoPanelNoValue));
}

void CNavInfoPanel::UpdateTexts(const CNavBoat& boat, const CSettings& settings)
{
    SetLabelText(m_speedUnit, GetUnitName(settings.UnitSpeed));
    UpdateValues(boat, settings);
}

void CNavInfoPanel::Paint(CBmp32* target)
{
    // White under the labels and a black separator Y(1) wide along the top.
    platform::DeviceContext* dc = target->DC();
    if (dc == nullptr) return;
    const int32_t line = ScaleY(1);
    dc->FillRect(platform::PixelRect{0, line, Width(), Height()}, 0xFFFFFF);
    dc->FillRect(platform::PixelRect{0, 0, Width(), line}, 0x000000);
}
