// QvMXJ2File.h: the MXJ2 chart file container: file start and version,
// the two layouts' tile tables, and the framed, scrambled blocks of layout 4.
//
// File start: 8 tag bytes "Qzn MXJ2", u32 version word. Version ids:
//   0x01000002 -> 3 (layout 3), 0x02000000 -> 4 (layout 4); 0x01000000 and
//   0x01000001 are known but refused (ErrFileVersionUnknown), as is any other
//   word not above 0x02000000; a word above it is ErrFileVersionNewer.
// Layout 3: u64 header section offset, i32 width, i32 height, i32 tile count
//   (the tile total of 5 levels), the tile table {u64 offset, u64 length}
//   per tile, u32 update count, updates {i32 level-0 tile, u64 offset, u64
//   length}; payloads after the tables; the scrambled header section from
//   its offset to the file end - 2, then its u16 key.
// Layout 4: the directory at offset 12 (QvMXJ2Directory.h); tile and mipmap
//   tables of {u64 offset, i32 first length, i32 second length}, the update
//   table {i32 level-0 tile, u64 offset, i32, i32}; name, border and header
//   blocks. A block is its payload scrambled (byte i XOR (kMXJ2BlockKey + i))
//   followed by the u32 XorChecksum32 of the scrambled payload.
// A tile's stored bytes are first + second length bytes from its offset.
// In layout 4 the update table is applied from its last entry to its first,
// so the first entry naming a tile wins; in layout 3 the last one wins.
//
// Chart files are outside input. Besides the format's own rules the reader
// refuses, with ErrFileFormat unless said otherwise: level counts above 32
// (ErrChartMipmapCount; level index 32 has no size), images wider or higher
// than 65,535 tiles (ErrChartWidth, ErrChartHeight), a tile total above the
// number of 16-byte table entries the file could hold, table counts past 32
// bits or covering more tiles than the levels have, negative update tile
// numbers, block lengths below 4, past the end of the file or above
// kMXJ2MaxBlockBytes, and a layout-3 section that does not end before the
// file's last two bytes. Tables are read in chunks of at most 16 KiB.
// Tiles that no table covers keep location 0, 0, 0 and are never loaded.
//
// Every function sets its error out-parameter on every path (0 on success);
// stream errors pass through unchanged.
#pragma once

#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStream.h"
#include "QvLibC/MXJ2/QvMXJ2Directory.h"
#include "QvLibC/MXJ2/QvMXJ2TilePyramid.h"

#include <cstdint>

class CFileStream;

// What the file start and the tables yield.
struct MXJ2FileLayout {
    uint64_t fileSize = 0;
    uint8_t versionBytes[4] = {};      // the version word as stored
    int32_t versionId = 0;             // kMXJ2VersionIdLayout3 or ...Layout4 after a successful read
    MXJ2Directory directory;           // layout 3: filled as described in the .cpp
};

// Opens `fileName` (a device path) on `stream` for reading (mode 0x20) and
// reads and checks the file start. The outputs are zeroed first.
void ReadMXJ2FileHeader(const CStr& fileName, CFileStream& stream, MXJ2FileLayout& layout, int32_t& error);
// The same on an open stream, from its start.
void ReadMXJ2FileStart(CStream& stream, MXJ2FileLayout& layout, int32_t& error);

// After a successful ReadMXJ2FileStart: the directory (layout 4) or its
// layout-3 equivalent, the levels and the working tile index with every
// table and update applied. The stream is left at the layout-3 header
// section (layout 3) or anywhere (layout 4).
void ReadMXJ2Tables(CStream& stream, MXJ2FileLayout& layout, CMXJ2LevelArray& levels, CMXJ2TileRecordArray& tiles,
                    int32_t& error);

// Reads the block at `offset` (`length` bytes including the checksum) into
// `target` (emptied first), checks the checksum (ErrFileChecksum) and
// unscrambles it; `target` is positioned at 0.
void ReadMXJ2Block(CStream& file, uint64_t offset, uint64_t length, CMemoryStream& target, int32_t& error);
// Scrambles the source's bytes in place and writes them at the file's
// position, followed by their checksum: a block of size + 4 bytes.
void WriteMXJ2Block(CStream& file, CMemoryStream& source, int32_t& error);

// Byte i XOR ((start + i) mod 256): the scrambling of layout-4 blocks (start
// = kMXJ2BlockKey) and of the layout-3 header section (start = the XOR of
// the section key's two bytes). Its own inverse.
void ScrambleMXJ2Bytes(uint8_t* data, int64_t count, uint8_t start);
