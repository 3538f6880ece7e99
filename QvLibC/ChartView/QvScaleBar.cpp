// QvScaleBar.cpp: ChooseNiceLength and DrawScaleBar.
//
// Layout of the bar, with M = 3 units across, T = 1, P = 3 and B = 5 units
// down, from the given top-left corner (X, Y):
//   background box   X .. X + L + 2M, Y .. Y + text height + (P + B) + (2P - T)
//   bar              s = X + M .. e = s + L, Y + P .. Y + P + B; first half in blocks
//   label row        from Y + 2P + B: "0" at s, the half length over the middle
//                    tick, the length and unit ending at e
#include "QvLibC/ChartView/QvChartAnnotations.h"

#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/ChartView/QvOverlayColours.h"
#include "QvLibC/ChartView/QvOverlayDrawing.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <cmath>
#include <span>

namespace {

// Mantissas above `above` round up to `factor` x 10^e; `parts` blocks in the
// bar's first half. In order from the largest.
struct NiceStep {
    double above;
    double factor;
    int32_t parts;
};
constexpr NiceStep kNiceSteps[] = {
    {8.0, 10.0, 5}, {6.0, 8.0, 4}, {4.0, 6.0, 3}, {3.0, 4.0, 4}, {1.33, 2.0, 4}, {-INFINITY, 1.0, 4},
};

// Black blocks of the first half as pairs of (i, j) in 1/d of the bar.
struct BlockPair {
    int32_t from;
    int32_t to;
};
struct ScaleBlocks {
    int32_t parts;
    int32_t divisions;
    std::span<const BlockPair> blocks;
};
constexpr BlockPair kThreeParts[] = {{0, 1}, {2, 3}};
constexpr BlockPair kFourParts[] = {{1, 2}, {3, 4}};
constexpr BlockPair kFiveParts[] = {{0, 1}, {2, 3}, {4, 5}};
constexpr ScaleBlocks kScaleBlocks[] = {{3, 6, kThreeParts}, {4, 8, kFourParts}, {5, 10, kFiveParts}};

constexpr int32_t kScaleMarginUnits = 3;        // M, across
constexpr int32_t kScaleGapUnits = 1;           // T, down
constexpr int32_t kScaleBarTopUnits = 3;        // P, down
constexpr int32_t kScaleBarHeightUnits = 5;     // B, down
constexpr double kScaleWholeLabelsAbove = 1.999;
constexpr int32_t kScaleHalfLabelClearance = 4;  // pixels between the middle and the end label
constexpr int32_t kScaleDecimalDigits = 5;
constexpr uint32_t kScaleBoxFrame = 0x80000000;

struct ScaleLength {
    double nice = 0.0;          // in `unit`
    int32_t parts = 0;
    double unitsPerPixel = 0.0;
    UnitId unit = 0;
};

// The bar's length in the distance unit, or in the small unit when that
// would be under 2.
ScaleLength ChooseScaleLength(double viewScale, double availablePixels, UnitId distanceUnit, UnitId smallUnit)
{
    ScaleLength length;
    length.unit = distanceUnit;
    length.unitsPerPixel = ConvertQuantity(viewScale * 0.001, kUnitKilometre, distanceUnit);
    ChooseNiceLength(length.nice, length.parts, length.unitsPerPixel * availablePixels * 2.0 / 3.0);
    if (length.nice > kScaleWholeLabelsAbove) return length;
    length.unit = smallUnit;
    length.unitsPerPixel = ConvertQuantity(length.unitsPerPixel, distanceUnit, smallUnit);
    ChooseNiceLength(length.nice, length.parts, length.unitsPerPixel * availablePixels * 2.0 / 3.0);
    return length;
}

CStr ScaleNumber(double value, bool whole)
{
    if (whole) return IntToStr(static_cast<int32_t>(std::floor(value + 0.5)));
    return FloatToStrF(value, kScaleDecimalDigits, 1, kLocaleKindUser);
}

int32_t ScaleTextWidth(CBmp32& bitmap, const CStr& text, platform::Font* font, int32_t& height)
{
    platform::PixelSize size;
    bitmap.GetTextExtent(text, font, size);
    height = size.cy;
    return size.cx;
}

void DrawScaleTick(CBmp32& bitmap, int32_t x, int32_t from, int32_t to)
{
    bitmap.DrawLineAA(CPoint2D{static_cast<double>(x), static_cast<double>(from)},
                      CPoint2D{static_cast<double>(x), static_cast<double>(to)}, OverlayColours.scaleBlack);
}

void DrawScaleBlocks(CBmp32& bitmap, int32_t parts, int32_t s, int32_t length, int32_t barTop, int32_t barBottom)
{
    for (const ScaleBlocks& row : kScaleBlocks) {
        if (row.parts != parts) continue;
        for (const BlockPair& block : row.blocks) {
            const CRectD rect{s + block.from * length / row.divisions + 0.5, barTop + 0.5,
                              s + block.to * length / row.divisions + 0.5, barBottom - 0.5};
            bitmap.DrawRect(rect, 0, OverlayColours.scaleBlack, 0.0);
        }
    }
}

} // namespace

void ChooseNiceLength(double& nice, int32_t& parts, double length)
{
    nice = 0.0;
    parts = 0;
    if (!(length > 0.0) || !std::isfinite(length)) return;
    const double mantissa = length / std::pow(10.0, std::floor(std::log10(length)));
    for (const NiceStep& step : kNiceSteps) {
        if (mantissa > step.above) {
            nice = step.factor / mantissa * length;
            parts = step.parts;
            return;
        }
    }
}

ScaleBarLabels ChooseScaleBarLabels(double viewScale, double availablePixels, UnitId distanceUnit,
                                    UnitId smallDistanceUnit)
{
    ScaleBarLabels labels;
    const ScaleLength length = ChooseScaleLength(viewScale, availablePixels, distanceUnit, smallDistanceUnit);
    const double pixels = std::floor(length.nice / length.unitsPerPixel + 0.5);
    if (length.parts == 0 || !(pixels >= 1.0 && pixels <= availablePixels + 1.0)) return labels;
    const bool whole = length.nice > kScaleWholeLabelsAbove;
    labels.pixels = static_cast<int32_t>(pixels);
    labels.parts = length.parts;
    labels.halfText = ScaleNumber(length.nice * 0.5, whole);
    labels.endText = ScaleNumber(length.nice, whole);
    labels.endText += " ";
    labels.endText += GetUnitName(length.unit);
    return labels;
}

void DrawScaleBar(CBmp32& bitmap, int32_t left, int32_t top, int32_t maximumWidth, double viewScale,
                  UnitId distanceUnit, UnitId smallDistanceUnit, platform::Font* font)
{
    const int32_t margin = ScaleX(kScaleMarginUnits);
    const int32_t gap = ScaleY(kScaleGapUnits);
    const int32_t barOffset = ScaleY(kScaleBarTopUnits);
    const int32_t barHeight = ScaleY(kScaleBarHeightUnits);
    const double available = ScaleX(maximumWidth) - 2 * margin;
    const ScaleBarLabels labels = ChooseScaleBarLabels(viewScale, available, distanceUnit, smallDistanceUnit);
    // No scale to show (no view scale, no room): nothing is drawn.
    if (labels.pixels == 0) return;
    const CStr& halfText = labels.halfText;
    const CStr& endText = labels.endText;
    const int32_t barLength = labels.pixels;
    const int32_t s = left + margin;
    const int32_t e = s + barLength;
    const int32_t middle = s + barLength / 2;
    int32_t textHeight = 0;
    const int32_t zeroWidth = ScaleTextWidth(bitmap, "0", font, textHeight);
    int32_t ignored = 0;
    const int32_t endWidth = ScaleTextWidth(bitmap, endText, font, ignored);
    const int32_t halfWidth = ScaleTextWidth(bitmap, halfText, font, ignored);

    const CRectD box{static_cast<double>(left), static_cast<double>(top),
                     static_cast<double>(left + barLength + 2 * margin),
                     static_cast<double>(top + textHeight + (barOffset + barHeight) + (2 * barOffset - gap))};
    bitmap.DrawRect(box, kScaleBoxFrame, OverlayColours.scaleBoxFill, 1.0);

    const int32_t rowTop = top + 2 * barOffset + barHeight;
    const platform::ColourRef textColour = OverlayColours.scaleBlack;
    DrawOverlayText(bitmap, "0", font, s, rowTop, textColour);
    DrawOverlayText(bitmap, endText, font, e - endWidth, rowTop, textColour);
    const bool withHalf = middle + kScaleHalfLabelClearance < e - endWidth;
    if (withHalf) DrawOverlayText(bitmap, halfText, font, middle + zeroWidth / 2 - halfWidth + 1, rowTop, textColour);

    const int32_t barTop = top + barOffset;
    const int32_t barBottom = barTop + barHeight;
    bitmap.DrawRect(CRectD{static_cast<double>(s), static_cast<double>(barTop), static_cast<double>(e),
                           static_cast<double>(barBottom)},
                    OverlayColours.scaleBlack, OverlayColours.scaleFill, 1.0);
    DrawScaleTick(bitmap, s, barBottom, rowTop);
    DrawScaleTick(bitmap, e, barBottom, rowTop);
    if (withHalf) DrawScaleTick(bitmap, middle, barTop, rowTop);
    DrawScaleBlocks(bitmap, labels.parts, s, barLength, barTop, barBottom);
}
