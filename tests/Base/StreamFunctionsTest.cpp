// The typed stream functions: golden bytes of every writer, strings, short
// reads, signatures, StreamCopy's chunks and Extended80ToDouble against the
// machine's own 80-bit long double.
#include "QvLibC/Base/QvStreamFunctions.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Contents(const CMemoryStream& stream)
{
    // Takes the whole stream from its first byte, wherever the position stands, so a test can call
    // it right after writing.
    return Bytes(stream.Memory(), stream.Memory() + stream.GetSize());
}

void Fill(CMemoryStream& stream, const Bytes& bytes)
{
    int32_t error = 0;
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()), error);
    // Writing leaves the position at the end; without this rewind the first read of a test would
    // find no data.
    stream.Seek(0, kSeekFromStart, error);
}

// A memory stream that records its Read and Write counts and can be told to
// fail the n-th call of either.
class RecordingStream : public CMemoryStream {
public:
    int32_t Read(void* buffer, int32_t count, int32_t& error) override
    {
        // The count is recorded before the failure check, so calls are numbered from 1 and a
        // failing call is in the list too. On the failing call the base class is not reached, so
        // neither data nor position changes.
        reads.push_back(count);
        if (failReadAt == static_cast<int>(reads.size())) { error = ErrFileRead; return -1; }
        return CMemoryStream::Read(buffer, count, error);
    }
    int32_t Write(const void* buffer, int32_t count, int32_t& error) override
    {
        writes.push_back(count);
        if (failWriteAt == static_cast<int>(writes.size())) { error = ErrFileWrite; return -1; }
        return CMemoryStream::Write(buffer, count, error);
    }
    std::vector<int32_t> reads;
    std::vector<int32_t> writes;
    // 0 means that no call fails, because the list already holds at least one entry when it is
    // compared.
    int failReadAt = 0;
    int failWriteAt = 0;
};

} // namespace

TEST(StreamFunctions, GoldenBytesOfEveryWriter)
{
    struct Row {
        const char* name;
        // std::function is used because some rows capture the local values below, which a plain
        // function pointer could not do.
        std::function<bool(CStream&, int32_t&)> write;
        Bytes bytes;
    };
    // Eight different byte values, so that a swapped or repeated byte shows in the expected
    // result.
    const uint64_t u64 = 0x0102030405060708ull;
    const int64_t i64 = -2;
    const double one = 1.0;
    const Row rows[] = {
        {"write8_low_byte", [](CStream& s, int32_t& e) { return StreamWrite8(s, 0x1234, e); }, {0x34}},
        {"write8b_negative", [](CStream& s, int32_t& e) { return StreamWrite8b(s, -1, e); }, {0xFF}},
        {"write16_low_two", [](CStream& s, int32_t& e) { return StreamWrite16(s, 0xABCD1234u, e); }, {0x34, 0x12}},
        {"write16b_negative", [](CStream& s, int32_t& e) { return StreamWrite16b(s, -2, e); }, {0xFE, 0xFF}},
        {"write32", [](CStream& s, int32_t& e) { return StreamWrite32(s, 0x04000700u, e); },
         {0x00, 0x07, 0x00, 0x04}},
        {"write32b_min", [](CStream& s, int32_t& e) { return StreamWrite32b(s, INT32_MIN, e); },
         {0x00, 0x00, 0x00, 0x80}},
        // 1.5f = 0x3FC00000 (IEEE 754 single)
        {"write32c_float", [](CStream& s, int32_t& e) { return StreamWrite32c(s, 1.5f, e); },
         {0x00, 0x00, 0xC0, 0x3F}},
        {"write64", [&](CStream& s, int32_t& e) { return StreamWrite64(s, u64, e); },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"write64_signed", [&](CStream& s, int32_t& e) { return StreamWrite64(s, i64, e); },
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        // 1.0 = 0x3FF0000000000000 (IEEE 754 double)
        {"write64b_double", [&](CStream& s, int32_t& e) { return StreamWrite64b(s, one, e); },
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        // {6B29FC40-CA47-1067-B31D-00DD010662DA}: fields little-endian, Data4 as it stands
        {"write128_guid", [](CStream& s, int32_t& e) {
             const GUID g{0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};
             return StreamWrite128(s, g, e); },
         {0x40, 0xFC, 0x29, 0x6B, 0x47, 0xCA, 0x67, 0x10, 0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}},
        {"string", [](CStream& s, int32_t& e) { return StreamWriteString(s, "Ab\xE9", e); },
         {0x03, 0x00, 0x00, 0x00, 'A', 'b', 0xE9}},
        {"string_empty", [](CStream& s, int32_t& e) { return StreamWriteString(s, "", e); }, {0, 0, 0, 0}},
        {"short_string", [](CStream& s, int32_t& e) { return StreamWriteShortString(s, "wp", e); },
         {0x02, 'w', 'p'}},
        {"short_string_empty", [](CStream& s, int32_t& e) { return StreamWriteShortString(s, "", e); }, {0x00}},
        {"buffer", [](CStream& s, int32_t& e) { return StreamWriteBuffer(s, "\x01\x00\xFF", 3, e); },
         {0x01, 0x00, 0xFF}},
        {"buffer_empty", [](CStream& s, int32_t& e) { return StreamWriteBuffer(s, nullptr, 0, e); }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMemoryStream stream;
        // Starts at a value other than ErrNone, so the check below proves that a successful writer
        // sets the error itself.
        int32_t error = -1;
        EXPECT_TRUE(row.write(stream, error));
        EXPECT_EQ(error, ErrNone);
        EXPECT_EQ(Contents(stream), row.bytes);
    }
}

TEST(StreamFunctions, ReadersTakeTheSameBytesBack)
{
    CMemoryStream stream;
    // The 31 bytes are laid out in the order of the reads below: 1, 2, 4, 4, 4, 8 and 8 bytes. A
    // reader that takes too many or too few shifts the values after it, so one wrong size fails
    // several checks.
    Fill(stream, {0xFF, 0xFE, 0xFF, 0x00, 0x07, 0x00, 0x04, 0x00, 0x00, 0xC0, 0x3F, 0x02, 0x00, 0x00, 0x00,
                  0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x81, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF});
    int32_t error = -1;
    int8_t i8 = 0;
    int16_t i16 = 0;
    uint32_t u32 = 0;
    float f = 0;
    bool flag = false;
    uint64_t u64 = 0;
    double d = 0;
    EXPECT_TRUE(StreamRead8b(stream, i8, error));
    EXPECT_TRUE(StreamRead16(stream, i16, error));
    EXPECT_TRUE(StreamRead32(stream, u32, error));
    EXPECT_TRUE(StreamRead32c(stream, f, error));
    // The stored value is 2, not 1, so this shows that the flag is not read by comparing with 1.
    EXPECT_TRUE(StreamRead32d(stream, flag, error));
    EXPECT_TRUE(StreamRead64(stream, u64, error));
    EXPECT_TRUE(StreamRead64c(stream, d, error));
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(i8, -1);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u32, 0x04000700u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(flag);
    // The top byte 0x81 has its high bit set, which would show a sign extension or a lost upper
    // half.
    EXPECT_EQ(u64, 0x8102030405060708ull);
    EXPECT_EQ(d, -1.0);
}

TEST(StreamFunctions, ShortStringIsCutAt255)
{
    struct Row {
        const char* name;
        int32_t length;
        uint8_t lengthByte;
    };
    // The length is one byte, so 255 characters is the most it can tell. Of 300 characters the
    // first 255 are written, 256 bytes with the length; keeping only the low byte of 300 would
    // have stored 44.
    const Row rows[] = {{"300_cut", 300, 255}, {"255_whole", 255, 255}, {"254_whole", 254, 254}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CStr text;
        // The old content need not be kept, because the loop below fills every character.
        text.SetLength(row.length, CStr::Keep::No);
        for (int32_t i = 0; i < row.length; ++i) text.Buffer()[i] = static_cast<char>('a' + i % 26);
        CMemoryStream stream;
        int32_t error = -1;
        ASSERT_TRUE(StreamWriteShortString(stream, text, error));
        const Bytes bytes = Contents(stream);
        ASSERT_EQ(bytes.size(), 1u + row.lengthByte);
        EXPECT_EQ(bytes[0], row.lengthByte);
        EXPECT_EQ(std::memcmp(bytes.data() + 1, text.Text(), row.lengthByte), 0);
        stream.Seek(0, kSeekFromStart, error);
        CStr back;
        ASSERT_TRUE(StreamReadShortString(stream, back, error));
        // The cut is silent: the writer reports success, and the text that comes back is the
        // shortened one.
        EXPECT_EQ(back, text.Left(row.lengthByte));
    }
}

TEST(StreamFunctions, ReadStringChecksTheStoredLength)
{
    struct Row {
        const char* name;
        Bytes bytes;
        bool ok;
        int32_t error;
        const char* text;
    };
    // The stored length is compared with the bytes left after it. With "ab" left, a length of 3 is
    // refused and 2 is accepted. Four bytes of 0xFF are the length -1, refused as a format error
    // as well. Only when the length itself is incomplete is the error ErrReadShort.
    const Row rows[] = {
        {"max_int_length", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, false, ErrFileFormat, nullptr},
        {"negative_length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, false, ErrFileFormat, nullptr},
        {"one_more_than_left", {0x03, 0, 0, 0, 'a', 'b'}, false, ErrFileFormat, nullptr},
        {"exactly_left", {0x02, 0, 0, 0, 'a', 'b'}, true, ErrNone, "ab"},
        {"empty", {0, 0, 0, 0}, true, ErrNone, ""},
        {"length_cut_short", {0x02, 0}, false, ErrReadShort, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMemoryStream stream;
        Fill(stream, row.bytes);
        // Not empty at the start, so that the row with length 0 proves that the old text is
        // replaced.
        CStr text("old");
        int32_t error = -1;
        EXPECT_EQ(StreamReadString(stream, text, error), row.ok);
        EXPECT_EQ(error, row.error);
        if (row.text != nullptr) {
            EXPECT_EQ(text, row.text);
        }
        if (row.error == ErrFileFormat) {
            // A refused length leaves its four bytes consumed and none of the text, so the check
            // comes before any character is read.
            EXPECT_EQ(stream.GetPosition(), 4) << "just after the length";
        }
    }
}

TEST(StreamFunctions, TypedReadsOnShortDataFailWhileReadReturnsTheShortCount)
{
    CMemoryStream stream;
    // Two bytes are too few for the wider reads. Rows for narrower values seek first: from offset
    // 1 a 16-bit read finds one byte, and a short string finds the length 2 with no characters
    // behind it.
    Fill(stream, {0x01, 0x02});
    int32_t error = -1;
    uint8_t raw[4] = {};
    EXPECT_EQ(stream.Read(raw, 4, error), 2);
    EXPECT_EQ(error, ErrNone) << "Read keeps its contract: a short count, no error";

    struct Row {
        const char* name;
        std::function<bool(CStream&, int32_t&)> read;
    };
    const Row rows[] = {
        {"read16_from_one", [](CStream& s, int32_t& e) { int16_t v; s.Seek(1, kSeekFromStart, e); return StreamRead16(s, v, e); }},
        {"read32", [](CStream& s, int32_t& e) { uint32_t v; return StreamRead32(s, v, e); }},
        {"read32c", [](CStream& s, int32_t& e) { float v; return StreamRead32c(s, v, e); }},
        {"read32d", [](CStream& s, int32_t& e) { bool v; return StreamRead32d(s, v, e); }},
        {"read64b", [](CStream& s, int32_t& e) { int64_t v; return StreamRead64b(s, v, e); }},
        {"read64c", [](CStream& s, int32_t& e) { double v; return StreamRead64c(s, v, e); }},
        {"buffer", [](CStream& s, int32_t& e) { uint8_t b[3]; return StreamReadBuffer(s, b, 3, e); }},
        {"read8_at_end", [](CStream& s, int32_t& e) { uint8_t v; s.Seek(2, kSeekFromStart, e); return StreamRead8(s, v, e); }},
        {"short_string_bytes_missing", [](CStream& s, int32_t& e) { CStr t; s.Seek(1, kSeekFromStart, e); return StreamReadShortString(s, t, e); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        stream.Seek(0, kSeekFromStart, error);
        // Set after the seek, because Seek is handed the same variable and could overwrite the
        // marker.
        error = -1;
        EXPECT_FALSE(row.read(stream, error));
        EXPECT_EQ(error, ErrReadShort);
    }
}

TEST(StreamFunctions, SignatureMismatchAndShortSignature)
{
    struct Row {
        const char* name;
        Bytes bytes;
        int32_t error;
    };
    // The two failures stay distinct: a full signature with a wrong byte is ErrFileHeader, and too
    // few bytes are ErrReadShort.
    const Row rows[] = {
        {"match", {'Q', 'z', 'n', ' ', 'M', 'X', 'J', '2'}, ErrNone},
        {"one_byte_differs", {'Q', 'z', 'n', ' ', 'M', 'X', 'J', '3'}, ErrFileHeader},
        {"cut_short", {'Q', 'z', 'n'}, ErrReadShort},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMemoryStream stream;
        Fill(stream, row.bytes);
        int32_t error = -1;
        EXPECT_EQ(StreamReadSignature(stream, "Qzn MXJ2", 8, error), row.error == ErrNone);
        EXPECT_EQ(error, row.error);
    }
    CMemoryStream stream;
    int32_t error = -1;
    // The stream is empty, yet the error is not ErrReadShort, so the length 65 is refused before
    // the data counts. The literal is also much shorter than 65, so it must not be compared over
    // that length.
    EXPECT_FALSE(StreamReadSignature(stream, "x", 65, error));
    EXPECT_EQ(error, ErrFileHeader);
}

TEST(StreamFunctions, CopyWorksInChunksOf64KiB)
{
    struct Row {
        const char* name;
        int64_t count;
        std::vector<int32_t> chunks;
    };
    // A count of 0 makes no call at all. For 65537 bytes the second chunk asks for the 1 byte
    // left, not for another full chunk.
    const Row rows[] = {
        {"nothing", 0, {}},
        {"one_byte", 1, {1}},
        {"one_full_chunk", 65536, {65536}},
        {"one_more", 65537, {65536, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingStream source;
        Bytes bytes(static_cast<std::size_t>(row.count));
        // As 7 is odd, the pattern runs through all 256 byte values before it repeats.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
        Fill(source, bytes);
        // Leaves only the calls made by StreamCopy in the list.
        source.reads.clear();
        RecordingStream destination;
        int32_t error = -1;
        EXPECT_EQ(StreamCopy(destination, source, row.count, error), row.count);
        EXPECT_EQ(error, ErrNone);
        EXPECT_EQ(source.reads, row.chunks);
        EXPECT_EQ(destination.writes, row.chunks);
        EXPECT_EQ(Contents(destination), bytes);
    }
}

TEST(StreamFunctions, CopyStopsAtTheFirstFailure)
{
    struct Row {
        const char* name;
        int failReadAt;
        int failWriteAt;
        int64_t sourceBytes;
        int32_t error;
        int64_t copied;
    };
    // Each copy asks for 3 * 65536 = 196608 bytes. The 200000 byte sources are long enough, so
    // there only the planned failure can stop it. With 70000 bytes the second chunk finds 4464;
    // these are not written, and the result stays at the one whole chunk of 65536.
    const Row rows[] = {
        {"second_read_fails", 2, 0, 200000, ErrFileRead, 65536},
        {"first_write_fails", 0, 1, 200000, ErrFileWrite, 0},
        // A memory source that ends early must not let unread buffer bytes through.
        {"source_too_short", 0, 0, 70000, ErrReadShort, 65536},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingStream source;
        Fill(source, Bytes(static_cast<std::size_t>(row.sourceBytes), 0x5A));
        // The failing call is found by the length of this list, so it must be empty before the
        // copy for the call numbers to be right.
        source.reads.clear();
        source.failReadAt = row.failReadAt;
        RecordingStream destination;
        destination.failWriteAt = row.failWriteAt;
        int32_t error = -1;
        EXPECT_EQ(StreamCopy(destination, source, 3 * 65536, error), row.copied);
        EXPECT_EQ(error, row.error);
        // The returned count has to match what reached the destination, also after a failure.
        EXPECT_EQ(destination.GetSize(), row.copied);
    }
}

namespace {

// 10 bytes of an extended value.
Bytes Extended(uint64_t significand, uint16_t signAndExponent)
{
    Bytes bytes(10);
    // The significand comes first, then the 16 bits with sign and exponent. Copying the integers
    // as they lie in memory gives the little-endian layout on x86.
    std::memcpy(bytes.data(), &significand, 8);
    std::memcpy(bytes.data() + 8, &signAndExponent, 2);
    return bytes;
}

// The machine's own conversion: x86-64 long double is this 80-bit format.
// Rounding toward zero gives the truncation the conversion promises.
double LongDoubleOracle(const Bytes& bytes, int roundingMode)
{
    // Volatile keeps the compiler from working out the conversion in advance or moving it away
    // from the rounding mode set around it. Only 10 bytes are copied in; the rest of a long double
    // is padding.
    volatile long double value = 0;
    std::memcpy(const_cast<long double*>(&value), bytes.data(), 10);
    // The rounding mode belongs to the whole thread, so it is put back before any other arithmetic
    // runs.
    const int saved = std::fegetround();
    std::fesetround(roundingMode);
    volatile double result = static_cast<double>(value);
    std::fesetround(saved);
    return result;
}

// Values are compared as bits because == takes -0.0 and 0.0 as equal and never finds a NaN equal
// to itself.
uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

} // namespace

TEST(StreamFunctions, Extended80EdgeCases)
{
    struct Row {
        const char* name;
        uint64_t significand;
        uint16_t signAndExponent;
        uint64_t expectedBits;
    };
    // The exponent bias is 16383 here and 1023 in a double. So 17407 means 2^1024, just too large,
    // and 15360 means 2^-1023, a subnormal whose bit 51 is set. 15372 - 63 = 15309 means 2^-1074,
    // the last bit of a double; one less gives 0. The 63 fraction bits shrink to 52, so the low 11
    // are dropped: the payload 0xABC << 11 arrives as 0xABC, and 0x7FF vanishes where rounding to
    // nearest would carry.
    const Row rows[] = {
        {"one", 1ull << 63, 16383, Bits(1.0)},
        {"minus_one", 1ull << 63, 0x8000 | 16383, Bits(-1.0)},
        {"overflow_17407", 1ull << 63, 17407, Bits(std::numeric_limits<double>::infinity())},
        {"zero_exponent_keeps_sign", 0x1234, 0x8000, Bits(-0.0)},
        {"zero_exponent", 1ull << 63, 0, Bits(0.0)},
        {"subnormal_2_pow_minus_1023", 1ull << 63, 15360, 1ull << 51},
        {"smallest_subnormal", 1ull << 63, 15372 - 63, 1},
        {"below_smallest", 1ull << 63, 15372 - 64, 0},
        {"infinity", 1ull << 63, 32767, Bits(std::numeric_limits<double>::infinity())},
        {"minus_infinity", 1ull << 63, 0xFFFF, Bits(-std::numeric_limits<double>::infinity())},
        {"pseudo_infinity_no_integer_bit", 0, 32767, Bits(std::numeric_limits<double>::infinity())},
        {"nan_payload", (1ull << 63) | (1ull << 62) | (0xABCull << 11), 32767, 0x7FF8000000000ABCull},
        {"signalling_nan_made_quiet", (1ull << 63) | (1ull << 11), 32767, 0x7FF8000000000001ull},
        {"unnormal_integer_bit_ignored", 0, 16383, Bits(1.0)},
        {"largest_normal_exponent", ~0ull, 17406, 0x7FEFFFFFFFFFFFFFull},
        {"truncates_not_rounds", (1ull << 63) | 0x7FF, 16383, Bits(1.0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The temporary byte vector lives until the end of the whole expression, so the pointer
        // from data() is valid during the call.
        EXPECT_EQ(Bits(Extended80ToDouble(Extended(row.significand, row.signAndExponent).data())),
                  row.expectedBits);
    }
}

TEST(StreamFunctions, Extended80AgreesWithLongDouble)
{
    static_assert(std::numeric_limits<long double>::digits == 64, "x86 80-bit long double");
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        // The integer bit has to be set: the processor treats a value without it as invalid, while
        // the conversion ignores that bit, so the two would disagree.
        const uint64_t significand = random() | (1ull << 63);            // normalised
        const auto sign = static_cast<uint16_t>(random() & 0x8000);
        // Exponents across every branch, weighted towards the edges.
        const uint16_t exponents[] = {static_cast<uint16_t>(random() % 32768),
                                      static_cast<uint16_t>(15290 + random() % 140),
                                      static_cast<uint16_t>(17340 + random() % 140)};
        // The three ranges take turns: the full range, 15290 to 15429 around the subnormals and
        // the smallest normal (15361), and 17340 to 17479 around the overflow at 17407.
        const uint16_t e = exponents[i % 3];
        const Bytes bytes = Extended(significand, static_cast<uint16_t>(sign | e));
        const double ours = Extended80ToDouble(bytes.data());
        // Overflow gives infinity; rounding toward zero would give the
        // largest double, rounding to nearest gives infinity.
        const bool overflow = e >= 17407 && e < 32767;
        const double oracle = LongDoubleOracle(bytes, overflow ? FE_TONEAREST : FE_TOWARDZERO);
        // The shift drops the integer bit. What remains is the fraction: zero means infinity,
        // anything else a NaN.
        if (e == 32767 && (significand << 1) != 0) {
            ASSERT_TRUE(std::isnan(ours));
            ASSERT_EQ(Bits(ours), Bits(oracle)) << "NaN payload and sign";
        } else {
            ASSERT_EQ(Bits(ours), Bits(oracle)) << std::hex << significand << " e=" << std::dec << e;
        }
        ++compared;
    }
    EXPECT_EQ(compared, 200000);
}
