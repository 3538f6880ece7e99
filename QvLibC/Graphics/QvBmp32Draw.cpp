// QvBmp32Draw.cpp: the blits of CBmp32: Draw (one to one or scaled) and
// DrawTransform (projective), with the blend modes.
//
// Sections: mode tables; Draw's row path; Draw's scaled path; Draw;
// DrawTransform.
//
// All per-pixel work is integer arithmetic on 64-bit accumulators: the
// scaled path's products (source position x destination width squared)
// pass 2^31 once the destination is about 2,900 pixels wide, and the
// transform's 1/1024 steps grow with the quadrilateral. For sizes where 32
// bits suffice the results are the same.
#include "QvLibC/Graphics/QvBmp32.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/Geometry/QvIntersections.h"
#include "QvLibC/Graphics/QvMatrix3.h"
#include "QvLibC/Graphics/QvPixelBlends.h"
#include "QvLibC/Graphics/QvRasterClipping.h"
#include "QvLibC/Graphics/QvRowFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace {

// Accumulators stay well inside 64 bits, so that neither steps nor quotients
// overflow: rows of a degenerate transform, and scaled draws between
// bitmaps hundreds of millions of pixels wide, that would pass this are not
// drawn.
constexpr double kAccumulatorLimit = 4.0e18;

// ---- mode tables ---------------------------------------------------------

// The row function of each mode (slots 3, 2, 11, 10, 9, 8, 7, 6 for modes 0
// to 7), with one signature; the colour reaches the modes that use it.
using RowBlit = void (*)(uint32_t* target, const uint32_t* source, int32_t count, uint32_t colour);
constexpr RowBlit kRowBlits[kBlendModeCount] = {
    [](uint32_t* t, const uint32_t* s, int32_t n, uint32_t) { RowFunctions.CopyRow(t, s, n); },
    [](uint32_t* t, const uint32_t* s, int32_t n, uint32_t) { RowFunctions.CopyRowMasked(t, s, n); },
    [](uint32_t* t, const uint32_t* s, int32_t n, uint32_t) { RowFunctions.BlendRowAlpha(t, s, n); },
    [](uint32_t* t, const uint32_t* s, int32_t n, uint32_t) { RowFunctions.BlendRowMaxAlpha(t, s, n); },
    [](uint32_t* t, const uint32_t* s, int32_t n, uint32_t c) { RowFunctions.BlendRowConstAlpha(t, s, n, c); },
    [](uint32_t* t, const uint32_t* s, int32_t n, uint32_t) { RowFunctions.DisableRow(t, s, n); },
    [](uint32_t* t, const uint32_t* s, int32_t n, uint32_t c) { RowFunctions.TintRow(t, s, n, c); },
    [](uint32_t* t, const uint32_t* s, int32_t n, uint32_t c) { RowFunctions.TintRowMasked(t, s, n, c); },
};

// The same formulas pixel by pixel, for the scaled and transformed paths.
using PixelOp = uint32_t (*)(uint32_t dst, uint32_t src, uint32_t colour);
constexpr PixelOp kPixelOps[kBlendModeCount] = {
    &PixelBlend::Copy,     &PixelBlend::CopyMasked, &PixelBlend::AlphaBlend, &PixelBlend::MaxAlpha,
    &PixelBlend::ConstAlpha, &PixelBlend::Disabled, &PixelBlend::Tint,       &PixelBlend::TintMasked,
};

// Calls action(std::integral_constant<PixelOp, op>) for the mode's formula,
// so that each loop is compiled once per mode with the formula inlined.
template <typename Action>
void WithPixelOp(uint32_t mode, Action action)
{
    switch (mode) {
    case bmBlendNone: action(std::integral_constant<PixelOp, kPixelOps[0]>{}); break;
    case bmBlendMask: action(std::integral_constant<PixelOp, kPixelOps[1]>{}); break;
    case bmBlendAlpha: action(std::integral_constant<PixelOp, kPixelOps[2]>{}); break;
    case bmBlendMaxAlpha: action(std::integral_constant<PixelOp, kPixelOps[3]>{}); break;
    case bmBlendConstAlpha: action(std::integral_constant<PixelOp, kPixelOps[4]>{}); break;
    case bmBlendDisabled: action(std::integral_constant<PixelOp, kPixelOps[5]>{}); break;
    case bmBlendTint: action(std::integral_constant<PixelOp, kPixelOps[6]>{}); break;
    case bmBlendTintMask: action(std::integral_constant<PixelOp, kPixelOps[7]>{}); break;
    default: break;
    }
}

bool IsFinite(const CRectD& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

int64_t FloorToInt64(double v)
{
    return SaturatingDoubleToInt64(std::floor(v));
}

// ---- Draw's scaled path ----------------------------------------------------

// Nearest-neighbour sampling: destination pixel k of a row samples source
// column (xStart + k x xStep) / dw^2, which is S.left + 0.5 + k x (source
// width / dw) rounded down; rows likewise.
struct ScaledJob {
    CRectI target;                   // destination pixels, inside the destination
    int64_t xStep = 0;
    int64_t yStep = 0;
    int64_t xStart = 0;
    int64_t yStart = 0;
    int64_t columnDivisor = 1;       // dw^2
    int64_t rowDivisor = 1;          // dh^2
    int64_t lastColumn = 0;          // of the source
    int64_t lastRow = 0;
    uint32_t colour = 0;
};

template <PixelOp Op>
void DrawScaledRows(const CBmp32& source, CBmp32& destination, const ScaledJob& job)
{
    // Accumulators and steps are never negative, so the column of a pixel,
    // xAccumulator / columnDivisor, follows from the previous one by adding
    // the step's quotient and carrying its remainder: no division a pixel.
    const int64_t divisor = job.columnDivisor;
    const int64_t firstColumn = job.xStart / divisor;
    const int64_t firstRemainder = job.xStart % divisor;
    const int64_t columnStep = job.xStep / divisor;
    const int64_t remainderStep = job.xStep % divisor;
    int64_t yAccumulator = job.yStart;
    for (int32_t y = job.target.top; y < job.target.bottom; ++y, yAccumulator += job.yStep) {
        // Rounding of the clipped rectangles can put the last sample one
        // pixel past the source's edge; the sample stays on the edge.
        const int64_t sourceRow = std::min(yAccumulator / job.rowDivisor, job.lastRow);
        const uint32_t* sourcePixels = source.Row(static_cast<int32_t>(sourceRow));
        uint32_t* target = destination.Row(y) + job.target.left;
        int64_t column = firstColumn;
        int64_t remainder = firstRemainder;
        for (int32_t x = job.target.left; x < job.target.right; ++x, ++target) {
            *target = Op(*target, sourcePixels[std::min(column, job.lastColumn)], job.colour);
            column += columnStep;
            remainder += remainderStep;
            if (remainder >= divisor) {
                remainder -= divisor;
                ++column;
            }
        }
    }
}

// The failure text of Draw: both sizes and both rectangles as the caller
// passed them.
CStr DrawFailureText(const CBmp32& source, const CBmp32& destination, const CRectD& destinationRect,
                     const CRectD& sourceRect)
{
    constexpr int32_t kAllWholeDigits = 0;     // up to 20
    constexpr int32_t kDecimals = 16;
    constexpr int32_t kUserLocale = 1;
    const auto number = [](double v) { return FloatToStrF(v, kAllWholeDigits, kDecimals, kUserLocale); };
    const auto rect = [&number](const CRectD& r) {
        return "(Left: " + number(r.left) + "; Top: " + number(r.top) + "; Right: " + number(r.right) +
               "; Bottom: " + number(r.bottom) + ")";
    };
    return "CBmp32::Draw" + ("aDstBmp.Size = " + IntToStr(destination.Width()) + "x" + IntToStr(destination.Height())) +
           "\n" + "aDstR = " + rect(destinationRect) + "\n" + "Src.Size" + IntToStr(source.Width()) + "x" +
           IntToStr(source.Height()) + "\n" + "aSrcR = " + rect(sourceRect);
}

// ---- DrawTransform ----------------------------------------------------------

// Destination box (right and bottom inclusive) and the stepping of the
// destination-to-source mapping in 1/1024 pixels.
struct TransformJob {
    CRectI box;
    CMatrix3 m;                      // scaled by 1024
    int64_t du = 0;
    int64_t dv = 0;
    int64_t dw = 0;
    int64_t firstColumn = 0;         // source pixels that may be read: [first, end)
    int64_t columnEnd = 0;
    int64_t firstRow = 0;
    int64_t rowEnd = 0;
    uint32_t colour = 0;
};

template <PixelOp Op>
void DrawTransformRows(const CBmp32& source, CBmp32& destination, const TransformJob& job)
{
    const double columns = static_cast<double>(job.box.right - job.box.left) + 1.0;
    const double reach = columns * std::max({std::fabs(static_cast<double>(job.du)),
                                             std::fabs(static_cast<double>(job.dv)),
                                             std::fabs(static_cast<double>(job.dw))});
    const double left = job.box.left;
    for (int32_t y = job.box.top; y <= job.box.bottom; ++y) {
        const double u0 = std::floor(y * job.m.m10 + left * job.m.m00 + job.m.m20 + 0.5);
        const double v0 = std::floor(y * job.m.m11 + left * job.m.m01 + job.m.m21 + 0.5);
        const double w0 = std::floor(y * job.m.m12 + left * job.m.m02 + job.m.m22 + 0.5);
        if (!(std::fabs(u0) + reach < kAccumulatorLimit && std::fabs(v0) + reach < kAccumulatorLimit &&
              std::fabs(w0) + reach < kAccumulatorLimit))
            continue;
        auto u = static_cast<int64_t>(u0);
        auto v = static_cast<int64_t>(v0);
        auto w = static_cast<int64_t>(w0);
        uint32_t* target = destination.Row(y) + job.box.left;
        for (int32_t x = job.box.left; x <= job.box.right; ++x, ++target, u += job.du, v += job.dv, w += job.dw) {
            if (w == 0) continue;                 // on the line at infinity: no source pixel
            const int64_t sx = u / w;
            const int64_t sy = v / w;
            if (sx < job.firstColumn || sx >= job.columnEnd || sy < job.firstRow || sy >= job.rowEnd) continue;
            *target = Op(*target, source.Row(static_cast<int32_t>(sy))[sx], job.colour);
        }
    }
}

} // namespace

// ---- Draw ---------------------------------------------------------------------

void CBmp32::DrawRows(CBmp32& destination, const CRectI& source, const CRectI& target, uint32_t mode,
                      uint32_t colour) const
{
    // Rounding a rectangle clipped in doubles can leave a side one pixel
    // outside its bitmap; trim both rectangles alike so that no row or
    // column outside either bitmap is touched.
    CRectI s = source;
    CRectI t = target;
    const int64_t trimLeft = std::max<int64_t>({0, -int64_t{s.left}, -int64_t{t.left}});
    const int64_t trimTop = std::max<int64_t>({0, -int64_t{s.top}, -int64_t{t.top}});
    const int64_t trimRight =
        std::max<int64_t>({0, int64_t{s.right} - Width(), int64_t{t.right} - destination.Width()});
    const int64_t trimBottom =
        std::max<int64_t>({0, int64_t{s.bottom} - Height(), int64_t{t.bottom} - destination.Height()});
    const int64_t left = s.left + trimLeft;
    const int64_t right = s.right - trimRight;
    const int64_t top = s.top + trimTop;
    const int64_t bottom = s.bottom - trimBottom;
    if (right <= left || bottom <= top) return;
    const auto count = static_cast<int32_t>(right - left);
    const auto targetLeft = static_cast<int32_t>(t.left + trimLeft);
    const auto targetTop = static_cast<int32_t>(t.top + trimTop);
    const RowBlit blit = kRowBlits[mode];
    for (auto row = static_cast<int32_t>(top); row < bottom; ++row)
        blit(destination.Row(targetTop + (row - static_cast<int32_t>(top))) + targetLeft,
             Row(row) + left, count, colour);
}

void CBmp32::DrawUnguarded(CBmp32& destination, const CRectD& destinationRect, const CRectD& sourceRect,
                           uint32_t mode, uint32_t colour) const
{
    if (mode >= kBlendModeCount) return;
    if (!IsFinite(destinationRect) || !IsFinite(sourceRect)) return;
    CRectD s = sourceRect;
    CRectD d = destinationRect;
    if (!ClipRectPair(s, d, GetPixelRect())) return;
    if (!ClipRectPair(d, s, destination.GetPixelRect())) return;
    if (IsRectDEmpty(s)) return;
    CRectI si;
    CRectI di;
    RoundRectToPixels(s, si);
    RoundRectToPixels(d, di);
    if (si.right - si.left == di.right - di.left && si.bottom - si.top == di.bottom - di.top) {
        DrawRows(destination, si, di, mode, colour);
        return;
    }

    // The destination inside its bitmap (it is, up to rounding).
    CRectI target{std::max(di.left, 0), std::max(di.top, 0), std::min(di.right, destination.Width()),
                  std::min(di.bottom, destination.Height())};
    if (target.right <= target.left || target.bottom <= target.top || Width() <= 0 || Height() <= 0) return;
    const int64_t dw = int64_t{di.right} - di.left;
    const int64_t dh = int64_t{di.bottom} - di.top;
    ScaledJob job;
    job.target = target;
    job.columnDivisor = dw * dw;
    job.rowDivisor = dh * dh;
    job.xStep = FloorToInt64((s.right - s.left) * static_cast<double>(dw) + 0.5);
    job.yStep = FloorToInt64((s.bottom - s.top) * static_cast<double>(dh) + 0.5);
    // A start a hair below 0 (S.left rounded under -0.5) samples column 0.
    job.xStart = std::max<int64_t>(0, FloorToInt64((s.left + 0.5) * static_cast<double>(job.columnDivisor)));
    job.yStart = std::max<int64_t>(0, FloorToInt64((s.top + 0.5) * static_cast<double>(job.rowDivisor)));
    // The destination trimmed to its bitmap starts later in the source.
    job.xStart += (target.left - di.left) * job.xStep;
    job.yStart += (target.top - di.top) * job.yStep;
    if (static_cast<double>(Width()) * static_cast<double>(job.columnDivisor) > kAccumulatorLimit ||
        static_cast<double>(Height()) * static_cast<double>(job.rowDivisor) > kAccumulatorLimit)
        return;
    job.lastColumn = Width() - 1;
    job.lastRow = Height() - 1;
    job.colour = colour;
    WithPixelOp(mode, [&](auto op) { DrawScaledRows<decltype(op)::value>(*this, destination, job); });
}

void CBmp32::Draw(CBmp32& destination, const CRectD& destinationRect, const CRectD& sourceRect, uint32_t mode,
                  uint32_t colour) const
{
    try {
        DrawUnguarded(destination, destinationRect, sourceRect, mode, colour);
    } catch (...) {
        // Whatever failed, the report names the sizes and rectangles that led
        // to it; the original failure is replaced, not lost silently.
        throw CException(DrawFailureText(*this, destination, destinationRect, sourceRect));
    }
}

// ---- DrawTransform --------------------------------------------------------------

void CBmp32::DrawTransform(CBmp32& destination, const CRectI& sourceRect, const CPoint2D& p0, const CPoint2D& p1,
                           const CPoint2D& p2, const CPoint2D& p3, uint32_t mode, uint32_t colour) const
{
    CRectD s{sourceRect.left - 0.5, sourceRect.top - 0.5, sourceRect.right - 0.5, sourceRect.bottom - 0.5};
    if (!IntersectRectD(s, s, GetPixelRect())) return;

    const CPoint2D corners[] = {p0, p1, p2, p3};
    for (const CPoint2D& p : corners)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    double minX = p0.x, maxX = p0.x, minY = p0.y, maxY = p0.y;
    for (const CPoint2D& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    CRectI box{SaturatingDoubleToInt32(std::floor(minX)), SaturatingDoubleToInt32(std::floor(minY)),
               SaturatingDoubleToInt32(std::ceil(maxX)), SaturatingDoubleToInt32(std::ceil(maxY))};
    if (!IntersectRectI(box, box, CRectI{0, 0, destination.Width() - 1, destination.Height() - 1})) return;

    if (mode == bmBlendMaxAlpha) throw CException("CBmp32::DrawTransform: bmBlendMaxAlpha not implemented");
    if (mode == bmBlendDisabled) throw CException("CBmp32::DrawTransform: bmBlendDisabled not implemented");
    if (mode >= kBlendModeCount) return;

    // Source rectangle -> unit square -> quadrilateral, then inverted to map
    // destination pixels back to source pixels.
    TransformJob job;
    SquareToQuadMatrix(job.m, p0, p1, p2, p3);
    const double xScale = 1.0 / (s.right - s.left);
    const double yScale = 1.0 / (s.bottom - s.top);
    CMatrix3& m = job.m;
    m.m00 *= xScale, m.m01 *= xScale, m.m02 *= xScale;
    m.m10 *= yScale, m.m11 *= yScale, m.m12 *= yScale;
    m.m20 += m.m00 * -s.left + m.m10 * -s.top;
    m.m21 += m.m01 * -s.left + m.m11 * -s.top;
    m.m22 += m.m02 * -s.left + m.m12 * -s.top;
    InvertMatrix3(m, m);                  // singular: the identity, as the device did
    ScaleMatrix3(m, 1024.0);
    job.du = FloorToInt64(m.m00 + 0.5);
    job.dv = FloorToInt64(m.m01 + 0.5);
    job.dw = FloorToInt64(m.m02 + 0.5);
    job.box = box;
    job.firstColumn = std::max(sourceRect.left, 0);
    job.columnEnd = std::min(sourceRect.right, Width());
    job.firstRow = std::max(sourceRect.top, 0);
    job.rowEnd = std::min(sourceRect.bottom, Height());
    job.colour = colour;
    WithPixelOp(mode, [&](auto op) { DrawTransformRows<decltype(op)::value>(*this, destination, job); });
}
