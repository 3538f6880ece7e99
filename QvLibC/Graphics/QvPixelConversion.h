// QvPixelConversion.h: row converters between the ten pixel formats
// (QvPixelFormat.h), for image readers that fill a bitmap of another format.
//
// RowConverters[source][target] converts one row of `count` pixels (0 or
// less does nothing). Pixel layouts, bytes in memory order, 16- and 32-bit
// values little-endian:
//   0..3  1-, 2-, 4-, 8-bit palette index, the first pixel in the most
//         significant bits of its byte
//   4     bit 15 ignored, red 14..10, green 9..5, blue 4..0
//   5     bit 15 alpha (1 opaque), red 14..10, green 9..5, blue 4..0
//   6     red 15..11, green 10..5, blue 4..0
//   7     blue, green, red bytes
//   8     blue, green, red, a byte without meaning
//   9     blue, green, red, alpha (the word 0xAARRGGBB)
//
// Widening (fewer to more bits, palette to direct colour, direct to direct)
// is provided; narrowing into a palette format is refused: those cells throw
// CException "Conversion not supported" before writing anything. A 32-bit
// bitmap with alpha (format 9) accepts every format.
#pragma once

#include "QvLibC/Graphics/QvPixelFormat.h"

#include <array>
#include <cstdint>

// One palette entry as BMP files store it.
struct CColourTableEntry {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
};
static_assert(sizeof(CColourTableEntry) == 4, "entries are read from files as 4 bytes");

// Always 256 entries, so that any 8-bit index has one (unused ones black).
constexpr int32_t kColourTableEntries = 256;
using CColourTable = std::array<CColourTableEntry, kColourTableEntries>;

// (target row, source row, palette for palette sources, pixel count).
using TRowConverter = void (*)(uint8_t* target, const uint8_t* source, const CColourTable& colours,
                               int32_t count);

// Indexed [source format][target format].
extern const std::array<std::array<TRowConverter, kPixelFormatCount>, kPixelFormatCount> RowConverters;

// Bytes that `count` pixels of `format` take in a row without padding (the
// bytes a copy cell copies); 0 for an unknown format or count <= 0.
int64_t PixelRowBytes(int32_t format, int32_t count);
