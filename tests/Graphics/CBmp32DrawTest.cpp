// CBmp32DrawTest.cpp: Draw (row path and scaled path) and DrawTransform,
// their clipping, blend modes and failures.
//
// Expected pixels are worked by hand from the blend formulas and the
// sampling rule: destination pixel k of n samples source pixel
// floor(k x m / n) of m when whole bitmaps are drawn.
#include "QvLibC/Graphics/QvBmp32.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Graphics/QvRowFunctions.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// The red byte 0x0A sets this marker apart from source pixels, since Named leaves red at 0 while y
// is below 256. A drawn pixel can therefore not pass for an untouched one.
constexpr uint32_t kUntouched = 0xFF0A0B0Cu;

// Source pixel (x, y) = 0xFF000000 | y << 8 | x: every pixel names itself.
uint32_t Named(int32_t x, int32_t y)
{
    // Both coordinates must stay between 0 and 255. Named(3, 2) is 0xFF000203, but x = 256 would
    // spill into the green byte and read as column 0 of row 1. The widest source here has 256
    // columns, so its last x is 255.
    return 0xFF000000u | (static_cast<uint32_t>(y) << 8) | static_cast<uint32_t>(x);
}

// Filling the source by position lets a test compute the expected pixel from the sampling rule
// alone, without keeping a second picture.
void FillNamed(CBmp32& bmp)
{
    for (int32_t y = 0; y < bmp.Height(); ++y)
        for (int32_t x = 0; x < bmp.Width(); ++x) bmp.Row(y)[x] = Named(x, y);
}

// The bitmap must have been filled with kUntouched first. A write that happens to store that same
// word goes unnoticed.
bool AllUntouched(const CBmp32& bmp)
{
    for (int32_t y = 0; y < bmp.Height(); ++y)
        for (int32_t x = 0; x < bmp.Width(); ++x)
            if (bmp.Row(y)[x] != kUntouched) return false;
    return true;
}

TEST(CBmp32Draw, SameRoundedSizeTakesTheRowPath)
{
    // D's sides round to columns 10..19 although its position is fractional.
    CBmp32 source(10, 10);
    // The names make a shift by one pixel visible, which a source of one colour would hide.
    FillNamed(source);
    CBmp32 destination(24, 12);
    destination.Fill(kUntouched);
    // Pixel centres lie on whole coordinates, so pixel 0 reaches from -0.5 to 0.5. The sides 9.6
    // and 19.6 round to 10 and 20, the end being exclusive, which gives ten columns. The source's
    // -0.5 and 9.5 round to 0 and 10, also ten, so no scaling is needed.
    source.Draw(destination, CRectD{9.6, 0.0, 19.6, 10.0}, CRectD{-0.5, -0.5, 9.5, 9.5}, bmBlendNone, 0);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            // The bitmap is larger than the drawn area on the left, right and bottom, so a column
            // or row too many shows up there.
            const bool inside = x >= 10 && x < 20 && y < 10;
            ASSERT_EQ(destination.Row(y)[x], inside ? Named(x - 10, y) : kUntouched) << x << "," << y;
        }
}

TEST(CBmp32Draw, DestinationPartlyLeftShiftsTheSource)
{
    CBmp32 source(100, 100);
    FillNamed(source);
    CBmp32 destination(100, 100);
    destination.Fill(kUntouched);
    // The left side rounds to -50 and the right side to 50. Fifty columns are cut off, and the
    // source start must move by the same fifty, so column 0 shows source column 50. Clipping the
    // destination alone would show source column 0 there.
    source.Draw(destination, CRectD{-50.5, -0.5, 49.5, 99.5}, CRectD{-0.5, -0.5, 99.5, 99.5}, bmBlendNone, 0);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(destination.Row(y)[x], x < 50 ? Named(x + 50, y) : kUntouched) << x << "," << y;
}

TEST(CBmp32Draw, RectanglesThatDrawNothing)
{
    // The name goes into the failure trace. The mode is part of each row because unknown modes
    // must draw nothing even with good rectangles.
    struct Row { const char* name; CRectD destinationRect; CRectD sourceRect; uint32_t mode; };
    // The last two rows have usable rectangles, so only the mode can stop them. The row with mode
    // 8 maps 10 pixels to 10 and the last one maps 10 to 20, so the row path and the scaled path
    // each meet an unknown mode.
    const Row rows[] = {
        {"destination_wholly_right", {200.0, 0.0, 210.0, 10.0}, {-0.5, -0.5, 9.5, 9.5}, bmBlendNone},
        {"destination_wholly_above", {0.0, -30.0, 10.0, -20.0}, {-0.5, -0.5, 9.5, 9.5}, bmBlendNone},
        {"source_wholly_outside", {0.0, 0.0, 10.0, 10.0}, {50.0, 0.0, 60.0, 10.0}, bmBlendNone},
        {"right_before_left", {8.0, 0.0, 2.0, 10.0}, {-0.5, -0.5, 9.5, 9.5}, bmBlendNone},
        {"bottom_above_top", {0.0, 8.0, 10.0, 2.0}, {-0.5, -0.5, 9.5, 9.5}, bmBlendNone},
        {"empty_source", {0.0, 0.0, 10.0, 10.0}, {3.0, 3.0, 3.0, 9.0}, bmBlendNone},
        {"not_a_number", {0.0, 0.0, NAN, 10.0}, {-0.5, -0.5, 9.5, 9.5}, bmBlendNone},
        {"mode_8", {-0.5, -0.5, 9.5, 9.5}, {-0.5, -0.5, 9.5, 9.5}, 8},
        {"mode_max", {-0.5, -0.5, 19.5, 19.5}, {-0.5, -0.5, 9.5, 9.5}, 0xFFFFFFFFu},
    };
    CBmp32 source(10, 10);
    FillNamed(source);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new destination for each row keeps a stray pixel from one case from failing the next.
        CBmp32 destination(20, 20);
        destination.Fill(kUntouched);
        // Draw must also return normally here: an exception would end the test before the
        // remaining rows run.
        source.Draw(destination, row.destinationRect, row.sourceRect, row.mode, 0);
        EXPECT_TRUE(AllUntouched(destination));
    }
}

TEST(CBmp32Draw, TwoByTwoScaledToFourByFour)
{
    CBmp32 source(2, 2);
    FillNamed(source);
    CBmp32 destination(4, 4);
    destination.Fill(kUntouched);
    // x step = 2 x 4 = 8, x start = 0, divisor 16: columns 0, 0, 1, 1.
    source.Draw(destination, destination.GetPixelRect(), source.GetPixelRect(), bmBlendNone, 0);
    // Integer division gives the expected columns and rows: 0 / 2 and 1 / 2 are 0, 2 / 2 and 3 / 2
    // are 1.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(destination.Row(y)[x], Named(x / 2, y / 2)) << x << "," << y;
}

TEST(CBmp32Draw, ShrinkPicksTheTopLeftSample)
{
    // Each destination pixel stands for a block of 3 x 3 source pixels. Averaging a block, or
    // taking its centre such as (1, 1), would give other words than the corner sample expected
    // below.
    CBmp32 source(9, 3);
    FillNamed(source);
    CBmp32 destination(3, 1);
    source.Draw(destination, destination.GetPixelRect(), source.GetPixelRect(), bmBlendNone, 0);
    // k x 9 / 3 = 0, 3, 6; row 0 x 3 / 1 = 0.
    EXPECT_EQ(destination.Row(0)[0], Named(0, 0));
    // For k = 1 the rule gives 1 x 9 / 3 = 3, the first column of the second block.
    EXPECT_EQ(destination.Row(0)[1], Named(3, 0));
    EXPECT_EQ(destination.Row(0)[2], Named(6, 0));
}

TEST(CBmp32Draw, WideScaledDestinationSamplesEveryColumnRight)
{
    // 256 columns onto 3,000: products of position and 3000^2 pass 2^31
    // from column 2,797 on; each destination pixel k must show source
    // column floor(k x 256 / 3000).
    constexpr int32_t kSourceWidth = 256;
    // With a step of 256 x 3000 = 768,000, column 2,796 gives 2,147,328,000, just below 2^31, and
    // column 2,797 gives 2,148,096,000, just above it. A signed 32-bit product would go wrong only
    // in the last columns, so the width must stay this large for the test to catch it.
    constexpr int32_t kWidth = 3000;
    CBmp32 source(kSourceWidth, 2);
    FillNamed(source);
    CBmp32 destination(kWidth, 1);
    destination.Fill(kUntouched);
    // The source rectangle covers only row 0 of the two rows, so a sample from row 1 would show as
    // a wrong green byte. The last column samples 2999 x 256 / 3000 = 255, still inside the
    // source.
    source.Draw(destination, destination.GetPixelRect(), CRectD{-0.5, -0.5, kSourceWidth - 0.5, 0.5}, bmBlendNone, 0);
    for (int32_t k = 0; k < kWidth; ++k)
        ASSERT_EQ(destination.Row(0)[k], Named(static_cast<int32_t>(int64_t{k} * kSourceWidth / kWidth), 0)) << k;
}

TEST(CBmp32Draw, ScaledSamplesFollowTheWholeRectangle)
{
    // Destination pixel k of the whole rectangle's n samples source pixel
    // floor(k x m / n), also where the rectangle hangs off the destination
    // (its first pixel on the bitmap is k = 4 across, 2 down) and where the
    // step is not a whole number of source pixels.
    struct Row {
        // The counts further down are written by hand from the rounded rectangle, so they must be
        // changed together with destinationRect.
        const char* name;
        int32_t sourceWidth, sourceHeight;
        int32_t destinationWidth, destinationHeight;
        CRectD destinationRect;
        // For the first case the sides -4.5 and 11.5 round to -4 and 12. That makes n = 16 with
        // four columns cut off, so column 0 is k = 4 and samples 4 x 8 / 16 = 2.
        int32_t n, firstK;           // across: pixels of the whole rectangle, k of column 0
        // In the first case -2.5 and 5.5 round to -2 and 6, so there are 8 rows and the bitmap's
        // top row is number 2, which samples source row 2 x 4 / 8 = 1.
        int32_t rows, firstRow;      // down: likewise
    };
    const Row rows[] = {
        {"enlarged_off_top_left", 8, 4, 12, 8, {-4.5, -2.5, 11.5, 5.5}, 16, 4, 8, 2},
        {"shrunk_by_seven_thirds", 7, 7, 3, 3, {-0.5, -0.5, 2.5, 2.5}, 3, 0, 3, 0},
        {"enlarged_by_eleven_fifths", 5, 2, 11, 4, {-0.5, -0.5, 10.5, 3.5}, 11, 0, 4, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBmp32 source(row.sourceWidth, row.sourceHeight);
        FillNamed(source);
        CBmp32 destination(row.destinationWidth, row.destinationHeight);
        destination.Fill(kUntouched);
        source.Draw(destination, row.destinationRect, source.GetPixelRect(), bmBlendNone, 0);
        // The first case leaves 8 - 2 = 6 rows on a bitmap of 8, so the last two stay untouched.
        // No such limit is needed across, because each case reaches the right edge, as with 16 - 4
        // = 12 columns.
        const int32_t drawnRows = std::min(row.destinationHeight, row.rows - row.firstRow);
        for (int32_t y = 0; y < row.destinationHeight; ++y)
            for (int32_t x = 0; x < row.destinationWidth; ++x) {
                // The product is divided last, so the remainder is not lost from one pixel to the
                // next. Shrinking 7 to 3 gives columns 0, 2, 4, and enlarging 5 to 11 gives 0, 0,
                // 0, 1, 1, 2, 2, 3, 3, 4, 4. No operand is negative, so the division rounds down.
                const uint32_t expected =
                    y < drawnRows ? Named((x + row.firstK) * row.sourceWidth / row.n,
                                          (y + row.firstRow) * row.sourceHeight / row.rows)
                                  : kUntouched;
                ASSERT_EQ(destination.Row(y)[x], expected) << x << "," << y;
            }
    }
}

TEST(CBmp32Draw, UpscaledSliverStaysInsideTheSource)
{
    // A tenth of the last column stretched over three pixels: rounding of
    // the steps would sample one column past the source's edge.
    CBmp32 source(4, 1);
    FillNamed(source);
    CBmp32 destination(3, 1);
    // The source sides 3.4 and 3.5 round to 3 and 4, which is column 3 alone. Column 4 would lie
    // beyond a source four pixels wide.
    source.Draw(destination, CRectD{-0.5, -0.5, 2.5, 0.5}, CRectD{3.4, -0.5, 3.5, 0.5}, bmBlendNone, 0);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(destination.Row(0)[k], Named(3, 0)) << k;
}

// One pixel case per mode: target word, source word, colour argument and
// the result of the mode's formula, worked by hand.
struct ModeCase {
    const char* name;
    // DrawTransform goes through the same table, so a new case here is tested there too, unless
    // its mode is skipped in that test.
    uint32_t mode;
    uint32_t dst;
    uint32_t src;
    // The meaning depends on the mode. The constant alpha mode takes its low byte as alpha, so
    // 0xFFFFFF80 acts like 128. The tint modes take the top byte as strength and the lower three
    // as the tint.
    uint32_t colour;
    // The whole word is compared, including the top byte, which some modes copy from the source
    // and others keep from the target.
    uint32_t expected;
};
// Products are shifted by 8 rather than divided by 255, so opaque white over black gives 255 x 255
// >> 8 = 254. Half red tint on blue gives red 255 x 128 >> 8 = 127 and blue 255 x 127 >> 8 = 126,
// while the target's top byte 0x11 stays. For the larger alpha, 0x80 wins over 0x40.
constexpr ModeCase kModeCases[] = {
    {"none_copies_whole_word", bmBlendNone, 0xFF102030u, 0x00ABCDEFu, 0, 0x00ABCDEFu},
    {"mask_copies_visible", bmBlendMask, 0xFF102030u, 0x01ABCDEFu, 0, 0x01ABCDEFu},
    {"mask_skips_transparent", bmBlendMask, 0xFF102030u, 0x00ABCDEFu, 0, 0xFF102030u},
    {"alpha_opaque_white_is_254", bmBlendAlpha, 0x40000000u, 0xFFFFFFFFu, 0, 0x40FEFEFEu},
    {"max_alpha", bmBlendMaxAlpha, 0x40000000u, 0x80FFFFFFu, 0, 0x807F7F7Fu},
    {"const_alpha_half", bmBlendConstAlpha, 0x00000000u, 0xFFFFFFFFu, 128, 0x007F7F7Fu},
    {"const_alpha_uses_low_byte", bmBlendConstAlpha, 0x00000000u, 0xFFFFFFFFu, 0xFFFFFF80u, 0x007F7F7Fu},
    {"disabled_white", bmBlendDisabled, 0xFF102030u, 0xFFFFFFFFu, 0, 0xFF4A5662u},
    {"tint_half_red", bmBlendTint, 0x11223344u, 0xFF0000FFu, 0x80FF0000u, 0x117F007Eu},
    {"tint_mask_skips_transparent", bmBlendTintMask, 0x11223344u, 0x000000FFu, 0x80FF0000u, 0x11223344u},
    {"tint_mask_tints_visible", bmBlendTintMask, 0x11223344u, 0x010000FFu, 0x80FF0000u, 0x117F007Eu},
};

TEST(CBmp32Draw, ModesOnRowAndScaledPaths)
{
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(c.name);
        CBmp32 source(1, 1);
        // With a single source pixel each sample is the same word, so a difference between the
        // paths can only come from their blending.
        source.Fill(c.src);
        // Row path: 1 x 1 onto 1 x 1.
        CBmp32 one(1, 1);
        one.Fill(c.dst);
        source.Draw(one, one.GetPixelRect(), source.GetPixelRect(), c.mode, c.colour);
        EXPECT_EQ(one.Row(0)[0], c.expected);
        // Scaled path: 1 x 1 onto 3 x 2, every pixel by the same formula.
        CBmp32 scaled(3, 2);
        scaled.Fill(c.dst);
        source.Draw(scaled, scaled.GetPixelRect(), source.GetPixelRect(), c.mode, c.colour);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(scaled.Row(y)[x], c.expected) << x << "," << y;
    }
}

// The signature must match the CopyRow entry of the row function table. The parameters have no
// names because the function fails before it would use them.
void ThrowingCopyRow(uint32_t*, const uint32_t*, int32_t)
{
    throw std::runtime_error("row function failed");
}

TEST(CBmp32Draw, FailureNamesSizesAndRectangles)
{
    ScopedLocaleSettings locale(platform::kLocaleGerman);      // the user's separator is ','
    // The table is shared by the whole program, so a copy is kept before one entry is replaced.
    const CRowFunctions saved = RowFunctions;
    // An unblended draw between equal rounded sizes goes through CopyRow. With another mode or
    // size this replacement might never be called.
    RowFunctions.CopyRow = &ThrowingCopyRow;
    CBmp32 source(2, 3);
    CBmp32 destination(4, 5);
    const std::string message = ExceptionMessageOf([&] {
        // The sides 0.25 and 2.25 round to 0 and 2, so the rectangle is 2 x 3 like the source and
        // takes the row path. All the coordinates are exact in binary and print without rounding
        // noise.
        source.Draw(destination, CRectD{0.25, -0.5, 2.25, 2.5}, CRectD{-0.5, -0.5, 1.5, 2.5}, bmBlendNone, 0);
    });
    // ExceptionMessageOf turns the exception into text, so this line is reached. The table is
    // restored before the comparison so that a failed check leaves no throwing function behind for
    // later tests.
    RowFunctions = saved;
    // The rectangles appear as they were passed in, neither rounded nor clipped, and the decimal
    // comma comes from the locale set above. The text thrown by the row function is not part of
    // the message.
    EXPECT_EQ(message,
              "CBmp32::DrawaDstBmp.Size = 4x5\n"
              "aDstR = (Left: 0,2500000000000000; Top: -0,5000000000000000; Right: 2,2500000000000000; "
              "Bottom: 2,5000000000000000)\n"
              "Src.Size2x3\n"
              "aSrcR = (Left: -0,5000000000000000; Top: -0,5000000000000000; Right: 1,5000000000000000; "
              "Bottom: 2,5000000000000000)");
}

// ---- DrawTransform ----------------------------------------------------------

TEST(CBmp32DrawTransform, IdentityPlacementReproducesTheSource)
{
    struct Row { const char* name; int32_t ox; int32_t oy; };
    // In the last case two columns hang off the left and one row off the bottom of the 12 x 9
    // bitmap. Columns 0 to 2 and rows 6 to 8 remain, starting with source pixel (2, 0).
    constexpr Row kRows[] = {{"inside", 3, 2}, {"at_origin", 0, 0}, {"partly_outside", -2, 6}};
    constexpr int32_t w = 5;
    constexpr int32_t h = 4;
    CBmp32 source(w, h);
    FillNamed(source);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        CBmp32 destination(12, 9);
        destination.Fill(kUntouched);
        const double ox = row.ox;
        const double oy = row.oy;
        // The corners run top left, top right, bottom right, bottom left. The half pixel is taken
        // off because they are pixel edges: with ox = 3 the left edge is 2.5, so column 3 shows
        // source column 0.
        source.DrawTransform(destination, CRectI{0, 0, w, h}, {ox - 0.5, oy - 0.5}, {ox + w - 0.5, oy - 0.5},
                             {ox + w - 0.5, oy + h - 0.5}, {ox - 0.5, oy + h - 0.5}, bmBlendNone, 0);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                const bool inside = x >= row.ox && x < row.ox + w && y >= row.oy && y < row.oy + h;
                // Unlike a skewed shape, this placement has one exact answer for each pixel, so
                // edges and samples are compared in full.
                ASSERT_EQ(destination.Row(y)[x], inside ? Named(x - row.ox, y - row.oy) : kUntouched)
                    << x << "," << y;
            }
    }
}

TEST(CBmp32DrawTransform, SourceRectangleLimitsTheSamples)
{
    // The source is larger than the rectangle on each side, so a sample outside the rectangle
    // would still be readable and only its name gives it away.
    CBmp32 source(6, 6);
    FillNamed(source);
    CBmp32 destination(8, 8);
    destination.Fill(kUntouched);
    // Source pixels 2..3 x 1..2 placed one to one at (4, 4).
    source.DrawTransform(destination, CRectI{2, 1, 4, 3}, {3.5, 3.5}, {5.5, 3.5}, {5.5, 5.5}, {3.5, 5.5},
                         bmBlendNone, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 4 && x < 6 && y >= 4 && y < 6;
            // Destination 4 maps to source column 4 - 2 = 2 and row 4 - 3 = 1, the rectangle's top
            // left. Its right and bottom values, 4 and 3, are exclusive.
            ASSERT_EQ(destination.Row(y)[x], inside ? Named(x - 2, y - 3) : kUntouched) << x << "," << y;
        }
}

TEST(CBmp32DrawTransform, MirroredQuadrilateralFlipsTheSource)
{
    CBmp32 source(4, 1);
    FillNamed(source);
    CBmp32 destination(6, 3);
    destination.Fill(kUntouched);
    // Top-left corner on the right: columns come out reversed.
    source.DrawTransform(destination, CRectI{0, 0, 4, 1}, {4.5, 0.5}, {0.5, 0.5}, {0.5, 1.5}, {4.5, 1.5},
                         bmBlendNone, 0);
    // Column 1 shows source column 3 and column 4 shows column 0. The corners run in the opposite
    // turning direction here, and the shape must still be filled.
    for (int32_t x = 1; x <= 4; ++x) EXPECT_EQ(destination.Row(1)[x], Named(4 - x, 0)) << x;
    // The quadrilateral starts at y = 0.5, the upper edge of row 1, so row 0 stays as it was.
    EXPECT_EQ(destination.Row(0)[2], kUntouched);
}

TEST(CBmp32DrawTransform, UnavailableModesThrowBeforeAnyPixel)
{
    CBmp32 source(4, 4);
    FillNamed(source);
    struct Row { uint32_t mode; const char* message; };
    constexpr Row kRows[] = {
        {bmBlendMaxAlpha, "CBmp32::DrawTransform: bmBlendMaxAlpha not implemented"},
        {bmBlendDisabled, "CBmp32::DrawTransform: bmBlendDisabled not implemented"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.message);
        CBmp32 destination(8, 8);
        destination.Fill(kUntouched);
        // Source rectangle and the quadrilateral's top-left corner (a 4 x 4 square).
        const auto draw = [&](const CRectI& sourceRect, double left, double top) {
            // The throwing call is wrapped so that the same destination can be used again for the
            // next position.
            return ExceptionMessageOf([&] {
                source.DrawTransform(destination, sourceRect, {left, top}, {left + 4, top}, {left + 4, top + 4},
                                     {left, top + 4}, row.mode, 0);
            });
        };
        EXPECT_EQ(draw(CRectI{0, 0, 4, 4}, -0.5, -0.5), row.message);
        // A mode found to be unavailable halfway through would leave part of the picture changed.
        EXPECT_TRUE(AllUntouched(destination));
        // Clipped away first: no exception.
        EXPECT_EQ(draw(CRectI{0, 0, 4, 4}, 20.0, 20.0), "(no exception)");
        // This source rectangle lies wholly outside the 4 x 4 source. Together with the position
        // at 20, it fixes the order: clipping on both sides comes before the mode is rejected.
        EXPECT_EQ(draw(CRectI{10, 10, 14, 14}, -0.5, -0.5), "(no exception)");
    }
}

TEST(CBmp32DrawTransform, DegenerateQuadrilateralsDrawSafely)
{
    CBmp32 source(4, 4);
    FillNamed(source);
    struct Row { const char* name; CPoint2D p0, p1, p2, p3; uint32_t mode; };
    // The huge corners do not fit a 32-bit integer, so they cannot be converted before they are
    // limited to the bitmap. The mode 8 row is an ordinary square, which leaves the mode as the
    // only reason to draw nothing.
    const Row rows[] = {
        // A bow tie: crossing edges put the line at infinity through the box.
        {"bow_tie", {0.0, 0.0}, {7.0, 7.0}, {7.0, 0.0}, {0.0, 7.0}, bmBlendNone},
        {"all_corners_equal", {3.0, 3.0}, {3.0, 3.0}, {3.0, 3.0}, {3.0, 3.0}, bmBlendNone},
        {"collinear", {0.0, 0.0}, {2.0, 2.0}, {4.0, 4.0}, {6.0, 6.0}, bmBlendAlpha},
        {"huge", {-1e12, -1e12}, {1e12, -1e12}, {1e12, 1e12}, {-1e12, 1e12}, bmBlendNone},
        {"not_a_number", {NAN, 0.0}, {7.0, 0.0}, {7.0, 7.0}, {0.0, 7.0}, bmBlendNone},
        {"mode_8", {-0.5, -0.5}, {3.5, -0.5}, {3.5, 3.5}, {-0.5, 3.5}, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBmp32 destination(8, 8);
        destination.Fill(kUntouched);
        // No exact picture is demanded for these shapes, only that the call returns and that the
        // pixels it leaves behind have a known origin.
        source.DrawTransform(destination, CRectI{0, 0, 4, 4}, row.p0, row.p1, row.p2, row.p3, row.mode, 0);
        // Whatever lands, it comes from the source (no stray reads).
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const uint32_t p = destination.Row(y)[x];
                // A pixel of this source has alpha 0xFF, red 0 and both coordinates below 4. The
                // marker has red 0x0A, so the two conditions cannot overlap.
                const bool fromSource = (p & 0xFFFF0000u) == 0xFF000000u && (p & 0xFF) < 4 && ((p >> 8) & 0xFF) < 4;
                EXPECT_TRUE(p == kUntouched || fromSource) << std::hex << p;
            }
        // An unknown mode is ignored without an exception, just as in Draw, unlike the two known
        // modes that are rejected by name.
        if (row.mode == 8) {
            EXPECT_TRUE(AllUntouched(destination));
        }
    }
}

TEST(CBmp32DrawTransform, ModesMatchDraw)
{
    for (const ModeCase& c : kModeCases) {
        // These two modes throw in DrawTransform, so they have no pixel to compare.
        if (c.mode == bmBlendMaxAlpha || c.mode == bmBlendDisabled) continue;
        SCOPED_TRACE(c.name);
        CBmp32 source(2, 2);
        // One colour throughout takes the sampling position out of the test and leaves the blend
        // formula.
        source.Fill(c.src);
        CBmp32 destination(2, 2);
        destination.Fill(c.dst);
        // The corners enclose exactly pixels 0 and 1 in both directions, so all four pixels must
        // be blended, each of them once. A second pass would change the result in the blending
        // modes.
        source.DrawTransform(destination, CRectI{0, 0, 2, 2}, {-0.5, -0.5}, {1.5, -0.5}, {1.5, 1.5}, {-0.5, 1.5},
                             c.mode, c.colour);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(destination.Row(y)[x], c.expected) << x << "," << y;
    }
}

} // namespace
