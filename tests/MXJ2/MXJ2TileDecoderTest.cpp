// DecodeMXJ2Tile: the bit-count table, hand-built tiles of every form with
// their exact bit costs, alpha runs and flags, edge tiles, and a list of
// malformed tiles that must all be refused without a read outside them.
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "tools/mxj2writer/QvMXJ2BitWriter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The top byte is 0, so a test can OR in the expected alpha: opaque red is 0xFF332211, and a
// transparent red pixel equals kRed itself.
constexpr uint32_t kRed = 0x00332211;      // stored as 11 22 33 (blue, green, red)
constexpr uint32_t kBlue = 0x000000C0;

// A stored tile built field by field.
class CTileBytes {
public:
    // Low byte first. Serves for the palette size and for alpha runs, where bit 15 means opaque
    // and the low 15 bits count pixels, so one run covers at most 32,767 of the 65,536.
    void U16(uint32_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Byte(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void Colour(uint32_t rgb)
    {
        Byte(rgb);
        Byte(rgb >> 8);
        Byte(rgb >> 16);
    }
    // Colour data as a bit stream: `fields` writes the fields.
    void Bits(const std::function<void(CMXJ2BitWriter&)>& fields)
    {
        // The writer appends behind what `bytes` already holds, and Finish fills up the last
        // 32-bit word: 20 bits of fields add 4 bytes.
        CMXJ2BitWriter writer(bytes);
        fields(writer);
        writer.Finish();
    }
    // An opaque run of length 0 stands for the whole tile. It holds only while no pixel is covered
    // yet; after a run of 1 pixel the decoder refuses it.
    void AllOpaque() { U16(0x8000); }

    std::vector<uint8_t> bytes;
};

// What the decode reports, with the pixels it wrote.
struct DecodeResult : MXJ2TileDecodeResult {
    std::vector<uint32_t> pixels;
};

// Decodes a copy of `bytes` in a buffer of exactly their size, so that
// AddressSanitizer reports any read past the stored bytes.
DecodeResult Decode(const std::vector<uint8_t>& bytes, int32_t width = 256, int32_t height = 256)
{
    DecodeResult r;
    // The fill value makes a pixel that the decoder leaves unwritten fail the pixel checks.
    r.pixels.assign(static_cast<size_t>(width) * height, 0xDEADBEEF);
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    // Assigns the base part only, so the pixel vector that the decoder has just filled stays in
    // place.
    static_cast<MXJ2TileDecodeResult&>(r) =
        DecodeMXJ2Tile(r.pixels.data(), width, height, exact.get(), static_cast<uint32_t>(bytes.size()));
    return r;
}

// N = 1, every block mode 0 with index 0: 9 bits a block.
CTileBytes UniformTile(uint32_t rgb)
{
    CTileBytes t;
    t.U16(1);
    t.Colour(rgb);
    t.Bits([](CMXJ2BitWriter& w) {
        for (int b = 0; b < 256; ++b) {
            w.Write(0, 8);
            // A palette index takes as many bits as N itself needs, so even the single entry of N
            // = 1 costs 1 bit.
            w.Write(0, 1);
        }
    });
    // The alpha section is still absent, so each test appends the runs it wants.
    return t;
}

} // namespace

TEST(MXJ2TileDecoder, BitCountTable)
{
    const uint8_t* table = BitCountTable();
    struct Row {
        uint32_t value;
        uint8_t bits;
    };
    // The count goes up by one at each power of two: 255 needs 8 bits, 256 needs 9. Zero still
    // counts as 1 bit, so a width taken from the table is never 0.
    const Row rows[] = {{0, 1},     {1, 1},      {2, 2},      {3, 2},      {4, 3},     {7, 3},
                        {8, 4},     {15, 4},     {16, 5},     {255, 8},    {256, 9},   {32767, 15},
                        {32768, 16}, {65535, 16}};
    for (const Row& row : rows) EXPECT_EQ(table[row.value], row.bits) << "value " << row.value;
}

TEST(MXJ2TileDecoder, UniformPaletteTileIsOpaque)
{
    CTileBytes t = UniformTile(kRed);
    ASSERT_EQ(t.bytes.size(), 2u + 3u + 72u * 4u) << "2,304 bits are 72 words";
    t.AllOpaque();
    const DecodeResult r = Decode(t.bytes);
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.allOpaque, 1);
    EXPECT_EQ(r.allTransparent, 0);
    // The length takes in the palette size and the palette as well as the words, so 293 is also
    // the offset at which the alpha runs begin.
    EXPECT_EQ(r.colourDataLength, 2 + 3 + 288);
    for (uint32_t p : r.pixels) ASSERT_EQ(p, 0xFF000000u | kRed);
}

TEST(MXJ2TileDecoder, DirectUniformBlocksAndMixedAlpha)
{
    // Direct colours, every block mode 0 with its own colour: block (R, C)
    // has blue = 16R + C, green = R, red = 0x80.
    CTileBytes t;
    // Palette size 0 selects direct colours: each block opens with a whole mode byte, and its
    // colours are 3-byte values instead of indices.
    t.U16(0);
    for (uint32_t R = 0; R < 16; ++R)
        for (uint32_t C = 0; C < 16; ++C) {
            t.Byte(0);
            // 16R + C runs from 0 to 255 and just fits the blue byte; block (5, 14) gets blue 94
            // and green 5.
            t.Colour((16 * R + C) | R << 8 | 0x80u << 16);
        }
    ASSERT_EQ(t.bytes.size(), 2u + 1024u);
    // 100 transparent pixels, then 65,436 opaque in two runs.
    t.U16(100);
    t.U16(0x8000 | 0x7FFF);
    // 15 bits cannot count 65,436, hence 32,767 + 32,669. With the first 100 the runs sum to
    // exactly 65,536, as the decoder requires.
    t.U16(0x8000 | (65436 - 0x7FFF));
    const DecodeResult r = Decode(t.bytes);
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.colourDataLength, 2 + 1024) << "the alpha section begins after 4 bytes a block";
    EXPECT_EQ(r.allOpaque, 0);
    EXPECT_EQ(r.allTransparent, 0);
    // Steps of 5 and 3 are smaller than a block's 16 pixels, so the samples land in every block
    // without visiting every pixel.
    for (uint32_t y = 0; y < 256; y += 5)
        for (uint32_t x = 0; x < 256; x += 3) {
            const uint32_t p = y * 256 + x;
            const uint32_t alpha = p < 100 ? 0u : 0xFF000000u;
            const uint32_t rgb = (16 * (y / 16) + x / 16) | (y / 16) << 8 | 0x80u << 16;
            ASSERT_EQ(r.pixels[p], alpha | rgb) << "x " << x << " y " << y;
        }
    // Pixel 99 is the last of the transparent run. It lies in the top row in block column 99 / 16
    // = 6, hence blue 6 and green 0.
    EXPECT_EQ(r.pixels[99], 0x00800006u) << "a transparent pixel keeps its colour bytes";
}

TEST(MXJ2TileDecoder, ZeroLengthTransparentRunClearsAllOpaque)
{
    CTileBytes t = UniformTile(kRed);
    t.U16(0x0000);     // transparent, no pixel
    // Still accepted, because the empty run before it has covered no pixel.
    t.AllOpaque();
    const DecodeResult r = Decode(t.bytes);
    ASSERT_EQ(r.error, ErrNone);
    // The flag follows the runs, not the pixels: a transparent run clears it even when it is empty
    // and every pixel comes out opaque.
    EXPECT_EQ(r.allOpaque, 0);
    EXPECT_EQ(r.allTransparent, 0);
    for (uint32_t p : r.pixels) ASSERT_EQ(p, 0xFF000000u | kRed);
}

TEST(MXJ2TileDecoder, FullyTransparentTile)
{
    CTileBytes t = UniformTile(kRed);
    t.U16(0x7FFF);
    t.U16(0x7FFF);
    // 2 x 32,767 = 65,534, so a third run has to supply the last 2 pixels.
    t.U16(2);
    const DecodeResult r = Decode(t.bytes);
    ASSERT_EQ(r.error, ErrNone);
    EXPECT_EQ(r.allTransparent, 1);
    EXPECT_EQ(r.allOpaque, 0);
    EXPECT_EQ(r.pixels[65535], kRed);
}

TEST(MXJ2TileDecoder, EdgeTileCopiesTopLeftAndFlagsDescribeWholeImage)
{
    // Blue everywhere except the top-left 232 x 88 pixels, which are red;
    // only those are opaque.
    CTileBytes t;
    t.U16(2);
    t.Colour(kRed);
    t.Colour(kBlue);
    t.Bits([](CMXJ2BitWriter& w) {
        // The stored tile has 16 x 16 blocks whatever size is decoded. 232 = 14 x 16 + 8 and 88 =
        // 5 x 16 + 8, so the copy must stop in the middle of a block in both directions.
        for (int R = 0; R < 16; ++R)
            for (int C = 0; C < 16; ++C) {
                w.Write(255, 8);               // one index per pixel, W = 2 bits
                for (int p = 0; p < 256; ++p) {
                    // p counts along the rows of the block: in block column 14, p = 8 gives x =
                    // 232, the first blue pixel of that row.
                    const int x = C * 16 + p % 16;
                    const int y = R * 16 + p / 16;
                    w.Write(x < 232 && y < 88 ? 0 : 1, 2);
                }
            }
    });
    // Alpha runs go through full rows of 256 pixels, so each visible row needs 24 more pixels to
    // pass over the part that is cut off.
    for (int y = 0; y < 88; ++y) {
        t.U16(0x8000 | 232);
        t.U16(24);
    }
    t.U16(0x7FFF);
    // The 168 rows below hold 43,008 pixels, too many for one run: 32,767 + 10,241.
    t.U16(256 * 168 - 0x7FFF);
    const DecodeResult r = Decode(t.bytes, 232, 88);
    ASSERT_EQ(r.error, ErrNone);
    ASSERT_EQ(r.pixels.size(), 232u * 88u);
    // A blue or transparent pixel here would mean that colours or runs were laid out with a row
    // length of 232 instead of 256.
    for (uint32_t p : r.pixels) ASSERT_EQ(p, 0xFF000000u | kRed);
    EXPECT_EQ(r.allOpaque, 0) << "the flags describe the whole 256 x 256 runs";
    EXPECT_EQ(r.allTransparent, 0);
}

TEST(MXJ2TileDecoder, BitCostsOfRunsAndSubPalettes)
{
    struct Row {
        const char* name;
        uint32_t paletteSize;
        uint32_t bitsPerBlock;
        std::function<void(CMXJ2BitWriter&)> block;
        uint32_t pixel0, pixel1;     // expected colours of block pixels 0 and 1
    };
    // A run is a flag bit (1 repeats one value, 0 gives a value per pixel), its length minus 1 in
    // 8 bits, then the values; runs follow until 256 pixels are filled. A palette index takes the
    // bits of N, 2 for N = 2, but a sub-palette index takes the bits of its largest index: 1 bit
    // for one or two entries, 2 bits for three.
    const Row rows[] = {
        // Mode 254, N = 2 (W = 2): flag, length 255, 256 values of 2 bits.
        {"plain_run_of_256", 2, 8 + 1 + 8 + 256 * 2,
         [](CMXJ2BitWriter& w) {
             w.Write(254, 8);
             w.Write(0, 1);
             w.Write(255, 8);
             for (int p = 0; p < 256; ++p) w.Write(p % 2, 2);
         },
         kRed, kBlue},
        // A one-entry sub-palette still spends 1 bit per value.
        {"sub_palette_of_one", 2, 8 + 2 + 1 + 8 + 256 * 1,
         [](CMXJ2BitWriter& w) {
             w.Write(1, 8);
             w.Write(1, 2);              // sub-palette entry: palette index 1
             w.Write(0, 1);
             w.Write(255, 8);
             for (int p = 0; p < 256; ++p) w.Write(0, 1);
         },
         kBlue, kBlue},
        // A repeat run then a plain run inside a 3-entry sub-palette (w = 2).
        {"repeat_then_plain", 2, 8 + 3 * 2 + (1 + 8 + 2) + (1 + 8 + 56 * 2),
         [](CMXJ2BitWriter& w) {
             // Mode 3 announces three entries, here palette indices 1, 0, 1: blue, red, blue. An
             // entry may occur twice.
             w.Write(3, 8);
             w.Write(1, 2);
             w.Write(0, 2);
             w.Write(1, 2);
             w.Write(1, 1);
             w.Write(199, 8);            // 200 pixels of sub index 0 (blue)
             w.Write(0, 2);
             w.Write(0, 1);
             // 200 + 56 = 256 fills the block exactly; that alone ends it, as there is no end
             // marker.
             w.Write(55, 8);             // 56 pixels alternating sub 1, 2
             for (int p = 0; p < 56; ++p) w.Write(1 + p % 2, 2);
         },
         kBlue, kBlue},
        // N = 256 needs 9-bit indices.
        {"palette_of_256_uses_9_bits", 256, 8 + 9,
         [](CMXJ2BitWriter& w) {
             w.Write(0, 8);
             // The width comes from the entry count 256, although the largest index, 255, would
             // fit in 8 bits.
             w.Write(255, 9);
         },
         kRed, kRed},
        // N = 255 needs 8.
        {"palette_of_255_uses_8_bits", 255, 8 + 8,
         [](CMXJ2BitWriter& w) {
             w.Write(0, 8);
             w.Write(254, 8);
         },
         kRed, kRed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTileBytes t;
        t.U16(row.paletteSize);
        // Entry 0 red, then blue; with more than 2 entries the last is red too.
        for (uint32_t i = 0; i < row.paletteSize; ++i)
            t.Colour(i == 0 || (row.paletteSize > 2 && i + 1 == row.paletteSize) ? kRed : kBlue);
        t.Bits([&](CMXJ2BitWriter& w) {
            // With the same block 256 times, reading one bit too many or too few would make every
            // later block start at a wrong bit. The last check compares the final pixels of the
            // last and first blocks for that reason.
            for (int b = 0; b < 256; ++b) row.block(w);
        });
        t.AllOpaque();
        // 256 blocks fill whole words for any bit count, 8 words per bit: 529 bits a block give
        // 4,232 words.
        const uint32_t words = (256 * row.bitsPerBlock + 31) / 32;
        const DecodeResult r = Decode(t.bytes);
        ASSERT_EQ(r.error, ErrNone);
        EXPECT_EQ(r.colourDataLength, static_cast<int32_t>(2 + 3 * row.paletteSize + 4 * words));
        EXPECT_EQ(r.pixels[0], 0xFF000000u | row.pixel0);
        EXPECT_EQ(r.pixels[1], 0xFF000000u | row.pixel1);
        EXPECT_EQ(r.pixels[255 * 256 + 255], r.pixels[15 * 256 + 15]) << "every block alike";
    }
}

TEST(MXJ2TileDecoder, RefusesMalformedTiles)
{
    struct Row {
        const char* name;
        std::function<CTileBytes()> make;
    };
    auto paletteHeader = [](CTileBytes& t, uint32_t n) {
        t.U16(n);
        for (uint32_t i = 0; i < n; ++i) t.Colour(kRed + i);
    };
    // Several rows miss a valid tile narrowly: two alpha runs of 32,767 stop 2 pixels short of
    // 65,536, a further run of 3 passes it by 1, and the raw direct block has 767 of its 768
    // bytes.
    const Row rows[] = {
        {"empty", [] { return CTileBytes(); }},
        {"one_byte", [] { CTileBytes t; t.Byte(1); return t; }},
        {"palette_past_end", [] { CTileBytes t; t.U16(5); t.Colour(kRed); return t; }},
        {"palette_only", [&] { CTileBytes t; paletteHeader(t, 3); return t; }},
        {"index_beyond_palette", [&] {
             CTileBytes t;
             paletteHeader(t, 3);                // W = 2: index 3 has no entry
             // Only block 77 holds the bad index, so a check of the first block alone would not
             // find it.
             t.Bits([](CMXJ2BitWriter& w) { for (int b = 0; b < 256; ++b) { w.Write(0, 8); w.Write(b == 77 ? 3 : 0, 2); } });
             t.AllOpaque();
             return t;
         }},
        {"sub_index_beyond_sub_palette", [&] {
             CTileBytes t;
             paletteHeader(t, 3);
             t.Bits([](CMXJ2BitWriter& w) {
                 for (int b = 0; b < 256; ++b) {
                     w.Write(3, 8);
                     for (int i = 0; i < 3; ++i) w.Write(i, 2);
                     w.Write(1, 1);
                     w.Write(255, 8);
                     w.Write(b == 200 ? 3 : 2, 2);   // sub-palette of 3: index 3 is out
                 }
             });
             t.AllOpaque();
             return t;
         }},
        {"run_passes_block_end", [&] {
             CTileBytes t;
             paletteHeader(t, 2);
             t.Bits([](CMXJ2BitWriter& w) {
                 w.Write(254, 8);
                 w.Write(1, 1); w.Write(199, 8); w.Write(0, 2);   // 200 pixels
                 w.Write(1, 1); w.Write(99, 8); w.Write(1, 2);    // 100 more: past 256
             });
             t.AllOpaque();
             return t;
         }},
        {"colour_data_cut_short", [] {
             CTileBytes t = UniformTile(kRed);
             t.bytes.resize(t.bytes.size() - 4);
             t.AllOpaque();                      // read as colour data, then nothing is left
             return t;
         }},
        {"no_alpha_runs", [] { return UniformTile(kRed); }},
        {"alpha_runs_short_of_65536", [] { CTileBytes t = UniformTile(kRed); t.U16(0x7FFF); t.U16(0x8000 | 0x7FFF); return t; }},
        {"alpha_runs_pass_65536", [] {
             CTileBytes t = UniformTile(kRed);
             t.U16(0x7FFF); t.U16(0x7FFF); t.U16(3);
             return t;
         }},
        {"whole_tile_opaque_run_after_pixels", [] { CTileBytes t = UniformTile(kRed); t.U16(1); t.AllOpaque(); return t; }},
        {"half_alpha_value", [] { CTileBytes t = UniformTile(kRed); t.Byte(0x00); return t; }},
        {"direct_mode_byte_missing", [] { CTileBytes t; t.U16(0); return t; }},
        {"direct_colour_cut", [] { CTileBytes t; t.U16(0); t.Byte(0); t.Byte(1); return t; }},
        {"direct_sub_palette_cut", [] { CTileBytes t; t.U16(0); t.Byte(200); t.Colour(kRed); return t; }},
        {"direct_raw_block_cut", [] {
             CTileBytes t;
             t.U16(0);
             t.Byte(255);
             for (int i = 0; i < 767; ++i) t.Byte(i);   // 192 words needed
             return t;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DecodeResult r = Decode(row.make().bytes);
        EXPECT_EQ(r.error, ErrFileFormat);
        // A refused tile reports nothing partial: the length is 0 even in the alpha rows, whose
        // colour data is sound.
        EXPECT_EQ(r.allOpaque, 0);
        EXPECT_EQ(r.allTransparent, 0);
        EXPECT_EQ(r.colourDataLength, 0);
    }
}

TEST(MXJ2TileDecoder, RefusesStoredLengthAboveOneMebibyteBeforeReading)
{
    CTileBytes t = UniformTile(kRed);
    t.AllOpaque();
    std::vector<uint8_t> big(t.bytes);
    // The limit of 1,048,576 bytes is inclusive. Both sizes hold the same tile followed by zeros,
    // so only the length makes the difference.
    big.resize((1u << 20) + 1);               // a sound tile with trailing bytes, but too long
    EXPECT_EQ(Decode(big).error, ErrFileFormat);
    big.resize(1u << 20);
    EXPECT_EQ(Decode(big).error, ErrNone) << "trailing bytes after the alpha runs are ignored";
}

TEST(MXJ2TileDecoder, EveryPrefixOfASoundTileIsRefused)
{
    CTileBytes t;
    t.U16(0);
    for (int b = 0; b < 256; ++b) {
        // Blocks of 4 bytes (mode, colour) alternate with blocks of 11 (mode, two colours, one
        // word), so the cuts fall into mode bytes, colours and bit fields alike.
        t.Byte(b % 3 == 0 ? 0 : 2);
        if (b % 3 == 0) {
            t.Colour(kBlue);
            continue;
        }
        t.Colour(kRed);
        t.Colour(kBlue);
        // Two repeat runs of 128 pixels, one per colour: 2 x (1 + 8 + 1) = 20 bits, filled up to
        // one word. Each such block has its own word, so the next mode byte follows directly.
        t.Bits([](CMXJ2BitWriter& w) { w.Write(1, 1); w.Write(127, 8); w.Write(0, 1); w.Write(1, 1); w.Write(127, 8); w.Write(1, 1); });
    }
    t.U16(5);
    t.U16(0x8000 | 0x7FFF);
    // 5 + 32,767 + 32,764 = 65,536 with nothing to spare, so even the prefix that lacks one byte
    // is incomplete.
    t.U16(0x8000 | (65536 - 5 - 0x7FFF));
    // The whole tile must decode first, or the refusals below would prove nothing about the cuts.
    ASSERT_EQ(Decode(t.bytes).error, ErrNone);
    std::vector<uint32_t> pixels(256 * 256);
    for (size_t length = 0; length < t.bytes.size(); ++length) {
        // Exactly `length` bytes, so that AddressSanitizer sees any read past them.
        std::unique_ptr<uint8_t[]> prefix(new uint8_t[length]);
        std::copy_n(t.bytes.begin(), length, prefix.get());
        ASSERT_EQ(DecodeMXJ2Tile(pixels.data(), 256, 256, prefix.get(), static_cast<uint32_t>(length)).error,
                  ErrFileFormat)
            << "prefix of " << length << " bytes";
    }
}

TEST(MXJ2TileDecoder, TileSizeOutsideOneTo256IsABrokenContract)
{
    CTileBytes t = UniformTile(kRed);
    t.AllOpaque();
    // A size outside the range throws, while bad stored bytes come back as an error value. The
    // tile is sound, so only the size can be the cause.
    EXPECT_THROW(Decode(t.bytes, 0, 10), CException);
    EXPECT_THROW(Decode(t.bytes, 257, 10), CException);
    EXPECT_THROW(Decode(t.bytes, 10, 257), CException);
}
