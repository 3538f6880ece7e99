// ScanlineCodecsTest.cpp: the row readers and writers of BMP, PCX and TGA
// files, through their tables.
//
// Rows are read from memory streams built here, byte by byte. Row buffers
// are vectors of exactly the room the reader is given, so AddressSanitizer
// reports any write past them.
#include "QvLibC/Graphics/QvScanlineCodecs.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Write leaves the stream position behind the last byte, so the Seek back to 0 is what lets a
// reader start at the first byte of the file.
void Fill(CMemoryStream& stream, const Bytes& bytes)
{
    int32_t error = 0;
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()), error);
    stream.Seek(0, kSeekFromStart, error);
}

// Reads `rows` rows of `pixels` pixels with the reader of `code`, each into
// `room` bytes; the rows one after another.
Bytes ReadRows(TScanlineCode code, const Bytes& file, int32_t rows, int32_t pixels, int32_t room,
               int32_t fileRowBytes, int32_t& error, int32_t& skip)
{
    CMemoryStream stream;
    Fill(stream, file);
    Bytes out;
    // Both are reset before the first row, so a caller may start with error = -1 to prove that it
    // gets set. The skip counter then lives across the rows of one call: a delta or an end of
    // bitmap met in one row can still blank pixels of later rows.
    skip = 0;
    error = 0;
    // The loop stops after the first failing row, but that row is still appended. Three rows of 6
    // bytes asked from a 12-byte file therefore give 18 bytes together with ErrReadShort.
    for (int32_t r = 0; r < rows && error == 0; ++r) {
        // 0xEE marks the bytes the reader leaves alone; expected rows contain it where nothing may
        // be written, as after a short file row or a truncated run.
        Bytes row(static_cast<std::size_t>(room), 0xEE);
        // The size of the row in the file comes before the room in the buffer. Both are int32_t,
        // so swapping them would compile and only show in rows where the two differ.
        ScanlineReaders[code](stream, row.data(), fileRowBytes, room, pixels, skip, error);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Short form for rows that take as many bytes in the file's row as in the buffer: room serves for
// both sizes and the final skip count is dropped.
Bytes ReadRows(TScanlineCode code, const Bytes& file, int32_t rows, int32_t pixels, int32_t room,
               int32_t& error)
{
    int32_t skip = 0;
    return ReadRows(code, file, rows, pixels, room, room, error, skip);
}

// Compares function addresses, since the tables are indexed by the code alone and a shifted entry
// would decode a format with another one's reader. The two PCX codes scPcxRLE and scPcxRLEOnePlane
// share one reader on purpose of the table, so equal entries are expected there.
TEST(ScanlineCodecs, TablesFollowTheCodes)
{
    EXPECT_EQ(ScanlineReaders[scBmp], &BmpReadScanline);
    EXPECT_EQ(ScanlineReaders[scBmpRLE4], &BmpReadScanlineRLE4);
    EXPECT_EQ(ScanlineReaders[scBmpRLE8], &BmpReadScanlineRLE8);
    EXPECT_EQ(ScanlineReaders[scPcxRLE], &PcxReadScanlineRLE);
    EXPECT_EQ(ScanlineReaders[scPcxRLEOnePlane], &PcxReadScanlineRLE);
    EXPECT_EQ(ScanlineReaders[scPcxRLE4], &PcxReadScanlineRLE4);
    EXPECT_EQ(ScanlineReaders[scPcxRLE24], &PcxReadScanlineRLE24);
    EXPECT_EQ(ScanlineReaders[scTga], &TgaReadScanlineRGB);
    EXPECT_EQ(ScanlineReaders[scTgaRLE32], &TgaReadScanlineRLE32);
    EXPECT_EQ(ScanlineWriters[scBmp], &BmpWriteScanline);
    EXPECT_EQ(ScanlineWriters[scBmpRLE8], &BmpWriteScanlineRLE8);
    EXPECT_EQ(ScanlineWriters[scPcxRLEOnePlane], &PcxWriteScanlineRLE);
}

TEST(ScanlineCodecs, UncompressedRowsSkipWhatDoesNotFit)
{
    // File rows of 6 bytes: with room for 4 the rest is skipped, so the next
    // row starts at the next file row.
    const Bytes file = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16};
    for (TScanlineCode code : {scBmp, scTga}) {
        SCOPED_TRACE(code);
        int32_t error = -1;
        int32_t skip = 0;
        // Each row takes 6 bytes from the file and keeps 4: 5 and 6 are passed over, and the
        // second row starts at 11 and not at 5.
        EXPECT_EQ(ReadRows(code, file, 2, 4, 4, 6, error, skip), (Bytes{1, 2, 3, 4, 11, 12, 13, 14}));
        EXPECT_EQ(error, ErrNone);
        // With more room than file bytes, only 6 bytes are stored and the last two keep their
        // 0xEE; the reader does not clear them.
        EXPECT_EQ(ReadRows(code, file, 2, 6, 8, 6, error, skip),
                  (Bytes{1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 11, 12, 13, 14, 15, 16, 0xEE, 0xEE}));
        // The 12 bytes hold two rows, so the third read finds nothing. Its untouched row still
        // counts towards the 18 bytes.
        EXPECT_EQ(ReadRows(code, file, 3, 6, 6, 6, error, skip).size(), 18u);
        EXPECT_EQ(error, ErrReadShort);
    }
}

// One encoded BMP file and the rows it must decode to. The number of rows may exceed what the file
// encodes, because an end of bitmap has to blank the rows after it without reading further.
struct RleRow {
    const char* name;
    TScanlineCode code;
    int32_t pixels;
    int32_t rows;
    Bytes file;
    Bytes expected;          // the rows, room = (pixels x bits + 7) / 8 bytes each
    int32_t error;
};

// Rows of 6 pixels (RLE8: 6 bytes; RLE4: 3 bytes).
const std::vector<RleRow>& RleRows()
{
    // The rows show the escapes after a 0 byte: 0 ends the line, 1 ends the bitmap, 2 is a delta,
    // and 3 or more is an absolute run padded to an even length. In the delta 3,1 case, 3 pixels
    // plus one row of 6 make 9 to skip: the first row uses 6, the second starts with the other 3
    // and then gets 7, 7. In the cut cases the surplus pixels are dropped, yet their bytes and the
    // end of line are consumed, so the next row starts in step.
    static const std::vector<RleRow> rows = {
        {"rle8_runs_and_end_of_line", scBmpRLE8, 6, 2, {3, 5, 2, 7, 0, 0, 6, 1, 0, 0},
         {5, 5, 5, 7, 7, 0, 1, 1, 1, 1, 1, 1}, ErrNone},
        {"rle8_absolute_run_with_pad", scBmpRLE8, 6, 1, {0, 3, 9, 8, 7, 0, 3, 4, 0, 0},
         {9, 8, 7, 4, 4, 4}, ErrNone},
        {"rle8_end_of_bitmap_on_second_row", scBmpRLE8, 6, 4, {6, 1, 0, 0, 2, 9, 0, 1},
         {1, 1, 1, 1, 1, 1, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ErrNone},
        {"rle8_delta_3_1_skips_three_pixels_and_a_row", scBmpRLE8, 6, 3, {0, 2, 3, 1, 2, 7, 0, 0, 6, 4, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 0, 4, 4, 4, 4, 4, 4}, ErrNone},
        {"rle8_delta_within_the_row", scBmpRLE8, 6, 1, {1, 3, 0, 2, 2, 0, 1, 5, 0, 0}, {3, 0, 0, 5, 0, 0},
         ErrNone},
        {"rle8_run_past_the_row_is_cut", scBmpRLE8, 6, 2, {255, 7, 0, 0, 1, 2, 0, 0},
         {7, 7, 7, 7, 7, 7, 2, 0, 0, 0, 0, 0}, ErrNone},
        {"rle8_absolute_run_past_the_row_is_cut", scBmpRLE8, 6, 2,
         {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 1, 6, 0, 0}, {1, 2, 3, 4, 5, 6, 6, 0, 0, 0, 0, 0}, ErrNone},
        {"rle8_truncated", scBmpRLE8, 6, 1, {3, 5, 2}, {5, 5, 5, 0xEE, 0xEE, 0xEE}, ErrReadShort},
        {"rle4_run_alternates_halves", scBmpRLE4, 6, 1, {5, 0xAB, 0, 0}, {0xAB, 0xAB, 0xA0}, ErrNone},
        {"rle4_absolute_five_pixels_three_bytes_and_pad", scBmpRLE4, 6, 1, {0, 5, 0x12, 0x34, 0x50, 0, 1, 0xF0, 0, 0},
         {0x12, 0x34, 0x5F}, ErrNone},
        {"rle4_absolute_seven_pixels_four_bytes", scBmpRLE4, 8, 1, {0, 7, 0x12, 0x34, 0x56, 0x70, 1, 0x90, 0, 0},
         {0x12, 0x34, 0x56, 0x79}, ErrNone},
        {"rle4_end_of_line_zeroes_the_rest", scBmpRLE4, 6, 2, {2, 0x77, 0, 0, 6, 0x12, 0, 0},
         {0x77, 0x00, 0x00, 0x12, 0x12, 0x12}, ErrNone},
        {"rle4_delta_and_end_of_bitmap", scBmpRLE4, 6, 3, {0, 2, 4, 0, 2, 0x99, 0, 1},
         {0x00, 0x00, 0x99, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, ErrNone},
        // The last byte's low half is no pixel of the row: left as it was.
        {"rle4_run_past_the_row_is_cut", scBmpRLE4, 5, 1, {200, 0x34, 0, 0}, {0x34, 0x34, 0x3E}, ErrNone},
    };
    return rows;
}

TEST(ScanlineCodecs, BmpRunLengthRows)
{
    for (const RleRow& row : RleRows()) {
        SCOPED_TRACE(row.name);
        const int32_t bits = row.code == scBmpRLE8 ? 8 : 4;
        // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits, and (20 + 7) / 8 = 3 bytes,
        // the last one half used.
        const int32_t room = (row.pixels * bits + 7) / 8;
        int32_t error = -1;
        int32_t skip = 0;
        EXPECT_EQ(ReadRows(row.code, row.file, row.rows, row.pixels, room, room, error, skip), row.expected);
        EXPECT_EQ(error, row.error);
    }
}

TEST(ScanlineCodecs, RunLengthRowsSurviveAnyBytes)
{
    // Random files (mt19937 is fully specified, so the bytes are the same
    // everywhere): every read ends, writes stay in the row (the sanitizer
    // watches), and the skip counter never goes negative.
    std::mt19937 random(20240611u);
    for (int32_t trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        // Lengths run from 0 to 199, so an empty file is among the possible inputs.
        Bytes file(random() % 200);
        // About one byte in five is forced into 0 to 3. Uniform bytes would seldom form the
        // escapes 0 0, 0 1 and 0 2, and those are the paths that move the skip counter.
        for (uint8_t& b : file) b = static_cast<uint8_t>(random() % 5 == 0 ? random() % 4 : random());
        const auto code = trial % 2 == 0 ? scBmpRLE8 : scBmpRLE4;
        const int32_t pixels = static_cast<int32_t>(1 + random() % 40);
        // Two RLE4 pixels share a byte and an odd one needs a byte of its own: 7 pixels take 4
        // bytes.
        const int32_t room = code == scBmpRLE8 ? pixels : (pixels + 1) / 2;
        int32_t error = 0;
        int32_t skip = 0;
        ReadRows(code, file, 8, pixels, room, room, error, skip);
        EXPECT_GE(skip, 0);
        // Running out of bytes is a normal end for a random file; an error other than ErrReadShort
        // is not.
        EXPECT_TRUE(error == ErrNone || error == ErrReadShort) << error;
    }
}

TEST(ScanlineCodecs, PcxRows)
{
    struct Row {
        const char* name;
        TScanlineCode code;
        // Decoded bytes of one row over its planes together: 4 planes of 2 bytes give 8, 3 planes
        // of 2 bytes give 6.
        int32_t fileRowBytes;
        int32_t pixels;
        int32_t room;
        Bytes file;
        Bytes expected;
    };
    // A byte with its two top bits set is a run whose low six bits are the count: C3 repeats the
    // next byte 3 times, C0 consumes its value and stores nothing, and FF means 63, cut here to 3.
    // In the three-plane row, pixel 0 gathers the first byte of each plane and is stored as blue,
    // green, red: 5, 3, 1.
    const Row rows[] = {
        {"run_C3_05_gives_three_fives", scPcxRLE, 4, 4, 4, {0xC3, 0x05, 0x09}, {5, 5, 5, 9}},
        {"C0_gives_nothing", scPcxRLE, 2, 2, 2, {0xC0, 0x77, 0x01, 0x02}, {1, 2}},
        {"run_cut_at_the_row_end", scPcxRLEOnePlane, 3, 3, 3, {0xFF, 0x04, 0x01}, {4, 4, 4}},
        {"fewer_wanted_bytes_decode_the_whole_row", scPcxRLE, 4, 2, 2, {0xC4, 0x06, 0x08}, {6, 6}},
        // Planes of two bytes: plane 0 {0x80, 0x01}, plane 1 {0x00, 0xFF},
        // plane 2 {0, 0}, plane 3 {0xFF, 0x00}. Pixel 0 has bits 0 and 3
        // (9), pixels 1 to 7 bit 3 (8), pixels 8 to 14 bit 1 (2), pixel 15
        // bits 0 and 1 (3).
        // (0xFF is written as the run C1 FF.)
        {"four_bit_planes", scPcxRLE4, 8, 16, 8, {0x80, 0x01, 0x00, 0xC1, 0xFF, 0xC2, 0x00, 0xC1, 0xFF, 0x00},
         {0x98, 0x88, 0x88, 0x88, 0x22, 0x22, 0x22, 0x23}},
        // Planes red {1, 2}, green {3, 4}, blue {5, 6}.
        {"three_colour_planes", scPcxRLE24, 6, 2, 6, {1, 2, 3, 4, 5, 6}, {5, 3, 1, 6, 4, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t error = -1;
        int32_t skip = 0;
        EXPECT_EQ(ReadRows(row.code, row.file, 1, row.pixels, row.room, row.fileRowBytes, error, skip),
                  row.expected);
        EXPECT_EQ(error, ErrNone);
    }
}

TEST(ScanlineCodecs, TgaRunLengthRows)
{
    struct Row {
        const char* name;
        TScanlineCode code;
        int32_t pixels;
        int32_t rows;
        Bytes file;
        Bytes expected;
    };
    // The top bit of a packet byte selects a run, and the low seven bits hold the count minus one:
    // 82 is a run of 3, 01 is 2 raw pixels, 80 is a run of 1. FF is a run of 128 pixels; a row of
    // 1 keeps the first, and the next row starts at the following packet, 00.
    const Row rows[] = {
        {"run_82_07_gives_three_sevens", scTgaRLE8, 3, 1, {0x82, 0x07}, {7, 7, 7}},
        {"raw_01_copies_two_pixels", scTgaRLE8, 3, 1, {0x01, 0x0A, 0x0B, 0x80, 0x0C}, {0x0A, 0x0B, 0x0C}},
        // A raw packet of 3 pixels into a row of 2: the third is read and
        // dropped, the next row starts after it.
        {"raw_packet_past_the_row", scTgaRLE16, 2, 2, {0x02, 1, 1, 2, 2, 3, 3, 0x81, 4, 4},
         {1, 1, 2, 2, 4, 4, 4, 4}},
        {"run_packet_past_the_row", scTgaRLE24, 1, 2, {0xFF, 1, 2, 3, 0x00, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"thirty_two_bit_pixels", scTgaRLE32, 2, 1, {0x81, 1, 2, 3, 4}, {1, 2, 3, 4, 1, 2, 3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Relies on the codes from scTgaRLE8 to scTgaRLE32 being consecutive and in order of
        // depth: scTgaRLE24 is two after scTgaRLE8 and gives 3 bytes. Inserting a code between
        // them would break the room computed below.
        const int32_t pixelBytes = row.code - scTgaRLE8 + 1;
        int32_t error = -1;
        EXPECT_EQ(ReadRows(row.code, row.file, row.rows, row.pixels, row.pixels * pixelBytes, error), row.expected);
        EXPECT_EQ(error, ErrNone);
    }
}

// Encodes one row into an empty stream and copies out what was written, so the bytes outlive the
// stream. The start value -1 makes the test fail if a writer never sets the error.
Bytes Written(TScanlineCode code, const Bytes& row, int32_t fileRowBytes)
{
    CMemoryStream stream;
    int32_t error = -1;
    ScanlineWriters[code](stream, row.data(), static_cast<int32_t>(row.size()), fileRowBytes, error);
    EXPECT_EQ(error, ErrNone);
    return Bytes(stream.Memory(), stream.Memory() + stream.GetSize());
}

TEST(ScanlineCodecs, BmpWriters)
{
    // The uncompressed writer always produces fileRowBytes bytes: a shorter row is filled with
    // zeros, a longer one is cut.
    EXPECT_EQ(Written(scBmp, {1, 2, 3}, 4), (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(Written(scBmp, {1, 2, 3, 4, 5}, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Written(scBmp, {}, 300).size(), 300u);

    struct Row { const char* name; Bytes row; Bytes expected; };
    // A stretch of unequal bytes needs at least 3, because 0 followed by 0, 1 or 2 is an escape.
    // The lone 1 in {1, 2, 2, 2} is therefore written as a run of one, 1 1. An odd stretch gets a
    // pad byte, which is the first 0 after 1 2 3; the last two zeros end the line.
    const Row rows[] = {
        {"four_equal_bytes", {5, 5, 5, 5}, {4, 5, 0, 0}},
        {"three_different_bytes", {1, 2, 3}, {0, 3, 1, 2, 3, 0, 0, 0}},
        {"last_byte_alone", {1, 1, 2}, {2, 1, 1, 2, 0, 0}},
        {"short_stretches_as_runs_of_one", {1, 2, 2, 2}, {1, 1, 3, 2, 0, 0}},
        {"stretch_ends_before_three_equal", {1, 2, 3, 4, 7, 7, 7}, {0, 4, 1, 2, 3, 4, 3, 7, 0, 0}},
        {"two_equal_stay_in_the_stretch", {1, 2, 2, 3}, {0, 4, 1, 2, 2, 3, 0, 0}},
        {"empty_row", {}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Written(scBmpRLE8, row.row, 0), row.expected);
    }
    // Runs and stretches stop at 255 bytes.
    const Bytes run(300, 9);
    EXPECT_EQ(Written(scBmpRLE8, run, 0), (Bytes{255, 9, 45, 9, 0, 0}));
    Bytes stretch(256);
    for (std::size_t i = 0; i < stretch.size(); ++i) stretch[i] = static_cast<uint8_t>(i);
    const Bytes encoded = Written(scBmpRLE8, stretch, 0);
    // Escape and count, 255 bytes, one pad byte because 255 is odd, a run of one for the last
    // byte, and the end of line: 262 in all. It is an ASSERT since the lines below index up to
    // 259.
    ASSERT_EQ(encoded.size(), 2u + 255u + 1u + 2u + 2u);
    EXPECT_EQ(encoded[0], 0);
    EXPECT_EQ(encoded[1], 255);
    EXPECT_EQ(encoded[258], 1);          // the last byte on its own
    EXPECT_EQ(encoded[259], 255);
}

TEST(ScanlineCodecs, RunLengthWriterAndReaderAgree)
{
    std::mt19937 random(7u);
    for (int32_t trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        // Lengths of 1 to 600 also cross the 255-byte limit of a single run or stretch.
        Bytes row(1 + random() % 600);
        // About half of the bytes become 1 (a third directly, a quarter of the rest by chance),
        // which mixes runs with short stretches. With no value above 3, a byte left at 0xEE by the
        // reader cannot pass for a decoded one.
        for (uint8_t& b : row) b = static_cast<uint8_t>(random() % 3 == 0 ? 1 : random() % 4);
        const Bytes file = Written(scBmpRLE8, row, 0);
        int32_t error = -1;
        const int32_t pixels = static_cast<int32_t>(row.size());
        EXPECT_EQ(ReadRows(scBmpRLE8, file, 1, pixels, pixels, error), row);
        EXPECT_EQ(error, ErrNone);
    }
}

TEST(ScanlineCodecs, WritersNotImplementedThrowTheirName)
{
    const TScanlineCode codes[] = {scBmpRLE4, scPcxRLE, scPcxRLE4, scPcxRLEOnePlane, scPcxRLE24,
                                   scTga,     scTgaRLE8, scTgaRLE16, scTgaRLE24, scTgaRLE32};
    // Paired with codes by index, so both lists must change together. The messages name the
    // function and not the code, which is why scPcxRLE and scPcxRLEOnePlane expect the same text.
    const char* const messages[] = {
        "BmpWriteScanlineRLE4: not implemented", "PcxWriteScanlineRLE: not implemented",
        "PcxWriteScanlineRLE4: not implemented", "PcxWriteScanlineRLE: not implemented",
        "PcxWriteScanlineRLE24: not implemented", "TgaWriteScanlineRGB: not implemented",
        "TgaWriteScanlineRLE8: not implemented", "TgaWriteScanlineRLE16: not implemented",
        "TgaWriteScanlineRLE24: not implemented", "TgaWriteScanlineRLE32: not implemented",
    };
    for (std::size_t i = 0; i < std::size(codes); ++i) {
        SCOPED_TRACE(messages[i]);
        CMemoryStream stream;
        const uint8_t row[4] = {1, 2, 3, 4};
        int32_t error = 0;
        EXPECT_EQ(ExceptionMessageOf([&] { ScanlineWriters[codes[i]](stream, row, 4, 4, error); }), messages[i]);
        // The throw must come before any output, so the stream stays empty.
        EXPECT_EQ(stream.GetSize(), 0);
    }
}

} // namespace
