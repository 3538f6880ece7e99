// EncodeMXJ2Tile: every form and block mode decodes back to the same pixels
// (alpha reduced to the stored opaque/transparent bit), forced modes are
// honoured where a block allows them, and the automatic choice is never
// larger than a forced one.
#include "tools/mxj2writer/QvMXJ2TileEncoder.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Image = std::vector<uint32_t>;     // 256 x 256 ARGB words

// Four quadrants: a smooth gradient (256 colours a block), uniform blocks,
// three-colour stripes, and noise from 300 colours; alpha is a disc of
// opaque pixels with values on both sides of the threshold outside it.
Image MixedImage()
{
    Image image(256 * 256);
    // A fixed seed gives the same image on each call, so block counts taken from one copy hold for
    // any other. The generator is drawn from only in the noise quadrant, so changing that
    // quadrant's bounds changes its colours.
    std::mt19937 random(99);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            uint32_t rgb = 0;
            // Inside a 16 x 16 block each pixel has its own red and green pair, hence 256 colours,
            // too many for a sub-palette. The second quadrant divides by 16 to stay constant over
            // a block. Its green term can reach 15 * 30 = 450 and spill into red, which does no
            // harm because the mask below keeps 24 bits. The noise product can pass 24 bits too,
            // but its factor is odd, so the 300 values stay distinct after masking.
            if (x < 128 && y < 128) rgb = (x * 2) << 16 | (y * 2) << 8 | ((x + y) & 0xFF);
            else if (y < 128) rgb = ((x / 16) * 30) << 8 | (y / 16) * 20;
            else if (x < 128) rgb = (x / 3 % 3) * 0x404040u;
            else rgb = (random() % 300) * 0x00010203u;
            const int dx = static_cast<int>(x) - 128, dy = static_cast<int>(y) - 128;
            const uint32_t alphaOutside[] = {0, 100, 127, 128, 200};
            // The index moves by one for each pixel and by three for each row, so outside the disc
            // the stored bit flips every few pixels and the alpha runs are short. 127 and 128 are
            // neighbours, which exposes a threshold that is off by one.
            const uint32_t alpha = dx * dx + dy * dy < 110 * 110 ? 255u : alphaOutside[(x + 3 * y) % 5];
            image[y * 256 + x] = alpha << 24 | (rgb & 0xFFFFFF);
        }
    return image;
}

// Walks the 16 x 16 grid of blocks and hands the predicate each block's set of RGB values; alpha
// is masked off because it is stored apart from the block modes. The predicate is a plain function
// pointer, so a lambda passed here must not capture.
int32_t CountBlocks(const Image& image, bool (*predicate)(const std::set<uint32_t>&))
{
    int32_t count = 0;
    for (int by = 0; by < 16; ++by)
        for (int bx = 0; bx < 16; ++bx) {
            std::set<uint32_t> colours;
            // p / 16 is the row and p % 16 the column inside the block: by 1, bx 2, p 17 reads row
            // 17, column 33.
            for (int p = 0; p < 256; ++p) colours.insert(image[(by * 16 + p / 16) * 256 + bx * 16 + p % 16] & 0xFFFFFF);
            if (predicate(colours)) ++count;
        }
    return count;
}

void ExpectDecodesTo(const MXJ2EncodedTile& tile, const Image& image, int32_t width = 256, int32_t height = 256)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    const MXJ2TileDecodeResult decoded =
        DecodeMXJ2Tile(pixels.data(), width, height, tile.bytes.data(), static_cast<uint32_t>(tile.bytes.size()));
    // A failed ASSERT returns from this helper only, so the calling test goes on with its next
    // step.
    ASSERT_EQ(decoded.error, ErrNone);
    // The alpha data starts where the colour data ends, so both sides must agree on that length,
    // even when only part of the tile is decoded.
    EXPECT_EQ(static_cast<uint32_t>(decoded.colourDataLength), tile.colourLength);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(pixels[y * width + x], StoredPixel(image[y * 256 + x])) << "x " << x << " y " << y;
}

class MXJ2TileEncoder : public testing::Test {
protected:
    // Runs once, before the first test of this fixture; a codec test declared without the fixture
    // would not get the table.
    static void SetUpTestSuite() { InitBitCountTable(); }
};

} // namespace

TEST_F(MXJ2TileEncoder, EveryFormAndModeRoundTrips)
{
    const Image image = MixedImage();
    const int32_t uniformBlocks = CountBlocks(image, [](const std::set<uint32_t>& c) { return c.size() == 1; });
    // Uniform blocks are counted here as well, since a single colour also fits a sub-palette. A
    // forced sub-palette is therefore expected to take them too, not leave them in uniform mode.
    const int32_t smallBlocks = CountBlocks(image, [](const std::set<uint32_t>& c) { return c.size() <= 253; });
    ASSERT_GT(uniformBlocks, 0);
    // With these two guards the forced uniform and sub-palette rows cannot pass on a trivial count
    // of none or all blocks.
    ASSERT_LT(smallBlocks, 256) << "the gradient quadrant has blocks of 256 colours";

    struct Row {
        const char* name;
        MXJ2TileColours colours;
        MXJ2BlockMode mode;
    };
    const Row rows[] = {
        {"palette_auto", MXJ2TileColours::Palette, MXJ2BlockMode::Auto},
        {"palette_uniform", MXJ2TileColours::Palette, MXJ2BlockMode::Uniform},
        {"palette_raw", MXJ2TileColours::Palette, MXJ2BlockMode::Raw},
        {"palette_runs", MXJ2TileColours::Palette, MXJ2BlockMode::Runs},
        {"palette_sub_palette", MXJ2TileColours::Palette, MXJ2BlockMode::SubPalette},
        {"direct_auto", MXJ2TileColours::Direct, MXJ2BlockMode::Auto},
        {"direct_uniform", MXJ2TileColours::Direct, MXJ2BlockMode::Uniform},
        {"direct_raw", MXJ2TileColours::Direct, MXJ2BlockMode::Raw},
        {"direct_runs", MXJ2TileColours::Direct, MXJ2BlockMode::Runs},
        {"direct_sub_palette", MXJ2TileColours::Direct, MXJ2BlockMode::SubPalette},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MXJ2EncodedTile tile = EncodeMXJ2Tile(image.data(), {row.colours, row.mode});
        // The gradient alone brings 128 * 128 = 16,384 colours, so the palette rows also show that
        // a palette may far exceed 256 entries.
        EXPECT_EQ(tile.paletteSize > 0, row.colours == MXJ2TileColours::Palette);
        const uint32_t* modes = tile.blocksByMode;
        // Each of the 256 blocks must be counted under exactly one of the four modes, including
        // blocks that could not take the forced one.
        EXPECT_EQ(modes[1] + modes[2] + modes[3] + modes[4], 256u);
        switch (row.mode) {
        case MXJ2BlockMode::Uniform: EXPECT_EQ(modes[1], static_cast<uint32_t>(uniformBlocks)); break;
        // Raw and runs can express any block, so forcing them leaves no exceptions, unlike uniform
        // and sub-palette.
        case MXJ2BlockMode::Raw: EXPECT_EQ(modes[2], 256u); break;
        case MXJ2BlockMode::Runs: EXPECT_EQ(modes[3], 256u); break;
        case MXJ2BlockMode::SubPalette: EXPECT_EQ(modes[4], static_cast<uint32_t>(smallBlocks)); break;
        default: EXPECT_GT(modes[1], 0u); EXPECT_GT(modes[4], 0u); break;
        }
        ExpectDecodesTo(tile, image);
    }
}

TEST_F(MXJ2TileEncoder, AutomaticChoiceIsNeverLargerThanAForcedOne)
{
    const Image image = MixedImage();
    // Called without options, the encoder picks both the form and the block modes. Equality is
    // allowed below because one of the forced combinations may be the very choice it makes.
    const size_t automatic = EncodeMXJ2Tile(image.data()).bytes.size();
    for (MXJ2TileColours colours : {MXJ2TileColours::Palette, MXJ2TileColours::Direct})
        for (MXJ2BlockMode mode : {MXJ2BlockMode::Auto, MXJ2BlockMode::Uniform, MXJ2BlockMode::Raw,
                                   MXJ2BlockMode::Runs, MXJ2BlockMode::SubPalette})
            EXPECT_LE(automatic, EncodeMXJ2Tile(image.data(), {colours, mode}).bytes.size())
                << static_cast<int>(colours) << " " << static_cast<int>(mode);
}

TEST_F(MXJ2TileEncoder, TooManyColoursForAPaletteFallBackToDirect)
{
    Image image(256 * 256);
    // Multiplying by an odd number modulo 2^24 maps different i to different values, so every
    // pixel has its own colour. Alpha is constant, so counting whole words below counts colours.
    for (uint32_t i = 0; i < image.size(); ++i) image[i] = 0xFF000000u | (i * 0x9E3779B1u & 0xFFFFFF) | i >> 16;
    std::set<uint32_t> distinct(image.begin(), image.end());
    ASSERT_EQ(distinct.size(), 65536u);
    const MXJ2EncodedTile tile = EncodeMXJ2Tile(image.data(), {MXJ2TileColours::Palette, MXJ2BlockMode::Auto});
    // The palette form was asked for, yet a size of 0 reports that the direct form was written
    // instead.
    EXPECT_EQ(tile.paletteSize, 0u);
    ExpectDecodesTo(tile, image);
}

TEST_F(MXJ2TileEncoder, UniformTileCosts)
{
    const Image image(256 * 256, 0xFF123456u);
    const MXJ2EncodedTile tile = EncodeMXJ2Tile(image.data());
    EXPECT_EQ(tile.paletteSize, 1u);
    // 256 blocks of 8 + 1 bits make 2,304 bits, or 72 words of 32 bits, which is 288 bytes; the
    // whole comes to 293.
    EXPECT_EQ(tile.colourLength, 2u + 3u + 72u * 4u) << "mode 0 and a 1-bit index a block";
    // Fatal on purpose: the next checks index the two bytes after the colour data.
    ASSERT_EQ(tile.bytes.size(), tile.colourLength + 2u);
    EXPECT_EQ(tile.bytes[tile.colourLength], 0x00);
    EXPECT_EQ(tile.bytes[tile.colourLength + 1], 0x80) << "one opaque run of 65,536";

    // Forced runs: a repeat run of 256 in every block, 8 + 9 + 1 bits.
    const MXJ2EncodedTile runs = EncodeMXJ2Tile(image.data(), {MXJ2TileColours::Palette, MXJ2BlockMode::Runs});
    // 256 * 18 = 4,608 bits fill 144 words, so 576 bytes follow the first five. The + 31 rounds a
    // partial word up.
    EXPECT_EQ(runs.colourLength, 2u + 3u + (256u * 18u + 31u) / 32u * 4u);
    ExpectDecodesTo(runs, image);
}

TEST_F(MXJ2TileEncoder, TransparentTileHasThreeRuns)
{
    const Image image(256 * 256, 0x7F000000u);
    const MXJ2EncodedTile tile = EncodeMXJ2Tile(image.data());
    const std::vector<uint8_t> alpha(tile.bytes.begin() + tile.colourLength, tile.bytes.end());
    // Read as 16-bit values, low byte first, these are 32,767, 32,767 and 2, which add up to the
    // 65,536 pixels of the tile.
    EXPECT_EQ(alpha, (std::vector<uint8_t>{0xFF, 0x7F, 0xFF, 0x7F, 0x02, 0x00}));
    ExpectDecodesTo(tile, image);
}

TEST_F(MXJ2TileEncoder, EdgeTileDecodesItsTopLeft)
{
    const Image image = MixedImage();
    // Neither 100 nor 37 is a multiple of 16, so the last block column and row are cut: four
    // pixels of the seventh column and five of the third row remain.
    ExpectDecodesTo(EncodeMXJ2Tile(image.data()), image, 100, 37);
}
