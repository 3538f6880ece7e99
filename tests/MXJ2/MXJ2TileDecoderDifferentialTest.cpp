// DecodeMXJ2Tile against the plain reference decoder on random tiles: the
// chart writer's tiles of random pictures in every form and block mode,
// the same tiles damaged (bytes changed, bits flipped, cut short, the
// palette size changed) and random bit streams behind random palettes. Both
// must agree on the error, the flags, the colour-data length and, for a
// tile that decodes, every pixel, in full and edge tiles, with the plain
// call and with reused buffers. Each tile lies in a block of exactly its
// size, so that AddressSanitizer reports a read past it.
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "tests/MXJ2/ReferenceMXJ2TileDecoder.h"
#include "tools/mxj2writer/QvMXJ2TileEncoder.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What a decoder reports, with the pixels it wrote.
struct DifferentialDecode : MXJ2TileDecodeResult {
    std::vector<uint32_t> pixels;
};

using DecodeFunction = MXJ2TileDecodeResult (*)(uint32_t*, int32_t, int32_t, const uint8_t*, uint32_t);

DifferentialDecode DecodeWith(DecodeFunction decode, const std::vector<uint8_t>& bytes, int32_t width, int32_t height,
                              uint32_t before = 0xDEADBEEF)
{
    DifferentialDecode r;
    r.pixels.assign(static_cast<size_t>(width) * height, before);
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    static_cast<MXJ2TileDecodeResult&>(r) =
        decode(r.pixels.data(), width, height, exact.get(), static_cast<uint32_t>(bytes.size()));
    return r;
}

CMXJ2TileDecodeBuffers& SharedBuffers()
{
    static CMXJ2TileDecodeBuffers buffers;
    return buffers;
}

MXJ2TileDecodeResult DecodeWithBuffers(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* stored,
                                       uint32_t storedLength)
{
    return DecodeMXJ2Tile(SharedBuffers(), pixels, width, height, stored, storedLength);
}

MXJ2TileDecodeResult DecodePlain(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* stored,
                                 uint32_t storedLength)
{
    return DecodeMXJ2Tile(pixels, width, height, stored, storedLength);
}

// True when the tile decodes (so that a test can see it compared pixels,
// not only refusals).
bool ExpectSameDecode(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, bool withBuffers)
{
    const DifferentialDecode expected = DecodeWith(&ReferenceDecodeMXJ2Tile, bytes, width, height);
    const DifferentialDecode actual =
        DecodeWith(withBuffers ? &DecodeWithBuffers : &DecodePlain, bytes, width, height);
    EXPECT_EQ(actual.error, expected.error);
    EXPECT_EQ(actual.allTransparent, expected.allTransparent);
    EXPECT_EQ(actual.allOpaque, expected.allOpaque);
    EXPECT_EQ(actual.colourDataLength, expected.colourDataLength);
    if (actual.error == 0) {
        // A tile that decodes is written whole, whatever its pixels held
        // before: the tile manager hands the decoder bitmaps it did not zero.
        const DifferentialDecode overZeros =
            DecodeWith(withBuffers ? &DecodeWithBuffers : &DecodePlain, bytes, width, height, 0u);
        EXPECT_TRUE(overZeros.pixels == actual.pixels) << "a pixel kept what the bitmap held before the decode";
    }
    if (expected.error == 0 && actual.error == 0) {
        for (size_t p = 0; p < expected.pixels.size(); ++p)
            if (actual.pixels[p] != expected.pixels[p]) {
                ADD_FAILURE() << "pixel " << p % static_cast<size_t>(width) << ", " << p / static_cast<size_t>(width)
                              << ": " << std::hex << actual.pixels[p] << " instead of " << expected.pixels[p];
                break;
            }
    }
    return expected.error == 0;
}

// A random picture: `colours` colours in horizontal runs of random length
// (long, short or single pixels), some pixels transparent.
std::vector<uint32_t> RandomPicture(std::mt19937& random, uint32_t colours)
{
    std::vector<uint32_t> palette(colours);
    for (uint32_t& c : palette) c = random() | 0xFF000000u;
    std::vector<uint32_t> pixels(kMXJ2TilePixels);
    const uint32_t longestRun = 1u << (random() % 10);
    const bool someTransparent = random() % 2 == 0;
    size_t p = 0;
    while (p < pixels.size()) {
        uint32_t colour = palette[random() % colours];
        if (someTransparent && random() % 8 == 0) colour &= 0x00FFFFFFu;
        for (uint32_t n = 1 + random() % longestRun; n > 0 && p < pixels.size(); --n) pixels[p++] = colour;
    }
    return pixels;
}

MXJ2EncodedTile RandomEncodedTile(std::mt19937& random)
{
    static const uint32_t kColourCounts[] = {1, 2, 3, 4, 5, 16, 17, 200, 256, 257, 3000, 65536};
    const uint32_t colours = kColourCounts[random() % std::size(kColourCounts)];
    const std::vector<uint32_t> picture = RandomPicture(random, colours);
    const MXJ2TileEncodeOptions options{static_cast<MXJ2TileColours>(random() % 3),
                                        static_cast<MXJ2BlockMode>(random() % 5)};
    return EncodeMXJ2Tile(picture.data(), options);
}

void Damage(std::mt19937& random, std::vector<uint8_t>& bytes)
{
    switch (random() % 5) {
    case 0:        // a few bytes changed
        for (int i = 0; i < 3; ++i) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        break;
    case 1:        // one bit flipped
        bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        break;
    case 2:        // cut short
        bytes.resize(random() % bytes.size());
        break;
    case 3:        // another palette size
        if (bytes.size() >= 2) bytes[random() % 2] = static_cast<uint8_t>(random());
        break;
    default:       // a mode field or byte changed early in the colour data
        if (bytes.empty()) break;
        bytes[std::min<size_t>(bytes.size() - 1, 2 + random() % 64)] =
            static_cast<uint8_t>(random() % 4 == 0 ? 255 : random());
        break;
    }
}

// A palette of N random colours, then random bytes biased towards modes
// and short runs, then alpha runs that may or may not fit.
std::vector<uint8_t> RandomStream(std::mt19937& random)
{
    std::vector<uint8_t> bytes;
    const uint32_t paletteSize = random() % 3 == 0 ? 0 : 1 + random() % 300;
    bytes.push_back(static_cast<uint8_t>(paletteSize));
    bytes.push_back(static_cast<uint8_t>(paletteSize >> 8));
    for (uint32_t i = 0; i < 3 * paletteSize; ++i) bytes.push_back(static_cast<uint8_t>(random()));
    const uint32_t length = random() % 40000;
    const uint8_t fill = static_cast<uint8_t>(random());
    for (uint32_t i = 0; i < length; ++i) bytes.push_back(random() % 4 == 0 ? static_cast<uint8_t>(random()) : fill);
    bytes.push_back(0x00);
    bytes.push_back(0x80);
    return bytes;
}

} // namespace

TEST(MXJ2TileDecoderDifferential, EncodedTilesOfRandomPicturesDecodeAsTheReferenceDoes)
{
    std::mt19937 random(20261217);
    int decoded = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const MXJ2EncodedTile tile = RandomEncodedTile(random);
        decoded += ExpectSameDecode(tile.bytes, 256, 256, round % 2 == 0);
        ExpectSameDecode(tile.bytes, 1 + random() % 256, 1 + random() % 256, round % 2 == 1);
        if (HasFailure()) return;
    }
    EXPECT_EQ(decoded, 100) << "every encoded tile decodes";
}

TEST(MXJ2TileDecoderDifferential, DamagedTilesAreRefusedOrDecodedAsTheReferenceDoes)
{
    std::mt19937 random(417);
    int decoded = 0;
    int refused = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::vector<uint8_t> bytes = RandomEncodedTile(random).bytes;
        Damage(random, bytes);
        const bool ok = ExpectSameDecode(bytes, 256, 256, round % 2 == 0);
        (ok ? decoded : refused) += 1;
        if (HasFailure()) return;
    }
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}

TEST(MXJ2TileDecoderDifferential, RandomStreamsAreRefusedOrDecodedAsTheReferenceDoes)
{
    std::mt19937 random(99);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ExpectSameDecode(RandomStream(random), 256, 256, round % 2 == 0);
        if (HasFailure()) return;
    }
}
