/*
 * Measures and places one-line texts for the environment layers. Value placement measures the
 * text, works out its top-left corner and hands that to the plain text routine, so both share one
 * output path.
 */
#include "QvLibC/ChartView/QvEnvironmentLabels.h"

#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvFont.h"

#include <cmath>

namespace {

// A null font is passed on as a null handle instead of being dereferenced.
platform::Font* EnvironmentFontHandle(const CFont* font)
{
    return font != nullptr ? font->Handle() : nullptr;
}

constexpr int32_t kValueBaselineAbovePx = 10;

} // namespace

platform::PixelSize EnvironmentTextExtent(CBmp32& target, const CFont* font, const CStr& text)
{
    platform::PixelSize size;
    target.GetTextExtent(text, EnvironmentFontHandle(font), size);
    return size;
}

void DrawEnvironmentText(CBmp32& target, const CFont* font, platform::ColourRef colour, int32_t x, int32_t y,
                         const CStr& text)
{
    DrawOverlayText(target, text, EnvironmentFontHandle(font), x, y, colour);
}

void DrawEnvironmentValueAbove(CBmp32& target, const CFont* font, platform::ColourRef colour,
                               const CPoint2D& point, const CStr& text)
{
    if (text.Length() == 0) return;
    platform::TextMetrics metrics;
    target.GetTextMetrics(EnvironmentFontHandle(font), metrics);
    const platform::PixelSize size = EnvironmentTextExtent(target, font, text);
    const int32_t x = static_cast<int32_t>(std::floor(point.x + 0.5)) - size.cx / 2;
    // Text is placed by its cell's top, so the ascent is taken off the baseline: a point at row
    // 200 with ascent 12 gives baseline 190 and top 178.
    const int32_t baseline = static_cast<int32_t>(std::floor(point.y + 0.5)) - kValueBaselineAbovePx;
    DrawEnvironmentText(target, font, colour, x, baseline - metrics.ascent, text);
}

platform::ColourRef EnvironmentColourRef(uint32_t argb)
{
    // Each cast keeps the low byte of the shifted value: 0xFFFF0000 gives red 255, green 0 and
    // blue 0.
    return platform::MakeColourRef(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                   static_cast<uint8_t>(argb));
}
