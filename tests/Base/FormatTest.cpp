// printf-style formatting into a CStr (any length, never the host locale's
// decimal comma) and the self-inverse byte scrambler.
#include "QvLibC/Base/QvFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Format, FormatsIntegersAndTexts)
{
    EXPECT_EQ(Format("%s (%d)", "Track.trk", 42), "Track.trk (42)");
    EXPECT_EQ(Format("%s", ""), "");
    EXPECT_EQ(Format("%05d|%x", -12, 255u), "-0012|ff");
}

// The second ctest run uses a decimal-comma locale: a leak would print "2,50".
TEST(Format, DecimalPointIndependentOfHostLocale)
{
    EXPECT_EQ(Format("%.2f", 2.5), "2.50");
}

TEST(Format, TextsLongerThan1023Characters)
{
    struct Row {
        const char* name;
        std::size_t length;
    };
    const Row rows[] = {{"fits_1023", 1023}, {"one_past", 1024}, {"needs_4096", 3000}, {"large", 70000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string long_text(row.length, 'x');
        long_text.back() = 'y';
        const CStr text = Format("<%s>", long_text.c_str());
        ASSERT_EQ(text.Length(), static_cast<int32_t>(row.length + 2));
        EXPECT_EQ(text.View(), "<" + long_text + ">");
    }
}

TEST(Format, ScrambleString)
{
    const CStr text("Chart \xE9 name\0with zero", 22);
    for (const int32_t key : {0, 17, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(key);
        const CStr scrambled = ScrambleString(key, text);
        EXPECT_EQ(scrambled.Length(), text.Length());
        EXPECT_EQ(ScrambleString(key, scrambled), text);
    }
    // Byte i is xored with the low 8 bits of key + 1 + i.
    EXPECT_EQ(ScrambleString(0, CStr("\x01\x02\x03")), CStr("\x00\x00\x00", 3));
    EXPECT_EQ(ScrambleString(254, CStr("AA")), CStr("\xBE" "A", 2));   // 0xFF, then 0x100 -> 0x00
}

} // namespace
