// QvInfoBox.h: the text box of the cursor and the distance measurement:
// anchored at a pixel, its bottom-left corner 5 screen units right of and
// above the anchor, lines right-aligned 2 units inside its right edge, in
// the overlay colours' info box fill, frame and text colours.
//
// Pixels: doubles, centres at whole numbers, y down; the box's edges lie on
// whole numbers.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvUnitTable.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "platform/DrawingTypes.h"
#include "platform/Fonts.h"

#include <cstdint>
#include <span>

class CBmp32;

// One line of a box, measured in its font.
struct InfoLine {
    CStr text;
    platform::Font* font = nullptr;
    platform::PixelSize size;
};

InfoLine MeasureInfoLine(CBmp32& bitmap, const CStr& text, platform::Font* font);
int32_t WidestInfoLine(std::span<const InfoLine> lines);
// "12.3 km": FormatDistanceValue's value, a space, its unit's name.
CStr DistanceText(double metres, UnitId distanceUnit, UnitId smallDistanceUnit);
// "123.4" and the degree sign: a bearing in radians clockwise from true
// north, as a course with 1 decimal in the user's locale.
CStr BearingText(double bearing);

// Whether a pixel is finite and near enough to the bitmap (within 2^24
// pixels of its origin) for a text box anchored there to be placed in
// integer pixels; a box anchored farther out could never be seen.
bool CanAnchorTextAt(const CPoint2D& pixel);

class CInfoBox {
public:
    // The width of a box whose widest line is `widestLine` pixels.
    static int32_t WidthFor(int32_t widestLine);

    // A box for lines up to `widestLine` pixels wide, `height` pixels high,
    // at an anchor for which CanAnchorTextAt holds.
    CInfoBox(const CPoint2D& anchor, int32_t widestLine, int32_t height);

    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    CPoint2D BottomLeft() const { return CPoint2D{static_cast<double>(m_left), static_cast<double>(m_top + m_height)}; }

    void DrawFrame(CBmp32& bitmap) const;
    // The line right-aligned, its top at `y`.
    void DrawLine(CBmp32& bitmap, const InfoLine& line, int32_t y) const;
    // A line across the box at `y`.
    void DrawSeparator(CBmp32& bitmap, int32_t y) const;

private:
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
