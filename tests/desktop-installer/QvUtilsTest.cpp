/*
 * Checks the installer's conversions between text and versions, integers and GUIDs, mostly from
 * tables of accepted and refused input. Failure is reported in two ways: SetVersionStr and
 * StrToGUID throw EConvertError, while ScanInteger and TryStrToGUID return false. The scanning
 * functions move the caller's pointer along the text, so the tests also check where it stops.
 * Versions and GUIDs are converted in both directions to show that the two sides agree.
 */
#include "desktop-installer/Installer/QvErrors.h"
#include "desktop-installer/Installer/QvParserTools.h"
#include "desktop-installer/Installer/QvUtils.h"

#include <gtest/gtest.h>

using namespace setup;

namespace {

// The version is compared only in rows marked valid; the other rows expect the exception.
struct VersionRow {
    const char* name;
    const char* text;
    bool valid;
    uint32_t version;
};
const VersionRow kVersionRows[] = {
    {"one_part", "4", true, 0x04000000},
    {"four_parts", "4.0.7.0", true, 0x04000700},
    {"blanks_around_dots", "1 . 2 .3", true, 0x01020300},
    {"leading_blank", " 9.1", true, 0x09010000},
    {"fifth_part_not_examined", "1.2.3.4.5", true, 0x01020304},
    {"largest_parts", "255.255.255.255", true, 0xFFFFFFFF},
    {"plus_sign", "+3.1", true, 0x03010000},
    {"trailing_blank_fails", " 4 . 0 ", false, 0},
    {"part_256", "256", false, 0},
    {"negative_part", "1.-1", false, 0},
    {"empty", "", false, 0},
    {"only_blanks", "   ", false, 0},
    {"missing_part_after_dot", "4.", false, 0},
    {"letters", "4.a", false, 0},
    {"hexadecimal_not_allowed", "$4", false, 0},
    {"comma", "4,0", false, 0},
};

} // namespace

TEST(SetVersionStr, Table)
{
    for (const VersionRow& row : kVersionRows) {
        SCOPED_TRACE(row.name);
        if (row.valid) {
            EXPECT_EQ(SetVersionStr(row.text), row.version);
        } else {
            // Caught by hand because the message is checked too; ADD_FAILURE is reached only when
            // nothing was thrown.
            try {
                SetVersionStr(row.text);
                ADD_FAILURE() << "accepted";
            } catch (const EConvertError& error) {
                EXPECT_STREQ(error.what(), "SetVersionStr: Invalid version number.");
            }
        }
    }
}

// The second argument is the number of parts wanted: 0 gives an empty text and more than four
// gives four.
TEST(VersionToStr, PartsFromTheTopByte)
{
    EXPECT_EQ(VersionToStr(0x04000700, 4), "4.0.7.0");
    EXPECT_EQ(VersionToStr(0x04000700, 2), "4.0");
    EXPECT_EQ(VersionToStr(0xFF0A0B0C, 1), "255");
    EXPECT_EQ(VersionToStr(0x04000700, 0), "");
    EXPECT_EQ(VersionToStr(0x01020304, 9), "1.2.3.4");
    EXPECT_EQ(SetVersionStr(VersionToStr(0x0A141E28, 4)), 0x0A141E28u);
    // A part keeps its low byte only: 0x104 becomes 4 and does not spill over.
    EXPECT_EQ(MakeVersion(0x104, 0, 7, 0), 0x04000700u);
}

TEST(ScanInteger, SignsHexadecimalAndFailureKeepsTheScanner)
{
    struct Row {
        const char* name;
        const char* text;
        bool hex;
        bool ok;
        int32_t value;
        int consumed;
    };
    // The last number is how far the pointer moves. It stays at the start on failure, even after a
    // sign or dollar was seen; "$1F." gives 1 x 16 + 15 = 31 and stops at the dot.
    const Row rows[] = {
        {"decimal", "42x", false, true, 42, 2},
        {"minus", "-17", false, true, -17, 3},
        {"plus", "+8", false, true, 8, 2},
        {"hex", "$1F.", true, true, 31, 3},
        {"hex_not_allowed", "$1F", false, false, 0, 0},
        {"dollar_without_digit", "$G", true, false, 0, 0},
        {"sign_only", "-", false, false, 0, 0},
        {"overflow", "2147483648", false, false, 0, 0},
        {"largest", "2147483647", false, true, 2147483647, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const char* scanner = row.text;
        int32_t value = 0;
        EXPECT_EQ(ScanInteger(scanner, row.hex, value), row.ok);
        EXPECT_EQ(scanner - row.text, row.consumed);
        if (row.ok) {
            EXPECT_EQ(value, row.value);
        }
    }
    // The control character 1 counts as a blank as well. The result tells whether anything was
    // skipped, so the second call, already at the x, returns false.
    const char* blanks = "\t \x01x";
    EXPECT_TRUE(SkipBlanks(blanks));
    EXPECT_EQ(*blanks, 'x');
    EXPECT_FALSE(SkipBlanks(blanks));
}

TEST(GUIDText, RoundTripAndRefusals)
{
    // Lower-case digits are accepted, but the text written back is in capitals.
    const TGUID app = StrToGUID("{3189e3e9-EA61-49E7-8E44-0B6E00520F1A}");
    EXPECT_EQ(app.data1, 0x3189E3E9u);
    EXPECT_EQ(app.data2, 0xEA61);
    EXPECT_EQ(app.data4[0], 0x8E);
    EXPECT_EQ(app.data4[7], 0x1A);
    EXPECT_EQ(GUIDToStr(app), "{3189E3E9-EA61-49E7-8E44-0B6E00520F1A}");

    TGUID guid = app;
    // An empty text succeeds and gives the null GUID; starting from app shows that the old value
    // is overwritten.
    EXPECT_TRUE(TryStrToGUID("", guid));
    EXPECT_TRUE(guid.IsNull());
    // Each text breaks one rule: no braces, a digit too few, a plus for a dash, a letter beyond F,
    // and a sign where a digit belongs.
    for (const char* bad : {"3189E3E9-EA61-49E7-8E44-0B6E00520F1A", "{3189E3E9-EA61-49E7-8E44-0B6E00520F1}",
                            "{3189E3E9-EA61-49E7-8E44+0B6E00520F1A}", "{3189E3E9-EA61-49E7-8E44-0B6E00520F1G}",
                            "{+189E3E9-EA61-49E7-8E44-0B6E00520F1A}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TryStrToGUID(bad, guid));
    }
    EXPECT_THROW(StrToGUID("nonsense"), EConvertError);
}
