// CMemoryStream: growth rule, reads at and past the end, zero-filled gaps,
// 64-bit positions.
#include "QvLibC/Base/QvMemoryStream.h"

#include "QvLibC/Base/QvErrors.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Follows size, capacity and position of a memory stream as writes, seeks and resizes change them.
// A seek only moves the position; the size grows when a later write lands beyond the end, and the
// gap is then filled with zeros. Calls report through the error argument, which starts at -1 so
// that a check for ErrNone proves the call has set it. This helper copies GetSize() bytes, so
// spare capacity never enters a comparison.
std::vector<uint8_t> Contents(const CMemoryStream& stream)
{
    return std::vector<uint8_t>(stream.Memory(), stream.Memory() + stream.GetSize());
}

} // namespace

TEST(CMemoryStream, GrowsBy1KWhileSmallThenByAQuarter)
{
    CMemoryStream stream;
    int32_t error = -1;
    std::vector<int64_t> capacities;
    for (int i = 0; i < 5000; ++i) {
        const uint8_t byte = static_cast<uint8_t>(i);
        ASSERT_EQ(stream.Write(&byte, 1, error), 1);
        ASSERT_EQ(error, ErrNone);
        // Notes a capacity only when it changes, which leaves the sequence of growth steps.
        if (capacities.empty() || capacities.back() != stream.Capacity()) capacities.push_back(stream.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int64_t>{1024, 2048, 3072, 4096, 5120}));
    const std::vector<uint8_t> more(121, 0);
    ASSERT_EQ(stream.Write(more.data(), 121, error), 121);    // 5,121 bytes: past 5,120
    // A quarter of 4,096 is 1,024 as well, so the step from 5,120 is the first one larger than 1K:
    // 5,120 / 4 = 1,280.
    EXPECT_EQ(stream.Capacity(), 5120 + 1280);
}

TEST(CMemoryStream, FirstWriteAllocatesAtLeastItsSize)
{
    CMemoryStream stream;
    int32_t error = -1;
    std::vector<uint8_t> big(3000, 7);
    stream.Write(big.data(), 3000, error);
    EXPECT_EQ(stream.Capacity(), 3000) << "1,024 is less than the 3,000 needed";
    CMemoryStream small;
    small.Write(big.data(), 10, error);
    EXPECT_EQ(small.Capacity(), 1024);
}

TEST(CMemoryStream, ReadsAtAndPastTheEnd)
{
    struct Row {
        const char* name;
        int64_t position;
        int32_t count;
        int32_t expectedCount;
    };
    // The stream holds two bytes. Cut to 32 bits, position 2^32 + 1 would become 1 and the read
    // would wrongly return one byte. A negative count reads nothing and is no error.
    const Row rows[] = {
        {"short_read_no_error", 0, 4, 2},
        {"at_end", 2, 4, 0},
        {"past_end", 100, 4, 0},
        {"past_4GiB_does_not_wrap", (int64_t{1} << 32) + 1, 4, 0},
        {"zero_count", 0, 0, 0},
        {"negative_count", 0, -5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMemoryStream stream;
        int32_t error = -1;
        const uint8_t two[2] = {0xAA, 0xBB};
        stream.Write(two, 2, error);
        stream.Seek(row.position, kSeekFromStart, error);
        uint8_t out[4] = {};
        // Reset because Write and Seek have used it; the check below must see what Read sets.
        error = -1;
        EXPECT_EQ(stream.Read(out, row.count, error), row.expectedCount);
        EXPECT_EQ(error, ErrNone);
        EXPECT_EQ(stream.GetPosition(), row.position + row.expectedCount);
    }
}

TEST(CMemoryStream, GapsReadAsZeros)
{
    CMemoryStream stream;
    int32_t error = -1;
    const uint8_t a = 0x11;
    stream.Write(&a, 1, error);
    // 1 + 4 = 5: the position is past the end while the size is still 1.
    EXPECT_EQ(stream.Seek(4, kSeekFromEnd, error), 5);
    stream.Write(&a, 1, error);
    EXPECT_EQ(Contents(stream), (std::vector<uint8_t>{0x11, 0, 0, 0, 0, 0x11}));

    // Shrink, then grow over bytes that were once written: zeros again.
    ASSERT_TRUE(stream.SetSize(1, error));
    // Bytes 1 to 3 lie beyond the old size and must be cleared when they come back into use.
    ASSERT_TRUE(stream.SetSize(4, error));
    EXPECT_EQ(stream.Capacity(), 4) << "SetSize resizes to exactly the size";
    EXPECT_EQ(Contents(stream), (std::vector<uint8_t>{0x11, 0, 0, 0}));
}

TEST(CMemoryStream, SetSizeMovesAPositionBeyondTheNewEnd)
{
    CMemoryStream stream;
    int32_t error = -1;
    const uint8_t bytes[8] = {};
    stream.Write(bytes, 8, error);
    ASSERT_TRUE(stream.SetSize(3, error));
    EXPECT_EQ(error, ErrNone);
    // The write left the position at 8, which is beyond the new end, so it is pulled back to 3.
    EXPECT_EQ(stream.GetPosition(), 3);
    ASSERT_TRUE(stream.SetSize(0, error));
    EXPECT_EQ(stream.Memory(), nullptr) << "resizing to 0 frees the block";
    EXPECT_FALSE(stream.SetSize(-1, error));
    EXPECT_EQ(error, ErrFileSetSize);
}

TEST(CMemoryStream, SeekRefusesTargetsBelowZero)
{
    CMemoryStream stream;
    int32_t error = -1;
    const uint8_t bytes[4] = {};
    stream.Write(bytes, 4, error);
    // The target is 4 - 5 = -1; the refused seek returns the unchanged position 4, from which the
    // next one counts.
    EXPECT_EQ(stream.Seek(-5, kSeekFromEnd, error), 4);
    EXPECT_EQ(error, ErrFileSeek);
    EXPECT_EQ(stream.Seek(-1, kSeekFromCurrent, error), 3);
    EXPECT_EQ(error, ErrNone);
}

TEST(CMemoryStream, RefusesToGrowPast2GiB)
{
    CMemoryStream stream;
    int32_t error = -1;
    // The seek itself succeeds and allocates nothing. One byte written here would end at 2^31,
    // just past the limit.
    stream.Seek(0x7FFFFFFF, kSeekFromStart, error);
    const uint8_t byte = 1;
    EXPECT_EQ(stream.Write(&byte, 1, error), 0);
    EXPECT_EQ(error, ErrOutOfMemory);
    // A refused write must not leave the gap behind as added size.
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_FALSE(stream.SetSize(int64_t{1} << 31, error));
    EXPECT_EQ(error, ErrOutOfMemory);
    // A seek may go anywhere up to the largest position (offsets come from
    // file contents); a write there must not overflow computing its end.
    EXPECT_EQ(stream.Seek(INT64_MAX, kSeekFromStart, error), INT64_MAX);
    EXPECT_EQ(stream.Write(&byte, 1, error), 0);
    EXPECT_EQ(error, ErrOutOfMemory);
    EXPECT_EQ(stream.GetSize(), 0);
}
