// The MXJ2 container: version table, directory checks, the tile, update and
// mipmap tables of both layouts, and framed blocks. Files are built byte by
// byte here (QvMXJ2FileBytes.h) and read from memory streams.
#include "QvLibC/MXJ2/QvMXJ2File.h"

#include "QvLibC/Base/QvChecksums.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "tests/MXJ2/MXJ2FileBytes.h"

#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks the container reader and the block functions against files whose bytes are known. The
// table tests take a small sound file from SmallLayout4() or SmallLayout3(), or build their own,
// change a field or a table, and let ReadTables() run the two reading steps into a TablesResult.
// The refusal tests are lists of rows, each with a name and the expected error or one error for
// the whole list, and each row starts from a fresh file so that no damage carries over. The block
// tests at the end work on memory streams directly and need no directory.
struct TablesResult {
    int32_t error = -1;
    MXJ2FileLayout layout;
    CMXJ2LevelArray levels;
    CMXJ2TileRecordArray tiles;
};

// Reads the start and then the tables, as the second step needs the layout that the first one
// fills in. If the start fails, its error is kept, and levels and tiles stay as they were.
void ReadTables(const std::vector<uint8_t>& bytes, TablesResult& r)
{
    CMemoryStream stream;
    LoadStream(stream, bytes);
    ReadMXJ2FileStart(stream, r.layout, r.error);
    if (r.error == ErrNone) ReadMXJ2Tables(stream, r.layout, r.levels, r.tiles, r.error);
}

// 300 x 200 pixels, 2 levels: tiles 0 (256 x 200), 1 (44 x 200), 2 (150 x 100).
CLayout4Bytes SmallLayout4()
{
    CLayout4Bytes file(300, 200, 2);
    // The three entries share out these 64 bytes exactly: 10 + 6 at 0, 8 + 8 at 16 and 30 + 2 at
    // 32.
    const uint64_t payload = file.Append(std::vector<uint8_t>(64, 0xAB));
    file.SetTileTable({Entry16(payload, 10, 6), Entry16(payload + 16, 8, 8)});
    file.SetMipmapTable({Entry16(payload + 32, 30, 2)});
    return file;
}

// Six tiles and no updates: the payload starts at 132, the section at 196, and the file is 214
// bytes long. The refusal rows below rely on these numbers.
CLayout3Bytes SmallLayout3()
{
    // 300 x 200 over 5 levels: 2 + 1 + 1 + 1 + 1 tiles.
    CLayout3Bytes file(300, 200);
    return file;
}

} // namespace

// A word above the layout 4 word counts as newer; any other word without a readable layout is
// unknown. The two known old versions are refused as well, but still report their id.
TEST(MXJ2File, VersionTable)
{
    struct Row {
        const char* name;
        uint32_t word;
        int32_t error;
        int32_t id;
    };
    const Row rows[] = {
        {"layout_3", 0x01000002, ErrNone, 3},
        {"layout_4", 0x02000000, ErrNone, 4},
        {"next_version_is_newer", 0x02000001, ErrFileVersionNewer, 0},
        {"largest_word_is_newer", 0xFFFFFFFF, ErrFileVersionNewer, 0},
        {"known_old_version_1", 0x01000000, ErrFileVersionUnknown, 1},
        {"known_old_version_2", 0x01000001, ErrFileVersionUnknown, 2},
        {"word_in_no_row", 0x00000005, ErrFileVersionUnknown, 0},
        {"zero_word", 0x00000000, ErrFileVersionUnknown, 0},
        {"between_rows", 0x01FFFFFF, ErrFileVersionUnknown, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes(kMXJ2Tag, kMXJ2Tag + 8);
        PutU32(bytes, row.word);
        // 40 bytes are too few for a layout 4 directory, so the start must be readable without
        // one. They also give the file size expected below.
        bytes.resize(40, 0);
        CMemoryStream stream;
        LoadStream(stream, bytes);
        MXJ2FileLayout layout;
        // Starts at a value that no row expects, so that the result must come from the reader.
        int32_t error = -1;
        ReadMXJ2FileStart(stream, layout, error);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(layout.versionId, row.id);
        EXPECT_EQ(layout.fileSize, 40u);
        EXPECT_EQ(LoadU32(layout.versionBytes), row.word) << "the version bytes as stored";
    }
}

TEST(MXJ2File, FileStartFailures)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t error;
    };
    // Both wrong tags are followed by the valid layout 4 word 0x02000000, so only the tag can be
    // the reason for the refusal.
    std::vector<uint8_t> badTag = {'Q', 'z', 'n', ' ', 'M', 'X', 'J', '3', 0, 0, 0, 2};
    std::vector<uint8_t> lowerCase = {'q', 'z', 'n', ' ', 'M', 'X', 'J', '2', 0, 0, 0, 2};
    const Row rows[] = {
        {"empty", {}, ErrReadShort},
        {"tag_only", std::vector<uint8_t>(kMXJ2Tag, kMXJ2Tag + 8), ErrReadShort},
        {"other_tag", badTag, ErrFileHeader},
        {"tag_case_matters", lowerCase, ErrFileHeader},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMemoryStream stream;
        LoadStream(stream, row.bytes);
        MXJ2FileLayout layout;
        int32_t error = -1;
        ReadMXJ2FileStart(stream, layout, error);
        EXPECT_EQ(error, row.error);
        // A failed start must not leave a version id behind.
        EXPECT_EQ(layout.versionId, 0);
    }
}

TEST(MXJ2File, Layout4TablesSetEveryTile)
{
    TablesResult r;
    ReadTables(SmallLayout4().Bytes(), r);
    ASSERT_EQ(r.error, ErrNone);
    ASSERT_EQ(r.tiles.Count(), 3u);
    EXPECT_EQ(r.layout.directory.Width(), 300);
    // The payload was the first thing appended, so tile 0 lies directly behind the directory.
    EXPECT_EQ(r.tiles[0].location.offset, kMXJ2FileStartSize + kMXJ2DirectorySize + 0u);
    EXPECT_EQ(r.tiles[0].location.firstLength, 10u);
    EXPECT_EQ(r.tiles[0].location.secondLength, 6u);
    // The last column is cut to the chart: 300 - 256 = 44 pixels.
    EXPECT_EQ(r.tiles[1].width, 44u);
    EXPECT_EQ(r.tiles[2].location.firstLength, 30u) << "mipmap entry 0 is tile tile-count + 0";
    EXPECT_EQ(r.tiles[2].width, 150u);
    EXPECT_EQ(r.tiles[2].height, 100u);
}

// These files have no tables, so the accepted row also shows that a chart may have tiles that no
// table lists. With both sizes 0 the width is reported, which fixes the order of the checks.
TEST(MXJ2File, Layout4DirectoryChecks)
{
    struct Row {
        const char* name;
        int32_t width, height, levels;
        int32_t error;
    };
    // The last row's width of 65535 * 256 + 1 needs 65536 tiles in a row, one more than the limit.
    const Row rows[] = {
        {"level_count_0", 300, 200, 0, ErrChartMipmapCount},
        {"level_count_34", 300, 200, 34, ErrChartMipmapCount},
        {"level_count_33_has_no_last_level", 300, 200, 33, ErrChartMipmapCount},
        {"level_count_32", 300, 200, 32, ErrNone},
        {"width_0_before_height", 0, 0, 2, ErrChartWidth},
        {"width_negative", -5, 200, 2, ErrChartWidth},
        {"height_0", 300, 0, 2, ErrChartHeight},
        {"width_past_65535_tiles", 65535 * 256 + 1, 1, 1, ErrChartWidth},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLayout4Bytes file(row.width, row.height, row.levels);
        file.Append(std::vector<uint8_t>(1024, 0));    // room to list 33 tiles
        TablesResult r;
        ReadTables(file.Bytes(), r);
        EXPECT_EQ(r.error, row.error);
    }
}

// Each spoiler replaces one table or one directory field of the small file. Offset 200 lies inside
// the file, so in the rows using it the other value is what must be refused.
TEST(MXJ2File, Layout4RefusesUnsoundTables)
{
    struct Row {
        const char* name;
        std::function<void(CLayout4Bytes&)> spoil;
    };
    const Row rows[] = {
        {"second_length_0", [](CLayout4Bytes& f) { f.SetTileTable({Entry16(200, 10, 0), Entry16(200, 1, 1)}); }},
        {"first_length_negative", [](CLayout4Bytes& f) { f.SetTileTable({Entry16(200, -1, 5), Entry16(200, 1, 1)}); }},
        {"length_beyond_file", [](CLayout4Bytes& f) { f.SetTileTable({Entry16(200, 1, 100000), Entry16(200, 1, 1)}); }},
        {"offset_beyond_file", [](CLayout4Bytes& f) { f.SetTileTable({Entry16(100000, 1, 1), Entry16(200, 1, 1)}); }},
        {"offset_high_bit", [](CLayout4Bytes& f) { f.SetTileTable({Entry16(1ull << 63, 1, 1), Entry16(200, 1, 1)}); }},
        {"mipmap_entry_unsound", [](CLayout4Bytes& f) { f.SetMipmapTable({Entry16(200, 0, 1)}); }},
        {"counts_cover_more_than_the_levels", [](CLayout4Bytes& f) {
             // Two tile entries and two mipmap entries make 4, but the two levels have only 3
             // tiles.
             f.SetMipmapTable({Entry16(200, 1, 1), Entry16(200, 1, 1)});
         }},
        {"tile_count_past_32_bits", [](CLayout4Bytes& f) {
             // Cut to 32 bits this count would be 0 and look like an empty table.
             f.Directory().SetU64(MXJ2Directory::kTileTableCount, 1ull << 32);
         }},
        {"update_count_past_32_bits", [](CLayout4Bytes& f) {
             // Cut to 32 bits this count would be 1, which is a plausible number of updates.
             f.Directory().SetU64(MXJ2Directory::kUpdateTableCount, (1ull << 60) + 1);
         }},
        {"count_times_16_overflows", [](CLayout4Bytes& f) {
             // 2^60 entries of 16 bytes are 2^64 bytes, which wraps to 0 in 64 bits; a size check
             // made after the multiplication would let it through.
             f.Directory().SetU64(MXJ2Directory::kMipmapTableCount, 1ull << 60);
         }},
        {"update_tile_negative", [](CLayout4Bytes& f) { f.SetUpdateTable({Update20(-1, 200, 1, 1)}); }},
        {"update_tile_past_level_0", [](CLayout4Bytes& f) { f.SetUpdateTable({Update20(2, 200, 1, 1)}); }},
        {"update_second_length_0", [](CLayout4Bytes& f) { f.SetUpdateTable({Update20(1, 200, 1, 0)}); }},
        {"tile_total_beyond_what_the_file_lists", [](CLayout4Bytes& f) {
             // Level 1 adds another 50 tiles, so the total is 150. The total has to be checked
             // against the file size, as the table counts themselves are still sound.
             f.Directory().SetI32(MXJ2Directory::kWidth, 256 * 100);   // 100 level-0 tiles, ~400 bytes of file
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLayout4Bytes file = SmallLayout4();
        row.spoil(file);
        TablesResult r;
        ReadTables(file.Bytes(), r);
        EXPECT_EQ(r.error, ErrFileFormat);
    }
}

// A table that lies outside the file gives the read error, whereas an unsound entry within a
// readable table gives ErrFileFormat.
TEST(MXJ2File, Layout4TableOutsideTheFileIsAShortRead)
{
    CLayout4Bytes file = SmallLayout4();
    file.Directory().SetU64(MXJ2Directory::kTileTableOffset, 1u << 20);
    TablesResult r;
    ReadTables(file.Bytes(), r);
    EXPECT_EQ(r.error, ErrReadShort);
}

// Layout 3 has the opposite rule, so the two layouts cannot share one way of applying updates.
TEST(MXJ2File, Layout4FirstUpdateOfATileWins)
{
    CLayout4Bytes file = SmallLayout4();
    // Tile 1 is listed twice, with tile 0 in between, so the reader has to remember which tiles
    // were already updated and not just compare neighbours.
    file.SetUpdateTable({Update20(1, 190, 3, 4), Update20(0, 191, 5, 6), Update20(1, 192, 7, 8)});
    TablesResult r;
    ReadTables(file.Bytes(), r);
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.tiles[1].location.offset, 190u) << "the earlier entry";
    EXPECT_EQ(r.tiles[1].location.firstLength, 3u);
    EXPECT_EQ(r.tiles[0].location.offset, 191u);
    EXPECT_EQ(r.tiles[0].location.secondLength, 6u);
}

// Mipmap entries follow directly after the tile entries that are present, not after the number of
// level-0 tiles.
TEST(MXJ2File, Layout4TilesNoTableCoversStayEmpty)
{
    CLayout4Bytes file = SmallLayout4();
    file.SetTileTable({Entry16(200, 1, 1)});      // tile 1 uncovered; the mipmap table now starts at tile 1
    TablesResult r;
    ReadTables(file.Bytes(), r);
    ASSERT_EQ(r.error, ErrNone);
    // Tile 1 gets mipmap entry 0, whose first length is 30, although it belongs to level 0.
    EXPECT_EQ(r.tiles[1].location.firstLength, 30u);
    EXPECT_EQ(r.tiles[2].location.offset, 0u);
    EXPECT_EQ(r.tiles[2].location.firstLength, 0u);
    EXPECT_EQ(r.tiles[2].location.secondLength, 0u);
}

// Layout 3 stores no directory, so the reader must make one up from the file's own fields, and
// later code can then use either layout in the same way.
TEST(MXJ2File, Layout3TablesAndDirectory)
{
    CLayout3Bytes file = SmallLayout3();
    TablesResult r;
    ReadTables(file.Bytes(), r);
    ASSERT_EQ(r.error, ErrNone);
    const MXJ2Directory& d = r.layout.directory;
    EXPECT_EQ(d.LevelCount(), 5);
    EXPECT_EQ(d.Width(), 300);
    // The 6 stored tiles are split: the 2 of level 0 count as the tile table, the other 4 as the
    // mipmap table.
    EXPECT_EQ(d.U64(MXJ2Directory::kTileTableCount), 2u);
    EXPECT_EQ(d.U64(MXJ2Directory::kMipmapTableCount), 4u);
    EXPECT_EQ(d.U64(MXJ2Directory::kUpdateTableCount), 0u);
    EXPECT_EQ(d.Block(MXJ2Directory::kHeaderBlock).offset, file.SectionOffset());
    // The header block runs from the section to the end of the file, key included: 214 - 196 = 18
    // bytes.
    EXPECT_EQ(d.Block(MXJ2Directory::kHeaderBlock).length, file.Bytes().size() - file.SectionOffset());
    // Samples of directory bytes that the reader must leave at 0xFF rather than 0.
    EXPECT_EQ(d.bytes[0], 0xFF);
    EXPECT_EQ(d.bytes[31], 0xFF);
    EXPECT_EQ(d.bytes[135], 0xFF);
    EXPECT_EQ(d.bytes[40], 0xFF);
    EXPECT_EQ(d.bytes[95], 0xFF);
    ASSERT_EQ(r.tiles.Count(), 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        // The builder gave tile i the length 5 + i, so a shifted or swapped entry would show here.
        EXPECT_EQ(r.tiles[i].location.firstLength, 5u + i);
        EXPECT_EQ(r.tiles[i].location.secondLength, 0u) << "layout 3 has one length";
    }
}

TEST(MXJ2File, Layout3LastUpdateOfATileWins)
{
    // The number of updates may not exceed the number of level-0 tiles, and the usual 300 x 200
    // chart has only 2.
    CLayout3Bytes file(800, 200);                          // 4 level-0 tiles: room for 3 updates
    file.SetUpdates({{1, 0, 3}, {0, 0, 4}, {1, 0, 7}});   // tile, payload offset, length
    TablesResult r;
    ReadTables(file.Bytes(), r);
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.tiles[1].location.firstLength, 7u) << "the later entry";
    EXPECT_EQ(r.tiles[0].location.firstLength, 4u);
}

// Unlike the layout 4 list, this one needs an error for each row, because a bad width or height
// has its own code.
TEST(MXJ2File, Layout3RefusesUnsoundTables)
{
    struct Row {
        const char* name;
        std::function<void(CLayout3Bytes&)> spoil;
        int32_t error;
    };
    // In the 214-byte file the section may not start at 212 or later, since the last two bytes are
    // the key. Offset 40 falls into the tile table, which starts at 32. Rows that set updates move
    // the payload 20 bytes further for each one.
    const Row rows[] = {
        {"tile_count_differs_from_5_level_total", [](CLayout3Bytes& f) { f.SetStoredTileCount(5); }, ErrFileFormat},
        {"tile_count_negative", [](CLayout3Bytes& f) { f.SetStoredTileCount(-6); }, ErrFileFormat},
        {"section_offset_below_32", [](CLayout3Bytes& f) { f.SetSectionOffset(31); }, ErrFileFormat},
        {"section_offset_beyond_file", [](CLayout3Bytes& f) { f.SetSectionOffset(1u << 20); }, ErrFileFormat},
        {"section_offset_in_last_two_bytes", [](CLayout3Bytes& f) { f.SetSectionOffset(f.Bytes().size() - 2); }, ErrFileFormat},
        {"section_offset_at_file_end", [](CLayout3Bytes& f) { f.SetSectionOffset(f.Bytes().size()); }, ErrFileFormat},
        {"width_0", [](CLayout3Bytes& f) { f.SetSize(0, 200); }, ErrChartWidth},
        {"height_0", [](CLayout3Bytes& f) { f.SetSize(300, 0); }, ErrChartHeight},
        {"tile_offset_inside_table", [](CLayout3Bytes& f) { f.SetTile(3, 40, 5); }, ErrFileFormat},
        {"tile_length_0", [](CLayout3Bytes& f) { f.SetTile(3, f.PayloadOffset(), 0); }, ErrFileFormat},
        {"tile_length_beyond_file", [](CLayout3Bytes& f) { f.SetTile(3, f.PayloadOffset(), 1u << 20); }, ErrFileFormat},
        {"update_count_above_level_0_tiles", [](CLayout3Bytes& f) { f.SetUpdates({{0, 0, 1}, {1, 0, 1}, {0, 0, 1}}); }, ErrFileFormat},
        {"update_tile_negative", [](CLayout3Bytes& f) { f.SetUpdates({{-1, 0, 1}}); }, ErrFileFormat},
        {"update_tile_not_level_0", [](CLayout3Bytes& f) { f.SetUpdates({{2, 0, 1}}); }, ErrFileFormat},
        {"update_length_0", [](CLayout3Bytes& f) { f.SetUpdates({{1, 0, 0}}); }, ErrFileFormat},
        {"update_offset_before_its_field", [](CLayout3Bytes& f) { f.SetUpdates({{1, -100, 1}}); }, ErrFileFormat},   // offset 52, inside the tables
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, as the overrides would otherwise add up.
        CLayout3Bytes file = SmallLayout3();
        row.spoil(file);
        TablesResult r;
        ReadTables(file.Bytes(), r);
        EXPECT_EQ(r.error, row.error);
    }
}

// Writes a block behind other data and reads it back from its offset, checking the stored bytes in
// between.
TEST(MXJ2File, BlockRoundTripAndChecksum)
{
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7};     // a partial last word
    CMemoryStream source;
    LoadStream(source, payload);
    CMemoryStream file;
    int32_t error = -1;
    // LoadStream() leaves the position at the end, so the block is written behind these 5 bytes
    // and must start at offset 5.
    const std::vector<uint8_t> lead(5, 0xEE);
    LoadStream(file, lead);
    WriteMXJ2Block(file, source, error);
    ASSERT_EQ(error, ErrNone);
    ASSERT_EQ(file.GetSize(), 5 + 7 + 4);
    const uint8_t* stored = file.Memory() + 5;
    // The key goes up by one with each byte and is cut to 8 bits, so equal payload bytes are
    // stored differently.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(stored[i], payload[i] ^ static_cast<uint8_t>(kMXJ2BlockKey + i));
    // The checksum starts at an odd distance of 7 bytes, so it is put together byte by byte
    // instead of being read as a word.
    EXPECT_EQ(LoadU32(stored + 7), XorChecksum32(stored, 7)) << "the checksum covers the scrambled bytes";

    CMemoryStream target;
    // Longer than the payload, so that anything left of the old content would show in the size and
    // the comparison.
    const std::vector<uint8_t> stale(30, 0x55);
    LoadStream(target, stale);
    // The length in a block reference includes the checksum: 7 + 4 = 11.
    ReadMXJ2Block(file, 5, 11, target, error);
    ASSERT_EQ(error, ErrNone);
    // The target is rewound, so a caller can read the payload straight away.
    EXPECT_EQ(target.GetPosition(), 0);
    EXPECT_EQ(std::vector<uint8_t>(target.Memory(), target.Memory() + target.GetSize()), payload);
}

// The checksum is tested before unscrambling, so on a mismatch the target holds the stored bytes
// as they were read.
TEST(MXJ2File, BlockWithAFlippedByteIsNotUnscrambled)
{
    const std::vector<uint8_t> payload = {10, 20, 30, 40, 50, 60, 70, 80};
    CMemoryStream source;
    LoadStream(source, payload);
    CMemoryStream file;
    int32_t error = -1;
    WriteMXJ2Block(file, source, error);
    // Covers the 8 payload bytes and leaves the 4 checksum bytes alone.
    for (int flipped = 0; flipped < 8; ++flipped) {
        SCOPED_TRACE(flipped);
        std::vector<uint8_t> bytes(file.Memory(), file.Memory() + file.GetSize());
        // One changed bit always changes an XOR checksum, so no flip can go unnoticed.
        bytes[flipped] ^= 0x10;
        CMemoryStream spoilt;
        LoadStream(spoilt, bytes);
        CMemoryStream target;
        ReadMXJ2Block(spoilt, 0, 12, target, error);
        EXPECT_EQ(error, ErrFileChecksum);
        // The 4 checksum bytes are not part of the target, even when the check fails.
        ASSERT_EQ(target.GetSize(), 8);
        EXPECT_EQ(target.Memory()[flipped], bytes[flipped]) << "still scrambled";
    }
}

TEST(MXJ2File, BlockReferencesOutsideTheRules)
{
    CMemoryStream file;
    LoadStream(file, std::vector<uint8_t>(100, 0));     // zeros: an empty payload's checksum is 0
    struct Row {
        const char* name;
        uint64_t offset, length;
        int32_t error;
    };
    // In the 100-byte file 96 + 4 just fits, while 90 + 11 is one byte too long. A length of 2^32
    // + 8 is taken as 8, which means 4 payload bytes and the checksum.
    const Row rows[] = {
        {"checksum_only", 10, 4, ErrNone},
        {"length_below_4", 10, 3, ErrFileFormat},
        {"length_0", 10, 0, ErrFileFormat},
        {"past_the_end", 90, 11, ErrFileFormat},
        {"offset_beyond_file", 101, 4, ErrFileFormat},
        {"exactly_to_the_end", 96, 4, ErrNone},
        {"only_low_32_bits_count", 10, (1ull << 32) + 8, ErrNone},
        {"above_the_block_limit", 0, kMXJ2MaxBlockBytes + 1ull, ErrFileFormat},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMemoryStream target;
        int32_t error = -1;
        ReadMXJ2Block(file, row.offset, row.length, target, error);
        EXPECT_EQ(error, row.error);
    }
}
