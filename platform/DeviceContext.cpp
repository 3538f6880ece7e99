// DeviceContext.cpp: drawing state, fills, outlines, lines and the copies.
//
// Sections: coordinates and clipping; state; fills and outlines; lines and
// pixels; copies between device contexts.
#include "platform/DeviceContext.h"

#include "platform/Surface.h"
#include "platform/SurfacePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace platform {

using surface_pixels::WithPixelFormat;
using surface_pixels::WordFromColourRef;

namespace {

int32_t ClampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

PixelRect Offset(const PixelRect& r, PixelPoint by)
{
    return PixelRect{ClampToInt32(int64_t{r.left} + by.x), ClampToInt32(int64_t{r.top} + by.y),
                     ClampToInt32(int64_t{r.right} + by.x), ClampToInt32(int64_t{r.bottom} + by.y)};
}

int32_t ClampToInt32(double v)
{
    return static_cast<int32_t>(std::clamp<double>(v, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

PixelRect SurfaceBounds(const Surface& s)
{
    return PixelRect{0, 0, s.Width(), s.Height()};
}

// Pixels of row y (device) whose centres lie inside the rounded rectangle
// `r` with corner ellipses rx x ry (half the ellipse sizes): [left, right).
struct Span {
    int32_t left = 0;
    int32_t right = 0;
    bool IsEmpty() const { return right <= left; }
};

Span RoundRectSpan(const PixelRect& r, double rx, double ry, int32_t y)
{
    if (r.IsEmpty() || y < r.top || y >= r.bottom) return Span{};
    double inset = 0.0;
    if (ry > 0.0 && rx > 0.0) {
        const double yc = y + 0.5;
        double dy = 0.0;
        if (yc < r.top + ry) dy = r.top + ry - yc;
        else if (yc > r.bottom - ry) dy = yc - (r.bottom - ry);
        const double q = dy / ry;
        inset = rx * (1.0 - std::sqrt(std::max(0.0, 1.0 - q * q)));
    }
    return Span{ClampToInt32(std::ceil(r.left + inset - 0.5)),
                ClampToInt32(std::floor(r.right - inset - 0.5) + 1.0)};
}

// A rounded rectangle region: the rectangle and its corner half-axes.
struct RoundShape {
    PixelRect rect;
    double rx = 0.0;
    double ry = 0.0;
};

RoundShape MakeRoundShape(const PixelRect& r, int32_t ellipseWidth, int32_t ellipseHeight, int32_t grow)
{
    RoundShape s;
    s.rect = PixelRect{ClampToInt32(int64_t{r.left} - grow), ClampToInt32(int64_t{r.top} - grow),
                       ClampToInt32(int64_t{r.right} + grow), ClampToInt32(int64_t{r.bottom} + grow)};
    const double ew = std::clamp<double>(static_cast<double>(ellipseWidth) + 2.0 * grow, 0.0, s.rect.Width());
    const double eh = std::clamp<double>(static_cast<double>(ellipseHeight) + 2.0 * grow, 0.0, s.rect.Height());
    // No corner rounding when the given ellipse had none.
    s.rx = ellipseWidth > 0 ? ew / 2.0 : 0.0;
    s.ry = ellipseHeight > 0 ? eh / 2.0 : 0.0;
    return s;
}

void FillSpan(Surface& surface, const PixelRect& clip, int32_t y, Span span, uint32_t word)
{
    if (y < clip.top || y >= clip.bottom) return;
    span.left = std::max(span.left, clip.left);
    span.right = std::min(span.right, clip.right);
    if (span.IsEmpty()) return;
    surface_pixels::FillDeviceRect(surface, PixelRect{span.left, y, span.right, y + 1}, word);
}

// The pixels of a line from (x0, y0) to (x1, y1), end excluded, as the
// device's Bresenham walk visits them (device coordinates, 64 bits so that
// far-off ends cannot overflow). The walk takes max(|dx|, |dy|) steps; at
// step k the major coordinate has moved k pixels and the minor one
// floor((2 k minor + major) / (2 major)) pixels: the same pixels as the
// error-term loop (e2 = 2 error; step x when e2 >= dy, y when e2 <= dx),
// computed in closed form so that any step can be reached at once.
struct LineWalk {
    int64_t x0, y0, x1, y1;

    int64_t Dx() const { return std::abs(x1 - x0); }
    int64_t Dy() const { return std::abs(y1 - y0); }
    int64_t Steps() const { return std::max(Dx(), Dy()); }
    bool XMajor() const { return Dx() >= Dy(); }
    static int64_t Minor(int64_t minorLength, int64_t majorLength, int64_t k)
    {
        // 2 k minor reaches 2^67 for ends far apart: 128-bit product.
        const __int128 numerator = static_cast<__int128>(2 * minorLength) * k + majorLength;
        return static_cast<int64_t>(numerator / (2 * static_cast<__int128>(majorLength)));
    }
    int64_t XAt(int64_t k) const
    {
        const int64_t moved = XMajor() ? k : Minor(Dx(), Dy(), k);
        return x1 >= x0 ? x0 + moved : x0 - moved;
    }
    int64_t YAt(int64_t k) const
    {
        const int64_t moved = XMajor() ? Minor(Dy(), Dx(), k) : k;
        return y1 >= y0 ? y0 + moved : y0 - moved;
    }
};

// Steps first .. end - 1 of a walk.
struct StepRange {
    int64_t first = 0;
    int64_t end = 0;
};

// The first step k in [0, steps) with value(k) >= bound, for a value that
// never falls as k grows; `steps` when there is none.
template <typename Value>
int64_t FirstStepReaching(int64_t steps, int64_t bound, Value value)
{
    int64_t low = 0;
    int64_t high = steps;
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (value(middle) >= bound) high = middle;
        else low = middle + 1;
    }
    return low;
}

// The steps where coordinate(k) lies in [low, high]; the coordinate moves
// one way only (`rising`), so they form one range.
template <typename Coordinate>
StepRange StepsWithin(int64_t steps, bool rising, int64_t low, int64_t high, Coordinate coordinate)
{
    if (rising)
        return StepRange{FirstStepReaching(steps, low, coordinate),
                         FirstStepReaching(steps, high + 1, coordinate)};
    auto negated = [&](int64_t k) { return -coordinate(k); };
    return StepRange{FirstStepReaching(steps, -high, negated), FirstStepReaching(steps, -low + 1, negated)};
}

// The steps whose width x width stamp (from centre - width / 2) overlaps
// the clip: the stamp's x range [x - w/2, x - w/2 + w) meets [left, right)
// when left - w + w/2 < x < right + w/2.
StepRange StepsTouching(const LineWalk& walk, const PixelRect& clip, int32_t width)
{
    const int64_t steps = walk.Steps();
    const int64_t half = width / 2;
    const StepRange inX = StepsWithin(steps, walk.x1 >= walk.x0, int64_t{clip.left} - width + half + 1,
                                      int64_t{clip.right} + half - 1, [&](int64_t k) { return walk.XAt(k); });
    const StepRange inY = StepsWithin(steps, walk.y1 >= walk.y0, int64_t{clip.top} - width + half + 1,
                                      int64_t{clip.bottom} + half - 1, [&](int64_t k) { return walk.YAt(k); });
    const StepRange both{std::max(inX.first, inY.first), std::min(inX.end, inY.end)};
    return both.end > both.first ? both : StepRange{};
}

} // namespace

namespace surface_pixels {

void FillDeviceRect(Surface& surface, const PixelRect& r, uint32_t word)
{
    if (r.IsEmpty()) return;
    if (surface.BitsPerPixel() == 32) {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(surface.Row(y)) + r.left;
            std::fill_n(row, r.Width(), word);
        }
        return;
    }
    WithPixelFormat(surface.BitsPerPixel(), [&](auto format) {
        using Format = decltype(format);
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint8_t* p = surface.Row(y) + static_cast<std::ptrdiff_t>(r.left) * Format::kBytes;
            for (int32_t x = r.left; x < r.right; ++x, p += Format::kBytes) Format::Store(p, word);
        }
    });
}

} // namespace surface_pixels

// ---- coordinates and clipping ----------------------------------------------

DeviceContext::~DeviceContext()
{
    if (m_surface != nullptr) m_surface->m_selectedInto = nullptr;
}

PixelRect DeviceContext::ToClippedDevice(const PixelRect& logical) const
{
    if (m_surface == nullptr) return PixelRect{};
    PixelRect r = IntersectPixelRects(Offset(logical, m_origin), SurfaceBounds(*m_surface));
    if (m_clip) r = IntersectPixelRects(r, *m_clip);
    return r;
}

void DeviceContext::IntersectClipRect(const PixelRect& logical)
{
    const PixelRect device = Offset(logical, m_origin);
    m_clip = m_clip ? IntersectPixelRects(*m_clip, device) : device;
}

PixelRect DeviceContext::DeviceClip() const
{
    if (m_surface == nullptr) return PixelRect{};
    PixelRect r = SurfaceBounds(*m_surface);
    if (m_clip) r = IntersectPixelRects(r, *m_clip);
    return r;
}

PixelRect DeviceContext::ClipBox() const
{
    if (m_surface == nullptr) return PixelRect{};
    PixelRect r = SurfaceBounds(*m_surface);
    if (m_clip) r = IntersectPixelRects(r, *m_clip);
    if (r.IsEmpty()) return PixelRect{};
    return Offset(r, PixelPoint{-m_origin.x, -m_origin.y});
}

// ---- state -----------------------------------------------------------------

bool DeviceContext::SelectSurface(Surface* surface, Surface*& previous)
{
    if (surface != nullptr && surface->m_selectedInto != nullptr && surface->m_selectedInto != this)
        return false;
    previous = m_surface;
    if (m_surface != nullptr) m_surface->m_selectedInto = nullptr;
    m_surface = surface;
    if (surface != nullptr) surface->m_selectedInto = this;
    return true;
}

PixelPoint DeviceContext::SetOrigin(PixelPoint origin)
{
    return std::exchange(m_origin, origin);
}

Font* DeviceContext::SelectFont(Font* font)
{
    return std::exchange(m_font, font);
}

ColourRef DeviceContext::SetTextColour(ColourRef colour)
{
    return std::exchange(m_textColour, colour);
}

ColourRef DeviceContext::SetBackgroundColour(ColourRef colour)
{
    return std::exchange(m_backgroundColour, colour);
}

BackgroundMode DeviceContext::SetBackgroundMode(BackgroundMode mode)
{
    return std::exchange(m_backgroundMode, mode);
}

Pen DeviceContext::SetPen(const Pen& pen)
{
    return std::exchange(m_pen, pen);
}

Brush DeviceContext::SetBrush(const Brush& brush)
{
    return std::exchange(m_brush, brush);
}

// ---- fills and outlines ----------------------------------------------------

void DeviceContext::FillRect(const PixelRect& rect, ColourRef colour)
{
    const PixelRect r = ToClippedDevice(rect);
    if (r.IsEmpty()) return;
    surface_pixels::FillDeviceRect(*m_surface, r, WordFromColourRef(colour));
}

void DeviceContext::DrawRectangle(const PixelRect& rect)
{
    DrawRoundRect(rect, 0, 0);
}

void DeviceContext::DrawRoundRect(const PixelRect& rect, int32_t ellipseWidth, int32_t ellipseHeight)
{
    if (m_surface == nullptr) return;
    const PixelRect clip = DeviceClip();
    if (clip.IsEmpty()) return;
    const PixelRect device = Offset(rect, m_origin);
    const bool hasPen = m_pen.style == PenStyle::Solid;
    const int32_t penWidth = hasPen ? std::max(m_pen.width, 1) : 0;
    // A pen of width w reaches w / 2 pixels outside the outer pixels and
    // covers (w + 1) / 2 pixels inside; without a pen the fill loses the
    // last column and row, as on the device.
    const RoundShape outer = MakeRoundShape(device, ellipseWidth, ellipseHeight, penWidth / 2);
    RoundShape inner = MakeRoundShape(device, ellipseWidth, ellipseHeight, -((penWidth + 1) / 2));
    if (!hasPen) {
        inner = MakeRoundShape(PixelRect{device.left, device.top, device.right - 1, device.bottom - 1},
                               ellipseWidth, ellipseHeight, 0);
    }
    const uint32_t brushWord = WordFromColourRef(m_brush.colour);
    const uint32_t penWord = WordFromColourRef(m_pen.colour);
    const int32_t top = std::max(std::min(outer.rect.top, inner.rect.top), clip.top);
    const int32_t bottom = std::min(std::max(outer.rect.bottom, inner.rect.bottom), clip.bottom);
    for (int32_t y = top; y < bottom; ++y) {
        const Span in = RoundRectSpan(inner.rect, inner.rx, inner.ry, y);
        if (m_brush.style == BrushStyle::Solid) FillSpan(*m_surface, clip, y, in, brushWord);
        if (!hasPen) continue;
        const Span out = RoundRectSpan(outer.rect, outer.rx, outer.ry, y);
        if (in.IsEmpty()) {
            FillSpan(*m_surface, clip, y, out, penWord);
        } else {
            FillSpan(*m_surface, clip, y, Span{out.left, std::min(in.left, out.right)}, penWord);
            FillSpan(*m_surface, clip, y, Span{std::max(in.right, out.left), out.right}, penWord);
        }
    }
}

// ---- lines and pixels ------------------------------------------------------

void DeviceContext::MoveTo(PixelPoint point)
{
    m_position = point;
}

void DeviceContext::LineTo(PixelPoint point)
{
    const PixelPoint from = std::exchange(m_position, point);
    if (m_surface == nullptr || m_pen.style == PenStyle::Null) return;
    const PixelRect clip = DeviceClip();
    if (clip.IsEmpty()) return;
    const int32_t width = std::max(m_pen.width, 1);
    const LineWalk walk{int64_t{from.x} + m_origin.x, int64_t{from.y} + m_origin.y,
                        int64_t{point.x} + m_origin.x, int64_t{point.y} + m_origin.y};
    // Only the steps whose pen stamp can touch the clip are visited, so a
    // line with far-off ends costs no more than one across the clip.
    const StepRange steps = StepsTouching(walk, clip, width);
    const uint32_t word = WordFromColourRef(m_pen.colour);
    for (int64_t k = steps.first; k < steps.end; ++k) {
        const int64_t x = walk.XAt(k);
        const int64_t y = walk.YAt(k);
        const PixelRect stamp{ClampToInt32(x - width / 2), ClampToInt32(y - width / 2),
                              ClampToInt32(x - width / 2 + width), ClampToInt32(y - width / 2 + width)};
        surface_pixels::FillDeviceRect(*m_surface, IntersectPixelRects(stamp, clip), word);
    }
}

void DeviceContext::SetPixel(PixelPoint point, ColourRef colour)
{
    const PixelRect r = ToClippedDevice(PixelRect{point.x, point.y, point.x + 1, point.y + 1});
    if (r.IsEmpty()) return;
    surface_pixels::FillDeviceRect(*m_surface, r, WordFromColourRef(colour));
}

std::optional<ColourRef> DeviceContext::GetPixel(PixelPoint point) const
{
    const PixelRect r = ToClippedDevice(PixelRect{point.x, point.y, point.x + 1, point.y + 1});
    if (r.IsEmpty()) return std::nullopt;
    std::optional<ColourRef> colour;
    WithPixelFormat(m_surface->BitsPerPixel(), [&](auto format) {
        using Format = decltype(format);
        const uint8_t* p = m_surface->Row(r.top) + static_cast<std::ptrdiff_t>(r.left) * Format::kBytes;
        colour = surface_pixels::ColourRefFromWord(Format::Load(p));
    });
    return colour;
}

std::unique_ptr<DeviceContext> CreateMemoryDeviceContext()
{
    return std::unique_ptr<DeviceContext>(new (std::nothrow) DeviceContext);
}

// ---- copies ------------------------------------------------------------------

namespace {

// Copies `count` pixels between rows of possibly different formats.
void CopyPixels(const Surface& from, const uint8_t* source, Surface& to, uint8_t* target, int32_t count)
{
    if (from.BitsPerPixel() == to.BitsPerPixel()) {
        std::memmove(target, source, static_cast<std::size_t>(count) * (from.BitsPerPixel() / 8));
        return;
    }
    WithPixelFormat(from.BitsPerPixel(), [&](auto sourceFormat) {
        using SourceFormat = decltype(sourceFormat);
        WithPixelFormat(to.BitsPerPixel(), [&](auto targetFormat) {
            using TargetFormat = decltype(targetFormat);
            for (int32_t i = 0; i < count; ++i)
                TargetFormat::Store(target + i * TargetFormat::kBytes,
                                    SourceFormat::Load(source + i * SourceFormat::kBytes));
        });
    });
}

} // namespace

bool BitBlt(DeviceContext& target, int32_t x, int32_t y, int32_t width, int32_t height,
            const DeviceContext& source, int32_t sourceX, int32_t sourceY)
{
    Surface* to = target.SelectedSurface();
    const Surface* from = source.SelectedSurface();
    if (to == nullptr || from == nullptr || width < 0 || height < 0) return false;
    const PixelRect logical{x, y, ClampToInt32(int64_t{x} + width), ClampToInt32(int64_t{y} + height)};
    PixelRect dst = target.ToClippedDevice(logical);
    if (dst.IsEmpty()) return true;
    // Source position of the clipped block's top-left corner (device).
    const PixelPoint targetOrigin = target.Origin();
    const PixelPoint sourceOrigin = source.Origin();
    const int64_t shiftX = int64_t{sourceX} + sourceOrigin.x - (int64_t{x} + targetOrigin.x);
    const int64_t shiftY = int64_t{sourceY} + sourceOrigin.y - (int64_t{y} + targetOrigin.y);
    // Clip to the source surface: target pixels without a source stay.
    dst.left = ClampToInt32(std::max<int64_t>(dst.left, -shiftX));
    dst.top = ClampToInt32(std::max<int64_t>(dst.top, -shiftY));
    dst.right = ClampToInt32(std::min<int64_t>(dst.right, from->Width() - shiftX));
    dst.bottom = ClampToInt32(std::min<int64_t>(dst.bottom, from->Height() - shiftY));
    if (dst.IsEmpty()) return true;

    const int32_t sx = static_cast<int32_t>(dst.left + shiftX);
    const int32_t sy0 = static_cast<int32_t>(dst.top + shiftY);
    const int32_t sourceBytes = from->BitsPerPixel() / 8;
    const int32_t targetBytes = to->BitsPerPixel() / 8;
    // Within one surface, copy rows away from the overlap: bottom rows
    // first when moving down (memmove handles overlap within a row).
    const bool bottomUp = from == to && shiftY < 0;
    for (int32_t i = 0; i < dst.Height(); ++i) {
        const int32_t row = bottomUp ? dst.Height() - 1 - i : i;
        const uint8_t* s = from->Row(sy0 + row) + static_cast<std::ptrdiff_t>(sx) * sourceBytes;
        uint8_t* d = to->Row(dst.top + row) + static_cast<std::ptrdiff_t>(dst.left) * targetBytes;
        CopyPixels(*from, s, *to, d, dst.Width());
    }
    return true;
}

bool StretchBlt(DeviceContext& target, const PixelRect& targetRect, const DeviceContext& source,
                const PixelRect& sourceRect)
{
    Surface* to = target.SelectedSurface();
    const Surface* from = source.SelectedSurface();
    if (to == nullptr || from == nullptr) return false;
    const int64_t dstW = int64_t{targetRect.right} - targetRect.left;
    const int64_t dstH = int64_t{targetRect.bottom} - targetRect.top;
    const int64_t srcW = int64_t{sourceRect.right} - sourceRect.left;
    const int64_t srcH = int64_t{sourceRect.bottom} - sourceRect.top;
    if (dstW < 0 || dstH < 0 || srcW < 0 || srcH < 0) return false;
    if (dstW == srcW && dstH == srcH)
        return BitBlt(target, targetRect.left, targetRect.top, static_cast<int32_t>(dstW),
                      static_cast<int32_t>(dstH), source, sourceRect.left, sourceRect.top);
    const PixelRect dst = target.ToClippedDevice(targetRect);
    if (dst.IsEmpty() || srcW == 0 || srcH == 0) return true;

    const PixelPoint targetOrigin = target.Origin();
    const PixelPoint sourceOrigin = source.Origin();
    // Device column of the source for target pixel k: left + floor((2k + 1) m / 2n).
    auto sourceIndex = [](int64_t k, int64_t m, int64_t n, int64_t first) { return first + (2 * k + 1) * m / (2 * n); };
    // Along a row k grows by one, so the quotient grows by 2m / 2n: its
    // whole part and a carried remainder, without a division a pixel (k is
    // never negative inside the clipped target).
    const int64_t firstColumnK = int64_t{dst.left} - targetOrigin.x - targetRect.left;
    const int64_t columnDivisor = 2 * dstW;
    const int64_t firstColumn = sourceIndex(firstColumnK, srcW, dstW, int64_t{sourceRect.left} + sourceOrigin.x);
    const int64_t firstRemainder = (2 * firstColumnK + 1) * srcW % columnDivisor;
    const int64_t columnStep = 2 * srcW / columnDivisor;
    const int64_t remainderStep = 2 * srcW % columnDivisor;
    WithPixelFormat(from->BitsPerPixel(), [&](auto sourceFormat) {
        using SourceFormat = decltype(sourceFormat);
        WithPixelFormat(to->BitsPerPixel(), [&](auto targetFormat) {
            using TargetFormat = decltype(targetFormat);
            for (int32_t y = dst.top; y < dst.bottom; ++y) {
                const int64_t ky = int64_t{y} - targetOrigin.y - targetRect.top;
                const int64_t sy = sourceIndex(ky, srcH, dstH, int64_t{sourceRect.top} + sourceOrigin.y);
                if (sy < 0 || sy >= from->Height()) continue;
                const uint8_t* sourceRow = from->Row(static_cast<int32_t>(sy));
                uint8_t* d = to->Row(y) + static_cast<std::ptrdiff_t>(dst.left) * TargetFormat::kBytes;
                int64_t sx = firstColumn;
                int64_t remainder = firstRemainder;
                for (int32_t x = dst.left; x < dst.right; ++x, d += TargetFormat::kBytes) {
                    if (sx >= 0 && sx < from->Width())
                        TargetFormat::Store(d, SourceFormat::Load(sourceRow + sx * SourceFormat::kBytes));
                    sx += columnStep;
                    remainder += remainderStep;
                    if (remainder >= columnDivisor) {
                        remainder -= columnDivisor;
                        ++sx;
                    }
                }
            }
        });
    });
    return true;
}

} // namespace platform
