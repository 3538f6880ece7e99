// QvMXJ2TilePyramid.h: the mipmap levels of a chart image, the numbering of
// its tiles and the two tile indexes (the working index a file read fills,
// the compact one the chart information keeps).
//
// Level 0 is the full image of W x H pixels; level i is ceil(W / 2^i) x
// ceil(H / 2^i). Each level is cut into tiles of 256 x 256 pixels from the
// top-left, the last column narrower and the last row lower. Tiles are
// numbered over all levels: level 0 first, inside a level row by row from
// the top, each row from the left (first + row * columns + column).
//
// Pixel coordinates (MakePixelRectD): x right, y down, pixel centres at
// integers, so integer pixel edges e lie at e - 0.5.
#pragma once

#include "QvLibC/Geometry/QvRectD.h"
#include "QvLibC/MXJ2/QvMXJ2Array.h"
#include "QvLibC/MXJ2/QvMXJ2TileKey.h"

#include <cstdint>

// One level of the pyramid (16 bytes).
struct MXJ2Level {
    uint32_t width = 0;         // pixels
    uint32_t height = 0;
    uint16_t columns = 0;       // tiles
    uint16_t rows = 0;
    uint32_t firstTile = 0;     // number of the level's top-left tile
};
static_assert(sizeof(MXJ2Level) == 16);

// Where a tile's stored bytes are: firstLength + secondLength bytes from the
// offset, read in one piece. All zero: no table of the file covers the tile.
struct MXJ2TileLocation {
    uint64_t offset = 0;
    uint32_t firstLength = 0;
    uint32_t secondLength = 0;
};

// The working tile index: one record per tile number, alive during a read.
struct MXJ2TileRecord {
    MXJ2TileLocation location;
    uint16_t width = 0;         // pixels, 1..256
    uint16_t height = 0;
};

// The compact tile index entry (12 bytes) kept for the chart's whole life.
struct MXJ2TileIndexEntry {
    uint32_t storedLength = 0;  // first + second length, 32-bit sum
    uint8_t offset[5] = {};     // bits 0..39 of the offset, low byte first
    uint8_t widthMinus1 = 0;
    uint8_t heightMinus1 = 0;
    uint8_t reserved = 0;       // always 0
};
static_assert(sizeof(MXJ2TileIndexEntry) == 12);

using CMXJ2LevelArray = CMXJ2Array<MXJ2Level>;
using CMXJ2TileRecordArray = CMXJ2Array<MXJ2TileRecord>;
using CMXJ2TileIndex = CMXJ2Array<MXJ2TileIndexEntry>;

// Fills `levels` with `levelCount` levels of a W x H image and returns the
// tile total through `tileTotal`. Refuses, leaving `levels` empty and the
// total 0: a level count outside 1..32 (ErrChartMipmapCount; index 32 has no
// size), a width outside 1..16,776,960 (ErrChartWidth) or a height outside
// it (ErrChartHeight), both because tile columns and rows are 16-bit, and a
// tile total above 2^32 - 1 (ErrFileFormat). Sizes are computed in 64 bits.
bool BuildMXJ2Levels(CMXJ2LevelArray& levels, int32_t levelCount, int32_t width, int32_t height,
                     uint32_t& tileTotal, int32_t& error);

// Resizes the working index to `tileTotal` records, zeroes every location and
// sets each tile's width and height from the levels. ErrOutOfMemory when the
// index cannot be allocated (the index is then empty).
bool BuildMXJ2TileIndex(CMXJ2TileRecordArray& index, uint32_t tileTotal, const CMXJ2LevelArray& levels,
                        int32_t& error);

// Stores a tile's location. The tile number must be below the index count
// (throws CException otherwise: the file reader checks numbers first).
void SetMXJ2TileLocation(CMXJ2TileRecordArray& index, uint32_t tileNumber, uint64_t offset,
                         uint32_t firstLength, uint32_t secondLength);

// Converts every working record into the compact index (offsets keep their
// low 40 bits). ErrOutOfMemory leaves the compact index empty.
bool CompactMXJ2TileIndex(CMXJ2TileIndex& compact, const CMXJ2TileRecordArray& working, int32_t& error);

// Expands one compact entry. The tile number must be below the index count
// (throws CException otherwise).
MXJ2TileKey GetMXJ2TileKey(const CMXJ2TileIndex& compact, uint32_t tileNumber);

// The rectangle of integer pixel edges (left, top, right, bottom) in pixel
// coordinates: each edge less 0.5.
CRectD MakePixelRectD(int32_t left, int32_t top, int32_t right, int32_t bottom);
