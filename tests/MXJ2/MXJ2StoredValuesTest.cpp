// Stored dates and texts of chart headers, and the layout-4 name block.
#include "QvLibC/MXJ2/QvMXJ2StoredValues.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/MXJ2/QvMXJ2File.h"
#include "QvLibC/MXJ2/QvMXJ2NameRecord.h"
#include "tests/MXJ2/MXJ2FileBytes.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks the stored-value readers and writers against bytes assembled here by hand, so that a
// mistake shared by a reader and its writer would still show. Successful cases write to a memory
// stream, compare its contents, rewind it and read the values back in the order written. Failing
// cases load malformed bytes and expect a particular error code. The name block tests add framing
// around the same values and check what a failed read leaves behind.
std::vector<uint8_t> Contents(const CMemoryStream& stream)
{
    return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.GetSize());
}

// The scrambler's rule written out: byte i XOR low byte of (key + 1 + i).
std::vector<uint8_t> Scrambled(const std::string& text, int32_t key)
{
    std::vector<uint8_t> out;
    // Runs over the string's size, so zero bytes are scrambled too. With key 0xB6 the first mask
    // is 0xB7, and '2' (0x32) becomes 0x85.
    for (size_t i = 0; i < text.size(); ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(text[i]) ^ static_cast<uint8_t>(key + 1 + i)));
    return out;
}

// Lays out 9 bytes: year, five single-byte parts, milliseconds. Nothing is checked, so month 13 or
// hour 24 can be stored.
std::vector<uint8_t> DateTimeBytes(uint16_t y, uint8_t mo, uint8_t d, uint8_t h, uint8_t mi, uint8_t s, uint16_t ms)
{
    std::vector<uint8_t> b;
    PutU16(b, y);
    for (const uint8_t part : {mo, d, h, mi, s}) b.push_back(part);
    PutU16(b, ms);
    return b;
}

} // namespace

TEST(MXJ2StoredValues, DateTimesRoundTrip)
{
    struct Row {
        const char* name;
        uint16_t y, mo, d, h, mi, s, ms;
    };
    const Row rows[] = {
        {"day_zero", 1899, 12, 30, 0, 0, 0, 0},
        {"ordinary", 2007, 3, 4, 12, 34, 56, 789},
        {"first_day", 1, 1, 1, 0, 0, 0, 0},
        {"last_millisecond", 9999, 12, 31, 23, 59, 59, 999},
        {"leap_day", 2000, 2, 29, 6, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DateTime value = 0;
        ASSERT_TRUE(TryEncodeDateTime(row.y, row.mo, row.d, row.h, row.mi, row.s, row.ms, value));
        CMemoryStream stream;
        int32_t error = -1;
        ASSERT_TRUE(WriteMXJ2DateTime(stream, value, error));
        // Must come before the next two writes, because Contents returns the whole stream and
        // would include their bytes.
        EXPECT_EQ(Contents(stream), DateTimeBytes(row.y, static_cast<uint8_t>(row.mo), static_cast<uint8_t>(row.d),
                                                  static_cast<uint8_t>(row.h), static_cast<uint8_t>(row.mi),
                                                  static_cast<uint8_t>(row.s), row.ms));
        // Both date-only forms get the full value, time of day included, to show that they store
        // just the day.
        ASSERT_TRUE(WriteMXJ2Date(stream, value, error));
        ASSERT_TRUE(WriteMXJ2Layout3Date(stream, 0x41, value, error));
        // The three values lie back to back, so after this rewind they have to be read in the
        // order they were written.
        stream.Seek(0, kSeekFromStart, error);
        DateTime back = -1, date = -1, date3 = -1;
        ASSERT_TRUE(ReadMXJ2DateTime(stream, back, error));
        ASSERT_TRUE(ReadMXJ2Date(stream, date, error));
        ASSERT_TRUE(ReadMXJ2Layout3Date(stream, 0x41, date3, error));
        EXPECT_EQ(back, value);
        DateTime wholeDay = 0;
        // The expected date has no time part: 2007-03-04 12:34:56.789 must come back from both
        // date forms as the start of 2007-03-04.
        ASSERT_TRUE(TryEncodeDate(row.y, row.mo, row.d, wholeDay));
        EXPECT_EQ(date, wholeDay);
        EXPECT_EQ(date3, wholeDay);
    }
}

TEST(MXJ2StoredValues, InvalidDateTimesAreFormatErrors)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t error;
    };
    // Each of the first seven rows spoils one part and keeps the others valid, so the error can
    // come only from that part. The last row supplies 5 of the 9 bytes and must report a short
    // read instead of a format error.
    const Row rows[] = {
        {"month_13", DateTimeBytes(2007, 13, 1, 0, 0, 0, 0), ErrFileFormat},
        {"day_0", DateTimeBytes(2007, 1, 0, 0, 0, 0, 0), ErrFileFormat},
        {"february_30", DateTimeBytes(2007, 2, 30, 0, 0, 0, 0), ErrFileFormat},
        {"year_0", DateTimeBytes(0, 1, 1, 0, 0, 0, 0), ErrFileFormat},
        {"hour_24", DateTimeBytes(2007, 1, 1, 24, 0, 0, 0), ErrFileFormat},
        {"minute_60", DateTimeBytes(2007, 1, 1, 0, 60, 0, 0), ErrFileFormat},
        {"millisecond_1000", DateTimeBytes(2007, 1, 1, 0, 0, 0, 1000), ErrFileFormat},
        {"cut_short", {0xD7, 0x07, 1, 1, 0}, ErrReadShort},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMemoryStream stream;
        LoadStream(stream, row.bytes);
        int32_t error = -1;
        stream.Seek(0, kSeekFromStart, error);
        DateTime value = 0;
        EXPECT_FALSE(ReadMXJ2DateTime(stream, value, error));
        EXPECT_EQ(error, row.error);
    }
}

TEST(MXJ2StoredValues, Layout3Dates)
{
    struct Row {
        const char* name;
        std::string text;        // before scrambling, 8 bytes
        int32_t error;
        uint16_t y, m, d;
    };
    // The explicit length 8 keeps the zero bytes; built from the literal alone, the string would
    // end after "2007" and the row would test a short read.
    const Row rows[] = {
        {"ordinary", "20070304", ErrNone, 2007, 3, 4},
        {"leading_zeros", "00010101", ErrNone, 1, 1, 1},
        {"zero_byte_ends_early", std::string("2007\0\0\0\0", 8), ErrFileFormat, 0, 0, 0},
        {"not_digits", "2007-3-4", ErrFileFormat, 0, 0, 0},
        {"invalid_day", "20070230", ErrFileFormat, 0, 0, 0},
        {"all_zero_bytes", std::string(8, '\0'), ErrFileFormat, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMemoryStream stream;
        LoadStream(stream, Scrambled(row.text, 0xB6));
        int32_t error = -1;
        stream.Seek(0, kSeekFromStart, error);
        DateTime value = 0;
        // The return value is not tested here; the rows are told apart by the error code.
        ReadMXJ2Layout3Date(stream, 0xB6, value, error);
        EXPECT_EQ(error, row.error);
        // Failing rows carry 0, 0, 0 as their date, which is no valid day to encode, so the value
        // is compared on success only.
        if (row.error == ErrNone) {
            EXPECT_EQ(value, EncodeDate(row.y, row.m, row.d));
        }
    }
}

TEST(MXJ2StoredValues, ScrambledStrings)
{
    CMemoryStream stream;
    int32_t error = -1;
    ASSERT_TRUE(WriteMXJ2ScrambledString(stream, 0xF1, CStr("Texel \xE9"), error));
    // The length is stored unscrambled, low byte first. It counts 7 bytes: five letters, a space
    // and the single byte 0xE9.
    std::vector<uint8_t> expected = {7, 0, 0, 0};
    // Scrambling starts anew at the first text byte, not at the length: 'T' (0x54) XOR 0xF2 gives
    // 0xA6.
    const std::vector<uint8_t> body = Scrambled("Texel \xE9", 0xF1);
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(Contents(stream), expected);
    stream.Seek(0, kSeekFromStart, error);
    CStr text;
    ASSERT_TRUE(ReadMXJ2ScrambledString(stream, 0xF1, text, error));
    EXPECT_EQ(text, "Texel \xE9");
}

TEST(MXJ2NameRecord, BlockRoundTripAndFailures)
{
    CMXJ2NameRecord record;
    record.Text = "Marsdiep";
    // A quarter of a day is 06:00, a whole number of milliseconds, so the exact comparison after
    // reading is fair.
    record.FirstTime = EncodeDate(2007, 1, 2) + 0.25;
    record.SecondTime = 0.0;
    record.ThirdTime = EncodeDate(2026, 12, 16);
    CMemoryStream file;
    int32_t error = -1;
    WriteMXJ2NameBlock(file, record, error);
    ASSERT_EQ(error, ErrNone);
    // Length prefix, eight letters of "Marsdiep", three 9-byte date-times and the 4 bytes framing
    // adds: 43 in total.
    ASSERT_EQ(file.GetSize(), 4 + 8 + 3 * 9 + 4);

    CMXJ2NameRecord back;
    uint32_t warnings = 0;
    ReadMXJ2NameBlock(file, {0, static_cast<uint64_t>(file.GetSize())}, back, warnings, error);
    ASSERT_EQ(error, ErrNone);
    EXPECT_EQ(back.Text, "Marsdiep");
    EXPECT_EQ(back.FirstTime, record.FirstTime);
    EXPECT_EQ(back.SecondTime, 0.0);
    EXPECT_EQ(back.ThirdTime, record.ThirdTime);
    EXPECT_EQ(warnings, 0u);

    // One block short of its last date-time: the text and first times stay.
    CMXJ2NameRecord shortRecord;
    // Holds the text and just the first of the three date-times: 5 + 9 = 14 bytes, where a
    // complete payload would need 32.
    CMemoryStream source;
    int32_t e = 0;
    StreamWriteString(source, CStr("x"), e);
    WriteMXJ2DateTime(source, record.FirstTime, e);
    CMemoryStream shortFile;
    // Framing the short payload properly gives it a matching checksum, so the read gets as far as
    // the missing fields and fails there.
    WriteMXJ2Block(shortFile, source, e);
    ReadMXJ2NameBlock(shortFile, {0, static_cast<uint64_t>(shortFile.GetSize())}, shortRecord, warnings, error);
    EXPECT_EQ(error, ErrReadShort);
    // The reader fills the record as it goes and does not clear it on failure, so values read
    // before the end of the data must still be present.
    EXPECT_EQ(shortRecord.Text, "x");
    EXPECT_EQ(shortRecord.FirstTime, record.FirstTime);
}
