/*
 * Creates and frees pixel memory and finds rows in it. CreateDibSection checks the header, takes
 * the row size from SurfaceStrideBytes and fills in the surface only once its memory is there; Row
 * then hides the storage order from callers. The surface owns its pixels, and a device context may
 * point to it until the destructor breaks that link.
 */
#include "platform/Surface.h"

#include "platform/DeviceContext.h"
#include "platform/Memory.h"

#include <limits>
#include <new>

namespace platform {

Surface::~Surface()
{
    // The device refuses to delete a selected bitmap; here the context simply
    // loses it, so it never draws into freed memory.
    if (m_selectedInto != nullptr) m_selectedInto->ForgetSurface();
    SystemHeapFree(m_bits);
}

uint8_t* Surface::Row(int32_t y)
{
    // Bottom-up with height 10, picture row 0 is stored row 9. y is not checked and must lie in 0
    // to height - 1.
    const int32_t stored = m_topDown ? y : m_height - 1 - y;
    return m_bits + static_cast<std::ptrdiff_t>(stored) * m_strideBytes;
}

const uint8_t* Surface::Row(int32_t y) const
{
    return const_cast<Surface*>(this)->Row(y);
}

int32_t SurfaceStrideBytes(int32_t width, int32_t bitsPerPixel)
{
    if (width < 0 || bitsPerPixel <= 0) return -1;
    // Five 16-bit pixels are 80 bits: (80 + 31) / 32 = 3 words, 12 bytes. The 64-bit product
    // cannot overflow before the range check.
    const int64_t bytes = ((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
    if (bytes > std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(bytes);
}

std::unique_ptr<Surface> CreateDibSection(const BitmapInfo& info, SurfaceContent content)
{
    const BitmapInfoHeader& h = info.header;
    const bool directColour = h.bitCount == 16 || h.bitCount == 24 || h.bitCount == 32;
    // The smallest int32_t is refused because its negation below would overflow.
    if (h.size < kBitmapInfoHeaderSize || h.planes != 1 || !directColour ||
        h.compression != kCompressionNone || h.width <= 0 || h.height == 0 ||
        h.height == std::numeric_limits<int32_t>::min())
        return nullptr;
    const int32_t height = h.height < 0 ? -h.height : h.height;
    const int32_t stride = SurfaceStrideBytes(h.width, h.bitCount);
    if (stride < 0) return nullptr;
    const int64_t bytes = static_cast<int64_t>(stride) * height;
    if (bytes > std::numeric_limits<int32_t>::max()) return nullptr;

    std::unique_ptr<Surface> surface(new (std::nothrow) Surface);
    if (surface == nullptr) return nullptr;
    const auto size = static_cast<std::size_t>(bytes);
    auto* bits = static_cast<uint8_t*>(content == SurfaceContent::Zero ? SystemHeapAllocZeroed(size)
                                                                         : SystemHeapAlloc(size));
    if (bits == nullptr) return nullptr;
    surface->m_width = h.width;
    surface->m_height = height;
    surface->m_bitsPerPixel = h.bitCount;
    surface->m_strideBytes = stride;
    surface->m_topDown = h.height < 0;
    surface->m_bits = bits;
    return surface;
}

} // namespace platform
