// SurfaceTest.cpp: creation of surfaces from bitmap headers.
#include "platform/Surface.h"

#include "tests/support/ScopedHeapRefusal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Sets just the three fields that most rows vary. Size, planes and compression keep what
// BitmapInfo starts them with, so a test that needs another value changes it on the returned copy.
platform::BitmapInfo Header(int32_t width, int32_t height, uint16_t bitCount)
{
    platform::BitmapInfo info;
    info.header.width = width;
    info.header.height = height;
    info.header.bitCount = bitCount;
    return info;
}

TEST(CreateDibSection, HeadersTable)
{
    struct Row {
        const char* name;
        platform::BitmapInfo info;
        bool created;
        int32_t stride;                // bytes, when created
        bool topDown;
    };
    // This header and the next two each start from a plain 4 x 4, 32-bit one and spoil a single
    // field, so a refusal can be put down to that field.
    platform::BitmapInfo compressed = Header(4, 4, 32);
    compressed.header.compression = 3;
    platform::BitmapInfo twoPlanes = Header(4, 4, 32);
    twoPlanes.header.planes = 2;
    platform::BitmapInfo shortHeader = Header(4, 4, 32);
    shortHeader.header.size = 12;
    // A negative height asks for top-down rows, a positive one for bottom-up. Strides are rounded
    // up to 4 bytes. The last two rows are about size: 65536 pixels x 4 bytes x 32768 rows is 8
    // GiB, and a row of 2147483647 pixels x 4 bytes passes the int32_t range by itself. The
    // smallest int32_t height is refused because its positive counterpart does not fit the type.
    const Row rows[] = {
        {"top_down_32", Header(3, -2, 32), true, 12, true},
        {"bottom_up_32", Header(3, 2, 32), true, 12, false},
        {"rgb555_pads_to_words", Header(3, -2, 16), true, 8, true},      // 6 bytes -> 8
        {"rgb888_pads_to_words", Header(5, -1, 24), true, 16, true},     // 15 bytes -> 16
        {"one_pixel", Header(1, -1, 16), true, 4, true},
        {"width_zero", Header(0, -4, 32), false, 0, false},
        {"height_zero", Header(4, 0, 32), false, 0, false},
        {"negative_width", Header(-4, -4, 32), false, 0, false},
        {"palette_8_bit", Header(4, -4, 8), false, 0, false},
        {"one_bit", Header(4, -4, 1), false, 0, false},
        {"compressed", compressed, false, 0, false},
        {"two_planes", twoPlanes, false, 0, false},
        {"short_header", shortHeader, false, 0, false},
        {"height_int_min", Header(4, std::numeric_limits<int32_t>::min(), 32), false, 0, false},
        {"over_two_gigabytes", Header(65536, -32768, 32), false, 0, false},
        {"row_over_two_gigabytes", Header(std::numeric_limits<int32_t>::max(), -1, 32), false, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<platform::Surface> surface = platform::CreateDibSection(row.info);
        // A fatal check, since the lines below read through the pointer. It also ends the whole
        // table at the first row with the wrong outcome.
        ASSERT_EQ(surface != nullptr, row.created);
        if (!row.created) continue;
        EXPECT_EQ(surface->StrideBytes(), row.stride);
        EXPECT_EQ(surface->TopDown(), row.topDown);
        EXPECT_EQ(surface->Width(), row.info.header.width);
        // The sign of the header's height ends up in TopDown(), while Height() reports the plain
        // row count: -2 gives 2.
        EXPECT_EQ(surface->Height(), std::abs(row.info.header.height));
        EXPECT_EQ(surface->BitsPerPixel(), row.info.header.bitCount);
    }
}

TEST(CreateDibSection, NewPixelsAreZero)
{
    const auto surface = platform::CreateDibSection(Header(7, -5, 32));
    ASSERT_NE(surface, nullptr);
    // Covers the stored block from end to end: a stride of 7 x 4 = 28 bytes times 5 rows is 140
    // bytes. The index is printed with the first byte that is not zero.
    for (int32_t i = 0; i < surface->StrideBytes() * surface->Height(); ++i) ASSERT_EQ(surface->Bits()[i], 0) << i;
}

TEST(CreateDibSection, RowsFollowTheStoredOrder)
{
    const auto topDown = platform::CreateDibSection(Header(2, -3, 32));
    const auto bottomUp = platform::CreateDibSection(Header(2, 3, 32));
    ASSERT_NE(topDown, nullptr);
    ASSERT_NE(bottomUp, nullptr);
    EXPECT_EQ(topDown->Row(0), topDown->Bits());
    // Two 32-bit pixels make a stride of 8 bytes, so the third row starts 16 bytes into the block.
    EXPECT_EQ(topDown->Row(2), topDown->Bits() + 2 * 8);
    EXPECT_EQ(bottomUp->Row(0), bottomUp->Bits() + 2 * 8);     // picture top = last stored row
    EXPECT_EQ(bottomUp->Row(2), bottomUp->Bits());
}

TEST(CreateDibSection, RefusedMemoryGivesNoSurface)
{
    // The refusal object stays in scope for the whole test, yet the second creation must succeed.
    // That shows a refused request leaves nothing behind that blocks the next one.
    ScopedHeapRefusal refusal(1);
    EXPECT_EQ(platform::CreateDibSection(Header(16, -16, 32)), nullptr);
    EXPECT_EQ(refusal.Refused(), 1);
    EXPECT_NE(platform::CreateDibSection(Header(16, -16, 32)), nullptr);
}

} // namespace

TEST(CreateDibSection, ZeroEvenInMemoryUsedBefore)
{
    // Surfaces of one size made and freed in turn meet the same heap blocks
    // again; each new one must still be zero where the last was painted.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // The height alternates between 32 and 33 rows, so with a stride of 256 bytes the blocks
        // are 8192 and 8448 bytes. The surface is freed at the end of each round, before the next
        // one is made.
        const auto surface = platform::CreateDibSection(Header(64, -(32 + round % 2), 32));
        ASSERT_NE(surface, nullptr);
        // The cast comes before the multiplication, so the product is formed in size_t and not in
        // int32_t.
        const std::size_t bytes = static_cast<std::size_t>(surface->StrideBytes()) * surface->Height();
        for (std::size_t i = 0; i < bytes; ++i) ASSERT_EQ(surface->Bits()[i], 0) << "byte " << i;
        // The paint must be a nonzero byte, or leftovers in a reused block would pass the zero
        // check of a later round.
        std::memset(surface->Bits(), 0xA5, bytes);
    }
}

TEST(CreateDibSection, UnsetPixelsHaveTheAskedShape)
{
    // Nothing is checked about the pixels before the memset, because Unset content makes no
    // promise of zeros. Rows are 7 x 3 = 21 bytes, padded to 24.
    const auto surface = platform::CreateDibSection(Header(7, -5, 24), platform::SurfaceContent::Unset);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Width(), 7);
    EXPECT_EQ(surface->Height(), 5);
    EXPECT_EQ(surface->StrideBytes(), 24);
    std::memset(surface->Bits(), 0x5A, 24 * 5);     // all of it may be written
    // In a top-down surface Row(4) is the last stored row, so this is the last of the 120 bytes
    // and lies in the padding.
    EXPECT_EQ(surface->Row(4)[23], 0x5A);
}
