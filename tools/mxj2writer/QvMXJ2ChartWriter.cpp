// Sections: the pyramid of encoded tiles; layout 4; layout 3.
#include "tools/mxj2writer/QvMXJ2ChartWriter.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2Directory.h"
#include "QvLibC/MXJ2/QvMXJ2FileReader.h"
#include "QvLibC/MXJ2/QvMXJ2HeaderBlock.h"
#include "QvLibC/MXJ2/QvMXJ2TilePyramid.h"

#include <algorithm>

namespace {

// ---- The pyramid of encoded tiles ---------------------------------------------------------

struct StoredTile {
    // Absolute position in the finished file; zero until WritePayloads or the layout 3 offset pass
    // sets it.
    uint64_t offset = 0;
    MXJ2EncodedTile encoded;
};

bool WriteBytes(CStream& out, const std::vector<uint8_t>& bytes, int32_t& error)
{
    return StreamWriteBuffer(out, bytes.data(), static_cast<int32_t>(bytes.size()), error);
}

// Every tile of every level in tile-number order.
bool EncodePyramid(const CMXJ2SourceImage& image, int32_t levelCount, const MXJ2TileEncodeOptions& options,
                   CMXJ2LevelArray& levels, std::vector<StoredTile>& tiles, int32_t& error)
{
    uint32_t total = 0;
    if (!BuildMXJ2Levels(levels, levelCount, image.width, image.height, total, error)) return false;
    tiles.clear();
    tiles.reserve(total);
    // Holds the current level's pixels, starting with the full image.
    CMXJ2SourceImage level = image;
    for (uint32_t i = 0; i < levels.Count(); ++i) {
        // Each level is halved from the one before it, so the levels have to be made in order.
        if (i > 0) level = HalveMXJ2Image(level);
        // Tiles are numbered along each row, then downwards, and the count runs on into the next
        // level: with 3 columns and 2 rows, the top row is 0 to 2, the second 3 to 5, and the next
        // level starts at 6.
        for (int32_t row = 0; row < levels[i].rows; ++row)
            for (int32_t column = 0; column < levels[i].columns; ++column)
                tiles.push_back({0, EncodeMXJ2Tile(ExtractMXJ2Tile(level, column * kMXJ2TileSize,
                                                                   row * kMXJ2TileSize).data(),
                                                   options)});
    }
    return true;
}

bool EncodeUpdates(const MXJ2WriteOptions& options, uint32_t level0Tiles, std::vector<StoredTile>& updates,
                   std::vector<uint32_t>& numbers, int32_t& error)
{
    for (const MXJ2TileReplacement& update : options.updates) {
        // Only full-resolution tiles can be replaced, and only by a whole tile of pixels. With 6
        // level-0 tiles, numbers 0 to 5 are accepted and 6 ends the write with ErrFileFormat.
        if (update.tileNumber >= level0Tiles || update.pixels.size() != static_cast<size_t>(kMXJ2TilePixels)) {
            error = ErrFileFormat;
            return false;
        }
        updates.push_back({0, EncodeMXJ2Tile(update.pixels.data(), options.tiles)});
        numbers.push_back(update.tileNumber);
    }
    return true;
}

// Every tile and update of a chart, encoded.
struct EncodedChart {
    std::vector<StoredTile> tiles;           // tile-number order
    size_t level0 = 0;                       // level-0 tiles (the first ones)
    std::vector<StoredTile> updates;
    // Runs parallel to updates: entry i is the number of the tile that updates[i] replaces.
    std::vector<uint32_t> updateNumbers;
};

// Does all the encoding before either layout writes its first byte, so a bad level count or update
// leaves the output stream untouched.
bool EncodeChart(const CMXJ2SourceImage& image, int32_t levelCount, const MXJ2WriteOptions& options,
                 EncodedChart& chart, int32_t& error)
{
    CMXJ2LevelArray levels;
    if (!EncodePyramid(image, levelCount, options.tiles, levels, chart.tiles, error)) return false;
    // Widened before multiplying, so the product is formed in size_t. Level 0 comes first in the
    // tile list, so this count is also the index of the first reduced tile.
    chart.level0 = static_cast<size_t>(levels[0].columns) * levels[0].rows;
    return EncodeUpdates(options, static_cast<uint32_t>(chart.level0), chart.updates, chart.updateNumbers, error);
}

bool WritePayloads(CStream& out, std::vector<StoredTile>& tiles, int32_t& error)
{
    for (StoredTile& tile : tiles) {
        // Taken before the bytes go out. Starting at position 1000, tiles of 100 and 40 bytes get
        // the offsets 1000 and 1100. The tables copy these offsets, so the payloads have to be
        // written before them.
        tile.offset = static_cast<uint64_t>(out.GetPosition());
        if (!WriteBytes(out, tile.encoded.bytes, error)) return false;
    }
    return true;
}

bool WriteFileStart(CStream& out, uint32_t versionWord, int32_t& error)
{
    return StreamWriteBuffer(out, kMXJ2Tag, kMXJ2TagSize, error) && StreamWrite32(out, versionWord, error);
}

// ---- Layout 4 ------------------------------------------------------------------------------------

bool WriteLocation(CStream& out, const StoredTile& tile, int32_t& error)
{
    const uint32_t colour = tile.encoded.colourLength;
    // What is left of the tile's bytes after the colour part: 130 bytes with a colour length of
    // 100 give 30, and a tile without alpha data gives 0. The colour length must not exceed the
    // total, or the unsigned subtraction wraps round.
    const uint32_t alpha = static_cast<uint32_t>(tile.encoded.bytes.size()) - colour;
    return StreamWrite64(out, tile.offset, error) && StreamWrite32(out, colour, error) &&
           StreamWrite32(out, alpha, error);
}

// Writes a table of `count` entries from `first` and records it in the
// directory (offset, bytes, count).
bool WriteTileTable(CStream& out, const std::vector<StoredTile>& tiles, size_t first, size_t count,
                    int32_t offsetField, MXJ2Directory& directory, int32_t& error)
{
    // The three values fill consecutive 8-byte directory fields from offsetField on. An empty
    // table still records its position, with zero bytes and a zero count.
    directory.SetU64(offsetField, static_cast<uint64_t>(out.GetPosition()));
    // WriteLocation puts out 8 + 4 + 4 = 16 bytes, and the entry size used here has to agree with
    // that.
    directory.SetU64(offsetField + 8, count * kMXJ2TileLocationSize);
    directory.SetU64(offsetField + 16, count);
    for (size_t i = first; i < first + count; ++i)
        if (!WriteLocation(out, tiles[i], error)) return false;
    return true;
}

// Runs a block writer and records where the block went.
template <typename Writer, typename Content>
bool WriteBlock(CStream& out, Writer writer, const Content& content, int32_t field, MXJ2Directory& directory,
                int32_t& error)
{
    // The block's length is measured from the stream position, so the writer need not report it: a
    // block from 5000 to 5120 is recorded as offset 5000, length 120. On an error the directory
    // field stays unset.
    const int64_t start = out.GetPosition();
    writer(out, content, error);
    if (error != ErrNone) return false;
    directory.SetBlock(field, {static_cast<uint64_t>(start), static_cast<uint64_t>(out.GetPosition() - start)});
    return true;
}

} // namespace

int32_t DefaultMXJ2LevelCount(int32_t width, int32_t height)
{
    int32_t levels = 1;
    // Halves the longer side, rounding up, until it fits in one tile or the level limit is
    // reached. A side three tiles long goes to one and a half and then three quarters, which makes
    // 3 levels; an image within one tile has 1. The 64-bit side keeps the + 1 from overflowing.
    for (int64_t side = std::max(width, height); side > kMXJ2TileSize && levels < kMXJ2MaxLevelCount; side = (side + 1) / 2)
        ++levels;
    return levels;
}

// Writes front to back and fills the directory in memory as each position becomes known, then goes
// back to store it. The stream must therefore be able to seek, and the chart must begin at its
// start, since the last seek is counted from there.
void WriteMXJ2Layout4(CStream& out, const CMXJ2SourceImage& image, const MXJ2ChartContent& content,
                      const MXJ2WriteOptions& options, int32_t& error)
{
    error = ErrNone;
    // Zero or a negative count asks for the default.
    const int32_t levelCount =
        options.levelCount > 0 ? options.levelCount : DefaultMXJ2LevelCount(image.width, image.height);
    EncodedChart chart;
    if (!EncodeChart(image, levelCount, options, chart, error)) return;
    std::vector<StoredTile>& tiles = chart.tiles;
    std::vector<StoredTile>& updates = chart.updates;
    const size_t level0 = chart.level0;

    MXJ2Directory directory;
    directory.SetI32(MXJ2Directory::kWidth, image.width);
    directory.SetI32(MXJ2Directory::kHeight, image.height);
    directory.SetI32(MXJ2Directory::kLevelCount, levelCount);
    const MXJ2Directory placeholder;               // written again at the end, filled
    // The chain stops at the first failure, with the error already set. Its order matters: the
    // placeholder keeps the directory's room free, and the payloads must come before the tables
    // that point at them.
    if (!WriteFileStart(out, kMXJ2VersionWordLayout4, error) ||
        !StreamWriteBuffer(out, placeholder.bytes, kMXJ2DirectorySize, error) ||
        !WritePayloads(out, tiles, error) || !WritePayloads(out, updates, error) ||
        !WriteTileTable(out, tiles, 0, level0, MXJ2Directory::kTileTableOffset, directory, error) ||
        !WriteTileTable(out, tiles, level0, tiles.size() - level0, MXJ2Directory::kMipmapTableOffset, directory, error))
        return;
    // Update entries put the replaced tile's number before the location, 4 + 16 = 20 bytes each,
    // so they cannot go through WriteTileTable.
    directory.SetU64(MXJ2Directory::kUpdateTableOffset, static_cast<uint64_t>(out.GetPosition()));
    directory.SetU64(MXJ2Directory::kUpdateTableBytes, updates.size() * kMXJ2TileUpdateSize);
    directory.SetU64(MXJ2Directory::kUpdateTableCount, updates.size());
    for (size_t i = 0; i < updates.size(); ++i)
        if (!StreamWrite32(out, chart.updateNumbers[i], error) || !WriteLocation(out, updates[i], error)) return;

    constexpr int32_t id = kMXJ2VersionIdLayout4;
    if (!WriteBlock(out, kMXJ2NameBlockWriters[id], content.nameRecord, MXJ2Directory::kNameBlock, directory, error) ||
        !WriteBlock(out, kMXJ2BorderBlockWriters[id], content.border, MXJ2Directory::kBorderBlock, directory, error) ||
        !WriteBlock(out, kMXJ2HeaderBlockWriters[id], content.header, MXJ2Directory::kHeaderBlock, directory, error))
        return;
    // Reached only after everything else was written, so a chart broken off earlier keeps the
    // unfilled placeholder.
    out.Seek(kMXJ2DirectoryOffset, kSeekFromStart, error);
    if (error == ErrNone) StreamWriteBuffer(out, directory.bytes, kMXJ2DirectorySize, error);
}

// Unlike layout 4, this one never seeks: all offsets are worked out before the first byte is
// written. The level count is fixed by the layout, so options.levelCount has no effect here.
void WriteMXJ2Layout3(CStream& out, const CMXJ2SourceImage& image, const MXJ2ChartContent& content,
                      const MXJ2WriteOptions& options, int32_t& error)
{
    error = ErrNone;
    EncodedChart chart;
    if (!EncodeChart(image, kMXJ2Layout3LevelCount, options, chart, error)) return;
    std::vector<StoredTile>& tiles = chart.tiles;
    std::vector<StoredTile>& updates = chart.updates;
    CMemoryStream section;                    // scrambled, with its key
    // Built in memory first, so that an error here comes before anything has reached the output.
    WriteMXJ2Layout3Section(section, content.header, content.border, content.nameRecord, error);
    if (error != ErrNone) return;

    // Offsets follow from the sizes: tables first, then the stored tiles.
    uint64_t offset = kMXJ2Layout3TablesOffset + tiles.size() * kMXJ2Layout3TileSize + 4 +
                      updates.size() * kMXJ2Layout3UpdateSize;
    // Hands out positions in the order the payloads are written below, tiles and then updates. If
    // the tables end at S, tiles of 100 and 40 bytes get S and S + 100, and offset ends at S +
    // 140, where the section begins.
    for (std::vector<StoredTile>* list : {&tiles, &updates})
        for (StoredTile& tile : *list) {
            tile.offset = offset;
            offset += tile.encoded.bytes.size();
        }
    // By now offset has moved past the last payload, so the value stored here is the position of
    // the scrambled section.
    if (!WriteFileStart(out, kMXJ2VersionWordLayout3, error) || !StreamWrite64(out, offset, error) ||
        !StreamWrite32b(out, image.width, error) || !StreamWrite32b(out, image.height, error) ||
        !StreamWrite32(out, static_cast<uint32_t>(tiles.size()), error))
        return;
    for (const StoredTile& tile : tiles)
        if (!StreamWrite64(out, tile.offset, error) || !StreamWrite64(out, uint64_t{tile.encoded.bytes.size()}, error))
            return;
    // Written even when there are no updates; it is the 4 bytes added in the offset sum above.
    if (!StreamWrite32(out, static_cast<uint32_t>(updates.size()), error)) return;
    for (size_t i = 0; i < updates.size(); ++i)
        if (!StreamWrite32(out, chart.updateNumbers[i], error) || !StreamWrite64(out, updates[i].offset, error) ||
            !StreamWrite64(out, uint64_t{updates[i].encoded.bytes.size()}, error))
            return;
    // Must keep the same list order as the offset pass, or the stored offsets would point at other
    // tiles' bytes.
    for (std::vector<StoredTile>* list : {&tiles, &updates})
        for (const StoredTile& tile : *list)
            if (!WriteBytes(out, tile.encoded.bytes, error)) return;
    // Comes directly after the last payload, where the offset in the file's start says it is.
    StreamWriteBuffer(out, section.Memory(), static_cast<int32_t>(section.GetSize()), error);
}
