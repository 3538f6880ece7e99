// QvBmp32Lines.cpp: anti-aliased lines, polylines, soft points and circle
// outlines of CBmp32, in 16.16 fixed point.
//
// Glossary: a fixed-point value V holds v x 65536; its pixel is V >> 16 and
// its fraction byte f(V) = (V >> 8) & 0xFF. Every touched pixel is blended
// with BlendPixelWeighted (weights from CoverageCurve), so both the colour's
// alpha and the edge weight reduce its strength.
//
// Sections: fixed point; lines; polylines and points; circles.
#include "QvLibC/Graphics/QvBmp32.h"

#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/Geometry/QvVectorMath.h"
#include "QvLibC/Graphics/QvRasterClipping.h"
#include "QvLibC/Graphics/QvRowFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// ---- fixed point ----------------------------------------------------------

constexpr double kFixedOne = 65536.0;
constexpr int64_t kFixedUnit = 65536;
// 16.16 values are signed 32-bit, so coordinates stay below 32768; lines
// and circles in wider bitmaps are drawn up to this column or row.
constexpr double kMaxFixedCoordinate = 32760.0;
constexpr double kLineInset = 1.0e-6;
constexpr double kMaxCircleRadius = 32768.0;
constexpr int32_t kColumnsPerPass = 8;

constexpr uint32_t FractionByte(int64_t v)
{
    return static_cast<uint32_t>((v >> 8) & 0xFF);
}

constexpr uint32_t WithAlpha(uint32_t colour, uint32_t alpha)
{
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

void BlendWeighted(uint32_t* pixel, uint32_t colour, int32_t coverage)
{
    RowFunctions.BlendPixelWeighted(pixel, colour, static_cast<uint32_t>(CoverageCurve[coverage]));
}

// ---- lines ------------------------------------------------------------------

// The pair of pixels that a line crossing at `minor` (16.16) covers in one
// column (x-stepped line) or one row (y-stepped): the pixel of `minor` with
// weight 255 - f, the next one with weight f. Pairs that would leave the
// bitmap are skipped; clipping keeps every pair inside, the test guards
// memory all the same.
template <bool XMajor>
struct LinePairs {
    CBmp32& bitmap;

    void Plot(int32_t major, int64_t minor, uint32_t colour) const
    {
        const int64_t first = minor >> 16;
        const uint32_t f = FractionByte(minor);
        if (XMajor) {
            if (major < 0 || major >= bitmap.Width() || first < 0 || first + 1 >= bitmap.Height()) return;
            const auto row = static_cast<int32_t>(first);
            BlendWeighted(bitmap.Row(row) + major, colour, static_cast<int32_t>(255 - f));
            BlendWeighted(bitmap.Row(row + 1) + major, colour, static_cast<int32_t>(f));
        } else {
            if (major < 0 || major >= bitmap.Height() || first < 0 || first + 1 >= bitmap.Width()) return;
            uint32_t* pixel = bitmap.Row(major) + first;
            BlendWeighted(pixel, colour, static_cast<int32_t>(255 - f));
            BlendWeighted(pixel + 1, colour, static_cast<int32_t>(f));
        }
    }
};

// Steps along the major axis (the longer extent) from end 0 to end 1. a and
// b are the major and minor 16.16 coordinates, aDouble the clipped double
// major coordinates (the gradient divides by their difference).
template <bool XMajor>
bool StepLine(CBmp32& bitmap, int32_t a0, int32_t b0, int32_t a1, int32_t b1, double aDouble0, double aDouble1,
              uint32_t colour)
{
    if (a0 == a1) return false;
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
        std::swap(aDouble0, aDouble1);
    }
    const LinePairs<XMajor> pairs{bitmap};
    // The change of b per pixel along a, 16.16. A clipped line a fraction
    // of a pixel long can make it huge: saturate instead of overflowing.
    const int64_t gradient = SaturatingDoubleToInt32(static_cast<double>(int64_t{b1} - b0) / (aDouble1 - aDouble0));
    const int32_t start = (a0 + 65536) >> 16;
    const int32_t end = (a1 >> 16) + 1;
    const uint32_t alpha = colour >> 24;

    pairs.Plot(start - 1, b0, WithAlpha(colour, (alpha * (255 - FractionByte(a0))) >> 8));
    // The line's b at the centre line of pixel `start`.
    int64_t b = b0 + (gradient * (kFixedUnit - (a0 & 0xFFFF))) / kFixedUnit;
    int32_t c = start;
    for (; c + kColumnsPerPass <= end; c += kColumnsPerPass) {
        for (int32_t k = 0; k < kColumnsPerPass; ++k, b += gradient) pairs.Plot(c + k, b, colour);
    }
    for (; c < end; ++c, b += gradient) pairs.Plot(c, b, colour);
    if ((a1 & 0xFFFF) != 0) pairs.Plot(end, b1, WithAlpha(colour, (alpha * FractionByte(a1)) >> 8));
    return true;
}

bool IsFinite(const CPoint2D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

int32_t ToFixed(double v)
{
    return SaturatingDoubleToInt32(v * kFixedOne);
}

} // namespace

bool CBmp32::DrawLineAA(const CPoint2D& p0, const CPoint2D& p1, uint32_t colour)
{
    if (!IsFinite(p0) || !IsFinite(p1) || !HasRowTable()) return false;
    CPoint2D a = p0;
    CPoint2D b = p1;
    const CRectD inset{0.5, 0.5, std::min(Width() - 1.5 - kLineInset, kMaxFixedCoordinate),
                       std::min(Height() - 1.5 - kLineInset, kMaxFixedCoordinate)};
    if (!ClipLineToRect(a, b, inset)) return false;
    const int32_t x0 = ToFixed(a.x);
    const int32_t y0 = ToFixed(a.y);
    const int32_t x1 = ToFixed(b.x);
    const int32_t y1 = ToFixed(b.y);
    if (std::abs(int64_t{x1} - x0) >= std::abs(int64_t{y1} - y0))
        return StepLine<true>(*this, x0, y0, x1, y1, a.x, b.x, colour);
    return StepLine<false>(*this, y0, x0, y1, x1, a.y, b.y, colour);
}

// ---- polylines and points -------------------------------------------------------

void CBmp32::DrawPolyline(const CPoint2D* points, int32_t count, uint32_t colour, Closed closed)
{
    if (points == nullptr || count <= 0 || !HasRowTable()) return;
    if (count == 1) {
        if (closed == Closed::No) return;
        int32_t x = 0;
        int32_t y = 0;
        if (!TryDoubleToInt32(x, std::floor(points[0].x + 0.5)) || !TryDoubleToInt32(y, std::floor(points[0].y + 0.5)))
            return;
        // Column 0 and row 0 are never drawn.
        if (x > 0 && x < Width() && y > 0 && y < Height()) RowFunctions.BlendPixel(Row(y) + x, colour);
        return;
    }
    for (int32_t i = 0; i + 1 < count; ++i) DrawLineAA(points[i], points[i + 1], colour);
    if (closed == Closed::Yes) DrawLineAA(points[count - 1], points[0], colour);
}

void PlotAA16(CBmp32& bitmap, int32_t x, int32_t y, uint32_t colour)
{
    const int32_t c = x >> 16;
    const int32_t r = y >> 16;
    if (c < 0 || r < 0 || c + 1 >= bitmap.Width() || r + 1 >= bitmap.Height()) return;
    const int32_t fx = static_cast<int32_t>(FractionByte(x));
    const int32_t fy = static_cast<int32_t>(FractionByte(y));
    uint32_t* top = bitmap.Row(r) + c;
    uint32_t* below = bitmap.Row(r + 1) + c;
    BlendWeighted(top, colour, (255 - fx) * (255 - fy) / 255);
    BlendWeighted(top + 1, colour, fx * (255 - fy) / 255);
    BlendWeighted(below, colour, (255 - fx) * fy / 255);
    BlendWeighted(below + 1, colour, fx * fy / 255);
}

void CBmp32::PlotAA(double x, double y, uint32_t colour)
{
    if (!(x > 1.0 && y > 1.0 && x < Width() - 2 && y < Height() - 2)) return;
    if (x >= kMaxFixedCoordinate || y >= kMaxFixedCoordinate) return;
    PlotAA16(*this, static_cast<int32_t>(std::floor(x * kFixedOne + 0.5)),
             static_cast<int32_t>(std::floor(y * kFixedOne + 0.5)), colour);
}

// ---- circles ------------------------------------------------------------------------

// Midpoint circle with x, y and the decision variable d in 16.16 units (the
// added 1 of each step is small against the 65536 steps). In 64 bits: R =
// r x 65536 and 4R pass 2^31 from r = 8192 pixels, a range ring at high
// zoom; below that the results are those of 32-bit arithmetic.
void CBmp32::DrawCircle(const CPoint2D& centre, double radius, uint32_t colour)
{
    const double cx = centre.x;
    const double cy = centre.y;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) return;
    if (cy + radius < 0.0 || cx - radius > Width() || cy - radius > Height() || radius > kMaxCircleRadius) return;
    // Then the outline cannot cross the bitmap.
    if (std::fabs(Distance2D(centre, Centre()) - radius) > HalfDiagonal()) return;
    if (!HasRowTable()) return;

    const int64_t r = SaturatingDoubleToInt64(radius * kFixedOne);
    const int64_t centreX = SaturatingDoubleToInt64(cx * kFixedOne);
    const int64_t centreY = SaturatingDoubleToInt64(cy * kFixedOne);
    // Points strictly inside (0, (width - 1) x 65536) x (0, (height - 1) x 65536).
    const int64_t clipRight = static_cast<int64_t>(std::min<double>(Width() - 1, kMaxFixedCoordinate)) * kFixedUnit;
    const int64_t clipBottom = static_cast<int64_t>(std::min<double>(Height() - 1, kMaxFixedCoordinate)) * kFixedUnit;
    const auto plot = [&](int64_t px, int64_t py) {
        if (px > 0 && px < clipRight && py > 0 && py < clipBottom)
            PlotAA16(*this, static_cast<int32_t>(px), static_cast<int32_t>(py), colour);
    };
    const auto plotEight = [&](int64_t x, int64_t y) {
        plot(centreX + x, centreY + y);
        plot(centreX + x, centreY - y);
        plot(centreX - x, centreY + y);
        plot(centreX - x, centreY - y);
        plot(centreX + y, centreY + x);
        plot(centreX - y, centreY + x);
        plot(centreX + y, centreY - x);
        plot(centreX - y, centreY - x);
    };

    int64_t d = (5 - 4 * r) >> 2;
    int64_t x = 0;
    int64_t y = r;
    plotEight(x, y);
    if (r <= 0) return;
    do {
        x += kFixedUnit;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            y -= kFixedUnit;
            d += 2 * (x - y) + 1;
        }
        plotEight(x, y);
    } while (x < y);
}
