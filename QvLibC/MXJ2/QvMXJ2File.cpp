// Sections: table records in chunks; the file start; layout 3; layout 4;
// blocks and scrambling.
#include "QvLibC/MXJ2/QvMXJ2File.h"

#include "QvLibC/Base/QvChecksums.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"

#include <cstring>
#include <limits>

namespace {

// ---- Table records in chunks ---------------------------------------------------------

enum class Order { FirstToLast, LastToFirst };

// Builds the value from byte 7 down to byte 0, so p[0] ends as the lowest byte whatever the host's
// byte order and p needs no alignment. Bytes 01 02 followed by six zeros give 0x0201, which is
// 513.
uint64_t LoadU64(const uint8_t* p)
{
    uint64_t value = 0;
    for (int32_t i = 7; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

int32_t LoadI32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift, because shifting a large p[3] as a signed
    // int could run into the sign bit. FF FF FF FF comes out as -1, which is how callers detect
    // negative tile numbers and lengths.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Calls visit(record bytes, index) for `count` records of `size` bytes that
// start at `offset`, reading at most kChunkBytes at a time. visit returns
// false with its error set to stop.
template <typename Visit>
void ForEachRecord(CStream& stream, uint64_t offset, uint64_t count, int32_t size, Order order, Visit visit,
                   int32_t& error)
{
    constexpr int32_t kChunkBytes = 16384;
    uint8_t chunk[kChunkBytes];
    // Whole records only, so no record is split between two reads: 16-byte records give 1024 per
    // chunk. It also keeps n * size within kChunkBytes and so within int32_t.
    const uint64_t perChunk = static_cast<uint64_t>(kChunkBytes / size);
    uint64_t done = 0;
    // visit reports through this same variable, so it is cleared once here and not touched after a
    // visit has refused a record. A count of 0 returns ErrNone without seeking.
    error = ErrNone;
    while (done < count) {
        const uint64_t n = std::min(perChunk, count - done);
        // Going backwards, chunks are taken from the table's end. With 2000 records and 1024 per
        // chunk the first pass reads records 976 to 1999, the second has n = 976 and reads 0 to
        // 975.
        const uint64_t first = order == Order::FirstToLast ? done : count - done - n;
        stream.Seek(static_cast<int64_t>(offset + first * static_cast<uint64_t>(size)), kSeekFromStart, error);
        if (error != ErrNone) return;
        if (!StreamReadBuffer(stream, chunk, static_cast<int32_t>(n) * size, error)) return;
        for (uint64_t k = 0; k < n; ++k) {
            // The bytes within a chunk are still in file order, so a backward walk must also
            // reverse the index here. visit receives first + i, the record's index in the table,
            // in both orders.
            const uint64_t i = order == Order::FirstToLast ? k : n - 1 - k;
            if (!visit(chunk + i * static_cast<uint64_t>(size), first + i)) return;
        }
        done += n;
    }
}

// Both counts of a layout-4 table: below 2^32, and the bytes they span
// representable (count x record size cannot overflow then).
bool TableCountFits(uint64_t count)
{
    // The limit also lets the caller add two such counts in 64 bits without wrapping.
    return count <= std::numeric_limits<uint32_t>::max();
}

// A tile total above the number of 16-byte table entries the file could
// hold cannot describe a real chart; refusing it bounds the working index
// (24 bytes a tile) by the file's own size.
bool TileTotalFits(uint32_t tileTotal, uint64_t fileSize)
{
    return tileTotal <= fileSize / kMXJ2TileLocationSize;
}

// ---- The file start ---------------------------------------------------------------------

constexpr uint32_t kVersionWords[kMXJ2VersionCount] = {0, kMXJ2VersionWord1, kMXJ2VersionWord2,
                                                      kMXJ2VersionWordLayout3, kMXJ2VersionWordLayout4};

// The version table is searched from its last row to its second.
int32_t VersionId(uint32_t word)
{
    // Row 0 is left out of the search because its 0 is only a filler: a stored word of 0 must
    // yield kMXJ2VersionIdNone, not match a row.
    for (int32_t id = kMXJ2VersionCount - 1; id >= 1; --id)
        if (kVersionWords[id] == word) return id;
    return kMXJ2VersionIdNone;
}

int32_t VersionError(int32_t id, uint32_t word)
{
    // The accepted ids are tested first. Only a word missing from the table can count as newer, so
    // 0x03000000 gives ErrFileVersionNewer, while 0x01000003, or a known but refused word, falls
    // through to ErrFileVersionUnknown.
    if (id == kMXJ2VersionIdLayout3 || id == kMXJ2VersionIdLayout4) return ErrNone;
    if (id == kMXJ2VersionIdNone && word > kMXJ2VersionWordLayout4) return ErrFileVersionNewer;
    return ErrFileVersionUnknown;
}

// ---- Layout 3 -------------------------------------------------------------------------------

// Bytes 0-31, 40-71, 80-95 and 104-135 of the directory stand for fields
// that layout 3 lacks.
void MarkLayout3Directory(MXJ2Directory& directory)
{
    struct Span {
        int32_t first, end;
    };
    // The ends are exclusive. The gaps between the spans are the three table counts, and after 136
    // come the header block, width, height and level count: exactly the fields ReadLayout3Tables
    // sets. A marked field reads back through U64 as all ones, so it cannot be taken for a real
    // offset of 0.
    constexpr Span kMissing[] = {{0, 32}, {40, 72}, {80, 96}, {104, 136}};
    for (const Span& span : kMissing) std::memset(directory.bytes + span.first, 0xFF, static_cast<size_t>(span.end - span.first));
}

uint32_t Level0Tiles(const CMXJ2LevelArray& levels)
{
    // The cast makes the multiplication unsigned. With at most 65,535 tiles on a side the product
    // is at most 4,294,836,225, which fits uint32_t but not int32_t.
    return static_cast<uint32_t>(levels[0].columns) * levels[0].rows;
}

// Reads the entries one by one from the stream's current position, which the caller must have left
// just behind the update count. Each entry overwrites its tile's location, so the tile table has
// to be applied before this runs.
void ReadLayout3Updates(CStream& stream, const MXJ2FileLayout& layout, uint32_t updateCount, uint32_t level0Tiles,
                        CMXJ2TileRecordArray& tiles, int32_t& error)
{
    const uint64_t fileSize = layout.fileSize;
    for (uint32_t u = 0; u < updateCount; ++u) {
        int32_t tile = 0;
        uint64_t offset = 0;
        uint64_t length = 0;
        if (!StreamRead32b(stream, tile, error)) return;
        // The sign is tested before the cast, which would turn a negative number into a large
        // positive one. Updates may name level-0 tiles only.
        if (tile < 0 || static_cast<uint32_t>(tile) >= level0Tiles) { error = ErrFileFormat; return; }
        if (!StreamRead64(stream, offset, error)) return;
        // The position now lies behind the offset field just read, so a payload may not start
        // inside the part of the table already passed.
        if (offset < static_cast<uint64_t>(stream.GetPosition()) || offset > fileSize) { error = ErrFileFormat; return; }
        if (!StreamRead64(stream, length, error)) return;
        // The subtraction cannot wrap: the length field was just read in full, so the position is
        // not beyond the file end.
        if (length < 1 || length > fileSize - static_cast<uint64_t>(stream.GetPosition())) { error = ErrFileFormat; return; }
        SetMXJ2TileLocation(tiles, static_cast<uint32_t>(tile), offset, static_cast<uint32_t>(length), 0);
    }
}

// Reads the fixed fields behind the file start, derives the levels from the image size, checks the
// stored tile count against them, then applies the tile table and after it the updates. Along the
// way it fills the directory fields that layout 3 can supply, so later code can query both layouts
// alike.
void ReadLayout3Tables(CStream& stream, MXJ2FileLayout& layout, CMXJ2LevelArray& levels, CMXJ2TileRecordArray& tiles,
                       int32_t& error)
{
    MXJ2Directory& directory = layout.directory;
    const uint64_t fileSize = layout.fileSize;
    MarkLayout3Directory(directory);
    uint64_t sectionOffset = 0;
    int32_t width = 0, height = 0, tileCount = 0;
    stream.Seek(kMXJ2FileStartSize, kSeekFromStart, error);
    if (error != ErrNone || !StreamRead64(stream, sectionOffset, error) || !StreamRead32b(stream, width, error) ||
        !StreamRead32b(stream, height, error) || !StreamRead32b(stream, tileCount, error))
        return;
    // The section runs to the file end - 2 and holds at least one byte.
    if (sectionOffset < kMXJ2Layout3TablesOffset || fileSize < kMXJ2Layout3SectionKeySize ||
        sectionOffset >= fileSize - kMXJ2Layout3SectionKeySize) { error = ErrFileFormat; return; }
    if (width < 1) { error = ErrChartWidth; return; }
    if (height < 1) { error = ErrChartHeight; return; }
    // Layout 3 stores no section length, so the block reference runs to the file end and includes
    // the two key bytes.
    directory.SetBlock(MXJ2Directory::kHeaderBlock, {sectionOffset, fileSize - sectionOffset});
    directory.SetI32(MXJ2Directory::kWidth, width);
    directory.SetI32(MXJ2Directory::kHeight, height);
    directory.SetI32(MXJ2Directory::kLevelCount, kMXJ2Layout3LevelCount);

    uint32_t tileTotal = 0;
    if (!BuildMXJ2Levels(levels, kMXJ2Layout3LevelCount, width, height, tileTotal, error)) return;
    const uint32_t level0Tiles = Level0Tiles(levels);
    directory.SetU64(MXJ2Directory::kTileTableCount, level0Tiles);
    // The total includes level 0, so the rest belongs to the higher levels: 100 level-0 tiles in a
    // total of 135 leave 35.
    directory.SetU64(MXJ2Directory::kMipmapTableCount, tileTotal - level0Tiles);
    // The stored count is compared before the index is built, so that a
    // false count never sizes an allocation.
    if (tileCount < 0 || static_cast<uint32_t>(tileCount) != tileTotal || !TileTotalFits(tileTotal, fileSize)) {
        error = ErrFileFormat;
        return;
    }
    // The index must exist before any SetMXJ2TileLocation call below.
    if (!BuildMXJ2TileIndex(tiles, tileTotal, levels, error)) return;

    // tileTotal is widened before the multiplication, so the product cannot wrap at 32 bits. The
    // result is the position of the update count, and also the lowest offset a tile payload may
    // have.
    const uint64_t afterTable = kMXJ2Layout3TablesOffset + uint64_t{tileTotal} * kMXJ2Layout3TileSize;
    ForEachRecord(stream, kMXJ2Layout3TablesOffset, tileTotal, kMXJ2Layout3TileSize, Order::FirstToLast,
                  [&](const uint8_t* record, uint64_t i) {
                      const uint64_t offset = LoadU64(record);
                      const uint64_t length = LoadU64(record + 8);
                      // afterTable > fileSize is tested before fileSize - afterTable is computed,
                      // since the unsigned difference would otherwise wrap to a huge limit. An
                      // empty tile (length 0) is refused too.
                      if (offset < afterTable || offset > fileSize || length < 1 ||
                          afterTable > fileSize || length > fileSize - afterTable) {
                          error = ErrFileFormat;
                          return false;
                      }
                      // A layout-3 tile is stored in one piece, so its second length is 0.
                      SetMXJ2TileLocation(tiles, static_cast<uint32_t>(i), offset, static_cast<uint32_t>(length), 0);
                      return true;
                  },
                  error);
    if (error != ErrNone) return;

    uint32_t updateCount = 0;
    // Seeks explicitly, so the update count is found without relying on where the chunked read
    // left the stream.
    stream.Seek(static_cast<int64_t>(afterTable), kSeekFromStart, error);
    if (error != ErrNone || !StreamRead32(stream, updateCount, error)) return;
    directory.SetU64(MXJ2Directory::kUpdateTableCount, updateCount);
    // Bounds the update loop by the image's own size. Several entries may still name the same
    // tile, as only the number of entries is limited.
    if (updateCount > level0Tiles) { error = ErrFileFormat; return; }
    ReadLayout3Updates(stream, layout, updateCount, level0Tiles, tiles, error);
    if (error != ErrNone) return;
    stream.Seek(static_cast<int64_t>(sectionOffset), kSeekFromStart, error);
}

// ---- Layout 4 -------------------------------------------------------------------------------

// An entry's offset (high bit clear, not beyond the file) and both lengths
// (1 to the file size each).
bool Layout4LocationSound(uint64_t offset, int32_t first, int32_t second, uint64_t fileSize)
{
    // The lower bound comes first, so the cast only sees positive values; a stored FF FF FF FF
    // reads as -1 and is refused.
    const auto lengthSound = [&](int32_t length) { return length >= 1 && static_cast<uint64_t>(length) <= fileSize; };
    // With the high bit clear the offset stays non-negative when it is later converted to the
    // signed position a seek takes.
    return (offset >> 63) == 0 && offset <= fileSize && lengthSound(first) && lengthSound(second);
}

// Reads a tile or mipmap table: entry i sets tile firstTile + i.
void ReadLayout4TileTable(CStream& stream, uint64_t offset, uint64_t count, uint64_t firstTile, uint64_t fileSize,
                          CMXJ2TileRecordArray& tiles, int32_t& error)
{
    ForEachRecord(stream, offset, count, kMXJ2TileLocationSize, Order::FirstToLast,
                  [&](const uint8_t* record, uint64_t i) {
                      const uint64_t tileOffset = LoadU64(record);
                      const int32_t first = LoadI32(record + 8);
                      const int32_t second = LoadI32(record + 12);
                      if (!Layout4LocationSound(tileOffset, first, second, fileSize)) {
                          error = ErrFileFormat;
                          return false;
                      }
                      // With firstTile 100, entry 3 sets tile 103. The caller has already checked
                      // that firstTile + count does not exceed the tile total, so the index stays
                      // in range.
                      SetMXJ2TileLocation(tiles, static_cast<uint32_t>(firstTile + i), tileOffset,
                                          static_cast<uint32_t>(first), static_cast<uint32_t>(second));
                      return true;
                  },
                  error);
}

// Loads the raw directory, validates size, level count and table counts, and only then builds the
// index and applies the tile table, the updates and the mipmap table in that order. A refused file
// may leave its unchecked values in the directory, so callers must look at the error first.
void ReadLayout4Tables(CStream& stream, MXJ2FileLayout& layout, CMXJ2LevelArray& levels, CMXJ2TileRecordArray& tiles,
                       int32_t& error)
{
    MXJ2Directory& directory = layout.directory;
    const uint64_t fileSize = layout.fileSize;
    stream.Seek(kMXJ2DirectoryOffset, kSeekFromStart, error);
    if (error != ErrNone || !StreamReadBuffer(stream, directory.bytes, kMXJ2DirectorySize, error)) return;
    if (directory.Width() < 1) { error = ErrChartWidth; return; }
    if (directory.Height() < 1) { error = ErrChartHeight; return; }
    // Checked before BuildMXJ2Levels is given the count.
    if (directory.LevelCount() < 1 || directory.LevelCount() > kMXJ2MaxLevelCount) { error = ErrChartMipmapCount; return; }

    uint32_t tileTotal = 0;
    if (!BuildMXJ2Levels(levels, directory.LevelCount(), directory.Width(), directory.Height(), tileTotal, error)) return;
    const uint64_t tileCount = directory.U64(MXJ2Directory::kTileTableCount);
    const uint64_t updateCount = directory.U64(MXJ2Directory::kUpdateTableCount);
    const uint64_t mipmapCount = directory.U64(MXJ2Directory::kMipmapTableCount);
    // The single counts are tested before their sum is formed. The sum may be smaller than
    // tileTotal, as tables need not cover every tile, but a larger one would let entries index
    // past the end of the tile index.
    if (!TableCountFits(tileCount) || !TableCountFits(updateCount) || !TableCountFits(mipmapCount) ||
        tileCount + mipmapCount > tileTotal || !TileTotalFits(tileTotal, fileSize)) {
        error = ErrFileFormat;
        return;
    }
    if (!BuildMXJ2TileIndex(tiles, tileTotal, levels, error)) return;

    ReadLayout4TileTable(stream, directory.U64(MXJ2Directory::kTileTableOffset), tileCount, 0, fileSize, tiles, error);
    if (error != ErrNone) return;
    // Runs after the tile table because updates replace its locations. If entries 0 and 5 both
    // name tile 7, entry 5 is applied first and entry 0 then overwrites it.
    ForEachRecord(stream, directory.U64(MXJ2Directory::kUpdateTableOffset), updateCount, kMXJ2TileUpdateSize,
                  Order::LastToFirst,
                  [&](const uint8_t* record, uint64_t) {
                      const int32_t tile = LoadI32(record);
                      const uint64_t offset = LoadU64(record + 4);
                      const int32_t first = LoadI32(record + 12);
                      const int32_t second = LoadI32(record + 16);
                      // The limit is the tile table's own count, so an update can only replace a
                      // tile that table has set and never reaches a mipmap tile.
                      if (tile < 0 || static_cast<uint64_t>(tile) >= tileCount ||
                          !Layout4LocationSound(offset, first, second, fileSize)) {
                          error = ErrFileFormat;
                          return false;
                      }
                      SetMXJ2TileLocation(tiles, static_cast<uint32_t>(tile), offset, static_cast<uint32_t>(first),
                                          static_cast<uint32_t>(second));
                      return true;
                  },
                  error);
    if (error != ErrNone) return;
    // Mipmap tiles follow the tile table's entries in the index, hence tileCount as the first
    // tile.
    ReadLayout4TileTable(stream, directory.U64(MXJ2Directory::kMipmapTableOffset), mipmapCount, tileCount, fileSize,
                         tiles, error);
}

} // namespace

// ---- The file start and the tables -------------------------------------------------------------

void ReadMXJ2FileStart(CStream& stream, MXJ2FileLayout& layout, int32_t& error)
{
    layout = MXJ2FileLayout{};
    // The size is taken once here; the table readers check their offsets and lengths against this
    // value.
    layout.fileSize = static_cast<uint64_t>(stream.GetSize());
    uint8_t start[kMXJ2FileStartSize];
    stream.Seek(0, kSeekFromStart, error);
    if (error != ErrNone || !StreamReadBuffer(stream, start, kMXJ2FileStartSize, error)) return;
    if (std::memcmp(start, kMXJ2Tag, kMXJ2TagSize) != 0) {
        error = ErrFileHeader;
        return;
    }
    // The four bytes are kept as stored, and the word is decoded from that copy.
    std::memcpy(layout.versionBytes, start + kMXJ2TagSize, 4);
    const uint32_t word = static_cast<uint32_t>(LoadI32(layout.versionBytes));
    layout.versionId = VersionId(word);
    // The id is stored even when the version is refused, so a filled versionId alone does not mean
    // success.
    error = VersionError(layout.versionId, word);
}

void ReadMXJ2FileHeader(const CStr& fileName, CFileStream& stream, MXJ2FileLayout& layout, int32_t& error)
{
    // Cleared here as well, because a failed open returns before ReadMXJ2FileStart does its own
    // reset.
    layout = MXJ2FileLayout{};
    stream.OpenFile(fileName, kFileModeReadShareRead, error);
    if (error != ErrNone) return;
    ReadMXJ2FileStart(stream, layout, error);
}

// Needs the versionId and fileSize that ReadMXJ2FileStart has put into the layout. A freshly
// zeroed layout, or one with a refused version, ends in ErrFileVersionUnknown.
void ReadMXJ2Tables(CStream& stream, MXJ2FileLayout& layout, CMXJ2LevelArray& levels, CMXJ2TileRecordArray& tiles,
                    int32_t& error)
{
    if (layout.versionId == kMXJ2VersionIdLayout3) ReadLayout3Tables(stream, layout, levels, tiles, error);
    else if (layout.versionId == kMXJ2VersionIdLayout4) ReadLayout4Tables(stream, layout, levels, tiles, error);
    else error = ErrFileVersionUnknown;
}

// ---- Blocks and scrambling --------------------------------------------------------------------------

void ScrambleMXJ2Bytes(uint8_t* data, int64_t count, uint8_t start)
{
    // An 8-bit counter gives the mod 256 by itself: a start of 0xFE yields the keys 0xFE, 0xFF,
    // 0x00, 0x01.
    uint8_t key = start;
    for (int64_t i = 0; i < count; ++i) data[i] ^= key++;     // (start + i) mod 256
}

void ReadMXJ2Block(CStream& file, uint64_t offset, uint64_t length, CMemoryStream& target, int32_t& error)
{
    // A stored length of 0x100000010 therefore counts as 16.
    const uint64_t blockLength = length & 0xFFFFFFFFu;        // only the low 32 bits count
    const uint64_t fileSize = static_cast<uint64_t>(file.GetSize());
    // The target is emptied before the checks, so a refused block does not leave the bytes of an
    // earlier one in it.
    target.SetSize(0, error);
    if (error != ErrNone) return;
    target.Seek(0, kSeekFromStart, error);
    // offset > fileSize is tested before the subtraction, which could wrap otherwise. In a file of
    // 1000 bytes a block at 900 may have at most 100.
    if (blockLength < kMXJ2BlockChecksumSize || blockLength > kMXJ2MaxBlockBytes || offset > fileSize ||
        blockLength > fileSize - offset) {
        error = ErrFileFormat;
        return;
    }
    // The checksum is no part of the payload; a block length of 4 is valid and gives an empty
    // target.
    const int64_t payload = static_cast<int64_t>(blockLength) - kMXJ2BlockChecksumSize;
    file.Seek(static_cast<int64_t>(offset), kSeekFromStart, error);
    if (error != ErrNone) return;
    StreamCopy(target, file, payload, error);
    if (error != ErrNone) return;
    uint32_t stored = 0;
    // The copy has left the file just behind the payload, where the checksum is stored.
    if (!StreamRead32(file, stored, error)) return;
    // The checksum covers the scrambled bytes, so it must be compared before unscrambling. On a
    // mismatch the target still holds the scrambled payload.
    if (XorChecksum32(target.Memory(), static_cast<uint32_t>(payload)) != stored) {
        error = ErrFileChecksum;
        return;
    }
    ScrambleMXJ2Bytes(target.Memory(), payload, kMXJ2BlockKey);
    target.Seek(0, kSeekFromStart, error);
}

void WriteMXJ2Block(CStream& file, CMemoryStream& source, int32_t& error)
{
    const int64_t size = source.GetSize();
    // The source stays scrambled afterwards. Writing the same stream again would undo the
    // scrambling and store plain bytes, so refill it before another call.
    ScrambleMXJ2Bytes(source.Memory(), size, kMXJ2BlockKey);
    source.Seek(0, kSeekFromStart, error);
    if (error != ErrNone) return;
    StreamCopy(file, source, size, error);
    if (error != ErrNone) return;
    // Taken over the already scrambled memory, matching what ReadMXJ2Block compares.
    StreamWrite32(file, XorChecksum32(source.Memory(), static_cast<uint32_t>(size)), error);
}
