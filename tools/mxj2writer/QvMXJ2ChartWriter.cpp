// Sections: the pyramid of encoded tiles; layout 4; layout 3.
#include "tools/mxj2writer/QvMXJ2ChartWriter.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2CoordinateRecord.h"
#include "QvLibC/MXJ2/QvMXJ2Directory.h"
#include "QvLibC/MXJ2/QvMXJ2File.h"
#include "QvLibC/MXJ2/QvMXJ2FileReader.h"
#include "QvLibC/MXJ2/QvMXJ2HeaderBlock.h"
#include "QvLibC/MXJ2/QvMXJ2StoredValues.h"
#include "QvLibC/MXJ2/QvMXJ2TilePyramid.h"

#include <algorithm>

namespace {

// ---- The pyramid of encoded tiles ---------------------------------------------------------

struct StoredTile {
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
    CMXJ2SourceImage level = image;
    for (uint32_t i = 0; i < levels.Count(); ++i) {
        if (i > 0) level = HalveMXJ2Image(level);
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
    std::vector<uint32_t> updateNumbers;
};

bool EncodeChart(const CMXJ2SourceImage& image, int32_t levelCount, const MXJ2WriteOptions& options,
                 EncodedChart& chart, int32_t& error)
{
    CMXJ2LevelArray levels;
    if (!EncodePyramid(image, levelCount, options.tiles, levels, chart.tiles, error)) return false;
    chart.level0 = static_cast<size_t>(levels[0].columns) * levels[0].rows;
    return EncodeUpdates(options, static_cast<uint32_t>(chart.level0), chart.updates, chart.updateNumbers, error);
}

bool WritePayloads(CStream& out, std::vector<StoredTile>& tiles, int32_t& error)
{
    for (StoredTile& tile : tiles) {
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
    const uint32_t alpha = static_cast<uint32_t>(tile.encoded.bytes.size()) - colour;
    return StreamWrite64(out, tile.offset, error) && StreamWrite32(out, colour, error) &&
           StreamWrite32(out, alpha, error);
}

// Writes a table of `count` entries from `first` and records it in the
// directory (offset, bytes, count).
bool WriteTileTable(CStream& out, const std::vector<StoredTile>& tiles, size_t first, size_t count,
                    int32_t offsetField, MXJ2Directory& directory, int32_t& error)
{
    directory.SetU64(offsetField, static_cast<uint64_t>(out.GetPosition()));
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
    const int64_t start = out.GetPosition();
    writer(out, content, error);
    if (error != ErrNone) return false;
    directory.SetBlock(field, {static_cast<uint64_t>(start), static_cast<uint64_t>(out.GetPosition() - start)});
    return true;
}

// ---- Layout 3 ------------------------------------------------------------------------------------

bool WriteLayout3Texts(CStream& out, const CMXJ2ChartHeader& h, int32_t& error)
{
    struct Row {
        const CStr& text;
        int32_t key;
    };
    const Row rows[] = {{h.FolderName, kMXJ2KeyFolderName},   {h.FolderDisplayName, kMXJ2KeyFolderDisplayName},
                        {h.SetName, kMXJ2KeySetName},         {h.Title, kMXJ2KeyTitle},
                        {h.SetDisplayName, kMXJ2KeySetDisplayName}, {h.InfoText10, kMXJ2KeyInfoText10},
                        {h.InfoText11, kMXJ2KeyInfoText11},   {h.InfoText6, kMXJ2KeyInfoText6},
                        {h.InfoText5, kMXJ2KeyInfoText5}};
    for (const Row& row : rows)
        if (!WriteMXJ2ScrambledString(out, row.key, row.text, error)) return false;
    return true;
}

} // namespace

int32_t DefaultMXJ2LevelCount(int32_t width, int32_t height)
{
    int32_t levels = 1;
    for (int64_t side = std::max(width, height); side > kMXJ2TileSize && levels < kMXJ2MaxLevelCount; side = (side + 1) / 2)
        ++levels;
    return levels;
}

void WriteMXJ2Layout4(CStream& out, const CMXJ2SourceImage& image, const MXJ2ChartContent& content,
                      const MXJ2WriteOptions& options, int32_t& error)
{
    error = ErrNone;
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
    if (!WriteFileStart(out, kMXJ2VersionWordLayout4, error) ||
        !StreamWriteBuffer(out, placeholder.bytes, kMXJ2DirectorySize, error) ||
        !WritePayloads(out, tiles, error) || !WritePayloads(out, updates, error) ||
        !WriteTileTable(out, tiles, 0, level0, MXJ2Directory::kTileTableOffset, directory, error) ||
        !WriteTileTable(out, tiles, level0, tiles.size() - level0, MXJ2Directory::kMipmapTableOffset, directory, error))
        return;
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
    out.Seek(kMXJ2DirectoryOffset, kSeekFromStart, error);
    if (error == ErrNone) StreamWriteBuffer(out, directory.bytes, kMXJ2DirectorySize, error);
}

void WriteMXJ2Layout3SectionData(CStream& out, const MXJ2ChartContent& content, int32_t& error)
{
    const CMXJ2ChartHeader& h = content.header;
    uint8_t selector = 0;
    uint8_t sourceFormat = 0;
    error = ErrNone;
    if (h.PointCount != 2 && h.PointCount != 3) { error = ErrCalibPointCount; return; }
    if (!MXJ2CoordinateSelector(h.CoordinateSystem, selector, error) ||
        !MXJ2StoredSourceFormat(h.SourceFormat, sourceFormat, error))
        return;
    // An absent optional record is stored with a first value of 2 pi, which
    // the reader takes for absent.
    const double value1 = h.HasOptionalValues ? h.OptionalValue1 : kMXJ2Layout3OptionalLimit;
    bool ok = StreamWriteBuffer(out, h.ChartGuid, sizeof h.ChartGuid, error) &&
              StreamWrite32(out, static_cast<uint32_t>(h.FolderNumber), error) &&
              StreamWrite32(out, static_cast<uint32_t>(h.SetNumber), error) && WriteLayout3Texts(out, h, error) &&
              StreamWrite32(out, h.InfoNumber, error) &&
              WriteMXJ2ScrambledString(out, kMXJ2KeyInfoText2, h.InfoText2, error) &&
              WriteMXJ2Layout3Date(out, kMXJ2KeyInfoDate, h.InfoDate, error) && StreamWrite64b(out, value1, error) &&
              StreamWrite64b(out, h.OptionalValue2, error) &&
              WriteMXJ2Layout3Date(out, kMXJ2KeyOptionalDate, h.OptionalDate, error) &&
              StreamWrite8(out, selector, error) && StreamWrite8(out, h.PointCount == 2 ? 0u : 1u, error);
    for (const CPoint2D* points : {h.PixelPoints, h.GridPoints})
        for (int32_t i = 0; i < h.PointCount; ++i)
            ok = ok && StreamWrite64b(out, points[i].x, error) && StreamWrite64b(out, points[i].y, error);
    if (!ok) return;
    WriteMXJ2CoordinateSystemData(out, h.CoordinateSystem, MXJ2Layout::Layout3, error);
    if (error != ErrNone) return;
    WriteChartBorderPoints(out, content.border, BorderCountRule::Layout3, error);
    if (error != ErrNone || !StreamWrite8(out, h.InfoFlag, error) || !StreamWrite8(out, sourceFormat, error) ||
        !WriteMXJ2Layout3Date(out, kMXJ2KeyThirdTime, content.nameRecord.ThirdTime, error) ||
        !WriteMXJ2ScrambledString(out, kMXJ2KeyNameText, content.nameRecord.Text, error))
        return;
    WriteMXJ2LinkList(out, h.Links, error);
}

void WriteMXJ2Layout3(CStream& out, const CMXJ2SourceImage& image, const MXJ2ChartContent& content,
                      const MXJ2WriteOptions& options, int32_t& error)
{
    error = ErrNone;
    EncodedChart chart;
    if (!EncodeChart(image, kMXJ2Layout3LevelCount, options, chart, error)) return;
    std::vector<StoredTile>& tiles = chart.tiles;
    std::vector<StoredTile>& updates = chart.updates;
    CMemoryStream section;
    WriteMXJ2Layout3SectionData(section, content, error);
    if (error != ErrNone) return;

    // Offsets follow from the sizes: tables first, then the stored tiles.
    uint64_t offset = kMXJ2Layout3TablesOffset + tiles.size() * kMXJ2Layout3TileSize + 4 +
                      updates.size() * kMXJ2Layout3UpdateSize;
    for (std::vector<StoredTile>* list : {&tiles, &updates})
        for (StoredTile& tile : *list) {
            tile.offset = offset;
            offset += tile.encoded.bytes.size();
        }
    if (!WriteFileStart(out, kMXJ2VersionWordLayout3, error) || !StreamWrite64(out, offset, error) ||
        !StreamWrite32b(out, image.width, error) || !StreamWrite32b(out, image.height, error) ||
        !StreamWrite32(out, static_cast<uint32_t>(tiles.size()), error))
        return;
    for (const StoredTile& tile : tiles)
        if (!StreamWrite64(out, tile.offset, error) || !StreamWrite64(out, uint64_t{tile.encoded.bytes.size()}, error))
            return;
    if (!StreamWrite32(out, static_cast<uint32_t>(updates.size()), error)) return;
    for (size_t i = 0; i < updates.size(); ++i)
        if (!StreamWrite32(out, chart.updateNumbers[i], error) || !StreamWrite64(out, updates[i].offset, error) ||
            !StreamWrite64(out, uint64_t{updates[i].encoded.bytes.size()}, error))
            return;
    for (std::vector<StoredTile>* list : {&tiles, &updates})
        for (const StoredTile& tile : *list)
            if (!WriteBytes(out, tile.encoded.bytes, error)) return;

    constexpr uint16_t key = kMXJ2Layout3SectionKey;
    ScrambleMXJ2Bytes(section.Memory(), section.GetSize(), static_cast<uint8_t>((key & 0xFF) ^ (key >> 8)));
    if (StreamWriteBuffer(out, section.Memory(), static_cast<int32_t>(section.GetSize()), error))
        StreamWrite16(out, key, error);
}
