// Surface.h: pixel memory that both the program and the drawing interface
// reach: the handheld's device-independent bitmap sections.
//
// The program addresses the pixels directly (its rasteriser) while a device
// context (DeviceContext.h) draws text, lines and fills into the same memory.
// A surface is described by the 40-byte bitmap information header of the
// handheld's image format; only uncompressed 16-bit (5-5-5), 24-bit and
// 32-bit surfaces exist. Rows are stored top-down when the header's height is
// negative and bottom-up when it is positive, each padded to 32 bits. Pixels
// are little-endian: 16-bit 0RRRRRGG GGGBBBBB, 24-bit bytes B, G, R, 32-bit
// bytes B, G, R and a fourth byte (alpha for the rasteriser).
//
// New pixel memory is zero (black, alpha 0), unless its creator writes
// every pixel before anything reads one and asks for it unset (a decoded
// chart tile). It comes from the system heap (Memory.h), so the heap's
// refusal seam also makes surface creation fail; zeroed memory costs
// nothing until it is touched when it comes from fresh pages.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class DeviceContext;

// What a new surface's pixels hold.
enum class SurfaceContent {
    Zero,       // every byte 0
    Unset,      // whatever the memory held: only for a creator that writes every pixel first
};

constexpr uint32_t kBitmapInfoHeaderSize = 40;
constexpr uint32_t kCompressionNone = 0;

// The handheld's bitmap information header, field for field.
struct BitmapInfoHeader {
    uint32_t size = kBitmapInfoHeaderSize;
    int32_t width = 0;
    int32_t height = 0;              // negative: rows top-down
    uint16_t planes = 1;
    uint16_t bitCount = 0;           // 16, 24 or 32 for a surface
    uint32_t compression = kCompressionNone;
    uint32_t imageSize = 0;          // bytes; informative
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
};

// The header and the first word of the colour table that follows it on the
// device (unused by direct-colour surfaces, kept zero).
struct BitmapInfo {
    BitmapInfoHeader header;
    uint32_t firstColour = 0;
};

class Surface {
public:
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t BitsPerPixel() const { return m_bitsPerPixel; }
    int32_t StrideBytes() const { return m_strideBytes; }
    bool TopDown() const { return m_topDown; }
    // The pixel memory, as the program sees it (lowest address first).
    uint8_t* Bits() { return m_bits; }
    const uint8_t* Bits() const { return m_bits; }
    // The first byte of picture row y (0 = top), whichever way rows are stored.
    uint8_t* Row(int32_t y);
    const uint8_t* Row(int32_t y) const;

    // The device context this surface is selected into, or null. A surface
    // can be selected into one device context at a time.
    DeviceContext* SelectedInto() const { return m_selectedInto; }

private:
    friend std::unique_ptr<Surface> CreateDibSection(const BitmapInfo& info, SurfaceContent content);
    friend class DeviceContext;

// What a new surface's pixels hold.
enum class SurfaceContent {
    Zero,       // every byte 0
    Unset,      // whatever the memory held: only for a creator that writes every pixel first
};
    Surface() = default;

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bitsPerPixel = 0;
    int32_t m_strideBytes = 0;
    bool m_topDown = true;
    uint8_t* m_bits = nullptr;       // system heap, m_strideBytes x m_height bytes
    DeviceContext* m_selectedInto = nullptr;
};

// Bytes of one row: width x bits per pixel rounded up to whole 32-bit words.
// -1 when the row would not fit a signed 32-bit count.
int32_t SurfaceStrideBytes(int32_t width, int32_t bitsPerPixel);

// A new surface as the header describes it, or null when the header asks for
// something no surface can be (size 0 or negative width, a bit count other
// than 16, 24 or 32, compression, more than 2^31 - 1 bytes) or the memory is
// refused. The device answered both with a null handle.
std::unique_ptr<Surface> CreateDibSection(const BitmapInfo& info, SurfaceContent content = SurfaceContent::Zero);

} // namespace platform
