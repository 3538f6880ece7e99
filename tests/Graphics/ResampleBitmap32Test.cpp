// ResampleBitmap32Test.cpp: box-filter resampling of 32-bit pixels with
// alpha and its filter tables.
//
// Expected pixels follow from the filter by hand: halving averages each
// pair (weights 0.5, 0.5) weighted by alpha, rounded half up.
#include "QvLibC/Graphics/QvResampleBitmap32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<uint32_t>;

Pixels Resample(const Pixels& source, int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height)
{
    Pixels target(static_cast<std::size_t>(width) * height, 0xDEADBEEFu);
    ResampleBitmap32(target.data(), width, height, source.data(), sourceWidth, sourceHeight);
    return target;
}

TEST(ResampleBitmap32, Examples)
{
    struct Row {
        const char* name;
        Pixels source;
        int32_t sourceWidth;
        int32_t sourceHeight;
        int32_t width;
        int32_t height;
        Pixels expected;
    };
    const Row rows[] = {
        {"same_size_copies_transparent_pixels_too", {0x00123456u, 0xFF010203u, 0x7F000000u, 0u}, 2, 2, 2, 2,
         {0x00123456u, 0xFF010203u, 0x7F000000u, 0u}},
        // Blue (0 + 255) / 2 = 127.5 rounds to 0x80; green of the second
        // pair likewise.
        {"halving_a_row", {0xFF000000u, 0xFF0000FFu, 0xFFFF0000u, 0xFFFFFFFFu}, 4, 1, 2, 1,
         {0xFF000080u, 0xFFFF8080u}},
        {"all_transparent_gives_0", {0x00FFFFFFu, 0x00102030u, 0x00000000u, 0x00FF00FFu}, 4, 1, 2, 1, {0u, 0u}},
        // The transparent pixel adds no colour: the colour stays, alpha
        // 127.5 rounds to 128.
        {"opaque_next_to_transparent", {0xFF102030u, 0x00FFFFFFu}, 2, 1, 1, 1, {0x80102030u}},
        {"doubling_repeats_each_pixel", {0xFF112233u, 0x80445566u}, 2, 1, 4, 1,
         {0xFF112233u, 0xFF112233u, 0x80445566u, 0x80445566u}},
        {"doubling_a_column", {0xFF112233u, 0x80445566u}, 1, 2, 1, 4,
         {0xFF112233u, 0xFF112233u, 0x80445566u, 0x80445566u}},
        {"halving_a_column", {0xFF000000u, 0xFF0000FFu, 0xFFFF0000u, 0xFFFFFFFFu}, 1, 4, 1, 2,
         {0xFF000080u, 0xFFFF8080u}},
        // Both directions: each 2 x 2 block of a black and white
        // checkerboard averages to grey 127.5, rounded to 0x80.
        {"checkerboard_4x4_to_2x2",
         {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u,
          0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u},
         4, 4, 2, 2, {0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u}},
        // Three to two: weights 2/3, 1/3 and 1/3, 2/3: 0x90 / 3 = 0x30 and
        // 0x90 / 3 + 2 x 0xF0 / 3 = 0xD0.
        {"three_to_two", {0xFF000000u, 0xFF000090u, 0xFF0000F0u}, 3, 1, 2, 1, {0xFF000030u, 0xFF0000D0u}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Resample(row.source, row.sourceWidth, row.sourceHeight, row.width, row.height), row.expected);
    }
}

TEST(ResampleBitmap32, ZeroSizesDoNothing)
{
    const Pixels source = {0xFF112233u, 0xFF445566u};
    Pixels target(4, 0xDEADBEEFu);
    ResampleBitmap32(target.data(), 0, 2, source.data(), 2, 1);
    ResampleBitmap32(target.data(), 2, 2, source.data(), 0, 1);
    ResampleBitmap32(target.data(), 2, 2, source.data(), 2, 0);
    ResampleBitmap32(target.data(), 2, -1, source.data(), 2, 1);
    ResampleBitmap32(nullptr, 2, 2, source.data(), 2, 1);
    EXPECT_EQ(target, Pixels(4, 0xDEADBEEFu));
    EXPECT_EQ(BuildBoxFilter(0, 4), nullptr);
    EXPECT_EQ(BuildBoxFilter(4, 0), nullptr);
}

TEST(ResampleBitmap32, FilterTables)
{
    // Halving 4: output 0 reads inputs 0..2 (the third at weight 0, where
    // the box ends exactly on its edge), output 1 inputs 2..3.
    const CBoxFilterBlock halving = BuildBoxFilter(2, 4);
    ASSERT_NE(halving, nullptr);
    ASSERT_EQ(halving->count, 2);
    EXPECT_EQ(halving->entries[0].first, 0);
    EXPECT_EQ(halving->entries[0].last, 2);
    EXPECT_DOUBLE_EQ(halving->entries[0].weights[0], 0.5);
    EXPECT_DOUBLE_EQ(halving->entries[0].weights[1], 0.5);
    EXPECT_DOUBLE_EQ(halving->entries[0].weights[2], 0.0);
    EXPECT_EQ(halving->entries[1].first, 2);
    EXPECT_EQ(halving->entries[1].last, 3);

    // Doubling 2: output 1 has inputs 0 and 1 with weights 1 and 0, the
    // others a single input of weight 1.
    const CBoxFilterBlock doubling = BuildBoxFilter(4, 2);
    ASSERT_NE(doubling, nullptr);
    const int32_t firsts[] = {0, 0, 1, 1};
    const int32_t lasts[] = {0, 1, 1, 1};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doubling->entries[i].first, firsts[i]);
        EXPECT_EQ(doubling->entries[i].last, lasts[i]);
        EXPECT_DOUBLE_EQ(doubling->entries[i].weights[0], 1.0);
    }
    EXPECT_DOUBLE_EQ(doubling->entries[1].weights[1], 0.0);
}

TEST(ResampleBitmap32, WeightsOfEveryOutputSumToOne)
{
    // The box of an output covers exactly its share of the inputs, so
    // every output's weights add up to 1 and stay within 0..1.
    for (int32_t n = 1; n <= 40; ++n) {
        for (int32_t m = 1; m <= 40; ++m) {
            const CBoxFilterBlock filter = BuildBoxFilter(n, m);
            ASSERT_NE(filter, nullptr);
            for (int32_t i = 0; i < n; ++i) {
                const CBoxFilterEntry& e = filter->entries[i];
                ASSERT_GE(e.first, 0);
                ASSERT_LE(e.last, m - 1);
                ASSERT_LE(e.last - e.first + 1, (m + n - 1) / n + 1);
                double sum = 0.0;
                for (int32_t j = e.first; j <= e.last; ++j) {
                    const double w = e.weights[j - e.first];
                    EXPECT_GE(w, -1e-12);
                    EXPECT_LE(w, 1.0 + 1e-12);
                    sum += w;
                }
                EXPECT_NEAR(sum, 1.0, 1e-9) << n << " from " << m << ", output " << i;
            }
        }
    }
}

} // namespace
