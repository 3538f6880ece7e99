// ReferenceMXJ2TileDecoder.h: a plain tile decoder, field by field and pixel
// by pixel, against which the library's DecodeMXJ2Tile is compared.
#pragma once

#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"

#include <cstdint>

// The same contract as DecodeMXJ2Tile (InitBitCountTable must have run).
MXJ2TileDecodeResult ReferenceDecodeMXJ2Tile(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* stored,
                                             uint32_t storedLength);
