// Windows-1252 conversions, checked against glibc's iconv "CP1252" table as
// an independent oracle.
#include "platform/CodePage.h"

#include <iconv.h>

#include <gtest/gtest.h>

namespace {

// The code points glibc's CP1252 gives for one byte; false when undefined.
bool IconvCp1252(unsigned char byte, char16_t& unit)
{
    // The target encoding comes first. Naming the byte order keeps iconv from writing a byte order
    // mark, so one character gives exactly two bytes.
    iconv_t cd = iconv_open("UTF-16LE", "CP1252");
    // A missing converter looks like an undefined byte here, but the count of 251 in the test
    // below would then fail.
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1) || outLeft != 2) return false;
    // The low byte comes first: 0x80 gives AC 20, which becomes 0x20AC.
    unit = static_cast<char16_t>(out[0] | (out[1] << 8));
    return true;
}

TEST(CodePage, EveryDefinedByteMatchesIconvAndRoundTrips)
{
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const auto byte = static_cast<unsigned char>(b);
        const char16_t unit = platform::Cp1252ToUtf16(byte);
        char16_t expected = 0;
        if (IconvCp1252(byte, expected)) {
            ++defined;
            EXPECT_EQ(unit, expected);
        } else {
            EXPECT_EQ(unit, static_cast<char16_t>(b)) << "undefined bytes map to C1 controls";
        }
        unsigned char back = 0;
        // Undefined bytes must survive the round trip too: 0x81 becomes U+0081 and then 0x81
        // again.
        ASSERT_TRUE(platform::Utf16ToCp1252(unit, back));
        EXPECT_EQ(back, byte);
    }
    EXPECT_EQ(defined, 251);    // 256 minus 0x81, 0x8D, 0x8F, 0x90, 0x9D
}

TEST(CodePage, Utf8Boundary)
{
    struct Row { const char* name; std::string utf8; std::string cp1252; };
    // Literals such as "\xA7" "ais" are split because the 'a' would otherwise be read as another
    // hex digit. A valid character without an equivalent gives one '?' for all its bytes, while
    // the overlong pair gives one for each byte.
    const Row rows[] = {
        {"ascii", "Track (2).trk", "Track (2).trk"},
        {"latin1", "Fran\xC3\xA7" "ais", "Fran\xE7" "ais"},
        {"degree_and_euro", "12\xC2\xB0 \xE2\x82\xAC", "12\xB0 \x80"},
        {"unmappable_cjk", "a\xE6\x97\xA5z", "a?z"},
        {"astral", "\xF0\x9F\x98\x80", "?"},
        {"truncated_sequence", "ab\xC3", "ab?"},
        {"stray_continuation", "\x80x", "?x"},
        {"overlong_slash", "\xC0\xAF", "??"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::Utf8ToCp1252(row.utf8), row.cp1252);
    }
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(one)), one) << b;
    }
}

TEST(CodePage, CaseMappingIsIndependentOfTheHostLocale)
{
    struct Row { unsigned char lower, upper; };
    // Most pairs lie 0x20 apart, as 0xE9 and 0xC9 do. 0xFF does not: 0xFF - 0x20 is 0xDF, which is
    // ß, so its capital 0x9F needs a case of its own.
    const Row rows[] = {{'a', 'A'}, {'z', 'Z'}, {0xE9, 0xC9}, {0xE7, 0xC7}, {0x9A, 0x8A},
                        {0xFF, 0x9F}, {0xFE, 0xDE}};
    for (const Row& row : rows) {
        EXPECT_EQ(platform::Cp1252ToUpper(row.lower), row.upper);
        EXPECT_EQ(platform::Cp1252ToLower(row.upper), row.lower);
    }
    // 0xF7 and 0xD7 are also 0x20 apart and sit among the letters, so a plain range rule would
    // turn ÷ into ×.
    const unsigned char unchanged[] = {'1', '_', 0xDF, 0xB5, 0xF7, 0xD7};   // digits, ß, µ, ÷, ×
    for (unsigned char fixed : unchanged) {
        EXPECT_EQ(platform::Cp1252ToUpper(fixed), fixed);
        EXPECT_EQ(platform::Cp1252ToLower(fixed), fixed);
    }
}

} // namespace
