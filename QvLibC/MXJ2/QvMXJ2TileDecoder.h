// QvMXJ2TileDecoder.h: decodes the stored bytes of one chart tile into
// 32-bit pixels.
//
// Stored tile (little-endian), always a full 256 x 256 image:
//   u16 N                palette size; 0 = direct colours
//   N x 3 bytes          palette: blue, green, red
//   colour data          256 blocks of 16 x 16 pixels, block rows from the
//                        top, each from the left; pixels inside a block row
//                        by row. N > 0: one bit stream (QvMXJ2BitReader.h)
//                        over all blocks; N = 0: each block starts on a byte
//   alpha runs           u16 values in plain raster order over the 65,536
//                        pixels, right after the last word of the colour data
// docs/MXJ2.md describes the block modes and runs.
//
// Output pixels are 0xAARRGGBB words (stored little-endian: blue first),
// alpha 255 or 0; a transparent pixel keeps its colour bytes.
//
// Stored bytes are outside input. Every read goes through the bounds-checked
// bit reader or an explicit length check; a palette index at or beyond its
// palette, a run that passes its block, alpha runs that pass 65,536 pixels,
// data that ends early or a stored length above kMXJ2MaxStoredTileBytes make
// the tile unloadable (ErrFileFormat), never a read outside the payload.
//
// Runs on the tile manager's worker thread; the only shared data is the
// bit-count table, which InitBitCountTable fills at library start-up before
// any thread starts and which is never written again.
#pragma once

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvObject.h"

#include <cstdint>

// Fills the bit-count table: entry k = the number of bits needed to write k
// (entries 0 and 1 are 1, 2-3 are 2, 4-7 are 3, ..., 32,768-65,535 are 16).
// Library start-up calls it through its slot (RegisterMXJ2Startup).
void InitBitCountTable();
// The 65,536-entry table; all zero before InitBitCountTable.
const uint8_t* BitCountTable();

// The decoder's working memory for tiles decoded one after another on one
// thread: the palette words and the 256 x 256 scratch image of edge tiles,
// taken from the private heap at first use and kept until destruction, so
// that decoding allocates nothing per tile. One thread at a time.
class CMXJ2TileDecodeBuffers : public CObject {
public:
    CMXJ2TileDecodeBuffers() = default;
    CMXJ2TileDecodeBuffers(const CMXJ2TileDecodeBuffers&) = delete;
    CMXJ2TileDecodeBuffers& operator=(const CMXJ2TileDecodeBuffers&) = delete;
    ~CMXJ2TileDecodeBuffers() override;

    // Null when the private heap refuses.
    uint32_t* Palette();     // 65,536 words: the palette padded to 2^W entries
    uint32_t* Scratch();     // 65,536 words

private:
    uint32_t* m_palette = nullptr;
    uint32_t* m_scratch = nullptr;
};

// What one decode reports besides the pixels.
struct MXJ2TileDecodeResult {
    // ErrNone; ErrFileFormat for malformed data (the other fields are then 0
    // and the pixels an unspecified partial image); ErrOutOfMemory when the
    // palette or the scratch image cannot be allocated.
    int32_t error = ErrNone;
    // 1 or 0: the alpha runs of the whole 256 x 256 image (edge tiles too)
    // are all transparent / all opaque.
    uint8_t allTransparent = 0;
    uint8_t allOpaque = 0;
    // The byte offset at which the alpha runs start.
    int32_t colourDataLength = 0;
};

// Decodes `stored` (`storedLength` bytes) into `pixels`, a `width` x
// `height` image with a row stride of `width` words (1..256 each; other
// sizes throw CException). A full 256 x 256 tile is decoded in place; a
// smaller (edge) tile goes through a 256 x 256 scratch image (of the private
// heap, or of the buffers), of which only the top-left width x height pixels
// are copied. Throws CException when InitBitCountTable has not run.
[[nodiscard]] MXJ2TileDecodeResult DecodeMXJ2Tile(uint32_t* pixels, int32_t width, int32_t height,
                                                  const uint8_t* stored, uint32_t storedLength);
// The same with the palette and scratch image of `buffers` instead of blocks
// allocated for this tile alone.
[[nodiscard]] MXJ2TileDecodeResult DecodeMXJ2Tile(CMXJ2TileDecodeBuffers& buffers, uint32_t* pixels, int32_t width,
                                                  int32_t height, const uint8_t* stored, uint32_t storedLength);
