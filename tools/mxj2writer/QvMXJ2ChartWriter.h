// QvMXJ2ChartWriter.h: writes MXJ2 chart files from an image and its
// description, with the chart library's own block writers.
//
// Layout 4 (what new charts use), in file order:
//   tag, version 0x02000000, the directory (QvMXJ2Directory.h);
//   the tiles' stored bytes in tile-number order, then those of the updates;
//   the tile table (level 0), the mipmap table, the update table;
//   the name block, the border block, the header block.
// Each tile is stored with first length = its colour part and second length
// = its alpha runs, so both are at least 2 as the reader requires. Directory
// fields the reader skips hold the byte sizes of the three tables (record
// offsets 24, 64, 88) and zeros.
// Layout 3 (kept for reading old charts; the tests need such files): tag,
// version 0x01000002, section offset, width, height, tile count, tile table,
// updates, the stored tiles, the scrambled header section (with the border
// and the name record) and its u16 key kMXJ2Layout3SectionKey, written by
// the library's WriteMXJ2Layout3Section.
//
// The writers fill a stream (a CMemoryStream, usually); errors are the
// library's codes through the last parameter.
#pragma once

#include "QvLibC/Base/QvStream.h"
#include "QvLibC/MXJ2/QvChartBorder.h"
#include "QvLibC/MXJ2/QvMXJ2ChartHeader.h"
#include "QvLibC/MXJ2/QvMXJ2NameRecord.h"
#include "tools/mxj2writer/QvMXJ2SourceImage.h"
#include "tools/mxj2writer/QvMXJ2TileEncoder.h"

#include <cstdint>
#include <vector>

// A replacement for one level-0 tile, written as an entry of the update table
// (layout 4) or update list (layout 3), in the order given.
struct MXJ2TileReplacement {
    uint32_t tileNumber = 0;
    std::vector<uint32_t> pixels;         // 256 x 256 ARGB words
};

struct MXJ2WriteOptions {
    // Layout 4: 0 chooses levels down to the first one that fits one tile
    // (at most 32). Layout 3 always has 5.
    int32_t levelCount = 0;
    MXJ2TileEncodeOptions tiles;
    std::vector<MXJ2TileReplacement> updates;
};

// What a chart file says besides its pixels.
struct MXJ2ChartContent {
    const CMXJ2ChartHeader& header;
    const CChartBorder& border;
    const CMXJ2NameRecord& nameRecord;
};

// The level count that halves the image until it fits one tile.
int32_t DefaultMXJ2LevelCount(int32_t width, int32_t height);

void WriteMXJ2Layout4(CStream& out, const CMXJ2SourceImage& image, const MXJ2ChartContent& content,
                      const MXJ2WriteOptions& options, int32_t& error);
void WriteMXJ2Layout3(CStream& out, const CMXJ2SourceImage& image, const MXJ2ChartContent& content,
                      const MXJ2WriteOptions& options, int32_t& error);
