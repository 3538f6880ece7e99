/*
 * Cuts the mipmap levels of a chart image into numbered tiles and keeps each tile's size and file
 * location, first in a working index, then in a packed one. BuildMXJ2Levels runs first, because
 * its levels and tile total feed BuildMXJ2TileIndex; SetMXJ2TileLocation then fills in locations,
 * CompactMXJ2TileIndex packs the records, and GetMXJ2TileKey unpacks one entry on demand. A
 * location set after compaction does not reach the compact index. All state lies in the caller's
 * arrays; the build and compact steps report failure through their return value and `error`, while
 * a tile number out of range throws.
 */
#include "QvLibC/MXJ2/QvMXJ2TilePyramid.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFormat.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"

#include <cstring>
#include <limits>

namespace {

// ceil(size / 2^level) in 64 bits; level is below 32 here.
uint64_t LevelSpan(uint64_t size, int32_t level)
{
    // Rounding up keeps a side of at least 1 at every level (600 pixels at level 31 give 1), so no
    // level is without tiles.
    const uint64_t divisor = uint64_t{1} << level;
    return size / divisor + (size % divisor != 0 ? 1 : 0);
}

uint64_t TilesAcross(uint64_t span)
{
    return span / kMXJ2TileSize + (span % kMXJ2TileSize != 0 ? 1 : 0);
}

// The size of the last tile of a span of `tiles` tiles: 1..256.
uint16_t LastTileSpan(uint32_t span, uint16_t tiles)
{
    // Needs `tiles` of at least 1, or the subtraction wraps. A span of 600 in 3 tiles leaves 600 -
    // 512 = 88; 512 in 2 tiles leaves a full 256.
    return static_cast<uint16_t>(span - (static_cast<uint32_t>(tiles) - 1u) * kMXJ2TileSize);
}

void CheckTileNumber(uint32_t tileNumber, uint32_t count, const char* operation)
{
    if (tileNumber >= count)
        throw CException(Format("%s: tile %u outside the index of %u tiles", operation, tileNumber, count));
}

} // namespace

bool BuildMXJ2Levels(CMXJ2LevelArray& levels, int32_t levelCount, int32_t width, int32_t height,
                     uint32_t& tileTotal, int32_t& error)
{
    tileTotal = 0;
    levels.Free();
    error = ErrNone;
    if (levelCount < 1 || levelCount > kMXJ2MaxLevelCount) error = ErrChartMipmapCount;
    else if (width < 1 || static_cast<uint32_t>(width) > kMXJ2MaxImageSide) error = ErrChartWidth;
    else if (height < 1 || static_cast<uint32_t>(height) > kMXJ2MaxImageSide) error = ErrChartHeight;
    if (error != ErrNone) return false;

    // Every level is at most as large as level 0, so 16-bit tile counts and
    // 32-bit level sizes hold; only the running total can pass 32 bits.
    uint64_t total = 0;
    // Counted before anything is allocated. Level 0 alone can reach 65,535 x 65,535 tiles, which
    // still fits 32 bits, but adding level 1 does not.
    for (int32_t i = 0; i < levelCount; ++i) total += TilesAcross(LevelSpan(width, i)) * TilesAcross(LevelSpan(height, i));
    if (total > std::numeric_limits<uint32_t>::max()) {
        error = ErrFileFormat;
        return false;
    }
    if (!levels.Resize(static_cast<uint32_t>(levelCount), error)) return false;

    uint32_t first = 0;
    for (int32_t i = 0; i < levelCount; ++i) {
        MXJ2Level& level = levels[static_cast<uint32_t>(i)];
        level.width = static_cast<uint32_t>(LevelSpan(width, i));
        level.height = static_cast<uint32_t>(LevelSpan(height, i));
        level.columns = static_cast<uint16_t>(TilesAcross(level.width));
        level.rows = static_cast<uint16_t>(TilesAcross(level.height));
        level.firstTile = first;
        // The cast matters: two 16-bit operands would multiply as signed int, which 65,535 x
        // 65,535 overflows. The check on `total` keeps `first` from wrapping.
        first += static_cast<uint32_t>(level.columns) * level.rows;
    }
    tileTotal = first;
    return true;
}

bool BuildMXJ2TileIndex(CMXJ2TileRecordArray& index, uint32_t tileTotal, const CMXJ2LevelArray& levels,
                        int32_t& error)
{
    if (!index.Resize(tileTotal, error)) return false;
    for (MXJ2TileRecord& record : index) {
        // A tile that gets no location later keeps stored length 0, which marks it as not covered.
        record = MXJ2TileRecord{};
        record.width = kMXJ2TileSize;
        record.height = kMXJ2TileSize;
    }
    // Only the last row and last column differ from 256. For a 600 x 300 level 0 (3 columns, 2
    // rows), tiles 3 to 5 get height 44 and tiles 2 and 5 width 88; corner tile 5 gets both.
    for (const MXJ2Level& level : levels) {
        const uint16_t lastWidth = LastTileSpan(level.width, level.columns);
        const uint16_t lastHeight = LastTileSpan(level.height, level.rows);
        const uint32_t lastRow = level.firstTile + (static_cast<uint32_t>(level.rows) - 1u) * level.columns;
        for (uint32_t c = 0; c < level.columns && lastRow + c < tileTotal; ++c) index[lastRow + c].height = lastHeight;
        for (uint32_t r = 0; r < level.rows; ++r) {
            const uint32_t last = level.firstTile + r * level.columns + level.columns - 1u;
            if (last < tileTotal) index[last].width = lastWidth;
        }
    }
    return true;
}

void SetMXJ2TileLocation(CMXJ2TileRecordArray& index, uint32_t tileNumber, uint64_t offset,
                         uint32_t firstLength, uint32_t secondLength)
{
    CheckTileNumber(tileNumber, index.Count(), "SetMXJ2TileLocation");
    // Replaces the whole location, so the last call for a tile number wins.
    index[tileNumber].location = MXJ2TileLocation{offset, firstLength, secondLength};
}

bool CompactMXJ2TileIndex(CMXJ2TileIndex& compact, const CMXJ2TileRecordArray& working, int32_t& error)
{
    if (!compact.Resize(working.Count(), error)) return false;
    for (uint32_t i = 0; i < working.Count(); ++i) {
        const MXJ2TileRecord& record = working[i];
        MXJ2TileIndexEntry& entry = compact[i];
        entry.storedLength = record.location.firstLength + record.location.secondLength;
        for (int32_t b = 0; b < 5; ++b) entry.offset[b] = static_cast<uint8_t>(record.location.offset >> (8 * b));
        // A side of 256 does not fit a byte, so 1..256 is stored as 0..255.
        entry.widthMinus1 = static_cast<uint8_t>(record.width - 1u);
        entry.heightMinus1 = static_cast<uint8_t>(record.height - 1u);
        entry.reserved = 0;
    }
    return true;
}

MXJ2TileKey GetMXJ2TileKey(const CMXJ2TileIndex& compact, uint32_t tileNumber)
{
    CheckTileNumber(tileNumber, compact.Count(), "GetMXJ2TileKey");
    const MXJ2TileIndexEntry& entry = compact[tileNumber];
    MXJ2TileKey key;
    // Widened before the shift, since the fifth byte moves up by 32 bits, too far for an int.
    for (int32_t b = 0; b < 5; ++b) key.offset |= static_cast<uint64_t>(entry.offset[b]) << (8 * b);
    key.storedLength = entry.storedLength;
    key.width = static_cast<uint16_t>(entry.widthMinus1 + 1u);
    key.height = static_cast<uint16_t>(entry.heightMinus1 + 1u);
    key.tileNumber = tileNumber;
    return key;
}

CRectD MakePixelRectD(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Edges 0 and 256 become -0.5 and 255.5, which enclose the pixel centres 0 to 255.
    return CRectD{left - 0.5, top - 0.5, right - 0.5, bottom - 0.5};
}
