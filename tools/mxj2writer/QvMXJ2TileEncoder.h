// QvMXJ2TileEncoder.h: encodes a 256 x 256 image into the stored form of an
// MXJ2 tile (the decoder's input, QvLibC/MXJ2/QvMXJ2TileDecoder.h).
//
// Input pixels are 0xAARRGGBB words, rows of 256 words. A pixel is stored
// opaque when its alpha is at least kMXJ2AlphaThreshold, else transparent;
// its colour bytes are stored either way, so a tile decodes to
// (colour | (opaque ? 0xFF000000 : 0)).
//
// By default the encoder chooses the smaller of the palette and the direct
// form for the tile, and for each block the mode that costs the fewest bits,
// with runs cut optimally (shortest bit count). Options force a form or a
// block mode so that tests and benchmarks can produce every mode; a forced
// mode that a block cannot take (uniform for a block of several colours, a
// sub-palette for more than 253 colours) falls back to the cheapest mode,
// and a forced palette for more than 65,535 colours falls back to direct.
#pragma once

#include "QvLibC/MXJ2/QvMXJ2Constants.h"

#include <cstdint>
#include <vector>

enum class MXJ2TileColours { Auto, Palette, Direct };
enum class MXJ2BlockMode { Auto, Uniform, Raw, Runs, SubPalette };

struct MXJ2TileEncodeOptions {
    MXJ2TileColours colours = MXJ2TileColours::Auto;
    MXJ2BlockMode blockMode = MXJ2BlockMode::Auto;
};

struct MXJ2EncodedTile {
    std::vector<uint8_t> bytes;      // the stored tile
    uint32_t colourLength = 0;       // bytes before the alpha runs (palette size, palette, colour data)
    uint32_t paletteSize = 0;        // N as stored; 0 = direct colours
    // Blocks written in each mode, indexed by MXJ2BlockMode (Auto unused).
    uint32_t blocksByMode[5] = {};
};

// `pixels`: 256 rows of 256 words.
MXJ2EncodedTile EncodeMXJ2Tile(const uint32_t* pixels, const MXJ2TileEncodeOptions& options = {});

// The stored alpha of a pixel: true when opaque.
inline bool IsStoredOpaque(uint32_t argb)
{
    return (argb >> 24) >= kMXJ2AlphaThreshold;
}

// The pixel as a decoder gives it back.
inline uint32_t StoredPixel(uint32_t argb)
{
    return (argb & 0x00FFFFFFu) | (IsStoredOpaque(argb) ? 0xFF000000u : 0u);
}
