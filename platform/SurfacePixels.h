// SurfacePixels.h: reading and writing single pixels of the three surface
// formats, for the drawing code inside platform/ (device contexts, text).
//
// Every format converts through one word 0xAARRGGBB: 32-bit pixels are that
// word as stored; 24-bit and 16-bit pixels have no fourth byte (read as 0,
// dropped on write); 5-bit channels widen as (c << 3) | (c >> 2).
#pragma once

#include "platform/DrawingTypes.h"
#include "platform/Surface.h"

#include <cstdint>
#include <cstring>

namespace platform::surface_pixels {

struct Pixel32 {
    static constexpr int32_t kBytes = 4;
    static uint32_t Load(const uint8_t* p)
    {
        uint32_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }
    static void Store(uint8_t* p, uint32_t word) { std::memcpy(p, &word, sizeof word); }
};

struct Pixel24 {
    static constexpr int32_t kBytes = 3;
    static uint32_t Load(const uint8_t* p)
    {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16);
    }
    static void Store(uint8_t* p, uint32_t word)
    {
        p[0] = static_cast<uint8_t>(word);
        p[1] = static_cast<uint8_t>(word >> 8);
        p[2] = static_cast<uint8_t>(word >> 16);
    }
};

// 0RRRRRGG GGGBBBBB, little-endian.
struct Pixel16 {
    static constexpr int32_t kBytes = 2;
    static uint32_t Widen(uint32_t five) { return (five << 3) | (five >> 2); }
    static uint32_t Load(const uint8_t* p)
    {
        const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
        return (Widen((v >> 10) & 0x1F) << 16) | (Widen((v >> 5) & 0x1F) << 8) | Widen(v & 0x1F);
    }
    static void Store(uint8_t* p, uint32_t word)
    {
        const uint32_t v = (((word >> 19) & 0x1F) << 10) | (((word >> 11) & 0x1F) << 5) |
                           ((word >> 3) & 0x1F);
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
};

// Calls action(PixelNN{}) for the surface's format.
template <typename Action>
void WithPixelFormat(int32_t bitsPerPixel, Action action)
{
    switch (bitsPerPixel) {
    case 32: action(Pixel32{}); break;
    case 24: action(Pixel24{}); break;
    case 16: action(Pixel16{}); break;
    default: break;                         // CreateDibSection makes no other
    }
}

// 0x00BBGGRR -> 0x00RRGGBB: the word drawing stores (fourth byte 0).
constexpr uint32_t WordFromColourRef(ColourRef c)
{
    return (static_cast<uint32_t>(RedOf(c)) << 16) | (static_cast<uint32_t>(GreenOf(c)) << 8) | BlueOf(c);
}

constexpr ColourRef ColourRefFromWord(uint32_t word)
{
    return MakeColourRef(static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
                         static_cast<uint8_t>(word));
}

// Fills device rectangle `r` (already clipped) of the surface with `word`.
void FillDeviceRect(Surface& surface, const PixelRect& r, uint32_t word);

// Text colour over the pixel by coverage 0..255 (rounded division by 255;
// the graphics interface's own blend, not the rasteriser's); fourth byte 0.
constexpr uint32_t BlendCoverage(uint32_t pixel, uint32_t colourWord, uint32_t coverage)
{
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t d = (pixel >> shift) & 0xFF;
        const uint32_t s = (colourWord >> shift) & 0xFF;
        out |= ((s * coverage + d * (255 - coverage) + 127) / 255) << shift;
    }
    return out;
}

} // namespace platform::surface_pixels
