// CMXJ2BitWriter: the inverse of the decoder's bit reader.
#include "tools/mxj2writer/QvMXJ2BitWriter.h"

#include "QvLibC/MXJ2/QvMXJ2BitReader.h"

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

TEST(CMXJ2BitWriter, ReaderGivesBackWhatTheWriterWrote)
{
    std::mt19937 random(12345);
    std::vector<std::pair<uint32_t, uint32_t>> fields;   // value, bits
    // The foreign byte 0xEE stays at index 0, so the writer has to append behind it, and the
    // reader below starts at index 1.
    std::vector<uint8_t> bytes = {0xEE};                 // the stream starts after a foreign byte
    CMXJ2BitWriter writer(bytes);
    uint64_t totalBits = 0;
    for (int i = 0; i < 5000; ++i) {
        // Widths run from 1 to 24, so the shift in the mask stays well inside 32 bits.
        const uint32_t width = 1 + random() % 24;
        const uint32_t value = random() & ((1u << width) - 1u);
        fields.emplace_back(value, width);
        writer.Write(value, width);
        totalBits += width;
    }
    writer.Finish();
    // Finish pads the last word: 33 bits would take two words, so 8 bytes plus the foreign one.
    ASSERT_EQ(bytes.size(), 1 + (totalBits + 31) / 32 * 4) << "whole words only";
    CMXJ2BitReader reader(bytes.data() + 1, bytes.data() + bytes.size());
    for (const auto& [value, width] : fields) ASSERT_EQ(reader.Read(width), value);
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.End(), bytes.data() + bytes.size());
}

TEST(CMXJ2BitWriter, WritesTheReadersExample)
{
    std::vector<uint8_t> bytes;
    CMXJ2BitWriter writer(bytes);
    writer.Write(1, 3);
    writer.Write(2, 3);
    writer.Write(3, 3);
    writer.Finish();
    // The first field takes the lowest bits: 1 + (2 << 3) + (3 << 6) = 209 = 0xD1, and padding
    // fills the word.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xD1, 0x00, 0x00, 0x00}));
}
