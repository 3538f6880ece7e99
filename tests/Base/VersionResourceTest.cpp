// The program's version resource, compiled in from the project's version.
#include "QvLibC/Base/QvVersionResource.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvVersionConfig.h"
#include "platform/CodePage.h"

#include <charconv>
#include <string_view>

#include <gtest/gtest.h>

namespace {

// The four parts of the project version text ("4.0.7.0"), read without our
// own code, packed major << 24 | minor << 16 | release << 8 | build.
uint32_t PackedFromText(std::string_view text)
{
    uint32_t packed = 0;
    for (int part = 0; part < 4; ++part) {
        uint32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        packed = packed << 8 | (error == std::errc() ? (value & 0xFF) : 0);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        // Skips the separator; after the last part there is none.
        if (!text.empty()) text.remove_prefix(1);
    }
    return packed;
}

} // namespace

TEST(VersionResource, TheProgramReadsItsOwnVersion)
{
    // Old values in all three outputs show that the call really writes them.
    CStr product("stale");
    uint8_t version[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    int32_t error = -1;
    ReadVersionInfo(ProgramModuleFileName(), product, version, error);
    ASSERT_EQ(error, ErrNone);
    EXPECT_EQ(product, QV_PRODUCT_NAME);
    // The major number is in version[3], so the bytes are joined from the last to the first.
    const uint32_t packed = uint32_t{version[3]} << 24 | uint32_t{version[2]} << 16 | uint32_t{version[1]} << 8 |
                            version[0];
    EXPECT_EQ(packed, PackedFromText(QV_VERSION_TEXT));
    EXPECT_EQ(PackedFromText("4.0.7.0"), 4u << 24 | 7u << 8) << "the bytes 0, 7, 0, 4 in memory order";
    CStr upper = ProgramModuleFileName().UpperCased();
    ReadVersionInfo(upper, product, version, error);
    EXPECT_EQ(error, ErrNone) << "module names compare without regard to case";
}

TEST(VersionResource, OtherModulesHaveNone)
{
    CStr product("stale");
    uint8_t version[4] = {1, 2, 3, 4};
    int32_t error = -1;
    ReadVersionInfo("\\Windows\\other.dll", product, version, error);
    EXPECT_EQ(error, ErrVersionResourceNotFound);
    // On failure the product text is cleared but the version bytes are kept, so a caller must look
    // at the error before using them.
    EXPECT_EQ(product, "");
    EXPECT_EQ(version[0], 1) << "untouched";
    CStr tooLong;
    // An overlong module name has to end in the same plain "not found" error.
    tooLong.SetLength(1024, CStr::Keep::No);
    for (int32_t i = 0; i < 1024; ++i) tooLong.Buffer()[i] = 'a';
    ReadVersionInfo(tooLong, product, version, error);
    EXPECT_EQ(error, ErrVersionResourceNotFound);
    FixedFileInfo info;
    EXPECT_FALSE(ReadFixedFileInfo(u"\\Windows\\other.dll", info));
    // The converted name is a temporary that lives until the call returns, so the pointer from
    // c_str() holds long enough.
    EXPECT_TRUE(ReadFixedFileInfo(platform::Cp1252ToUtf16(ProgramModuleFileName().View()).c_str(), info));
    EXPECT_EQ(info.signature, 0xFEEF04BDu);
}
