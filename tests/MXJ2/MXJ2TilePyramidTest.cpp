// Tile pyramid: level table, tile numbering, edge tile sizes, the compact
// index and the tile key.
#include "QvLibC/MXJ2/QvMXJ2TilePyramid.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct LevelRow {
    uint32_t width, height;
    uint16_t columns, rows;
    // Count of the tiles in all levels before this one, since the numbering runs on from level to
    // level.
    uint32_t firstTile;
};

void ExpectLevels(const CMXJ2LevelArray& levels, const std::vector<LevelRow>& expected)
{
    // A failed ASSERT leaves only this helper, not the calling test; here it keeps the loop from
    // indexing past the end of `expected`.
    ASSERT_EQ(levels.Count(), expected.size());
    for (uint32_t i = 0; i < levels.Count(); ++i) {
        SCOPED_TRACE(testing::Message() << "level " << i);
        EXPECT_EQ(levels[i].width, expected[i].width);
        EXPECT_EQ(levels[i].height, expected[i].height);
        EXPECT_EQ(levels[i].columns, expected[i].columns);
        EXPECT_EQ(levels[i].rows, expected[i].rows);
        EXPECT_EQ(levels[i].firstTile, expected[i].firstTile);
    }
}

} // namespace

TEST(MXJ2TilePyramid, Levels1000x600)
{
    CMXJ2LevelArray levels;
    uint32_t total = 0;
    // Starts as something other than ErrNone, so the check below shows that success sets it too.
    int32_t error = -1;
    ASSERT_TRUE(BuildMXJ2Levels(levels, 5, 1000, 600, total, error));
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(total, 19u);
    // Each level halves the one before and rounds up: 125 x 75 becomes 63 x 38. Columns and rows
    // are the size divided by 256, rounded up, which gives 12 tiles, then 4, then three levels of
    // 1: 19 in all.
    ExpectLevels(levels, {{1000, 600, 4, 3, 0},
                          {500, 300, 2, 2, 12},
                          {250, 150, 1, 1, 16},
                          {125, 75, 1, 1, 17},
                          {63, 38, 1, 1, 18}});
}

TEST(MXJ2TilePyramid, EdgeTileSizes1000x600)
{
    CMXJ2LevelArray levels;
    uint32_t total = 0;
    int32_t error = -1;
    ASSERT_TRUE(BuildMXJ2Levels(levels, 5, 1000, 600, total, error));
    CMXJ2TileRecordArray index;
    ASSERT_TRUE(BuildMXJ2TileIndex(index, total, levels, error));
    ASSERT_EQ(index.Count(), 19u);
    struct Row {
        const char* name;
        uint32_t tile;
        uint16_t width, height;
    };
    // Tiles are numbered row by row from the level's firstTile: in level 0 with its 4 columns, row
    // 2, column 3 is 2 x 4 + 3 = 11. An edge tile gets what is left of the level: 1000 - 3 x 256 =
    // 232 wide and 600 - 2 x 256 = 88 high.
    const Row rows[] = {
        {"level0_top_left", 0, 256, 256},
        {"level0_last_column", 3, 232, 256},
        {"level0_last_row", 8, 256, 88},
        {"level0_bottom_right", 11, 232, 88},
        {"level1_bottom_right", 15, 244, 44},
        {"level1_top_right", 13, 244, 256},
        {"level2_single", 16, 250, 150},
        {"level4_single", 18, 63, 38},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(index[row.tile].width, row.width);
        EXPECT_EQ(index[row.tile].height, row.height);
        // A new index knows sizes only; the locations stay 0 until SetMXJ2TileLocation fills them.
        EXPECT_EQ(index[row.tile].location.offset, 0u);
        EXPECT_EQ(index[row.tile].location.firstLength, 0u);
    }
}

TEST(MXJ2TilePyramid, Square256NineLevelsDownTo1x1)
{
    CMXJ2LevelArray levels;
    uint32_t total = 0;
    int32_t error = -1;
    ASSERT_TRUE(BuildMXJ2Levels(levels, 9, 256, 256, total, error));
    EXPECT_EQ(total, 9u);
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(levels[i].width, 256u >> i);
        EXPECT_EQ(levels[i].height, 256u >> i);
        // Each level is a single tile, so its first tile number equals the level number.
        EXPECT_EQ(levels[i].firstTile, i);
    }
    CMXJ2TileRecordArray index;
    ASSERT_TRUE(BuildMXJ2TileIndex(index, total, levels, error));
    EXPECT_EQ(index[8].width, 1u);
    EXPECT_EQ(index[8].height, 1u);
    EXPECT_EQ(index[0].width, 256u);
}

TEST(MXJ2TilePyramid, RefusesWhatSixteenAndThirtyTwoBitFieldsCannotHold)
{
    struct Row {
        const char* name;
        int32_t levels, width, height;
        int32_t error;
    };
    // Column and row counts have 16 bits, so 65,535 x 256 pixels is the limit and one pixel more
    // needs a 65,536th tile. In the last row level 0 alone still fits 32 bits with 65,535 x 65,535
    // = 4,294,836,225 tiles; the 32,768 x 32,768 of level 1 take the total past them.
    const Row rows[] = {
        {"no_level", 0, 100, 100, ErrChartMipmapCount},
        {"level_index_32", 33, 100, 100, ErrChartMipmapCount},
        {"width_0", 5, 0, 100, ErrChartWidth},
        {"width_0_checked_before_height", 5, 0, 0, ErrChartWidth},
        {"height_negative", 5, 100, -1, ErrChartHeight},
        {"65536_columns", 1, 65535 * 256 + 1, 1, ErrChartWidth},
        {"65536_rows", 1, 1, 65535 * 256 + 1, ErrChartHeight},
        {"tile_total_past_32_bits", 2, 65535 * 256, 65535 * 256, ErrFileFormat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMXJ2LevelArray levels;
        // Not 0 at the start, so the check below can see that a failure resets it.
        uint32_t total = 7;
        int32_t error = 0;
        EXPECT_FALSE(BuildMXJ2Levels(levels, row.levels, row.width, row.height, total, error));
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(total, 0u);
        // A failure leaves no partly built table behind, even when level 0 by itself was valid.
        EXPECT_EQ(levels.Count(), 0u);
    }
}

TEST(MXJ2TilePyramid, LimitsThatStillFit)
{
    CMXJ2LevelArray levels;
    uint32_t total = 0;
    int32_t error = -1;
    // 32 levels of a 1-pixel-high strip of 65,535 tiles: the last level is
    // ceil(16,776,960 / 2^31) = 1 pixel wide.
    ASSERT_TRUE(BuildMXJ2Levels(levels, 32, 65535 * 256, 1, total, error));
    EXPECT_EQ(levels[0].columns, 65535u);
    EXPECT_EQ(levels[31].width, 1u);
    EXPECT_EQ(levels[31].height, 1u);
    // The columns halve, rounded up, from 65,535 to 1 at level 16; the 15 levels after it add one
    // tile each, 131,085 in all.
    EXPECT_EQ(total, 65535u + 32768u + 16384u + 8192u + 4096u + 2048u + 1024u + 512u + 256u + 128u + 64u + 32u +
                         16u + 8u + 4u + 2u + 1u + 15u);
}

TEST(MXJ2TilePyramid, CompactIndexAndTileKey)
{
    CMXJ2LevelArray levels;
    uint32_t total = 0;
    int32_t error = -1;
    ASSERT_TRUE(BuildMXJ2Levels(levels, 5, 1000, 600, total, error));
    CMXJ2TileRecordArray working;
    ASSERT_TRUE(BuildMXJ2TileIndex(working, total, levels, error));
    // The compact entry keeps only the sum of the two lengths, 100 + 23 = 123.
    SetMXJ2TileLocation(working, 0, 0x12'3456'789Aull, 100, 23);
    // The offset loses bit 40 and becomes 5; the lengths add up to 0x100000010, of which 0x10
    // remains.
    SetMXJ2TileLocation(working, 11, (uint64_t{1} << 40) + 5, 0xFFFFFFF0u, 0x20);  // only 40 bits and 32 bits survive
    CMXJ2TileIndex compact;
    ASSERT_TRUE(CompactMXJ2TileIndex(compact, working, error));
    ASSERT_EQ(compact.Count(), 19u);

    const MXJ2TileIndexEntry& first = compact[0];
    EXPECT_EQ(first.storedLength, 123u);
    // The 40-bit offset is stored in five bytes, lowest first; GetMXJ2TileKey puts them together
    // again.
    const uint8_t offsetBytes[5] = {0x9A, 0x78, 0x56, 0x34, 0x12};
    for (int b = 0; b < 5; ++b) EXPECT_EQ(first.offset[b], offsetBytes[b]);
    // 256 does not fit in a byte, so the size is stored less 1 and the key adds the 1 back.
    EXPECT_EQ(first.widthMinus1, 255u) << "a full tile stores 255";
    EXPECT_EQ(first.reserved, 0u);

    const MXJ2TileKey key0 = GetMXJ2TileKey(compact, 0);
    EXPECT_EQ(key0.offset, 0x12'3456'789Aull);
    EXPECT_EQ(key0.storedLength, 123u);
    EXPECT_EQ(key0.width, 256u);
    EXPECT_EQ(key0.height, 256u);
    EXPECT_EQ(key0.tileNumber, 0u);
    EXPECT_EQ(key0.reserved, 0u);

    const MXJ2TileKey key11 = GetMXJ2TileKey(compact, 11);
    EXPECT_EQ(key11.offset, 5u);
    EXPECT_EQ(key11.storedLength, 0x10u);
    EXPECT_EQ(key11.width, 232u);
    EXPECT_EQ(key11.height, 88u);
    EXPECT_EQ(key11.tileNumber, 11u);

    // The 19 tiles are numbered 0 to 18, so 19 is the first number outside; reading and writing
    // both throw.
    EXPECT_THROW(GetMXJ2TileKey(compact, 19), CException);
    EXPECT_THROW(SetMXJ2TileLocation(working, 19, 0, 1, 1), CException);
}

TEST(MXJ2TilePyramid, PixelRectangleFromEdges)
{
    // The arguments are the four edges, not a width and height: 256 to 488 is a tile 232 pixels
    // wide. Each edge moves by half a pixel, so pixel 256 spans 255.5 to 256.5.
    const CRectD r = MakePixelRectD(256, 0, 488, 88);
    // Halves are exact in a double, so these comparisons need no tolerance.
    EXPECT_EQ(r.left, 255.5);
    EXPECT_EQ(r.top, -0.5);
    EXPECT_EQ(r.right, 487.5);
    EXPECT_EQ(r.bottom, 87.5);
}
