/*
 * Provides the row operations that drawing code reaches through the RowFunctions table, and fills
 * the CoverageCurve lookup. Most row operations pass a small per-pixel lambda around a PixelBlend
 * formula to ForEachPixelPair, which owns the looping; fills and plain copies have their own
 * paths. InitPixelTables must run before a slot is called or the curve is read, since both tables
 * start out zeroed.
 */
#include "QvLibC/Graphics/QvRowFunctions.h"

#include "QvLibC/Graphics/QvPixelBlends.h"

#include <cmath>
#include <cstring>

CRowFunctions RowFunctions = {};
int32_t CoverageCurve[256] = {};

namespace {

// An exponent below 1 lifts the middle of the curve while 0 and 1 stay fixed.
constexpr double kCoverageExponent = 0.7;

// Eight pixels per pass, then the rest one by one: the loop the compiler
// keeps tight on the handheld's processor. `op(dst, src)` returns the new
// target word.
template <typename Op>
inline void ForEachPixelPair(uint32_t* target, const uint32_t* source, int32_t count, Op op)
{
    // A count of 19 takes two passes of eight and leaves three pixels for the second loop; zero or
    // negative counts enter neither.
    for (; count >= 8; count -= 8, target += 8, source += 8) {
        target[0] = op(target[0], source[0]);
        target[1] = op(target[1], source[1]);
        target[2] = op(target[2], source[2]);
        target[3] = op(target[3], source[3]);
        target[4] = op(target[4], source[4]);
        target[5] = op(target[5], source[5]);
        target[6] = op(target[6], source[6]);
        target[7] = op(target[7], source[7]);
    }
    for (; count > 0; --count, ++target, ++source) *target = op(*target, *source);
}

void BlendPixelWeighted(uint32_t* pixel, uint32_t colour, uint32_t weight)
{
    *pixel = PixelBlend::Weighted(*pixel, colour, weight);
}

void BlendPixel(uint32_t* pixel, uint32_t colour)
{
    *pixel = PixelBlend::BlendByAlpha(*pixel, colour, PixelBlend::Alpha(colour));
}

void CopyRowMasked(uint32_t* target, const uint32_t* source, int32_t count)
{
    ForEachPixelPair(target, source, count,
                     [](uint32_t d, uint32_t s) { return PixelBlend::CopyMasked(d, s, 0); });
}

void CopyRow(uint32_t* target, const uint32_t* source, int32_t count)
{
    // The test must precede the cast, which would turn a negative count into a huge size.
    if (count > 0) std::memmove(target, source, static_cast<std::size_t>(count) * sizeof(uint32_t));
}

void FillColumn(uint32_t* first, uint32_t colour, int32_t count, int32_t step)
{
    // Branch once on opacity, not per pixel.
    if (PixelBlend::Alpha(colour) == 255u) {
        // An opaque colour replaces the pixel, so the old target word need not be read.
        for (; count > 0; --count, first += step) *first = colour;
        return;
    }
    for (; count > 0; --count, first += step) *first = PixelBlend::Fill(*first, colour);
}

void FillRow(uint32_t* first, uint32_t colour, int32_t count)
{
    FillColumn(first, colour, count, 1);
}

// The colour is captured by value in the lambda, which lets a three-operand formula fit the
// two-operand loop.
void TintRowMasked(uint32_t* target, const uint32_t* source, int32_t count, uint32_t colour)
{
    ForEachPixelPair(target, source, count,
                     [colour](uint32_t d, uint32_t s) { return PixelBlend::TintMasked(d, s, colour); });
}

void TintRow(uint32_t* target, const uint32_t* source, int32_t count, uint32_t colour)
{
    ForEachPixelPair(target, source, count,
                     [colour](uint32_t d, uint32_t s) { return PixelBlend::Tint(d, s, colour); });
}

void DisableRow(uint32_t* target, const uint32_t* source, int32_t count)
{
    ForEachPixelPair(target, source, count,
                     [](uint32_t d, uint32_t s) { return PixelBlend::Disabled(d, s, 0); });
}

void BlendRowConstAlpha(uint32_t* target, const uint32_t* source, int32_t count, uint32_t constantAlpha)
{
    ForEachPixelPair(target, source, count, [constantAlpha](uint32_t d, uint32_t s) {
        return PixelBlend::ConstAlpha(d, s, constantAlpha);
    });
}

void BlendRowMaxAlpha(uint32_t* target, const uint32_t* source, int32_t count)
{
    ForEachPixelPair(target, source, count,
                     [](uint32_t d, uint32_t s) { return PixelBlend::MaxAlpha(d, s, 0); });
}

void BlendRowAlpha(uint32_t* target, const uint32_t* source, int32_t count)
{
    ForEachPixelPair(target, source, count,
                     [](uint32_t d, uint32_t s) { return PixelBlend::AlphaBlend(d, s, 0); });
}

} // namespace

void InitPixelTables()
{
    for (int32_t v = 0; v < 256; ++v) {
        const double linear = static_cast<double>(v) / 255.0;
        // The division by 255 maps v to 0..1 for the power, and adding 0.5 before floor rounds to
        // nearest. Entry 64 becomes 97 and entry 128 becomes 157, while 0 and 255 map to
        // themselves.
        CoverageCurve[v] = static_cast<int32_t>(std::floor(255.0 * std::pow(linear, kCoverageExponent) + 0.5));
    }
    // The initialisers are positional and must follow the member order of CRowFunctions. Several
    // slots share a signature, such as CopyRow and BlendRowAlpha, so swapping those two would
    // still compile and silently draw with the wrong blend.
    RowFunctions = CRowFunctions{
        &BlendPixelWeighted, &BlendPixel, &CopyRowMasked, &CopyRow, &FillColumn, &FillRow,
        &TintRowMasked, &TintRow, &DisableRow, &BlendRowConstAlpha, &BlendRowMaxAlpha, &BlendRowAlpha,
    };
}
