/*
 * Formats distances and bearings and draws text lines in a framed box beside an anchor pixel. A
 * caller measures its lines with MeasureInfoLine, passes the WidestInfoLine result and a total
 * height to CInfoBox, and then draws. The constructor fixes the box's place, so CanAnchorTextAt
 * must be checked before it. DrawFrame comes first, since its fill would cover lines already
 * drawn.
 */
#include "QvLibC/ChartView/QvInfoBox.h"

#include "QvLibC/Base/QvAngleTexts.h"
#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kInfoBoxOffsetUnits = 5;     // screen units from the anchor to the box, and its padding
constexpr int32_t kInfoBoxRightMargin = 2;     // screen units from a line's end to the right edge
constexpr int32_t kBearingDecimals = 1;

} // namespace

InfoLine MeasureInfoLine(CBmp32& bitmap, const CStr& text, platform::Font* font)
{
    InfoLine line{text, font, {}};
    bitmap.GetTextExtent(text, font, line.size);
    return line;
}

int32_t WidestInfoLine(std::span<const InfoLine> lines)
{
    int32_t widest = 0;
    for (const InfoLine& line : lines) widest = std::max(widest, line.size.cx);
    return widest;
}

CStr DistanceText(double metres, UnitId distanceUnit, UnitId smallDistanceUnit)
{
    CStr value;
    CStr unit;
    FormatDistanceValue(metres, distanceUnit, smallDistanceUnit, value, unit);
    value += " ";
    value += unit;
    return value;
}

CStr BearingText(double bearing)
{
    CStr text = FormatSignedAngle(bearing, kBearingDecimals, AngleKindCourse);
    text += kDegreeSign;
    return text;
}

bool CanAnchorTextAt(const CPoint2D& pixel)
{
    constexpr double kFarthest = 16777216.0;
    // Rejects NaN and infinity too, and leaves ample room in int32_t for the casts and offsets of
    // the constructor.
    return std::fabs(pixel.x) < kFarthest && std::fabs(pixel.y) < kFarthest;
}

int32_t CInfoBox::WidthFor(int32_t widestLine)
{
    return ScaleX(kInfoBoxOffsetUnits) + widestLine;
}

CInfoBox::CInfoBox(const CPoint2D& anchor, int32_t widestLine, int32_t height)
    : m_height(height)
{
    // Rounds to the nearest pixel, halves upwards.
    const auto ax = static_cast<int32_t>(std::floor(anchor.x + 0.5));
    const auto ay = static_cast<int32_t>(std::floor(anchor.y + 0.5));
    m_width = WidthFor(widestLine);
    m_left = ax + ScaleX(kInfoBoxOffsetUnits);
    // Example at a scale of 1: anchor y 100 and height 40 give a top of 55 and a bottom of 95.
    m_top = ay - ScaleY(kInfoBoxOffsetUnits) - height;
}

void CInfoBox::DrawFrame(CBmp32& bitmap) const
{
    const CRectD rect{static_cast<double>(m_left), static_cast<double>(m_top), static_cast<double>(m_left + m_width),
                      static_cast<double>(m_top + m_height)};
    bitmap.DrawRect(rect, OverlayColours.infoBoxFrame, OverlayColours.infoBoxFill, 1.0);
}

void CInfoBox::DrawLine(CBmp32& bitmap, const InfoLine& line, int32_t y) const
{
    // Example at a scale of 1: a widest line of 100 makes the box 105 wide, so that line starts 3
    // pixels inside the left edge and ends 2 before the right one.
    const int32_t x = m_left + m_width - ScaleX(kInfoBoxRightMargin) - line.size.cx;
    DrawOverlayText(bitmap, line.text, line.font, x, y, OverlayColours.infoText);
}

void CInfoBox::DrawSeparator(CBmp32& bitmap, int32_t y) const
{
    bitmap.DrawLineAA(CPoint2D{static_cast<double>(m_left), static_cast<double>(y)},
                      CPoint2D{static_cast<double>(m_left + m_width), static_cast<double>(y)},
                      OverlayColours.infoBoxFrame);
}
