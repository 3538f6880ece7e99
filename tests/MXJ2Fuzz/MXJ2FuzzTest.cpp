// A deterministic mutation loop over a seed corpus of written charts, run by
// ctest under AddressSanitizer and UndefinedBehaviorSanitizer: every mutant
// goes through the fuzz target (fuzz/MXJ2FuzzTarget.h), which must return
// without a crash, a sanitizer report or a hang.
//
// Mutations: truncations; single-bit flips anywhere; runs of random bytes;
// extreme 32- and 64-bit values (counts, offsets, lengths) over the
// directory, the tables and random places; and, because a block checksum
// would stop most flips at the block reader, flips inside the unscrambled
// header, border and name blocks framed again with a valid checksum. The
// random numbers come from a fixed-seed xorshift generator, so every run
// tries the same mutants. Inputs that once failed stay as named rows.
#include "fuzz/MXJ2FuzzTarget.h"

#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2Directory.h"
#include "QvLibC/MXJ2/QvMXJ2File.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "tests/support/ScopedLibrary.h"
#include "tools/mxj2writer/QvMXJ2ChartSet.h"
#include "tools/mxj2writer/QvMXJ2ChartWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

class CXorShift {
public:
    explicit CXorShift(uint64_t seed) : m_state(seed) {}
    uint64_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }

private:
    uint64_t m_state;
};

CMXJ2SourceImage SeedImage(int32_t width, int32_t height)
{
    CMXJ2SourceImage image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = x < width / 2 ? ((x / 8 + y / 8) % 5) * 0x00302010u
                                               : static_cast<uint32_t>(x * 7 + y * 13) & 0xFFFFFF;
            image.pixels[static_cast<size_t>(y) * width + x] = (x + y < 30 ? 0u : 0xFF000000u) | rgb;
        }
    return image;
}

struct Seed {
    std::string name;
    Bytes bytes;
};

Bytes WriteSeed(int32_t layout, const MXJ2TileEncodeOptions& tiles)
{
    const CMXJ2SourceImage image = SeedImage(280, 120);
    CMXJ2ChartHeader header;
    header.Title = "Seed";
    header.FolderName = "F";
    header.SetName = "S";
    header.Links.Add(0, "a", "b");
    SetMXJ2MercatorFrame(header, {4.6, 4.9, 52.9, 53.1}, image.width, image.height);
    CChartBorder border;
    for (CPoint2D p : {CPoint2D{-0.5, -0.5}, CPoint2D{279.5, -0.5}, CPoint2D{150, 119.5}}) border.AddPoint(p);
    CMXJ2NameRecord name;
    name.Text = "seed";
    MXJ2WriteOptions options;
    options.tiles = tiles;
    options.updates.push_back({1, std::vector<uint32_t>(256 * 256, 0xFF112233u)});
    CMemoryStream out;
    int32_t error = 0;
    const MXJ2ChartContent content{header, border, name};
    if (layout == 4) WriteMXJ2Layout4(out, image, content, options, error);
    else WriteMXJ2Layout3(out, image, content, options, error);
    EXPECT_EQ(error, 0);
    return Bytes(out.Memory(), out.Memory() + out.GetSize());
}

// A stored tile of the seed image's top-left 256 x 120 pixels.
Bytes TileSeed(const MXJ2TileEncodeOptions& options)
{
    const CMXJ2SourceImage image = SeedImage(280, 120);
    return EncodeMXJ2Tile(ExtractMXJ2Tile(image, 0, 0).data(), options).bytes;
}

// Written once per process (the bytes do not depend on the library
// instance that wrote them).
const std::vector<Seed>& SeedCorpus()
{
    static const std::vector<Seed> seeds = {
        {"layout4_auto", WriteSeed(4, {})},
        {"layout4_direct_runs", WriteSeed(4, {MXJ2TileColours::Direct, MXJ2BlockMode::Runs})},
        {"layout4_palette_sub_palette", WriteSeed(4, {MXJ2TileColours::Palette, MXJ2BlockMode::SubPalette})},
        {"layout3_auto", WriteSeed(3, {})},
        {"layout3_direct_sub_palette", WriteSeed(3, {MXJ2TileColours::Direct, MXJ2BlockMode::SubPalette})},
        {"tile_palette_auto", TileSeed({})},
        {"tile_palette_runs", TileSeed({MXJ2TileColours::Palette, MXJ2BlockMode::Runs})},
        {"tile_direct_runs", TileSeed({MXJ2TileColours::Direct, MXJ2BlockMode::Runs})},
        {"tile_direct_sub_palette", TileSeed({MXJ2TileColours::Direct, MXJ2BlockMode::SubPalette})},
    };
    return seeds;
}

void Fuzz(const Bytes& input)
{
    FuzzMXJ2Input(input.data(), input.size());
}

// Extreme values for 32- and 64-bit fields.
constexpr uint32_t kExtreme32[] = {0, 1, 3, 0x8000, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
constexpr uint64_t kExtreme64[] = {0x100000000ull, 0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull, 1ull << 60};

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(Bytes& b, size_t at, uint64_t v)
{
    for (int i = 0; i < 8 && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Flips bits inside the unscrambled payload of a layout-4 block and frames
// it again, so that the header, border and name readers see the damage.
Bytes WithMutatedBlock(const Bytes& chart, int32_t field, CXorShift& random, int32_t flips)
{
    MXJ2Directory directory;
    std::memcpy(directory.bytes, chart.data() + kMXJ2DirectoryOffset, kMXJ2DirectorySize);
    const MXJ2BlockRef block = directory.Block(field);
    Bytes payload(chart.begin() + static_cast<ptrdiff_t>(block.offset),
                  chart.begin() + static_cast<ptrdiff_t>(block.offset + block.length - 4));
    ScrambleMXJ2Bytes(payload.data(), static_cast<int64_t>(payload.size()), kMXJ2BlockKey);
    for (int32_t i = 0; i < flips && !payload.empty(); ++i) {
        const size_t at = random.Below(payload.size());
        if (random.Below(4) == 0) payload[at] = static_cast<uint8_t>(random.Next());
        else payload[at] ^= static_cast<uint8_t>(1u << random.Below(8));
    }
    CMemoryStream source;
    int32_t error = 0;
    source.Write(payload.data(), static_cast<int32_t>(payload.size()), error);
    CMemoryStream framed;
    WriteMXJ2Block(framed, source, error);
    Bytes out(chart.begin(), chart.begin() + static_cast<ptrdiff_t>(block.offset));
    out.insert(out.end(), framed.Memory(), framed.Memory() + framed.GetSize());
    out.insert(out.end(), chart.begin() + static_cast<ptrdiff_t>(block.offset + block.length), chart.end());
    return out;
}

class MXJ2Fuzz : public testing::Test {
protected:
    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                             {StartupSlot::InitBitCountTable, {&InitBitCountTable}}}};
};

} // namespace

TEST_F(MXJ2Fuzz, SeedsLoadCleanly)
{
    for (const Seed& seed : SeedCorpus()) {
        SCOPED_TRACE(seed.name);
        ASSERT_GT(seed.bytes.size(), 500u);
        Fuzz(seed.bytes);
    }
}

TEST_F(MXJ2Fuzz, Truncations)
{
    for (const Seed& seed : SeedCorpus()) {
        SCOPED_TRACE(seed.name);
        const size_t stride = seed.bytes.size() / 100 + 1;
        for (size_t length = 0; length < seed.bytes.size(); length += length < 200 ? 1 : stride)
            Fuzz(Bytes(seed.bytes.begin(), seed.bytes.begin() + static_cast<ptrdiff_t>(length)));
        for (size_t cut = 1; cut <= 16; ++cut) Fuzz(Bytes(seed.bytes.begin(), seed.bytes.end() - static_cast<ptrdiff_t>(cut)));
    }
}

TEST_F(MXJ2Fuzz, BitFlipsAndRandomBytes)
{
    CXorShift random(0x9E3779B97F4A7C15ull);
    for (const Seed& seed : SeedCorpus()) {
        SCOPED_TRACE(seed.name);
        for (int i = 0; i < 300; ++i) {
            Bytes mutant = seed.bytes;
            const size_t flips = 1 + random.Below(3);
            for (size_t f = 0; f < flips; ++f) mutant[random.Below(mutant.size())] ^= static_cast<uint8_t>(1u << random.Below(8));
            Fuzz(mutant);
        }
        for (int i = 0; i < 100; ++i) {
            Bytes mutant = seed.bytes;
            const size_t at = random.Below(mutant.size());
            const size_t run = 1 + random.Below(16);
            for (size_t k = at; k < at + run && k < mutant.size(); ++k) mutant[k] = static_cast<uint8_t>(random.Next());
            Fuzz(mutant);
        }
    }
}

TEST_F(MXJ2Fuzz, ExtremeCountsOffsetsAndLengths)
{
    CXorShift random(0xD1B54A32D192ED03ull);
    for (const Seed& seed : SeedCorpus()) {
        if (seed.name.rfind("tile", 0) == 0) continue;        // counts and offsets are the files'
        SCOPED_TRACE(seed.name);
        // Every 32-bit field of the file start, the directory and the first
        // tables, and random places further on.
        std::vector<size_t> places;
        for (size_t at = 8; at < 260 && at < seed.bytes.size(); at += 4) places.push_back(at);
        for (int i = 0; i < 30; ++i) places.push_back(random.Below(seed.bytes.size()));
        for (size_t at : places) {
            for (uint32_t v : kExtreme32) {
                Bytes mutant = seed.bytes;
                Put32(mutant, at, v);
                Fuzz(mutant);
            }
        }
        for (size_t at = 12; at < 176; at += 8) {
            for (uint64_t v : kExtreme64) {
                Bytes mutant = seed.bytes;
                Put64(mutant, at, v);
                Fuzz(mutant);
            }
        }
    }
}

TEST_F(MXJ2Fuzz, DamagedBlocksBehindValidChecksums)
{
    CXorShift random(0x2545F4914F6CDD1Dull);
    const int32_t blocks[] = {MXJ2Directory::kHeaderBlock, MXJ2Directory::kBorderBlock, MXJ2Directory::kNameBlock};
    for (const Seed& seed : SeedCorpus()) {
        if (seed.name.rfind("layout4", 0) != 0) continue;      // blocks are layout 4's
        SCOPED_TRACE(seed.name);
        for (int32_t field : blocks)
            for (int i = 0; i < 200; ++i) Fuzz(WithMutatedBlock(seed.bytes, field, random, 1 + static_cast<int32_t>(random.Below(4))));
    }
}

// Inputs that once went wrong, kept as named rows.
TEST_F(MXJ2Fuzz, KnownAwkwardInputs)
{
    struct Row {
        const char* name;
        std::function<Bytes()> make;
    };
    const Row rows[] = {
        {"empty", [] { return Bytes(); }},
        {"tag_and_layout4_version_only", [] {
             // Built at its final size: GCC 12 at -O2 takes the zeros that
             // resize() appends to a vector made from the 8-byte tag for a
             // write past the tag ("-Warray-bounds").
             Bytes b(12, 0);
             std::copy(kMXJ2Tag, kMXJ2Tag + 8, b.begin());
             Put32(b, 8, kMXJ2VersionWordLayout4);
             return b;
         }},
        {"zero_transparent_runs_only", [] {
             // Palette-less header (2 + 3 + 72 * 4 bytes, the first 1),
             // then 50,000 transparent runs of no pixel.
             Bytes b(2 + 3 + 72 * 4 + 100000, 0);
             b[0] = 1;
             return b;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fuzz(row.make());
    }
}
