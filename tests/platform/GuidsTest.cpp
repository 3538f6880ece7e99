/*
 * Tests platform::CreateGuid, first with the source in place and then with two substitutes, one
 * that yields only ones and one that fails. A scoped guard installs each substitute and clears it
 * on leaving the test, also after a failed ASSERT.
 */
#include "platform/Guids.h"

#include <gtest/gtest.h>

#include <set>

namespace {

bool AllOnes(void*, uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) bytes[i] = 0xFF;
    return true;
}

bool Unreadable(void*, uint8_t*, std::size_t) { return false; }

struct ScopedRandomSource {
    explicit ScopedRandomSource(platform::RandomSource source) { platform::SetRandomSourceForTests(source, nullptr); }
    ~ScopedRandomSource() { platform::SetRandomSourceForTests(nullptr, nullptr); }
};

} // namespace

TEST(Guids, NewGuidsAreVersion4AndDistinct)
{
    std::set<platform::GuidBytes> seen;
    for (int i = 0; i < 200; ++i) {
        platform::GuidBytes guid{};
        ASSERT_TRUE(platform::CreateGuid(guid));
        EXPECT_EQ(guid[7] >> 4, 4);          // version in the high nibble of Data3
        EXPECT_EQ(guid[8] >> 6, 2);          // variant 10
        EXPECT_TRUE(seen.insert(guid).second);
    }
}

TEST(Guids, VersionAndVariantOverwriteTheRandomBits)
{
    ScopedRandomSource source(&AllOnes);
    platform::GuidBytes guid{};
    ASSERT_TRUE(platform::CreateGuid(guid));
    // With every random byte 0xFF, version 4 replaces the high nibble (0x4F) and variant 10 the
    // top two bits (0x80 | 0x3F = 0xBF).
    EXPECT_EQ(guid[7], 0x4F);
    EXPECT_EQ(guid[8], 0xBF);
    EXPECT_EQ(guid[0], 0xFF);
}

TEST(Guids, UnreadableSourceGivesFalseAndZeros)
{
    ScopedRandomSource source(&Unreadable);
    platform::GuidBytes guid{};
    // Nonzero beforehand, so the zeros below must come from CreateGuid.
    guid.fill(7);
    EXPECT_FALSE(platform::CreateGuid(guid));
    EXPECT_EQ(guid, platform::GuidBytes{});
}
