// QvMXJ2FileReader.h: reading the whole description of a chart file (all
// but the tile pixels): file start, directory, levels, tile locations,
// header information, border polygon and name record; and the tables of
// block readers and writers by version id.
//
// The order of a layout-4 read: file start, directory, tile table, update
// table (last entry first), mipmap table, name block, border block, header
// block. Layout 3: file start, tables, updates, then its header section with
// the border and the name record inside. The first error ends the read; the
// outputs then hold what was read up to that point (the caller treats the
// chart as not loaded). Warnings are only ever ORed in.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStream.h"
#include "QvLibC/MXJ2/QvChartBorder.h"
#include "QvLibC/MXJ2/QvMXJ2ChartHeader.h"
#include "QvLibC/MXJ2/QvMXJ2File.h"
#include "QvLibC/MXJ2/QvMXJ2NameRecord.h"
#include "QvLibC/MXJ2/QvMXJ2TilePyramid.h"

#include <cstdint>

// Where a read puts its results.
struct MXJ2FileTargets {
    MXJ2FileLayout& layout;
    CMXJ2LevelArray& levels;
    CMXJ2TileRecordArray& tiles;        // the working tile index
    CMXJ2ChartHeader& header;
    CMXJ2NameRecord& nameRecord;
    CChartBorder& border;
};

// Opens the file (a device path) for reading while others may read, reads
// it and closes it again on every path.
void ReadMXJ2File(const CStr& fileName, MXJ2FileTargets& targets, uint32_t& warnings, int32_t& error);
// The same on an open stream holding a whole chart file.
void ReadMXJ2Stream(CStream& stream, MXJ2FileTargets& targets, uint32_t& warnings, int32_t& error);

// Block readers and writers by version id (0..4); only entry 4 (layout 4)
// is filled. The writers exist for the chart tools; the program writes no
// chart file.
using MXJ2NameBlockReader = void (*)(CStream&, const MXJ2BlockRef&, CMXJ2NameRecord&, uint32_t&, int32_t&);
using MXJ2BorderBlockReader = void (*)(CStream&, const MXJ2BlockRef&, CChartBorder&, uint32_t&, int32_t&);
using MXJ2HeaderBlockReader = void (*)(CStream&, const MXJ2BlockRef&, CMXJ2ChartHeader&, uint32_t&, int32_t&);
using MXJ2NameBlockWriter = void (*)(CStream&, const CMXJ2NameRecord&, int32_t&);
using MXJ2BorderBlockWriter = void (*)(CStream&, const CChartBorder&, int32_t&);
using MXJ2HeaderBlockWriter = void (*)(CStream&, const CMXJ2ChartHeader&, int32_t&);

extern const MXJ2NameBlockReader kMXJ2NameBlockReaders[kMXJ2VersionCount];
extern const MXJ2BorderBlockReader kMXJ2BorderBlockReaders[kMXJ2VersionCount];
extern const MXJ2HeaderBlockReader kMXJ2HeaderBlockReaders[kMXJ2VersionCount];
extern const MXJ2NameBlockWriter kMXJ2NameBlockWriters[kMXJ2VersionCount];
extern const MXJ2BorderBlockWriter kMXJ2BorderBlockWriters[kMXJ2VersionCount];
extern const MXJ2HeaderBlockWriter kMXJ2HeaderBlockWriters[kMXJ2VersionCount];
