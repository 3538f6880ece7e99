// RowFunctionsTest.cpp: the coverage curve and the twelve row functions.
//
// Expected words are worked by hand from the blend formulas (divisions by
// 256 and 65536, not 255); the curve values are Python's
// floor(255 * (v / 255) ** 0.7 + 0.5).
#include "QvLibC/Graphics/QvRowFunctions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

TEST(CoverageCurve, TellingEntries)
{
    struct Row { int v; int32_t weight; };
    constexpr Row kRows[] = {
        {0, 0}, {1, 5}, {2, 9}, {3, 11}, {64, 97}, {128, 157}, {191, 208}, {254, 254}, {255, 255},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.v);
        EXPECT_EQ(CoverageCurve[row.v], row.weight);
    }
}

TEST(CoverageCurve, RisesAndStaysAboveLinear)
{
    for (int v = 1; v < 256; ++v) {
        SCOPED_TRACE(v);
        EXPECT_GE(CoverageCurve[v], CoverageCurve[v - 1]);
        EXPECT_GE(CoverageCurve[v], v);     // x^0.7 >= x on [0, 1]
    }
}

enum class Slot {
    BlendPixelWeighted, BlendPixel, CopyRowMasked, CopyRow, FillColumn, FillRow,
    TintRowMasked, TintRow, DisableRow, BlendRowConstAlpha, BlendRowMaxAlpha, BlendRowAlpha,
};

// One case applied to a run of `kRun` equal pixels: 19 = two unrolled passes
// of eight and a remainder of three. The word after the run must stay.
constexpr int32_t kRun = 19;
constexpr uint32_t kGuard = 0x5A5A5A5Au;

struct RowCase {
    const char* name;
    Slot slot;
    uint32_t dst;
    uint32_t src;       // the source run, or unused
    uint32_t arg;       // colour, weight or constant alpha
    uint32_t expected;
};

constexpr RowCase kCases[] = {
    // Slot 0: w = k x c.A; dst x (65025 - w) + c x w >> 16.
    {"weighted_zero_weight_darkens_by_65025_over_65536", Slot::BlendPixelWeighted,
     0x12FF8001u, 0, 0, 0x12FD7F00u},                        // 255 -> 253, 128 -> 127, 1 -> 0
    {"weighted_full_weight_opaque_white_over_black", Slot::BlendPixelWeighted,
     0xFF000000u, 0xFFFFFFFFu, 255, 0xFFFDFDFDu},             // 255 x 65025 >> 16 = 253
    // Slot 1: dst x (255 - a) + c x a >> 8.
    {"blend_pixel_half_white_over_black", Slot::BlendPixel, 0x33000000u, 0, 0x80FFFFFFu, 0x337F7F7Fu},
    // Slot 2: words with alpha copied whole, alpha-0 words skipped.
    {"masked_copies_alpha_one_black", Slot::CopyRowMasked, 0xFFFFFFFFu, 0x01000000u, 0, 0x01000000u},
    {"masked_skips_alpha_zero_white", Slot::CopyRowMasked, 0x12345678u, 0x00FFFFFFu, 0, 0x12345678u},
    // Slot 3: whole words.
    {"copy_whole_word", Slot::CopyRow, 0x12345678u, 0x00ABCDEFu, 0, 0x00ABCDEFu},
    // Slot 5 (and 4 through it): opaque colour stored with its alpha.
    {"fill_opaque_stores_colour", Slot::FillRow, 0x00102030u, 0, 0xFF405060u, 0xFF405060u},
    {"fill_half_keeps_target_alpha", Slot::FillRow, 0x7F000000u, 0, 0x80FF0000u, 0x7F7F0000u},
    {"fill_alpha_zero_lowers_channels", Slot::FillRow, 0x44FF8001u, 0, 0x00FFFFFFu, 0x44FE7F00u},
    // Slot 7: (c x c.A + src x (255 - c.A)) >> 8, target alpha kept.
    {"tint_half_red_over_blue", Slot::TintRow, 0x11223344u, 0xFF0000FFu, 0x80FF0000u, 0x117F007Eu},
    {"tint_ignores_source_alpha", Slot::TintRow, 0x11223344u, 0x000000FFu, 0x80FF0000u, 0x117F007Eu},
    // Slot 6: as 7 where the source alpha is not 0.
    {"tint_masked_tints_visible", Slot::TintRowMasked, 0x11223344u, 0x010000FFu, 0x80FF0000u, 0x117F007Eu},
    {"tint_masked_skips_transparent", Slot::TintRowMasked, 0x11223344u, 0x000000FFu, 0x80FF0000u, 0x11223344u},
    // Slot 8: a = 63, g = 765 x 63 / 3 = 16065; (16065 + dst x 192) >> 8.
    {"disable_opaque_white", Slot::DisableRow, 0xFF102030u, 0xFFFFFFFFu, 0, 0xFF4A5662u},
    {"disable_transparent_source_keeps_target", Slot::DisableRow, 0xAB102030u, 0x00FFFFFFu, 0,
     0xAB0F1F2Fu},                                            // a = 0: dst x 255 >> 8
    // Slot 9: w = k x src.A; dst x (65025 - w) + src x w >> 16.
    {"const_alpha_half_white_over_black", Slot::BlendRowConstAlpha, 0x00000000u, 0xFFFFFFFFu, 128,
     0x007F7F7Fu},
    {"const_alpha_zero_darkens", Slot::BlendRowConstAlpha, 0x55FFFFFFu, 0xFF000000u, 0, 0x55FDFDFDu},
    // Slot 10: target alpha = max, then the alpha blend.
    {"max_alpha_raises_target_alpha", Slot::BlendRowMaxAlpha, 0x40000000u, 0x80FFFFFFu, 0, 0x807F7F7Fu},
    {"max_alpha_keeps_higher_target_alpha", Slot::BlendRowMaxAlpha, 0xC0000000u, 0x80FFFFFFu, 0,
     0xC07F7F7Fu},
    // Slot 11: opaque 255 becomes 254; alpha 0 gives dst x 255 >> 8.
    {"alpha_opaque_white_gives_254", Slot::BlendRowAlpha, 0x00000000u, 0xFFFFFFFFu, 0, 0x00FEFEFEu},
    {"alpha_zero_source_darkens_by_one", Slot::BlendRowAlpha, 0x80C86432u, 0x00FFFFFFu, 0, 0x80C76331u},
};

void Apply(const RowCase& c, uint32_t* target, const uint32_t* source, int32_t count)
{
    switch (c.slot) {
    case Slot::BlendPixelWeighted:
        for (int32_t i = 0; i < count; ++i) RowFunctions.BlendPixelWeighted(target + i, c.src, c.arg);
        break;
    case Slot::BlendPixel:
        for (int32_t i = 0; i < count; ++i) RowFunctions.BlendPixel(target + i, c.arg);
        break;
    case Slot::CopyRowMasked: RowFunctions.CopyRowMasked(target, source, count); break;
    case Slot::CopyRow: RowFunctions.CopyRow(target, source, count); break;
    case Slot::FillColumn: RowFunctions.FillColumn(target, c.arg, count, 1); break;
    case Slot::FillRow: RowFunctions.FillRow(target, c.arg, count); break;
    case Slot::TintRowMasked: RowFunctions.TintRowMasked(target, source, count, c.arg); break;
    case Slot::TintRow: RowFunctions.TintRow(target, source, count, c.arg); break;
    case Slot::DisableRow: RowFunctions.DisableRow(target, source, count); break;
    case Slot::BlendRowConstAlpha: RowFunctions.BlendRowConstAlpha(target, source, count, c.arg); break;
    case Slot::BlendRowMaxAlpha: RowFunctions.BlendRowMaxAlpha(target, source, count); break;
    case Slot::BlendRowAlpha: RowFunctions.BlendRowAlpha(target, source, count); break;
    }
}

TEST(RowFunctions, FormulasOnRunsOfEveryLength)
{
    for (const RowCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Lengths around the eight-pixel passes: 0, 1, 7, 8, 9 and 19.
        for (int32_t count : {0, 1, 7, 8, 9, kRun}) {
            SCOPED_TRACE(count);
            std::array<uint32_t, kRun + 1> target{};
            std::array<uint32_t, kRun> source{};
            target.fill(c.dst);
            target[count] = kGuard;
            source.fill(c.src);
            Apply(c, target.data(), source.data(), count);
            for (int32_t i = 0; i < count; ++i) ASSERT_EQ(target[i], c.expected) << "pixel " << i;
            EXPECT_EQ(target[count], kGuard);
        }
    }
}

TEST(RowFunctions, FillColumnStepsOverTheRow)
{
    // A 4-pixel-wide bitmap of three rows: column 1 filled, the rest untouched.
    std::array<uint32_t, 12> pixels{};
    pixels.fill(0x01020304u);
    RowFunctions.FillColumn(&pixels[1], 0xFFAABBCCu, 3, 4);
    for (int32_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixels[i], i % 4 == 1 ? 0xFFAABBCCu : 0x01020304u);
    }
}

TEST(RowFunctions, RunsMixDifferentPixels)
{
    // The masked copy decides per word: a run of alternating visible and
    // transparent words keeps the target under every transparent one.
    std::array<uint32_t, 11> target{};
    std::array<uint32_t, 11> source{};
    for (int32_t i = 0; i < 11; ++i) {
        target[i] = 0xFF000000u + static_cast<uint32_t>(i);
        source[i] = (i % 2 == 0 ? 0x80000000u : 0x00000000u) + 0x100u * static_cast<uint32_t>(i);
    }
    RowFunctions.CopyRowMasked(target.data(), source.data(), 11);
    for (int32_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(target[i], i % 2 == 0 ? source[i] : 0xFF000000u + static_cast<uint32_t>(i));
    }
}

} // namespace

namespace {

// The alpha blend shares one multiplication between red and blue; every
// alpha and every channel value must still give the per-channel formula
// (d x (255 - a) + s x a) >> 8.
TEST(RowFunctions, AlphaBlendIsExactPerChannel)
{
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t d = 0; d < 256; d += 5) {
            for (uint32_t s = 0; s < 256; s += 3) {
                const uint32_t target0 = 0x5A000000u | (d << 16) | ((255 - d) << 8) | (d ^ 0x55);
                const uint32_t source = (a << 24) | (s << 16) | ((s * 7) & 0xFF) << 8 | (255 - s);
                uint32_t target = target0;
                RowFunctions.BlendRowAlpha(&target, &source, 1);
                uint32_t expected = 0x5A000000u;
                for (uint32_t shift = 0; shift < 24; shift += 8) {
                    const uint32_t dc = (target0 >> shift) & 0xFF;
                    const uint32_t sc = (source >> shift) & 0xFF;
                    expected |= ((dc * (255 - a) + sc * a) >> 8) << shift;
                }
                ASSERT_EQ(target, expected) << "a " << a << " d " << d << " s " << s;
            }
        }
    }
}

} // namespace
