/*
 * Manages the pixel section of a bitmap, the counted device context that draws on it, and the
 * blits and text measurements that go through such a context. SetSize drops the old section and
 * has CreateSection make the new one, asking the low-memory callback between attempts. The size,
 * stride, pixel pointer and centre are kept in step with the section, also when allocation fails.
 * A bitmap that keeps its context holds one count of its own on it, taken when a section is made
 * and given back before that section goes.
 */
#include "QvLibC/Graphics/QvBmp.h"

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Graphics/QvPixelFormat.h"
#include "platform/TextDrawing.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr int32_t kPixelsPerMetre = 3780;     // 96 dots per inch

// Guards g_lowMemoryCallback. As a local static the lock is built on first use, and the language
// makes that construction thread-safe.
CCriticalSection& LowMemoryLock()
{
    static CCriticalSection lock;
    return lock;
}

CBitmapLowMemoryCallback g_lowMemoryCallback;

// Header bit count and bytes a pixel for the formats that can back a section.
struct SectionFormat {
    int32_t pixelFormat;
    uint16_t bitCount;
    uint32_t bytesPerPixel;
};
// The formats a section can be made in; for a format without a row here InitBitmapInfo throws.
constexpr SectionFormat kSectionFormats[] = {
    {pfRGB555, 16, 2},
    {pfARGB1555, 16, 2},
    {pfRGB888, 24, 3},
    {pfXRGB8888, 32, 4},
    {pfARGB8888, 32, 4},
};

const SectionFormat* FindSectionFormat(int32_t pixelFormat)
{
    for (const SectionFormat& row : kSectionFormats)
        if (row.pixelFormat == pixelFormat) return &row;
    return nullptr;
}

} // namespace

CBitmapLowMemoryCallback GetBitmapLowMemoryCallback()
{
    CCriticalSectionLock guard(LowMemoryLock());
    // The copy is made while the lock is held, but the caller runs it after the lock is released,
    // so the callback may itself call SetBitmapLowMemoryCallback.
    return g_lowMemoryCallback;
}

CBitmapLowMemoryCallback SetBitmapLowMemoryCallback(CBitmapLowMemoryCallback callback)
{
    CCriticalSectionLock guard(LowMemoryLock());
    // Reading the old record and storing the new one under a single lock keeps two concurrent
    // installers from both getting the same previous record.
    const CBitmapLowMemoryCallback previous = g_lowMemoryCallback;
    g_lowMemoryCallback = callback;
    return previous;
}

CBmp::~CBmp()
{
    // Gives back the count taken in CreateSection, which exists only if there were pixels. The
    // context then goes before the section that is selected in it, whatever counts are left.
    if (m_keepDC && m_width > 0 && m_height > 0) DCRelease();
    m_dc.reset();
    m_handle.reset();
}

int64_t CBmp::GetMemorySize(IncludeObject include) const
{
    // Widened before multiplying, since stride times height can exceed 32 bits.
    const int64_t pixels = int64_t{m_stride} * m_height;
    return include == IncludeObject::Yes ? pixels + static_cast<int64_t>(sizeof(CBmp)) : pixels;
}

void CBmp::SetSize(int32_t width, int32_t height)
{
    if (width == m_width && height == m_height) return;
    CheckSize(width, height);
    // Returns the bitmap's own count, because CreateSection takes a new one; without this the
    // count would grow with each resize and the context would outlive its last user.
    if (m_keepDC && m_width > 0 && m_height > 0) DCRelease();
    m_handle.reset();
    m_bits = nullptr;

    const int32_t pixelFormat = GetPixelFormat();
    // An invalid format gets stride 0 here and is refused later by InitBitmapInfo, if a section is
    // needed at all.
    const int64_t stride = IsValidPixelFormat(pixelFormat)
                               ? RowStrideBytes(width, PixelFormatTable[pixelFormat].bitsPerPixel)
                               : 0;
    const int64_t bytes = stride * height;
    m_width = width;
    m_height = height;
    // Clamped rather than wrapped: 600,000,000 pixels of 32 bits need 2,400,000,000 bytes and are
    // stored as 2,147,483,647. The byte count above uses the unclamped stride.
    m_stride = static_cast<int32_t>(std::min<int64_t>(stride, std::numeric_limits<int32_t>::max()));

    if (width > 0 && height > 0) {
        try {
            // This can also throw after the section exists, when DCCreate fails, so the handler
            // frees the handle as well.
            CreateSection(width, height, bytes);
        } catch (...) {
            // Leave a bitmap without pixels that cannot be drawn into by
            // mistake, then let the failure go on.
            m_handle.reset();
            m_bits = nullptr;
            m_width = 0;
            m_height = 0;
            m_stride = 0;
            UpdateCentre();
            throw;
        }
    }
    UpdateCentre();
}

void CBmp::SetSizeUnset(int32_t width, int32_t height)
{
    // The destructor puts the content back to Zero on return and on a throw alike, so that later
    // plain SetSize calls get zeroed pixels again.
    struct ContentReset {
        ~ContentReset() { content = platform::SurfaceContent::Zero; }
        platform::SurfaceContent& content;
    } reset{m_newContent};
    m_newContent = platform::SurfaceContent::Unset;
    // Virtual call: a derived SetSize still does its own work, and CreateSection picks up
    // m_newContent. With an unchanged size the old pixels simply stay.
    SetSize(width, height);
}

void CBmp::CreateSection(int32_t width, int32_t height, int64_t bytes)
{
    platform::BitmapInfo info;
    InitBitmapInfo(info, width, height);
    // There is no limit on the attempts: the loop ends when a section is made, or throws once the
    // callback declines. The callback is fetched anew after each failure.
    for (;;) {
        m_handle = platform::CreateDibSection(info, m_newContent);
        if (m_handle != nullptr) break;
        // A section beyond 2^31 - 1 bytes can never be had; freeing memory
        // would not help, so the callback is not asked.
        const CBitmapLowMemoryCallback callback = GetBitmapLowMemoryCallback();
        // The size test comes first, so the narrowing cast only sees values that fit.
        const bool retry = bytes <= std::numeric_limits<int32_t>::max() && callback(static_cast<int32_t>(bytes));
        if (!retry) throw CException("CBmp::SetSize: can't allocate DIB handle");
    }
    m_bits = m_handle->Bits();
    if (m_keepDC) DCCreate();
}

void CBmp::CheckSize(int32_t width, int32_t height)
{
    if (width < 0 || height < 0) throw CException("CBmp::SetSize: negative size");
}

void CBmp::UpdateCentre()
{
    // Pixel centres lie on integers: width 4 has pixels 0 to 3 and centre 1.5. A 4 x 3 bitmap has
    // half diagonal sqrt(4 + 2.25) = 2.5.
    m_centre = CPoint2D{m_width * 0.5 - 0.5, m_height * 0.5 - 0.5};
    const double halfWidth = m_width * 0.5;
    const double halfHeight = m_height * 0.5;
    m_halfDiagonal = std::sqrt(halfWidth * halfWidth + halfHeight * halfHeight);
}

void CBmp::InitBitmapInfo(platform::BitmapInfo& info, int32_t width, int32_t height) const
{
    // Looked up before info is touched, so a refused format leaves the caller's record as it was.
    const SectionFormat* format = FindSectionFormat(GetPixelFormat());
    if (format == nullptr) throw CException("CBmp::InitBitmapInfo: unsupported pixel format");
    info = platform::BitmapInfo{};
    platform::BitmapInfoHeader& h = info.header;
    h.size = platform::kBitmapInfoHeaderSize;
    h.width = width;
    h.height = -height;                                  // top-down rows
    h.planes = 1;
    h.bitCount = format->bitCount;
    h.compression = platform::kCompressionNone;
    // The device wrote width x height x bytes a pixel (without row padding),
    // truncated to 32 bits.
    h.imageSize = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<uint32_t>(width)) *
                                        static_cast<uint32_t>(height) * format->bytesPerPixel);
    h.xPixelsPerMetre = kPixelsPerMetre;
    h.yPixelsPerMetre = kPixelsPerMetre;
    h.coloursUsed = 0;
    h.coloursImportant = 0;
    info.firstColour = 0;
}

platform::DeviceContext* CBmp::DCCreate()
{
    // m_dc is set exactly while the count is above 0, which the other branch relies on when it
    // uses m_dc unchecked.
    if (m_dcCount == 0) {
        std::unique_ptr<platform::DeviceContext> dc = platform::CreateMemoryDeviceContext();
        if (dc == nullptr) throw CException("CBmp::DCCreate: can't create compatible DC");
        platform::Surface* previous = nullptr;
        if (m_handle == nullptr || !dc->SelectSurface(m_handle.get(), previous))
            throw CException("CBmp::DCCreate: can't select HBITMAP into DC");
        // Stored only once the section is selected; a throw above leaves no context and a count of
        // 0.
        m_dc = std::move(dc);
    } else if (m_dc->SelectedSurface() != m_handle.get()) {
        // Resized while a user still held the context: it follows the new
        // pixels instead of keeping the freed ones.
        platform::Surface* previous = nullptr;
        if (m_handle == nullptr || !m_dc->SelectSurface(m_handle.get(), previous))
            throw CException("CBmp::DCCreate: can't select HBITMAP into DC");
    }
    ++m_dcCount;
    return m_dc.get();
}

void CBmp::DCRelease()
{
    // The count includes the bitmap's own one when it keeps its context, so balanced callers never
    // delete that context.
    if (m_dcCount <= 0) return;
    if (--m_dcCount == 0) m_dc.reset();
}

template <typename Copy>
bool CBmp::WithSectionSelected(Copy copy)
{
    if (m_handle == nullptr) return false;
    // The bitmap's own context serves only if it holds the present section; after a resize it may
    // not. Neither path changes m_dcCount.
    if (m_dc != nullptr && m_dc->SelectedSurface() == m_handle.get()) return copy(*m_dc);
    std::unique_ptr<platform::DeviceContext> temporary = platform::CreateMemoryDeviceContext();
    platform::Surface* previous = nullptr;
    if (temporary == nullptr || !temporary->SelectSurface(m_handle.get(), previous)) return false;
    const bool copied = copy(*temporary);
    // The original surface goes back in before the temporary context is destroyed, so the section
    // is not left selected there.
    temporary->SelectSurface(previous, previous);
    return copied;
}

bool CBmp::BlitToDC(platform::DeviceContext& target, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                    int32_t width, int32_t height)
{
    return WithSectionSelected([&](const platform::DeviceContext& source) {
        return platform::BitBlt(target, x, y, width, height, source, sourceX, sourceY);
    });
}

bool CBmp::BlitRectToDC(platform::DeviceContext& target, const CRectI& targetRect, const CRectI& sourceRect)
{
    // StretchBlt copies rectangles of equal size with BitBlt itself.
    const platform::PixelRect to{targetRect.left, targetRect.top, targetRect.right, targetRect.bottom};
    const platform::PixelRect from{sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom};
    return WithSectionSelected([&](const platform::DeviceContext& source) {
        return platform::StretchBlt(target, to, source, from);
    });
}

template <typename Measure>
bool CBmp::WithFontSelected(platform::Font* font, Measure measure)
{
    std::unique_ptr<platform::DeviceContext> temporary;
    // Measuring needs no pixels, so the bitmap's context will do whichever surface it has
    // selected.
    platform::DeviceContext* dc = m_dc.get();
    if (dc == nullptr) {
        temporary = platform::CreateMemoryDeviceContext();       // screen-compatible, no bitmap needed
        dc = temporary.get();
        if (dc == nullptr) return false;
    }
    platform::Font* const previous = dc->SelectFont(font);
    const bool measured = measure(*dc);
    // Restored even when measuring failed, because the context may be the bitmap's own and its
    // users expect their font.
    dc->SelectFont(previous);
    return measured;
}

void CBmp::GetTextExtent(const CStr& text, platform::Font* font, platform::PixelSize& size)
{
    if (text.IsEmpty()) {
        size = platform::PixelSize{0, 0};
        return;
    }
    // The length is passed explicitly, so the text is not cut at an embedded null character.
    const std::u16string_view wide(text.WideText(), static_cast<std::size_t>(text.Length()));
    const bool measured =
        WithFontSelected(font, [&](platform::DeviceContext& dc) { return platform::GetTextExtent(dc, wide, size); });
    if (!measured) throw CException("CBmp::GetTextExtent: can't get size of text");
}

void CBmp::GetTextMetrics(platform::Font* font, platform::TextMetrics& metrics)
{
    const bool measured =
        WithFontSelected(font, [&](platform::DeviceContext& dc) { return platform::GetTextMetrics(dc, metrics); });
    if (!measured) throw CException("CBmp::GetTextMetrics: can't get text metrics");
}
