// Packed versions to and from text, and GUID texts.
#include "QvLibC/Base/QvVersionText.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kProgramVersion = 4u << 24 | 0u << 16 | 7u << 8 | 0u;   // 4.0.7.0

TEST(VersionText, FormatVersion)
{
    EXPECT_EQ(FormatVersion(kProgramVersion, 4), "4.0.7.0");
    EXPECT_EQ(FormatVersion(kProgramVersion, 2), "4.0");
    EXPECT_EQ(FormatVersion(kProgramVersion, 1), "4");
    // The number of parts is limited to 1 to 4: 0 still gives the major number, and 9 gives four
    // parts.
    EXPECT_EQ(FormatVersion(kProgramVersion, 0), "4");
    EXPECT_EQ(FormatVersion(0xFFFEFDFC, 9), "255.254.253.252");
}

struct VersionRow {
    const char* name;
    const char* text;
    bool ok;
    uint32_t version;           // also after a failure: the parts read so far
};

TEST(VersionText, StrToVersion)
{
    // One space may follow a separator but not precede it. Parts are stored from the top byte down
    // as they are read, so "1.2a" fails with 0x01020000 left behind, and a fifth part fails with
    // all four in place.
    const VersionRow rows[] = {
        {"four_parts", "4.0.7.0", true, kProgramVersion},
        {"comma_and_space_after_separator", "4, 1", true, 0x04010000},
        {"one_part", "12", true, 0x0C000000},
        {"part_above_255", "256", false, 0},
        {"fifth_part", "1.2.3.4.5", false, 0x01020304},
        {"trailing_separator", "1.2.", false, 0x01020000},
        {"space_before_separator", "1 .2", false, 0x01000000},
        {"empty", "", false, 0},
        {"leading_space", " 1", false, 0},
        {"huge_part", "99999999999.1", false, 0},
        {"letter", "1.2a", false, 0x01020000},
    };
    for (const VersionRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The start value shows that the version is cleared even when no part can be read.
        uint32_t version = 0xDEADBEEF;
        EXPECT_EQ(StrToVersion(CStr(row.text), version), row.ok);
        EXPECT_EQ(version, row.version);
    }
}

TEST(VersionText, StrToVersionStopsAtAnEmbeddedZero)
{
    uint32_t version = 0;
    // The length 5 is given because the text has a zero byte inside. The literal is split so that
    // the 3 does not join the octal escape.
    EXPECT_FALSE(StrToVersion(CStr("1.2\0" "3", 5), version));
}

TEST(VersionText, GUIDToString)
{
    // The layout of the well-known GUID of IUnknown.
    const GUID unknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    EXPECT_EQ(GUIDToString(unknown), "{00000000-0000-0000-C000-000000000046}");
    // The field 0x0EF0 checks that leading zeros are kept.
    const GUID mixed = {0x1A2B3C4D, 0xABCD, 0x0EF0, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};
    const CStr text = GUIDToString(mixed);
    EXPECT_EQ(text, "{1A2B3C4D-ABCD-0EF0-1234-56789ABCDEF0}");
    // 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(text.Length(), 38);
}

} // namespace
