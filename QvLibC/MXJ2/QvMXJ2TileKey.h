// QvMXJ2TileKey.h: the key of one chart tile, made on demand from the compact
// tile index and carried by a tile request of the tile manager, so that the
// tile loader needs nothing else of the chart to read and decode the tile.
#pragma once

#include <cstdint>

struct MXJ2TileKey {
    uint64_t offset = 0;        // of the stored bytes in the file; bits 40..63 zero
    uint32_t storedLength = 0;  // bytes, read in one piece; 0: no table covers the tile
    uint16_t width = 0;         // pixels, 1..256
    uint16_t height = 0;        // pixels, 1..256
    uint32_t tileNumber = 0;    // over all levels (QvMXJ2TilePyramid.h)
    uint32_t reserved = 0;      // always 0
};
static_assert(sizeof(MXJ2TileKey) == 24);
