// PixelConversionTest.cpp: the row converters between pixel formats, every
// cell of the table.
//
// Expected rows were worked out with Python from the rules of each cell kind
// (copy, expand, palette table, 5-5-5 / 5-6-5 / 8-bit channels), written
// independently of the converters. Targets start as 0xAA bytes, so bits and
// bytes a converter must not touch show up; four bytes past each expected
// row must stay 0xAA.
#include "QvLibC/Graphics/QvPixelConversion.h"

#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs the converters of RowConverters on small rows written as hex text and compares the bytes
// they produce. A row travels from kSources through FromHex into the converter picked by source
// and target format, and the result goes back through ToHex to be compared with kCells. Further
// tests cover the cells that throw, the order of bits in a byte, the alpha bit and counts of zero
// or less. Output buffers are mostly filled with this value first, so a stray write shows up as a
// changed byte.
constexpr uint8_t kUntouched = 0xAA;

// Takes lower-case digits only: 'c' gives 99 - 97 + 10 = 12, while an upper-case 'A' would give
// -22. The hex text in the tables has to stay lower case.
int HexDigit(char c)
{
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // Two digits make one byte, high half first, so "b268" gives B2 and 68. The test on i + 1
    // drops a lone last digit and lets an empty string give an empty row.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(HexDigit(hex[i]) << 4 | HexDigit(hex[i + 1])));
    return bytes;
}

// Writes lower-case digits like those in kCells, since the comparison is made on the text.
std::string ToHex(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// Entry i: blue i x 3, green 255 - i, red i x 7 (bytes), reserved i ^ 0x5A.
CColourTable TestPalette()
{
    // The casts keep the low eight bits. For entry 128, blue is 384 - 256 = 128, green 127, red
    // 896 - 768 = 128 and reserved 0xDA, which is the 807f80da in the Indexed8_to_XRGB8888 row.
    CColourTable colours{};
    for (int32_t i = 0; i < kColourTableEntries; ++i)
        colours[i] = CColourTableEntry{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i),
                                       static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i ^ 0x5A)};
    return colours;
}

// One input row per pixel format, shared by the cells that read this format.
struct SourceRow {
    int32_t format;
    const char* hex;
    // Cannot be worked out from the hex text when pixels are smaller than a byte: "b268" holds 16
    // bits, but 13 of them are pixels.
    int32_t pixels;
};
// 1-bit: 1 0 1 1 0 0 1 0 | 0 1 1 0 1; 2-bit: 0 1 2 3 | 2 1 3; 4-bit: 1 15 3
// 10 12; 8-bit: 0 1 128 255; 5-5-5: 0x7FFF 0x8000 0x1234 0xFC1F; 1-5-5-5:
// 0x7FFF 0xFFFF 0x1234 0xFC1F; 5-6-5: 0xFFFF 0 0x1234 0xF81F 0x07E0; 24-bit
// and 32-bit: three pixels, the 32-bit ones with fourth bytes 7F, 80, 00.
constexpr SourceRow kSources[] = {
    {0, "b268", 13},
    {1, "1b9c", 7},
    {2, "1f3ac0", 5},
    {3, "000180ff", 4},
    {4, "ff7f008034121ffc", 4},
    {5, "ff7fffff34121ffc", 4},
    {6, "ffff000034121ff8e007", 5},
    {7, "123456ff80070008f9", 3},
    {8, "5634127fefcdab800780ff00", 3},
    {9, "5634127fefcdab800780ff00", 3},
};

// One converting cell: source and target are the two indices into RowConverters, and source also
// picks the row of kSources.
struct CellRow {
    const char* name;
    int32_t source;
    int32_t target;
    // Includes bits the converter must leave alone. Thirteen 2-bit pixels fill 26 of 32 bits, so
    // Indexed1_to_Indexed2 ends in 6a: the last pixel 01, then six bits left from AA.
    const char* expected;
};
// Channels lose their low bits when narrowed and get zero bits when widened. The 5-5-5 pixel
// 0x1234 has red 4, green 17, blue 20; in 5-6-5 green becomes 34, giving 0x2454, stored as 54 24.
// In 24 bits the channels are multiplied by 8, giving the bytes a0 88 20. A source without alpha
// becomes opaque in a target that has it, while a row converted to its own format is copied with
// its spare bits.
constexpr CellRow kCells[] = {
{"Indexed1_to_Indexed1", 0, 0, "b268"},
    {"Indexed1_to_Indexed2", 0, 1, "4504146a"},
    {"Indexed1_to_Indexed4", 0, 2, "1011001001101a"},
    {"Indexed1_to_Indexed8", 0, 3, "01000101000001000001010001"},
    {"Indexed1_to_RGB555", 0, 4, "e003e003e003e003e003e003e003e003e003e003e003e003e003"},
    {"Indexed1_to_ARGB1555", 0, 5, "e083e083e083e083e083e083e083e083e083e083e083e083e083"},
    {"Indexed1_to_RGB565", 0, 6, "e007e007e007e007e007e007e007e007e007e007e007e007e007"},
    {"Indexed1_to_RGB888", 0, 7, "03fe0700ff0003fe0703fe0700ff0000ff0003fe0700ff0000ff0003fe0703fe0700ff0003fe07"},
    {"Indexed1_to_XRGB8888", 0, 8, "03fe075b00ff005a03fe075b03fe075b00ff005a00ff005a03fe"
                                   "075b00ff005a00ff005a03fe075b03fe075b00ff005a03fe075b"},
    {"Indexed1_to_ARGB8888", 0, 9, "03fe07ff00ff00ff03fe07ff03fe07ff00ff00ff00ff00ff03fe"
                                   "07ff00ff00ff00ff00ff03fe07ff03fe07ff00ff00ff03fe07ff"},
    {"Indexed2_to_Indexed2", 1, 1, "1b9c"},
    {"Indexed2_to_Indexed4", 1, 2, "0123213a"},
    {"Indexed2_to_Indexed8", 1, 3, "00010203020103"},
    {"Indexed2_to_RGB555", 1, 4, "e003e003e007e10be007e003e10b"},
    {"Indexed2_to_ARGB1555", 1, 5, "e083e083e087e18be087e083e18b"},
    {"Indexed2_to_RGB565", 1, 6, "e007e007e00fe117e00fe007e117"},
    {"Indexed2_to_RGB888", 1, 7, "00ff0003fe0706fd0e09fc1506fd0e03fe0709fc15"},
    {"Indexed2_to_XRGB8888", 1, 8, "00ff005a03fe075b06fd0e5809fc155906fd0e5803fe075b09fc1559"},
    {"Indexed2_to_ARGB8888", 1, 9, "00ff00ff03fe07ff06fd0eff09fc15ff06fd0eff03fe07ff09fc15ff"},
    {"Indexed4_to_Indexed4", 2, 2, "1f3ac0"},
    {"Indexed4_to_Indexed8", 2, 3, "010f030a0c"},
    {"Indexed4_to_RGB555", 2, 4, "e003c537e10bc323c42b"},
    {"Indexed4_to_ARGB1555", 2, 5, "e083c5b7e18bc3a3c4ab"},
    {"Indexed4_to_RGB565", 2, 6, "e007856fe117a3478457"},
    {"Indexed4_to_RGB888", 2, 7, "03fe072df06909fc151ef54624f354"},
    {"Indexed4_to_XRGB8888", 2, 8, "03fe075b2df0695509fc15591ef5465024f35456"},
    {"Indexed4_to_ARGB8888", 2, 9, "03fe07ff2df069ff09fc15ff1ef546ff24f354ff"},
    {"Indexed8_to_Indexed8", 3, 3, "000180ff"},
    {"Indexed8_to_RGB555", 3, 4, "e003e003f0411f7c"},
    {"Indexed8_to_ARGB1555", 3, 5, "e083e083f0c11ffc"},
    {"Indexed8_to_RGB565", 3, 6, "e007e007f0831ff8"},
    {"Indexed8_to_RGB888", 3, 7, "00ff0003fe07807f80fd00f9"},
    {"Indexed8_to_XRGB8888", 3, 8, "00ff005a03fe075b807f80dafd00f9a5"},
    {"Indexed8_to_ARGB8888", 3, 9, "00ff00ff03fe07ff807f80fffd00f9ff"},
    {"RGB555_to_RGB555", 4, 4, "ff7f008034121ffc"},
    {"RGB555_to_ARGB1555", 4, 5, "ffff008034921ffc"},
    {"RGB555_to_RGB565", 4, 6, "dfff000054241ff8"},
    {"RGB555_to_RGB888", 4, 7, "f8f8f8000000a08820f800f8"},
    {"RGB555_to_XRGB8888", 4, 8, "f8f8f80000000000a0882000f800f800"},
    {"RGB555_to_ARGB8888", 4, 9, "f8f8f8ff000000ffa08820fff800f8ff"},
    {"ARGB1555_to_RGB555", 5, 4, "ff7fffff34121ffc"},
    {"ARGB1555_to_ARGB1555", 5, 5, "ff7fffff34121ffc"},
    {"ARGB1555_to_RGB565", 5, 6, "dfffdfff54241ff8"},
    {"ARGB1555_to_RGB888", 5, 7, "f8f8f8f8f8f8a08820f800f8"},
    {"ARGB1555_to_XRGB8888", 5, 8, "f8f8f800f8f8f800a0882000f800f800"},
    {"ARGB1555_to_ARGB8888", 5, 9, "f8f8f800f8f8f8ffa0882000f800f8ff"},
    {"RGB565_to_RGB555", 6, 4, "ff7f000014091f7ce003"},
    {"RGB565_to_ARGB1555", 6, 5, "ffff008014891ffce083"},
    {"RGB565_to_RGB565", 6, 6, "ffff000034121ff8e007"},
    {"RGB565_to_RGB888", 6, 7, "f8fcf8000000a04410f800f800fc00"},
    {"RGB565_to_XRGB8888", 6, 8, "f8fcf80000000000a0441000f800f80000fc0000"},
    {"RGB565_to_ARGB8888", 6, 9, "f8fcf8ff000000ffa04410fff800f8ff00fc00ff"},
    {"RGB888_to_RGB555", 7, 4, "c2281f02207c"},
    {"RGB888_to_ARGB1555", 7, 5, "c2a81f8220fc"},
    {"RGB888_to_RGB565", 7, 6, "a2511f0440f8"},
    {"RGB888_to_RGB888", 7, 7, "123456ff80070008f9"},
    {"RGB888_to_XRGB8888", 7, 8, "12345600ff8007000008f900"},
    {"RGB888_to_ARGB8888", 7, 9, "123456ffff8007ff0008f9ff"},
    {"XRGB8888_to_RGB555", 8, 4, "ca083d57007e"},
    {"XRGB8888_to_ARGB1555", 8, 5, "ca883dd700fe"},
    {"XRGB8888_to_RGB565", 8, 6, "aa117dae00fc"},
    {"XRGB8888_to_RGB888", 8, 7, "563412efcdab0780ff"},
    {"XRGB8888_to_XRGB8888", 8, 8, "5634127fefcdab800780ff00"},
    {"XRGB8888_to_ARGB8888", 8, 9, "563412ffefcdabff0780ffff"},
    {"ARGB8888_to_RGB555", 9, 4, "ca083d57007e"},
    {"ARGB8888_to_ARGB1555", 9, 5, "ca083dd7007e"},
    {"ARGB8888_to_RGB565", 9, 6, "aa117dae00fc"},
    {"ARGB8888_to_RGB888", 9, 7, "563412efcdab0780ff"},
    {"ARGB8888_to_XRGB8888", 9, 8, "5634127fefcdab800780ff00"},
    {"ARGB8888_to_ARGB8888", 9, 9, "5634127fefcdab800780ff00"},
};

// Uses the format as an index without a range check, so kSources has to stay in format order and
// have a row for each format.
const SourceRow& SourceOf(int32_t format)
{
    return kSources[format];
}

TEST(PixelConversion, EveryConvertingCell)
{
    const CColourTable colours = TestPalette();
    for (const CellRow& row : kCells) {
        SCOPED_TRACE(row.name);
        const SourceRow& source = SourceOf(row.source);
        // Stops the test if kSources is out of order, before a converter reads a row of the wrong
        // format.
        ASSERT_EQ(source.format, row.source);
        const std::vector<uint8_t> input = FromHex(source.hex);
        const std::vector<uint8_t> expected = FromHex(row.expected);
        // A part-filled last byte counts as a whole one: 13 pixels of 2 bits are 26 bits, so 4
        // bytes.
        EXPECT_EQ(PixelRowBytes(row.target, source.pixels), static_cast<int64_t>(expected.size()));
        std::vector<uint8_t> target(expected.size() + 4, kUntouched);
        // The table is indexed by source and then target, but the converter takes the target row
        // first.
        RowConverters[row.source][row.target](target.data(), input.data(), colours, source.pixels);
        const auto end = target.begin() + static_cast<std::ptrdiff_t>(expected.size());
        // Comparing as text makes a failure show both rows in hex.
        EXPECT_EQ(ToHex(std::vector<uint8_t>(target.begin(), end)), row.expected);
        for (std::size_t i = expected.size(); i < target.size(); ++i)
            EXPECT_EQ(target[i], kUntouched) << "byte " << i;
    }
}

TEST(PixelConversion, RefusedCellsThrowAndWriteNothing)
{
    // Into a palette format only widening from a narrower palette format
    // is possible: 30 cells refuse.
    const CColourTable colours = TestPalette();
    int32_t refused = 0;
    for (int32_t source = 0; source < kPixelFormatCount; ++source) {
        for (int32_t target = 0; target < kPixelFormatCount; ++target) {
            // Equal formats are a copy and do not refuse. With ten formats, the four palette
            // targets refuse 9, 8, 7 and 6 sources, which makes the 30 checked below.
            const bool expectRefused = target <= pfIndexed8 && source > target;
            SCOPED_TRACE(std::to_string(source) + " to " + std::to_string(target));
            std::vector<uint8_t> input = FromHex(SourceOf(source).hex);
            // Large enough for the longest result, 13 pixels of 4 bytes = 52 bytes.
            std::vector<uint8_t> output(64, kUntouched);
            const std::string message = ExceptionMessageOf([&] {
                RowConverters[source][target](output.data(), input.data(), colours, SourceOf(source).pixels);
            });
            // Here a converting cell only has to run without throwing; its output is checked in
            // EveryConvertingCell.
            if (!expectRefused) {
                EXPECT_EQ(message, "(no exception)");
                continue;
            }
            ++refused;
            EXPECT_EQ(message, "Conversion not supported");
            // The whole buffer is compared, so a converter that wrote some pixels before throwing
            // would fail.
            EXPECT_EQ(output, std::vector<uint8_t>(64, kUntouched));
        }
    }
    EXPECT_EQ(refused, 30);
    // Every refused cell is one shared function.
    EXPECT_EQ(RowConverters[pfRGB888][pfIndexed8], RowConverters[pfIndexed2][pfIndexed1]);
}

TEST(PixelConversion, ThirteenOneBitPixelsToArgb)
{
    // The last five pixels come from bits 7 to 3 of the second byte.
    CColourTable colours{};
    // Entries list blue, green, red, so this one reads as 0xFF302010 in a 32-bit pixel. The
    // reserved byte is 0 here, yet alpha has to come out as FF.
    colours[0] = CColourTableEntry{0x10, 0x20, 0x30, 0x00};
    colours[1] = CColourTableEntry{0xF0, 0xE0, 0xD0, 0x00};
    // The last three bits are 1 but lie past pixel 13. A converter that read on would write
    // 0xFFD0E0F0 over the guard element.
    const uint8_t source[] = {0b10110010, 0b01101111};
    // Thirteen pixels and one guard element, which has to keep its fill value.
    uint32_t target[14];
    std::fill(std::begin(target), std::end(target), 0xDEADBEEFu);
    RowConverters[pfIndexed1][pfARGB8888](reinterpret_cast<uint8_t*>(target), source, colours, 13);
    // The highest bit of a byte is its leftmost pixel: 10110010, then 01101 from the second byte.
    const int bits[13] = {1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(target[i], bits[i] != 0 ? 0xFFD0E0F0u : 0xFF302010u) << "pixel " << i;
    EXPECT_EQ(target[13], 0xDEADBEEFu);
}

TEST(PixelConversion, AlphaBitOfSixteenBitPixels)
{
    // pixel and expected are plain numbers; the loop turns them into bytes and back. The alpha
    // limit lies between 7F and 80, so bit 15 equals the top bit of the alpha byte.
    struct Row { const char* name; int32_t source; int32_t target; uint32_t pixel; uint32_t expected; };
    const Row rows[] = {
        {"bit15_clear_is_transparent", pfARGB1555, pfARGB8888, 0x7FFF, 0x00F8F8F8u},
        {"bit15_set_is_opaque", pfARGB1555, pfARGB8888, 0xFFFF, 0xFFF8F8F8u},
        {"no_alpha_bit_is_opaque", pfRGB555, pfARGB8888, 0x7FFF, 0xFFF8F8F8u},
        {"alpha_7F_clears_bit15", pfARGB8888, pfARGB1555, 0x7FFFFFFF, 0x7FFF},
        {"alpha_80_sets_bit15", pfARGB8888, pfARGB1555, 0x80FFFFFF, 0xFFFF},
    };
    const CColourTable colours{};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Lowest byte first, as the converters read pixels. A 16-bit source uses the first two
        // bytes.
        uint8_t in[4] = {static_cast<uint8_t>(row.pixel), static_cast<uint8_t>(row.pixel >> 8),
                         static_cast<uint8_t>(row.pixel >> 16), static_cast<uint8_t>(row.pixel >> 24)};
        uint8_t out[4] = {0, 0, 0, 0};
        RowConverters[row.source][row.target](out, in, colours, 1);
        // The casts on the upper bytes keep the shifts unsigned; FF shifted by 24 does not fit in
        // a signed int.
        const uint32_t value = out[0] | out[1] << 8 | static_cast<uint32_t>(out[2]) << 16 |
                               static_cast<uint32_t>(out[3]) << 24;
        // Leaves out the two bytes that do not belong to a 16-bit target pixel.
        const uint32_t mask = PixelFormatTable[row.target].bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        EXPECT_EQ(value & mask, row.expected);
    }
}

TEST(PixelConversion, NothingForNoPixels)
{
    const CColourTable colours{};
    const uint8_t in[4] = {1, 2, 3, 4};
    uint8_t out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    // A negative count has to act like zero and not turn into a huge unsigned length. One
    // converter working on whole bytes and one unpacking bits are tried.
    for (int32_t count : {0, -5}) {
        RowConverters[pfRGB888][pfARGB8888](out, in, colours, count);
        RowConverters[pfIndexed1][pfIndexed8](out, in, colours, count);
    }
    EXPECT_EQ(out[0], kUntouched);
    // 13 bits need one full byte and five bits of a second.
    EXPECT_EQ(PixelRowBytes(pfIndexed1, 13), 2);
    EXPECT_EQ(PixelRowBytes(pfRGB888, 0), 0);
}

} // namespace
