#include "fuzz/MXJ2FuzzTarget.h"

#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2ChartInfo.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2File.h"
#include "QvLibC/MXJ2/QvMXJ2Startup.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Enough to reach every level of the small seed charts; bounds the time
// one input can take.
constexpr uint32_t kMaxFuzzTiles = 64;

// Decodes the tile as the tile loader would: refused lengths and
// locations outside the data are skipped, as a load would fail there.
void DecodeLocatedTile(const uint8_t* data, size_t size, const MXJ2TileRecord& tile, std::vector<uint32_t>& pixels,
                       CMXJ2TileDecodeBuffers& buffers)
{
    const uint64_t length = uint64_t{tile.location.firstLength} + tile.location.secondLength;
    if (length == 0 || length > kMXJ2MaxStoredTileBytes || tile.location.offset > size ||
        length > size - tile.location.offset)
        return;
    // A copy of exactly the tile's bytes, so that AddressSanitizer reports
    // any read past them, not only past the whole file.
    const std::unique_ptr<uint8_t[]> stored(new uint8_t[length]);
    std::memcpy(stored.get(), data + tile.location.offset, length);
    // Only surviving the bytes counts here, not what the decode reports.
    (void)DecodeMXJ2Tile(buffers, pixels.data(), tile.width, tile.height, stored.get(), static_cast<uint32_t>(length));
}

void DecodeTiles(const uint8_t* data, size_t size, CMemoryStream& stream, std::vector<uint32_t>& pixels,
                 CMXJ2TileDecodeBuffers& buffers)
{
    MXJ2FileLayout layout;
    CMXJ2LevelArray levels;
    CMXJ2TileRecordArray tiles;
    int32_t error = 0;
    ReadMXJ2FileStart(stream, layout, error);
    if (error == 0) ReadMXJ2Tables(stream, layout, levels, tiles, error);
    for (uint32_t i = 0; i < std::min(tiles.Count(), kMaxFuzzTiles); ++i) DecodeLocatedTile(data, size, tiles[i], pixels, buffers);
}

void DecodeAsOneTile(const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, CMXJ2TileDecodeBuffers& buffers)
{
    const uint32_t length = static_cast<uint32_t>(std::min<size_t>(size, std::numeric_limits<uint32_t>::max()));
    // Own blocks at full size: the palette block is exactly N words, so an
    // index past it is an AddressSanitizer report; no 256 KiB scratch image
    // is allocated per input. The edge size goes through the buffers.
    (void)DecodeMXJ2Tile(pixels.data(), 256, 256, data, length);
    (void)DecodeMXJ2Tile(buffers, pixels.data(), 37, 200, data, length);
}

} // namespace

void BringUpMXJ2FuzzTarget()
{
    RegisterGeodesyStartup();
    RegisterMXJ2Startup();
    LibraryInitialize();          // for the process's life: a fuzzer never returns
}

int FuzzMXJ2Input(const uint8_t* input, size_t size)
{
    if (size > std::numeric_limits<int32_t>::max()) return 0;
    // The input in a block of exactly its size (a fuzzer's buffer may be larger).
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
    if (size > 0) std::memcpy(exact.get(), input, size);
    const uint8_t* data = exact.get();
    // One input at a time: reused, as a tile manager reuses its buffers.
    static std::vector<uint32_t> pixels(kMXJ2TilePixels);
    static CMXJ2TileDecodeBuffers* buffers = new CMXJ2TileDecodeBuffers;
    CMemoryStream stream;
    int32_t error = 0;
    if (size > 0) stream.Write(data, static_cast<int32_t>(size), error);
    DecodeTiles(data, size, stream, pixels, *buffers);
    CMXJ2ChartInfo info;
    uint32_t warnings = 0;
    info.LoadFromMXJ2Stream(stream, "fuzz.mxj2", warnings, error);
    DecodeAsOneTile(data, size, pixels, *buffers);
    return 0;
}
