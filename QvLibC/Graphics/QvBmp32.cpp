// QvBmp32.cpp: size, row table, alpha, fill and copy of the 32-bit bitmap.
// The blits are in QvBmp32Draw.cpp, lines and circles in QvBmp32Lines.cpp.
#include "QvLibC/Graphics/QvBmp32.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Graphics/QvPixelFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kWordsPerPass = 8;

// The rectangle clipped to (0, 0, width, height); empty sides become 0 wide.
CRectI ClipToBitmap(const CRectI& r, int32_t width, int32_t height)
{
    CRectI c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

int64_t ByteCount(const CRectI& r)
{
    return int64_t{r.right - r.left} * (r.bottom - r.top);
}

} // namespace

CBmp32::CBmp32(int32_t width, int32_t height, KeepDC keepDC) : CBmp(keepDC)
{
    SetSize(width, height);
}

CBmp32::CBmp32(int32_t width, int32_t height, KeepDC keepDC, UnsetPixels) : CBmp(keepDC)
{
    SetSizeUnset(width, height);
}

CBmp32::~CBmp32()
{
    FreeRowTable();
}

void CBmp32::FreeRowTable()
{
    MemFree(m_rowTable);
    m_rowTable = nullptr;
    m_pixelBase = nullptr;
}

int32_t CBmp32::GetPixelFormat() const
{
    return pfARGB8888;
}

void CBmp32::SetSize(int32_t width, int32_t height)
{
    if (width == Width() && height == Height()) return;
    CheckSize(width, height);
    // The old table points into the pixels CBmp::SetSize frees: drop it
    // first, so that a failure below never leaves it behind.
    FreeRowTable();
    CBmp::SetSize(width, height);
    m_pixelBase = reinterpret_cast<uint32_t*>(Bits());
    constexpr auto kEntryBytes = static_cast<int32_t>(sizeof(uint32_t*));
    if (height >= std::numeric_limits<int32_t>::max() / kEntryBytes) {
        CBmp::SetSize(0, 0);
        m_pixelBase = nullptr;
        throw CException("CBmp32::SetSize: row table too large");
    }
    try {
        m_rowTable = static_cast<uint32_t**>(AllocOrThrow((height + 1) * kEntryBytes));
    } catch (...) {
        CBmp::SetSize(0, 0);
        m_pixelBase = nullptr;
        throw;
    }
    for (int32_t i = 0; i <= height; ++i)
        m_rowTable[i] = m_pixelBase != nullptr ? m_pixelBase + static_cast<std::ptrdiff_t>(i) * width : nullptr;
}

CRectD CBmp32::GetPixelRect() const
{
    return CRectD{-0.5, -0.5, Width() - 0.5, Height() - 0.5};
}

int64_t CBmp32::GetMemorySize(IncludeObject include) const
{
    const int64_t bytes = int64_t{Height()} * (int64_t{Stride()} + 4);
    return include == IncludeObject::Yes ? bytes + static_cast<int64_t>(sizeof(CBmp32)) : bytes;
}

CAlphaBytes CBmp32::GetAlpha(const CRectI& rect) const
{
    const CRectI r = ClipToBitmap(rect, Width(), Height());
    // At most one byte a pixel of a section below 2^31 bytes: fits.
    const auto count = static_cast<int32_t>(ByteCount(r));
    CAlphaBytes alpha(static_cast<uint8_t*>(AllocOrThrow(count)));
    uint8_t* out = alpha.get();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint32_t* row = Row(y);
        for (int32_t x = r.left; x < r.right; ++x) *out++ = static_cast<uint8_t>(row[x] >> 24);
    }
    return alpha;
}

void CBmp32::SetAlpha(const CRectI& rect, CAlphaBytes alpha)
{
    if (alpha == nullptr) return;
    const CRectI r = ClipToBitmap(rect, Width(), Height());
    const uint8_t* in = alpha.get();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint32_t* row = Row(y);
        for (int32_t x = r.left; x < r.right; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | (static_cast<uint32_t>(*in++) << 24);
    }
}

void CBmp32::Fill(uint32_t pixel)
{
    const int32_t width = Width();
    const int32_t height = Height();
    if (width <= 0 || height <= 0) return;
    // The first row eight words at a time, then the rest.
    uint32_t* first = Row(0);
    int32_t x = 0;
    for (; x + kWordsPerPass <= width; x += kWordsPerPass) std::fill_n(first + x, kWordsPerPass, pixel);
    std::fill_n(first + x, width - x, pixel);
    // Then in doubling blocks of whole rows (rows are contiguous).
    const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(uint32_t);
    int32_t c = 1;
    for (; 2 * static_cast<int64_t>(c) < height; c *= 2) std::memcpy(Row(c), Row(0), c * rowBytes);
    std::memcpy(Row(c), Row(0), static_cast<std::size_t>(height - c) * rowBytes);
}

void CBmp32::Assign(const CBmp32& source)
{
    if (&source == this) return;
    SetSizeUnset(source.Width(), source.Height());   // every row is copied below
    if (Width() <= 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(Width()) * sizeof(uint32_t);
    for (int32_t y = 0; y < Height(); ++y) std::memcpy(Row(y), source.Row(y), rowBytes);
}
