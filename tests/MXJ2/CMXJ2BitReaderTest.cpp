// CMXJ2BitReader: bit order, fields across word boundaries, the word-boundary
// end, and reads past the data.
#include "QvLibC/MXJ2/QvMXJ2BitReader.h"

#include <cstdint>

#include <gtest/gtest.h>

TEST(CMXJ2BitReader, TakesFieldsLeastSignificantBitFirst)
{
    const uint8_t data[] = {0xD1, 0x00, 0x00, 0x00};
    CMXJ2BitReader bits(data, data + sizeof data);
    EXPECT_EQ(bits.Read(3), 1u);
    EXPECT_EQ(bits.Read(3), 2u);
    EXPECT_EQ(bits.Read(3), 3u);
    EXPECT_FALSE(bits.Failed());
    EXPECT_EQ(bits.End(), data + 4) << "the stream used the one word it touched";
}

TEST(CMXJ2BitReader, FieldTakesLowBitsFromOldWordAndHighBitsFromNext)
{
    // Word 0 = 0xF0000000: 28 zero bits, then 1111. Word 1 = 0x0000000A.
    const uint8_t data[] = {0x00, 0x00, 0x00, 0xF0, 0x0A, 0x00, 0x00, 0x00};
    CMXJ2BitReader bits(data, data + sizeof data);
    EXPECT_EQ(bits.Read(24), 0u);
    EXPECT_EQ(bits.Read(4), 0u);
    EXPECT_EQ(bits.Read(8), 0xAFu) << "low nibble 0xF from word 0, high nibble 0xA from word 1";
    EXPECT_EQ(bits.End(), data + 8);
    EXPECT_EQ(bits.Read(4), 0u) << "the rest of word 1";
    EXPECT_FALSE(bits.Failed());
}

TEST(CMXJ2BitReader, ExactWordUseTakesNoFurtherWord)
{
    const uint8_t data[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x77};
    CMXJ2BitReader bits(data, data + sizeof data);
    EXPECT_EQ(bits.Read(24), 0xFFFFFFu);
    EXPECT_EQ(bits.Read(8), 0xFFu);
    EXPECT_FALSE(bits.Failed());
    EXPECT_EQ(bits.End(), data + 4);
    // One more bit needs a second word, of which only one byte exists.
    EXPECT_EQ(bits.Read(1), 0u);
    EXPECT_TRUE(bits.Failed());
    EXPECT_EQ(bits.End(), data + 4) << "a partial word is never taken";
    EXPECT_EQ(bits.Read(24), 0u);
    EXPECT_TRUE(bits.Failed()) << "a failure stays";
}

TEST(CMXJ2BitReader, EmptyDataFailsOnTheFirstField)
{
    const uint8_t data[1] = {0x12};
    CMXJ2BitReader bits(data, data);
    EXPECT_EQ(bits.Read(8), 0u);
    EXPECT_TRUE(bits.Failed());
}
