// BmpReaderTest.cpp: BMP headers, colour tables and rows through
// ReadBmpHeader, GetBmpScanlineInfo, ReadBmpPixels and CBmp::LoadBmp, on
// files built here field by field.
#include "QvLibC/Graphics/QvBmpReader.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ScopedHeapRefusal.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of v, low byte first, and drops the rest. A negative width of -2 passed
// as 0xFFFFFFFE therefore becomes FE FF in a header with 16-bit sizes.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Writes the low half before the high half, so 0x12345678 becomes 78 56 34 12 whatever the byte
// order of the host.
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A BMP file, field by field. Palette entries are 0x00RRGGBB, stored as
// blue, green, red (and a reserved 0 after a 40-byte header).
struct BmpFile {
    // The defaults describe a 24-bit picture of one pixel, so a test sets just the fields it is
    // about. Build does not check them against each other, which is what lets the tests make
    // contradictory files.
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    // Written as given, so that a test can store a count other than 1.
    uint16_t planes = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    // Independent of palette.size(): the header can claim more or fewer colours than the file
    // stores.
    uint32_t coloursUsed = 0;
    std::vector<uint32_t> palette;
    int32_t gap = 0;                  // bytes between the palette and the pixels
    // Raw bytes as they stand in the file: row padding or RLE codes included, and the first row at
    // the bottom unless height is negative.
    Bytes pixels;
    const char* signature = "BM";

    // Lays the file out as a 14-byte file header, headerSize bytes of info header, the palette,
    // the gap and the pixels. The info header's fields follow one of two patterns, and for sizes
    // with no pattern of their own the 40-byte one is used and then padded.
    Bytes Build() const
    {
        // Only the 40-byte header gets four-byte palette entries here. Offset and palette loop
        // both depend on this value and must agree, or the pixels would not start where the header
        // says.
        const uint32_t entryBytes = headerSize == 40 ? 4 : 3;
        // With a 40-byte header, two colours and no gap this gives 14 + 40 + 8 = 62. With a
        // 12-byte header and no palette it gives 26.
        const auto offset = static_cast<uint32_t>(14 + headerSize + palette.size() * entryBytes + gap);
        Bytes b;
        b.push_back(static_cast<uint8_t>(signature[0]));
        b.push_back(static_cast<uint8_t>(signature[1]));
        Put32(b, static_cast<uint32_t>(offset + pixels.size()));      // file size
        Put32(b, 0);                                                  // reserved
        Put32(b, offset);                                             // pixel data offset
        Put32(b, headerSize);
        // These two headers hold width and height in 16 bits each. The 240-byte one goes on with
        // compression and colours used, at file offsets 26 and 30.
        if (headerSize == 12 || headerSize == 240) {
            Put16(b, static_cast<uint32_t>(width));
            Put16(b, static_cast<uint32_t>(height));
            Put16(b, planes);
            Put16(b, bits);
            if (headerSize == 240) {
                Put32(b, compression);
                Put32(b, coloursUsed);
            }
        } else {
            Put32(b, static_cast<uint32_t>(width));
            Put32(b, static_cast<uint32_t>(height));
            Put16(b, planes);
            Put16(b, bits);
            Put32(b, compression);
            Put32(b, 0);                                              // image size
            Put32(b, 3780);                                           // pixels a metre
            Put32(b, 3780);
            Put32(b, coloursUsed);
            Put32(b, 0);                                              // colours important
        }
        // Brings the info header to its declared size: the 12- and 40-byte headers are complete
        // already, while a 240-byte one is filled up with zeros from offset 34 to 254. Without
        // this the palette would begin too early.
        b.resize(14 + headerSize, 0);
        // Taking the low byte of 0x00RRGGBB first gives the file order blue, green, red. Bits
        // above 24 are dropped.
        for (uint32_t colour : palette) {
            b.push_back(static_cast<uint8_t>(colour));
            b.push_back(static_cast<uint8_t>(colour >> 8));
            b.push_back(static_cast<uint8_t>(colour >> 16));
            if (entryBytes == 4) b.push_back(0);
        }
        // The filler is not zero, so gap bytes taken for pixels would show up in the picture.
        b.resize(b.size() + static_cast<std::size_t>(gap), 0xCC);
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
};

// Writing leaves the stream at its end, so it is put back to the start for the reader to find the
// signature there.
void Fill(CMemoryStream& stream, const Bytes& bytes)
{
    int32_t error = 0;
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()), error);
    stream.Seek(0, kSeekFromStart, error);
}

// Loads from a fresh stream for each call and hands back the code that LoadBmp reported. The
// bitmap belongs to the caller, who can look at what a failed load left in it.
int32_t Load(CBmp32& bmp, const Bytes& file)
{
    CMemoryStream stream;
    Fill(stream, file);
    int32_t error = -1;
    bmp.LoadBmp(stream, error);
    return error;
}

// Collects the rows from the top of the picture down, taking Width() words from each, so expected
// values are written in viewing order and not in file order. An empty bitmap gives an empty
// vector.
std::vector<uint32_t> Pixels(const CBmp32& bmp)
{
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < bmp.Height(); ++y) pixels.insert(pixels.end(), bmp.Row(y), bmp.Row(y) + bmp.Width());
    return pixels;
}

// Filled into a bitmap before a load that must fail: a pixel the reader touched would no longer
// hold this value.
constexpr uint32_t kMarker = 0x12345678u;
// Palette colours carry no alpha. Tests combine them with kOpaque to get the pixel word expected
// after loading.
constexpr uint32_t kRgbRed = 0xFF0000u;
constexpr uint32_t kRgbGreen = 0x00FF00u;
constexpr uint32_t kRgbBlue = 0x0000FFu;
constexpr uint32_t kOpaque = 0xFF000000u;

// An RLE8 file of the given size, palette and codes.
BmpFile Rle8File(int32_t width, int32_t height, std::vector<uint32_t> palette, Bytes codes)
{
    BmpFile f;
    f.bits = 8;
    f.compression = kBmpCompressionRLE8;
    f.width = width;
    f.height = height;
    // The size has to be taken before the palette is moved from on the next line.
    f.coloursUsed = static_cast<uint32_t>(palette.size());
    f.palette = std::move(palette);
    f.pixels = std::move(codes);
    return f;
}

BmpFile Valid24()
{
    BmpFile f;
    f.width = 2;
    f.height = 2;
    // Two pixels take 6 bytes, padded to 8, so two rows need 16.
    f.pixels = Bytes(16, 0x40);
    return f;
}

TEST(BmpReader, RefusedFilesLeaveTheBitmapAlone)
{
    // A cut of 0 leaves the file whole; another value is the length in bytes to which it is
    // shortened.
    struct Row { const char* name; BmpFile file; std::size_t cut; int32_t error; };
    // Starts each row from a file that is valid, so the error can be put down to the change made
    // to it.
    auto with = [](auto change) {
        BmpFile f = Valid24();
        change(f);
        return f;
    };
    // The size limits are tried apart: 16385 breaks the limit on one side, while 4097 x 4097 =
    // 16785409 keeps to it and passes 2^24 = 16777216 pixels. INT32_MIN has no positive
    // counterpart in 32 bits, so its magnitude cannot be had by plain negation. The palette cut
    // stops at byte 62, after two of the four colours claimed; without it the pixel bytes behind
    // would be read as the other two.
    const Row rows[] = {
        {"not_BM", with([](BmpFile& f) { f.signature = "BA"; }), 0, ErrFileHeader},
        {"v4_header_108", with([](BmpFile& f) { f.headerSize = 108; }), 0, ErrFileVersionUnknown},
        {"v5_header_124", with([](BmpFile& f) { f.headerSize = 124; }), 0, ErrFileVersionUnknown},
        {"os2_header_64", with([](BmpFile& f) { f.headerSize = 64; }), 0, ErrFileVersionUnknown},
        {"planes_2", with([](BmpFile& f) { f.planes = 2; }), 0, ErrPlaneCountUnsupported},
        {"width_0", with([](BmpFile& f) { f.width = 0; }), 0, ErrFileHeader},
        {"width_negative", with([](BmpFile& f) { f.width = -2; }), 0, ErrFileHeader},
        {"height_0", with([](BmpFile& f) { f.height = 0; }), 0, ErrFileHeader},
        {"core_header_width_0", with([](BmpFile& f) { f.headerSize = 12; f.width = 0; }), 0, ErrFileHeader},
        {"width_above_16384", with([](BmpFile& f) { f.width = 16385; }), 0, ErrImageTooLarge},
        {"height_below_minus_16384", with([](BmpFile& f) { f.height = -16385; }), 0, ErrImageTooLarge},
        {"height_int_min", with([](BmpFile& f) { f.height = INT32_MIN; }), 0, ErrImageTooLarge},
        {"pixels_above_2_to_24", with([](BmpFile& f) { f.width = 4097; f.height = 4097; }), 0, ErrImageTooLarge},
        {"three_million_by_two_million", with([](BmpFile& f) { f.width = 3000000; f.height = 2000000; }), 0,
         ErrImageTooLarge},
        {"bit_count_0", with([](BmpFile& f) { f.bits = 0; }), 0, ErrBitCountUnsupported},
        {"bit_count_3", with([](BmpFile& f) { f.bits = 3; f.coloursUsed = 1; }), 0, ErrBitCountUnsupported},
        {"bit_count_64", with([](BmpFile& f) { f.bits = 64; }), 0, ErrBitCountUnsupported},
        {"bit_fields", with([](BmpFile& f) { f.compression = 3; }), 0, ErrCompressionUnsupported},
        {"compression_7", with([](BmpFile& f) { f.compression = 7; }), 0, ErrCompressionUnsupported},
        {"rle8_with_4_bits", with([](BmpFile& f) { f.bits = 4; f.compression = 1; f.coloursUsed = 1; }), 0,
         ErrCompressionUnsupported},
        {"rle8_with_1_bit", with([](BmpFile& f) { f.bits = 1; f.compression = 1; }), 0, ErrCompressionUnsupported},
        {"rle4_with_8_bits", with([](BmpFile& f) { f.bits = 8; f.compression = 2; f.coloursUsed = 1; }), 0,
         ErrCompressionUnsupported},
        {"rle8_top_down", with([](BmpFile& f) { f.bits = 8; f.compression = 1; f.coloursUsed = 1; f.height = -2; }),
         0, ErrCompressionUnsupported},
        {"cut_in_the_file_header", Valid24(), 10, ErrReadShort},
        {"cut_in_the_info_header", Valid24(), 30, ErrReadShort},
        {"cut_in_the_palette", with([](BmpFile& f) { f.bits = 8; f.palette = {kRgbRed, kRgbGreen}; f.coloursUsed = 4; }),
         14 + 40 + 8, ErrReadShort},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes file = row.file.Build();
        if (row.cut != 0) file.resize(row.cut);
        // The bitmap has the size of the valid file, so unchanged dimensions alone would prove
        // little; the marker shows whether pixels were written.
        CBmp32 bmp(2, 2);
        bmp.Fill(kMarker);
        EXPECT_EQ(Load(bmp, file), row.error);
        EXPECT_EQ(bmp.Width(), 2);
        EXPECT_EQ(bmp.Height(), 2);
        EXPECT_EQ(Pixels(bmp), std::vector<uint32_t>(4, kMarker));
    }
}

TEST(BmpReader, NoSignatureStopsAfterTheFirstBytes)
{
    BmpFile f = Valid24();
    f.signature = "PK";
    CMemoryStream stream;
    Fill(stream, f.Build());
    CBmpHeader header;
    CColourTable colours{};
    int32_t error = -1;
    ReadBmpHeader(stream, header, colours, error);
    EXPECT_EQ(error, ErrFileHeader);
    // 18 bytes are the 14-byte file header and the 4-byte size field that opens the info header.
    // Nothing beyond them is consumed once the signature is found wrong.
    EXPECT_EQ(stream.GetPosition(), 18);
}

TEST(BmpReader, ColourTables)
{
    struct Row {
        const char* name;
        BmpFile file;
        uint32_t coloursUsed;       // as the header reports it afterwards
        int32_t entriesSet;         // entries expected from the file, the rest zero
    };
    // Each entry differs from its neighbours and from zero in the range used, so a shifted or
    // missing entry is noticed.
    auto palette = [](int32_t n) {
        std::vector<uint32_t> p;
        for (int32_t i = 0; i < n; ++i) p.push_back(0x010203u * static_cast<uint32_t>(i + 1));
        return p;
    };
    auto file = [&](uint32_t headerSize, uint16_t bits, uint32_t used, int32_t stored) {
        BmpFile f;
        f.headerSize = headerSize;
        f.bits = bits;
        f.coloursUsed = used;
        f.palette = palette(stored);
        f.pixels = Bytes(4, 0);
        return f;
    };
    // The colours taken are limited by what the bit count can address: 1 bit gives 2 however many
    // are claimed, and 8 bits give at most 256. A count of 0 stands for the full table, as in the
    // 4-bit core header file with its 16 colours.
    const Row rows[] = {
        {"two_colours_when_used_is_0", file(40, 1, 0, 4), 2, 2},
        {"sixteen_of_256_read", file(40, 8, 16, 16), 16, 16},
        {"more_than_the_bit_count_addresses", file(40, 1, 5, 5), 2, 2},
        {"three_hundred_colours_read_256", file(40, 8, 300, 300), 256, 256},
        {"absurd_colour_count", file(40, 8, 305402420u, 256), 256, 256},
        {"core_header_triples", file(12, 4, 0, 16), 16, 16},
        {"long_core_header_colours_used", file(240, 8, 3, 3), 3, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMemoryStream stream;
        Fill(stream, row.file.Build());
        CBmpHeader header;
        CColourTable colours;
        // Starting from nines proves that the reader itself clears the entries the file does not
        // supply.
        colours.fill(CColourTableEntry{9, 9, 9, 9});
        int32_t error = -1;
        ReadBmpHeader(stream, header, colours, error);
        ASSERT_EQ(error, ErrNone);
        EXPECT_EQ(header.coloursUsed, row.coloursUsed);
        // The reader must move on to the pixels even when it leaves colours unread. With 300
        // stored it takes 256 and still has 44 x 4 = 176 bytes to pass over.
        EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(header.pixelDataOffset));
        for (int32_t i = 0; i < kColourTableEntries; ++i) {
            // For entry 255 the product is 0x01020300, which needs more than 24 bits. The file
            // stores just the low three bytes, hence the mask in the comparison.
            const uint32_t want = i < row.entriesSet ? 0x010203u * static_cast<uint32_t>(i + 1) : 0;
            const CColourTableEntry& e = colours[i];
            EXPECT_EQ(static_cast<uint32_t>(e.red << 16 | e.green << 8 | e.blue), want & 0xFFFFFF) << "entry " << i;
            EXPECT_EQ(e.reserved, 0) << "entry " << i;
        }
    }
    // Above 8 bits no table is read and colours used becomes 0.
    BmpFile direct = file(40, 24, 7, 7);
    CMemoryStream stream;
    Fill(stream, direct.Build());
    CBmpHeader header;
    CColourTable colours;
    colours.fill(CColourTableEntry{9, 9, 9, 9});
    int32_t error = -1;
    ReadBmpHeader(stream, header, colours, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(header.coloursUsed, 0u);
    // The nine is still there, so the caller's table is left as it was, not cleared, when the
    // pixels hold colours directly.
    EXPECT_EQ(colours[0].blue, 9);
}

TEST(BmpReader, MissingPaletteEntriesAreBlack)
{
    // A 256-colour file with 16 colours: index 20 has no entry.
    BmpFile f;
    f.bits = 8;
    f.width = 2;
    f.coloursUsed = 16;
    f.palette = std::vector<uint32_t>(16, kRgbBlue);
    // Two indexes and two pad bytes. Index 3 finds blue; index 20 finds a zeroed entry, which
    // becomes opaque black and not a transparent pixel.
    f.pixels = {3, 20, 0, 0};
    CBmp32 bmp(0, 0);
    EXPECT_EQ(Load(bmp, f.Build()), ErrNone);
    EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{kOpaque | kRgbBlue, kOpaque}));
}

TEST(BmpReader, RowLayouts)
{
    struct Row { const char* name; int32_t width; int32_t height; uint16_t bits; ImageRowLayout expected; };
    // Row bytes are the row's bits rounded up to a multiple of 32: 33 pixels at 1 bit need 8
    // bytes, 5 at 4 bits are 20 bits and need 4, 3 at 24 bits are 72 bits and need 12. The last
    // value is the direction, -1 for bottom-up and 1 for top-down; the height in the layout is
    // positive either way.
    const Row rows[] = {
        {"one_bit_1", 1, 1, 1, {pfIndexed1, 4, 1, 1, -1}},
        {"one_bit_33", 33, 2, 1, {pfIndexed1, 8, 33, 2, -1}},
        {"two_bits_17", 17, 1, 2, {pfIndexed2, 8, 17, 1, -1}},
        {"four_bits_5", 5, 1, 4, {pfIndexed4, 4, 5, 1, -1}},
        {"eight_bits_5", 5, 1, 8, {pfIndexed8, 8, 5, 1, -1}},
        {"sixteen_bits_3_read_as_1555", 3, 1, 16, {pfARGB1555, 8, 3, 1, -1}},
        {"twenty_four_bits_3_padded_to_12", 3, 4, 24, {pfRGB888, 12, 3, 4, -1}},
        {"thirty_two_bits_keep_alpha", 3, 1, 32, {pfARGB8888, 12, 3, 1, -1}},
        {"top_down", 3, -4, 24, {pfRGB888, 12, 3, 4, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBmpHeader header;
        header.width = row.width;
        header.height = row.height;
        header.bitsPerPixel = row.bits;
        ImageRowLayout layout;
        int32_t error = -1;
        GetBmpScanlineInfo(header, layout, error);
        EXPECT_EQ(error, ErrNone);
        EXPECT_EQ(layout.pixelFormat, row.expected.pixelFormat);
        EXPECT_EQ(layout.rowBytes, row.expected.rowBytes);
        EXPECT_EQ(layout.width, row.expected.width);
        EXPECT_EQ(layout.height, row.expected.height);
        EXPECT_EQ(layout.direction, row.expected.direction);
    }
}

// 3 x 2 at 24 bits: rows of 9 pixel bytes and 3 pad bytes (0xEE, which
// must not show), the first row in the file being the bottom row.
BmpFile ThreeByTwo(int32_t height)
{
    BmpFile f;
    f.width = 3;
    f.height = height;
    // Pixel bytes stand as blue, green, red, so this first row reads blue, green, red from left to
    // right, and 1, 2, 3 in the second becomes 0xFF030201.
    f.pixels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xEE, 0xEE, 0xEE,
                1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE};
    return f;
}

TEST(BmpReader, TwentyFourBitRowsBottomUpAndTopDown)
{
    CBmp32 bmp(0, 0);
    ASSERT_EQ(Load(bmp, ThreeByTwo(2).Build()), ErrNone);
    const std::vector<uint32_t> firstRow = {kOpaque | kRgbBlue, kOpaque | kRgbGreen, kOpaque | kRgbRed};
    const std::vector<uint32_t> secondRow = {0xFF030201u, 0xFF060504u, 0xFF090807u};
    // The row stored second is the upper one when the height is positive, so it comes first in
    // viewing order.
    std::vector<uint32_t> bottomUp = secondRow;
    bottomUp.insert(bottomUp.end(), firstRow.begin(), firstRow.end());
    EXPECT_EQ(Pixels(bmp), bottomUp);

    // A negative height stores the rows top-down: read so, not refused and
    // not an empty success.
    CBmp32 topDown(0, 0);
    ASSERT_EQ(Load(topDown, ThreeByTwo(-2).Build()), ErrNone);
    ASSERT_EQ(topDown.Height(), 2);
    std::vector<uint32_t> inOrder = firstRow;
    inOrder.insert(inOrder.end(), secondRow.begin(), secondRow.end());
    EXPECT_EQ(Pixels(topDown), inOrder);
}

TEST(BmpReader, AlphaOfSixteenAndThirtyTwoBitFiles)
{
    BmpFile sixteen;
    sixteen.bits = 16;
    sixteen.width = 2;
    // The words are 0x7C00 and 0xFC00. Five red bits of 31 shifted up by 3 give 0xF8, and bit 15
    // becomes an alpha of 0 or 255.
    sixteen.pixels = {0x00, 0x7C, 0x00, 0xFC};       // red 5-5-5, bit 15 clear / set
    CBmp32 bmp(0, 0);
    ASSERT_EQ(Load(bmp, sixteen.Build()), ErrNone);
    EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{0x00F80000u, 0xFFF80000u}));

    BmpFile thirtyTwo;
    thirtyTwo.bits = 32;
    // The fourth byte is kept as alpha, giving 0x80302010. The bitmap still has two pixels from
    // the load before, so the single pixel expected also shows that it is resized.
    thirtyTwo.pixels = {0x10, 0x20, 0x30, 0x80};
    ASSERT_EQ(Load(bmp, thirtyTwo.Build()), ErrNone);
    EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{0x80302010u}));
}

TEST(BmpReader, RunLengthPictures)
{
    // 4 x 3, palette 0 black, 1 red, 2 green. File rows bottom-up:
    // bottom: four 1s, end of line; middle: delta (1, 1) reaches x = 1 of
    // the top row (the middle row stays 0); top: three 2s, end of bitmap.
    const BmpFile rle8 = Rle8File(4, 3, {0, kRgbRed, kRgbGreen}, {4, 1, 0, 0, 0, 2, 1, 1, 3, 2, 0, 1});
    // Pixels the delta jumps over, the top left one among them, take palette entry 0 and come out
    // as opaque black.
    const std::vector<uint32_t> expected = {kOpaque, kOpaque | kRgbGreen, kOpaque | kRgbGreen, kOpaque | kRgbGreen,
                                            kOpaque, kOpaque,          kOpaque,          kOpaque,
                                            kOpaque | kRgbRed, kOpaque | kRgbRed, kOpaque | kRgbRed, kOpaque | kRgbRed};
    CBmp32 bmp(0, 0);
    ASSERT_EQ(Load(bmp, rle8.Build()), ErrNone);
    EXPECT_EQ(Pixels(bmp), expected);

    // The same in RLE4: a run of 0x11, then an absolute run of three
    // pixels for the top row (two bytes, padded to an even count).
    BmpFile rle4 = rle8;
    rle4.bits = 4;
    rle4.compression = kBmpCompressionRLE4;
    // In 0x22, 0x20 the pixels are the first three half-bytes; the last one only fills the byte.
    // Two data bytes are already an even count, so the end code follows directly.
    rle4.pixels = {4, 0x11, 0, 0, 0, 2, 1, 1, 0, 3, 0x22, 0x20, 0, 1};
    ASSERT_EQ(Load(bmp, rle4.Build()), ErrNone);
    EXPECT_EQ(Pixels(bmp), expected);
}

TEST(BmpReader, SmallHeadersAndOffsets)
{
    // A 12-byte core header is read as 12 bytes: a one-pixel file of 30
    // bytes loads (reading 36 header bytes would run past its end).
    BmpFile core;
    core.headerSize = 12;
    core.pixels = {0x10, 0x20, 0x30, 0};
    // 14 + 12 + 4 bytes. The assertion keeps the test honest about the size on which its point
    // depends.
    ASSERT_EQ(core.Build().size(), 30u);
    CBmp32 bmp(0, 0);
    ASSERT_EQ(Load(bmp, core.Build()), ErrNone);
    EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{0xFF302010u}));

    // A 240-byte header carries compression and colours used.
    BmpFile long240;
    long240.headerSize = 240;
    long240.bits = 8;
    long240.compression = kBmpCompressionRLE8;
    long240.coloursUsed = 2;
    long240.palette = {kRgbRed, kRgbGreen};
    // A run of one pixel with index 1, then end of bitmap. Green appears only if compression and
    // the three-byte palette entries are both read properly.
    long240.pixels = {1, 1, 0, 1};
    ASSERT_EQ(Load(bmp, long240.Build()), ErrNone);
    EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{kOpaque | kRgbGreen}));

    // Bytes between the palette and the pixels are skipped by the offset.
    BmpFile gap = Valid24();
    // Moves the pixels from offset 54 to 61. A reader that went straight on after the header would
    // take 0xCC bytes as the first pixels.
    gap.gap = 7;
    gap.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    ASSERT_EQ(Load(bmp, gap.Build()), ErrNone);
    EXPECT_EQ(Pixels(bmp), (std::vector<uint32_t>{0xFF090807u, 0xFF0C0B0Au, 0xFF030201u, 0xFF060504u}));
}

TEST(BmpReader, CutRowsKeepTheRowsRead)
{
    // One and a half of two rows: the bottom row is there, the error is the
    // stream's.
    Bytes file = ThreeByTwo(2).Build();
    // The file of 78 bytes is cut to 72: 54 of headers, a full row of 12 and half of the next.
    file.resize(file.size() - 6);
    CBmp32 bmp(0, 0);
    EXPECT_EQ(Load(bmp, file), ErrReadShort);
    ASSERT_EQ(bmp.Height(), 2);
    // The row stored first is the bottom one, Row(1). Row(0) was cut, and the test makes no claim
    // about its content.
    EXPECT_EQ(bmp.Row(1)[0], kOpaque | kRgbBlue);
}

TEST(BmpReader, AnyBytesGiveAPictureOrAnErrorCode)
{
    // Mutations of valid files (mt19937 is fully specified, so the same
    // everywhere): bytes changed, cut short. The sanitizers watch; a success
    // always comes with pixels.
    const BmpFile rle =
        Rle8File(5, 4, {0, kRgbRed, kRgbGreen, kRgbBlue}, {5, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 2, 1, 0, 0, 0, 1});
    // The same codes also work as RLE4, but split differently: the absolute run of three takes
    // just the bytes 1 and 2, and the 3, 0 after them turns into a run of three pixels that starts
    // at x = 3 and reaches past the width of 5.
    BmpFile rle4 = rle;
    rle4.bits = 4;
    rle4.compression = kBmpCompressionRLE4;
    BmpFile pal1;
    pal1.bits = 1;
    pal1.width = 9;
    pal1.height = 3;
    pal1.palette = {kRgbRed, kRgbBlue};
    // Nine pixels at 1 bit take 2 bytes, padded to 4, for three rows.
    pal1.pixels = Bytes(12, 0x5A);
    const Bytes seeds[] = {rle.Build(), rle4.Build(), pal1.Build(), ThreeByTwo(-2).Build()};
    std::mt19937 random(4242u);
    int32_t loaded = 0;
    for (int32_t trial = 0; trial < 2000; ++trial) {
        SCOPED_TRACE(trial);
        Bytes file = seeds[trial % 4];
        // One to four bytes are changed. About a third of the new values are from 0 to 3, which in
        // RLE data are escapes, their codes and short runs, so the decoder's special cases come up
        // more often than with evenly spread bytes.
        const int32_t changes = static_cast<int32_t>(1 + random() % 4);
        for (int32_t c = 0; c < changes; ++c)
            file[random() % file.size()] = static_cast<uint8_t>(random() % 3 == 0 ? random() % 4 : random());
        // About one file in four is cut, to any length from 0 up to one byte less than it had.
        if (random() % 4 == 0) file.resize(random() % file.size());
        CBmp32 bmp(0, 0);
        const int32_t error = Load(bmp, file);
        if (error == ErrNone) {
            ++loaded;
            EXPECT_GT(bmp.Width() * bmp.Height(), 0);
        }
    }
    // Both ways out are taken often: the mutations reach the rows.
    EXPECT_GT(loaded, 200);
    EXPECT_LT(loaded, 1800);
}

TEST(BmpReader, TargetsThatDoNotFitTheFile)
{
    CMemoryStream stream;
    Fill(stream, ThreeByTwo(2).Build());
    CBmpHeader header;
    CColourTable colours{};
    int32_t error = -1;
    ReadBmpHeader(stream, header, colours, error);
    ASSERT_EQ(error, ErrNone);
    uint32_t pixels[16] = {};
    auto* bits = reinterpret_cast<uint8_t*>(pixels);
    // The file is 3 x 2. This target is too narrow, the next one has a row too many, and shortRows
    // has the right size but 8 bytes a row where three 32-bit pixels need 12.
    const ImageRowLayout narrower{pfARGB8888, 8, 2, 2, 1};
    ReadBmpPixels(stream, header, colours, bits, narrower, error);
    EXPECT_EQ(error, ErrImageSizeMismatch);
    const ImageRowLayout higher{pfARGB8888, 12, 3, 3, 1};
    ReadBmpPixels(stream, header, colours, bits, higher, error);
    EXPECT_EQ(error, ErrImageSizeMismatch);
    const ImageRowLayout shortRows{pfARGB8888, 8, 3, 2, 1};
    ReadBmpPixels(stream, header, colours, bits, shortRows, error);
    EXPECT_EQ(error, ErrImageSizeMismatch);
    // None of the refused calls wrote to the target.
    EXPECT_EQ(pixels[0], 0u);
    // Into a palette format the conversion is refused with the exception.
    const ImageRowLayout indexed{pfIndexed8, 4, 3, 2, 1};
    EXPECT_EQ(ExceptionMessageOf([&] { ReadBmpPixels(stream, header, colours, bits, indexed, error); }),
              "Conversion not supported");
}

TEST(BmpReader, MemoryThatCannotBeHadIsAnErrorCode)
{
    const Bytes file = ThreeByTwo(2).Build();
    {
        // The bitmap section is refused.
        CMemoryStream stream;
        // Filling the stream comes before the refusal starts; otherwise the stream's own memory
        // could be what is refused, and not that of LoadBmp.
        Fill(stream, file);
        CBmp32 bmp(0, 0);
        ScopedHeapRefusal refusal(1);
        int32_t error = -1;
        bmp.LoadBmp(stream, error);
        EXPECT_EQ(error, ErrOutOfMemory);
        EXPECT_EQ(bmp.Width(), 0);
    }
    {
        // Sized already, so the scratch row is the first request.
        CMemoryStream stream;
        Fill(stream, file);
        // Already the size of the file, so LoadBmp gets by without a new bitmap section.
        CBmp32 bmp(3, 2);
        ScopedHeapRefusal refusal(1);
        int32_t error = -1;
        bmp.LoadBmp(stream, error);
        EXPECT_EQ(error, ErrOutOfMemory);
        // Confirms that the error came from a request that was really turned down.
        EXPECT_EQ(refusal.Refused(), 1);
    }
}

TEST(BmpReader, LoadBmpFile)
{
    TempDeviceRoot root;
    const Bytes file = ThreeByTwo(2).Build();
    root.MakeFile("GUI/Picture.bmp", std::string(file.begin(), file.end()));
    CBmp32 bmp(0, 0);
    int32_t error = -1;
    // The device path uses backslashes and differs in case from the file made above, so both have
    // to be resolved before the picture is found.
    bmp.LoadBmpFile("\\gui\\picture.bmp", error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(bmp.Width(), 3);

    CBmp32 missing(1, 1);
    missing.Fill(kMarker);
    missing.LoadBmpFile("\\GUI\\Missing.bmp", error);
    // error holds the success of the previous load, so this passes only if the failed call sets
    // it.
    EXPECT_NE(error, ErrNone);
    EXPECT_EQ(Pixels(missing), std::vector<uint32_t>{kMarker});
}

} // namespace
