// QvBmp32Rect.cpp: CBmp32::DrawRect, a filled rectangle with a frame, both
// with fractional edges.
//
// Glossary (pixel coordinates, pixel x covers x - 0.5 .. x + 0.5):
//   block     for a double rectangle (l, t, r, b) on the bitmap, the pixels
//             it covers fully: L = ceil(l + 0.5), T = ceil(t + 0.5),
//             R = floor(r - 0.5), B = floor(b - 0.5), all inclusive;
//   fractions the covered part of the pixels just outside the block:
//             fL = L - (l + 0.5) of column L - 1, fT of row T - 1,
//             fR = (r - 0.5) - R of column R + 1, fB of row B + 1;
//   hw        half the frame width.
// The inner rectangle (shrunk by hw) is filled; its edge pixels mix fill and
// frame by their fractions. The outer rectangle (grown by hw) minus the
// inner one is the frame, whose outer edge pixels take an alpha from the
// coverage curve.
//
// Sections: blocks and colours; pixel helpers; the rectangle.
#include "QvLibC/Graphics/QvBmp32.h"

#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/Graphics/QvRowFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// ---- blocks and colours -----------------------------------------------------

struct PixelBlock {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    double fracLeft;
    double fracTop;
    double fracRight;
    double fracBottom;
};

// The rectangle clipped to the bitmap's pixel rectangle; false when that is
// empty.
bool ClipToPixels(const CRectD& r, const CRectD& pixels, CRectD& out)
{
    out = CRectD{std::max(r.left, pixels.left), std::max(r.top, pixels.top), std::min(r.right, pixels.right),
                 std::min(r.bottom, pixels.bottom)};
    return out.right > out.left && out.bottom > out.top;
}

// Block and fractions of a rectangle that lies on the bitmap (so every value
// is within -0.5 .. size - 0.5 and converts exactly).
PixelBlock BlockOf(const CRectD& r)
{
    PixelBlock b{};
    b.left = static_cast<int32_t>(std::ceil(r.left + 0.5));
    b.top = static_cast<int32_t>(std::ceil(r.top + 0.5));
    b.right = static_cast<int32_t>(std::floor(r.right - 0.5));
    b.bottom = static_cast<int32_t>(std::floor(r.bottom - 0.5));
    b.fracLeft = b.left - (r.left + 0.5);
    b.fracTop = b.top - (r.top + 0.5);
    b.fracRight = (r.right - 0.5) - b.right;
    b.fracBottom = (r.bottom - 0.5) - b.bottom;
    return b;
}

constexpr int32_t kChannelMax = 255;

uint32_t Curve(double index)
{
    // A negative frame width would index before the table; clamp instead.
    const int32_t i = std::clamp(SaturatingDoubleToInt32(index), 0, kChannelMax);
    return static_cast<uint32_t>(CoverageCurve[i]);
}

// The frame colour with alpha CoverageCurve[(int)(alpha x min(w, g))]: an
// outer edge pixel the frame covers by g.
uint32_t OuterEdgeColour(uint32_t frame, double frameWidth, double g)
{
    return (frame & 0x00FFFFFFu) | Curve((frame >> 24) * std::min(frameWidth, g)) << 24;
}

// A pixel the fill covers by f and the frame by the rest (as far as the
// frame is wide): d = fill's share, l = frame's share, both of 255.
uint32_t MixEdgeColour(uint32_t frame, uint32_t fill, double f, double frameWidth)
{
    const int32_t d = std::clamp(SaturatingDoubleToInt32(std::floor(f * kChannelMax + 0.5)), 0, kChannelMax);
    const int64_t k = SaturatingDoubleToInt64(std::floor(frameWidth * kChannelMax + 0.5));
    int32_t l = kChannelMax - d;
    // Compared as unsigned numbers: a negative k never lowers l.
    if (k >= 0 && k < l) l = static_cast<int32_t>(k);
    if (d + l == 0) return 0;
    const auto ud = static_cast<uint32_t>(d);
    const auto ul = static_cast<uint32_t>(l);
    const uint32_t alpha = static_cast<uint32_t>(CoverageCurve[(ul * (frame >> 24) + ud * (fill >> 24)) >> 8]);
    const double s = 255.0 / (d + l);
    const auto wf = static_cast<uint32_t>(d * s);
    const auto wb = static_cast<uint32_t>(l * s);
    uint32_t out = alpha << 24;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t p = (frame >> shift) & 0xFFu;
        const uint32_t c = (fill >> shift) & 0xFFu;
        out |= (((p * wb + c * wf) >> 8) & 0xFFu) << shift;
    }
    return out;
}

// ---- pixel helpers ----------------------------------------------------------
// Positions and counts as the drawing computes them; anything off the bitmap
// is cut here, which changes nothing for a rectangle of positive size.

void BlendPixelAt(CBmp32& bmp, int32_t x, int32_t y, uint32_t colour)
{
    if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return;
    RowFunctions.BlendPixel(bmp.Row(y) + x, colour);
}

// `count` pixels down from (x, y).
void FillColumnAt(CBmp32& bmp, int32_t x, int32_t y, int32_t count, uint32_t colour)
{
    if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return;
    count = std::min(count, bmp.Height() - y);
    if (count > 0) RowFunctions.FillColumn(bmp.Row(y) + x, colour, count, bmp.Width());
}

// `count` pixels right from (x, y).
void FillRowAt(CBmp32& bmp, int32_t x, int32_t y, int32_t count, uint32_t colour)
{
    if (x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height()) return;
    count = std::min(count, bmp.Width() - x);
    if (count > 0) RowFunctions.FillRow(bmp.Row(y) + x, colour, count);
}

// The inner rectangle's block with its mixed edge and corner pixels.
void FillRectInterior(CBmp32& bmp, const PixelBlock& b, uint32_t frame, uint32_t fill, double frameWidth)
{
    const int32_t width = bmp.Width();
    const int32_t height = bmp.Height();
    const bool hasLeft = b.left > 0;
    const bool hasTop = b.top > 0;
    const bool hasRight = b.right < width - 1;
    const bool hasBottom = b.bottom < height - 1;

    auto corner = [&](bool present, int32_t x, int32_t y, double fraction) {
        if (present) BlendPixelAt(bmp, x, y, MixEdgeColour(frame, fill, fraction, frameWidth));
    };
    corner(hasTop && hasLeft, b.left - 1, b.top - 1, b.fracTop * b.fracLeft);
    corner(hasTop && hasRight, b.right + 1, b.top - 1, b.fracRight * b.fracTop);
    corner(hasBottom && hasLeft, b.left - 1, b.bottom + 1, b.fracBottom * b.fracLeft);
    corner(hasBottom && hasRight, b.right + 1, b.bottom + 1, b.fracBottom * b.fracRight);

    const int32_t rows = std::min(height - b.top, b.bottom - b.top + 1);
    const int32_t columns = std::min(width - b.left, b.right - b.left + 1);
    if (hasLeft) FillColumnAt(bmp, b.left - 1, b.top, rows, MixEdgeColour(frame, fill, b.fracLeft, frameWidth));
    if (hasTop) FillRowAt(bmp, b.left, b.top - 1, columns, MixEdgeColour(frame, fill, b.fracTop, frameWidth));
    if (hasRight)
        FillColumnAt(bmp, b.right + 1, b.top, rows, MixEdgeColour(frame, fill, b.fracRight, frameWidth));
    if (hasBottom)
        FillRowAt(bmp, b.left, b.bottom + 1, columns, MixEdgeColour(frame, fill, b.fracBottom, frameWidth));

    if ((fill >> 24) < 255) {
        for (int32_t y = b.top; y <= b.bottom; ++y) FillRowAt(bmp, b.left, y, columns, fill);
        return;
    }
    // Opaque: the first row is set, the others copied from it.
    FillRowAt(bmp, b.left, b.top, columns, fill);
    const std::size_t bytes = static_cast<std::size_t>(columns) * sizeof(uint32_t);
    for (int32_t y = b.top + 1; y <= b.bottom; ++y) std::memcpy(bmp.Row(y) + b.left, bmp.Row(b.top) + b.left, bytes);
}

} // namespace

// ---- the rectangle ----------------------------------------------------------

void CBmp32::DrawRect(const CRectD& rect, uint32_t frameColour, uint32_t fillColour, double frameWidth)
{
    const int32_t width = Width();
    const int32_t height = Height();
    if (width <= 0 || height <= 0) return;
    if (!std::isfinite(rect.left) || !std::isfinite(rect.top) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.bottom) || !std::isfinite(frameWidth))
        return;
    const CRectD pixels = GetPixelRect();

    const double halfWidth =
        std::min(frameWidth * 0.5, std::min(rect.right - rect.left, rect.bottom - rect.top) * 0.5 + 0.5);
    CRectD inner;
    const CRectD shrunk{rect.left + halfWidth, rect.top + halfWidth, rect.right - halfWidth,
                        rect.bottom - halfWidth};
    if (!ClipToPixels(shrunk, pixels, inner)) return;       // nothing, the frame included
    const PixelBlock in = BlockOf(inner);
    if (in.right > in.left && in.bottom > in.top) FillRectInterior(*this, in, frameColour, fillColour, frameWidth);

    CRectD outer;
    const CRectD grown{rect.left - halfWidth, rect.top - halfWidth, rect.right + halfWidth,
                       rect.bottom + halfWidth};
    if (!ClipToPixels(grown, pixels, outer)) return;
    const PixelBlock out = BlockOf(outer);

    // Frame bands, leaving out the ring of inner edge pixels.
    const int32_t innerLeft = std::max(in.left - 1, 0);
    const int32_t innerTop = std::max(in.top - 1, 0);
    const int32_t innerRight = std::min(in.right + 2, width);
    const int32_t innerBottom = std::min(in.bottom + 2, height);
    const int32_t bandRows = std::min(height - out.top, out.bottom - out.top + 1);
    const int32_t bandColumns = std::min(width - innerLeft, innerRight - innerLeft);
    for (int32_t x = out.left; x < innerLeft; ++x) FillColumnAt(*this, x, out.top, bandRows, frameColour);
    for (int32_t y = out.top; y < innerTop; ++y) FillRowAt(*this, innerLeft, y, bandColumns, frameColour);
    for (int32_t x = innerRight; x <= std::min(out.right, width - 1); ++x)
        FillColumnAt(*this, x, out.top, bandRows, frameColour);
    for (int32_t y = innerBottom; y <= std::min(out.bottom, height - 1); ++y)
        FillRowAt(*this, innerLeft, y, bandColumns, frameColour);

    // Outer edges, by the part of them the frame covers.
    const bool positiveWidth = frameWidth > 0.0;
    const bool hasLeft = out.left > 0;
    const bool hasTop = out.top > 0;
    const bool hasRight = out.right < width - 1;
    const bool hasBottom = out.bottom < height - 1;
    const int32_t edgeColumns = std::min(width - out.left, out.right - out.left + 1);
    if (out.fracLeft > 0.0 && positiveWidth && hasLeft)
        FillColumnAt(*this, out.left - 1, out.top, bandRows, OuterEdgeColour(frameColour, frameWidth, out.fracLeft));
    if (out.fracTop > 0.0 && positiveWidth && hasTop)
        FillRowAt(*this, out.left, out.top - 1, edgeColumns, OuterEdgeColour(frameColour, frameWidth, out.fracTop));
    if (out.fracRight > 0.0 && positiveWidth && hasRight)
        FillColumnAt(*this, out.right + 1, out.top, bandRows,
                     OuterEdgeColour(frameColour, frameWidth, out.fracRight));
    if (out.fracBottom > 0.0 && positiveWidth && hasBottom)
        FillRowAt(*this, out.left, out.bottom + 1, edgeColumns,
                  OuterEdgeColour(frameColour, frameWidth, out.fracBottom));

    // Outer corners, drawn wherever they lie on the bitmap, fraction 0 too.
    auto corner = [&](bool present, int32_t x, int32_t y, double fraction) {
        if (present) BlendPixelAt(*this, x, y, OuterEdgeColour(frameColour, frameWidth, fraction));
    };
    corner(hasTop && hasLeft, out.left - 1, out.top - 1, out.fracTop * out.fracLeft);
    corner(hasTop && hasRight, out.right + 1, out.top - 1, out.fracRight * out.fracTop);
    corner(hasBottom && hasLeft, out.left - 1, out.bottom + 1, out.fracBottom * out.fracLeft);
    corner(hasBottom && hasRight, out.right + 1, out.bottom + 1, out.fracBottom * out.fracRight);
}
