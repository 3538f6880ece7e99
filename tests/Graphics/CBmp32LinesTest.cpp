// CBmp32LinesTest.cpp: anti-aliased lines, polylines, soft points and
// circles.
//
// Channel values were worked out with Python from the formulas:
// weight k = CoverageCurve[v] (floor(255 (v/255)^0.7 + 0.5)), w = k x alpha,
// channel = (dst (65025 - w) + colour w) >> 16. Backgrounds are opaque grey
// 128 so that a weight of 0 still shows (128 x 65025 >> 16 = 127).
#include "QvLibC/Graphics/QvBmp32.h"
#include "tests/Graphics/Bmp32TestColours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {


// The level must be below 256, or it would spill into the next channel. Grey(128) is 0xFF808080.
uint32_t Grey(uint32_t level)
{
    return 0xFF000000u | (level << 16) | (level << 8) | level;
}

// The value is the whole 32-bit word, so a wrong alpha fails as well as a wrong colour.
struct PixelExpectation {
    int32_t x;
    int32_t y;
    uint32_t value;
};

void ExpectPixels(const CBmp32& bmp, const std::vector<PixelExpectation>& pixels)
{
    // The position is used as an index without a range check, so expectations must lie inside the
    // bitmap.
    for (const PixelExpectation& p : pixels)
        EXPECT_EQ(bmp.Row(p.y)[p.x], p.value) << "pixel " << p.x << "," << p.y;
}

// The bitmap must have been filled with kGrey. Pixels blended with weight 0 are counted too,
// because they drop from 128 to 127, so the result shows which pixels were visited and not only
// where the line is visible.
int32_t ChangedPixels(const CBmp32& bmp)
{
    int32_t changed = 0;
    for (int32_t y = 0; y < bmp.Height(); ++y)
        for (int32_t x = 0; x < bmp.Width(); ++x) changed += bmp.Row(y)[x] != kGrey;
    return changed;
}

TEST(CBmp32Lines, LinesThatDrawNothing)
{
    struct Row { const char* name; CPoint2D p0; CPoint2D p1; };
    const Row rows[] = {
        {"both_ends_left_of_the_inset", {0.2, 5.0}, {0.4, 30.0}},
        {"both_ends_below", {5.0, 70.0}, {30.0, 64.0}},
        {"zero_length", {10.0, 10.0}, {10.0, 10.0}},
        {"not_a_number", {NAN, 10.0}, {20.0, 10.0}},
        {"infinite", {-INFINITY, 10.0}, {20.0, 10.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBmp32 bmp(40, 64);
        bmp.Fill(kGrey);
        // The return value and the pixels are checked separately: a line that reports false must
        // not have left even a weight of 0 behind.
        EXPECT_FALSE(bmp.DrawLineAA(row.p0, row.p1, kWhite));
        EXPECT_EQ(ChangedPixels(bmp), 0);
    }
}

TEST(CBmp32Lines, HorizontalLineOnWholePixels)
{
    CBmp32 bmp(40, 30);
    bmp.Fill(kGrey);
    // On column 10 the weight is 255 x 254 = 64770, and (128 x 255 + 255 x 64770) >> 16 = 252. A
    // stepped column has the full 65025, which gives 255 x 65025 >> 16 = 253.
    ASSERT_TRUE(bmp.DrawLineAA({10.0, 20.0}, {30.0, 20.0}, kWhite));
    // First end on column 10 with alpha 255 x 255 >> 8 = 254; columns 11 to
    // 30 stepped (weight 255 on row 20, weight 0 on row 21); no last end.
    ExpectPixels(bmp, {{10, 20, Grey(252)}, {10, 21, Grey(127)}, {11, 20, Grey(253)}, {11, 21, Grey(127)},
                       {30, 20, Grey(253)}, {30, 21, Grey(127)}, {31, 20, kGrey}, {9, 20, kGrey},
                       {20, 19, kGrey}, {20, 22, kGrey}});
    // Columns 10 to 30 are 21 columns, each touching two rows. Row 21 counts although its weight
    // is 0.
    EXPECT_EQ(ChangedPixels(bmp), 2 * 21);
}

TEST(CBmp32Lines, FractionalEndsFadeByTheirFraction)
{
    CBmp32 bmp(40, 30);
    bmp.Fill(kGrey);
    // The start fills half of column 10: w = 255 x 126 = 32130, and (128 x 32895 + 255 x 32130) >>
    // 16 = 189. The end reaches a quarter into column 31: w = 255 x 63 = 16065 gives 158.
    ASSERT_TRUE(bmp.DrawLineAA({10.5, 20.0}, {30.25, 20.0}, kWhite));
    // First end alpha 255 x 127 >> 8 = 126 (f = 128), last end on column 31
    // with alpha 255 x 64 >> 8 = 63.
    ExpectPixels(bmp, {{10, 20, Grey(189)}, {11, 20, Grey(253)}, {30, 20, Grey(253)}, {31, 20, Grey(158)},
                       {32, 20, kGrey}});
}

TEST(CBmp32Lines, SteepLineIsTheTransposedCase)
{
    // Both bitmaps are square with equal sides, so swapped indices stay in range and both lines
    // meet the same limits.
    CBmp32 across(40, 40);
    CBmp32 down(40, 40);
    across.Fill(kGrey);
    down.Fill(kGrey);
    ASSERT_TRUE(across.DrawLineAA({10.5, 20.25}, {30.25, 26.75}, 0xC0FF8040u));
    // This is the line above with x and y exchanged, which makes it longer down than across. Its
    // partly transparent colour with three different channels would also show a mixed-up channel.
    ASSERT_TRUE(down.DrawLineAA({20.25, 10.5}, {26.75, 30.25}, 0xC0FF8040u));
    // Same weights with rows and columns swapped (the colour is not grey,
    // so compare the weights through one channel pattern each).
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(across.Row(y)[x], down.Row(x)[y]) << x << "," << y;
}

TEST(CBmp32Lines, ReversedEndsDrawTheSame)
{
    CBmp32 forward(50, 50);
    CBmp32 backward(50, 50);
    forward.Fill(kGrey);
    backward.Fill(kGrey);
    // Fractional ends and a slope that is no simple ratio make rounding errors depend on the
    // starting end. Equal pictures mean that the order of the two points has no influence on the
    // stepping.
    forward.DrawLineAA({3.3, 40.9}, {45.7, 7.1}, kWhite);
    backward.DrawLineAA({45.7, 7.1}, {3.3, 40.9}, kWhite);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 50; ++x) ASSERT_EQ(forward.Row(y)[x], backward.Row(y)[x]) << x << "," << y;
}

TEST(CBmp32Lines, ClippedAndDegenerateLines)
{
    // Run under the sanitizers, these rows also prove that no pixel outside
    // the bitmap is touched.
    struct Row { const char* name; CPoint2D p0; CPoint2D p1; bool drawn; };
    // The coordinates 18.49 and 18.6 lie on either side of the right limit for a bitmap 20 pixels
    // wide. At 65536 units to a pixel, 0.0000002 is about 0.01 unit and vanishes, while 0.00002 is
    // about 1.3 units and still draws. The huge ends would overflow fixed point unless they were
    // clipped first.
    const Row rows[] = {
        {"across_everything", {-1000.0, -800.0}, {1000.0, 816.0}, true},
        {"along_the_top_edge", {-5.0, 0.5}, {50.0, 0.5}, true},
        {"along_the_right_edge", {18.49, -5.0}, {18.49, 50.0}, true},
        {"right_of_the_inset", {18.6, -5.0}, {18.6, 50.0}, false},
        {"steep_through_corner", {-3.0, -40.0}, {25.0, 60.0}, true},
        {"shorter_than_a_fixed_unit", {10.0000001, 3.0}, {10.0000003, 3.0000002}, false},
        {"sub_pixel_crossing_a_column", {9.99999, 5.0}, {10.00001, 5.00002}, true},
        {"sub_pixel_crossing_a_row", {5.0, 9.99999}, {5.00002, 10.00001}, true},
        {"far_outside_huge", {-1e300, 5.0}, {1e300, 6.0}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBmp32 bmp(20, 16);
        bmp.Fill(kGrey);
        EXPECT_EQ(bmp.DrawLineAA(row.p0, row.p1, kWhite), row.drawn);
        // A line reported as drawn must also leave a trace, so a result of true without any pixel
        // fails here.
        EXPECT_EQ(ChangedPixels(bmp) > 0, row.drawn);
    }
}

TEST(CBmp32Polyline, PointsAndSegments)
{
    CBmp32 bmp(20, 20);
    bmp.Fill(kGrey);
    const CPoint2D nearEdge[] = {{0.2, 5.0}};
    // The x of 0.2 rounds to column 0.
    bmp.DrawPolyline(nearEdge, 1, kWhite, Closed::Yes);        // column 0: never drawn
    const CPoint2D single[] = {{3.4, 2.6}};
    bmp.DrawPolyline(single, 1, kWhite, Closed::No);           // open single point: nothing
    EXPECT_EQ(ChangedPixels(bmp), 0);
    // The point is rounded to whole pixels, 3.4 to 3 and 2.6 to 3, and is not spread over its
    // neighbours as a soft point would be.
    bmp.DrawPolyline(single, 1, 0x80FFFFFFu, Closed::Yes);     // pixel (3, 3) by BlendPixel
    // This is (16256 + 32640) >> 8 = 191. The weights 127 and 128 add up to 255 and the shift is
    // 8, unlike the line formula with its 65025 and 16.
    EXPECT_EQ(bmp.Row(3)[3], Grey((128 * 127 + 255 * 128) >> 8));
    EXPECT_EQ(ChangedPixels(bmp), 1);
    // With a count of 0 the pointer must not be read. The check is simply that the call returns.
    bmp.DrawPolyline(nullptr, 0, kWhite, Closed::Yes);
}

TEST(CBmp32Polyline, ClosedTwoPointsDrawTheSegmentTwice)
{
    // The first half passes a count of 2 and so leaves the third point unused.
    const CPoint2D points[] = {{2.5, 3.5}, {15.25, 12.75}, {4.0, 16.0}};
    CBmp32 polyline(20, 20);
    CBmp32 lines(20, 20);
    polyline.Fill(kGrey);
    lines.Fill(kGrey);
    // The closing segment runs back from the second point to the first. The half transparent
    // colour makes this visible, because the second pass blends over the first.
    polyline.DrawPolyline(points, 2, 0x80FF0000u, Closed::Yes);
    lines.DrawLineAA(points[0], points[1], 0x80FF0000u);
    lines.DrawLineAA(points[1], points[0], 0x80FF0000u);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(polyline.Row(y)[x], lines.Row(y)[x]) << x << "," << y;
    // Both bitmaps start again from the plain background, so the three-point case does not depend
    // on the two-point case.
    polyline.Fill(kGrey);
    lines.Fill(kGrey);
    // The segments below follow the same order as the polyline, closing segment last. Pixels
    // shared at a corner are blended more than once with rounding, so the number and order of
    // passes matter.
    polyline.DrawPolyline(points, 3, 0x80FF0000u, Closed::Yes);
    lines.DrawLineAA(points[0], points[1], 0x80FF0000u);
    lines.DrawLineAA(points[1], points[2], 0x80FF0000u);
    lines.DrawLineAA(points[2], points[0], 0x80FF0000u);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(polyline.Row(y)[x], lines.Row(y)[x]) << x << "," << y;
}

TEST(CBmp32Points, SoftPointWeights)
{
    CBmp32 bmp(10, 10);
    bmp.Fill(kGrey);
    bmp.PlotAA(1.0, 5.0, kWhite);                               // x must exceed 1.0
    // The limit itself is excluded: 10 - 2 = 8 is already too large.
    bmp.PlotAA(5.0, 8.0, kWhite);                               // y must stay below height - 2
    // Comparisons with a NaN are false, so a range test must be written to accept good values
    // rather than to reject bad ones.
    bmp.PlotAA(NAN, 5.0, kWhite);
    EXPECT_EQ(ChangedPixels(bmp), 0);
    // (2.5, 3.25): fx = 128, fy = 64; a x b / 255 = 95, 95, 31, 32 ->
    // curve 128, 128, 58, 60.
    bmp.PlotAA(2.5, 3.25, kWhite);
    // The four pixels are the one holding the point and its right, lower and diagonal neighbours.
    // For curve value 128, w = 128 x 255 = 32640 and (128 x 32385 + 255 x 32640) >> 16 = 190.
    ExpectPixels(bmp, {{2, 3, Grey(190)}, {3, 3, Grey(190)}, {2, 4, Grey(155)}, {3, 4, Grey(156)}});
    EXPECT_EQ(ChangedPixels(bmp), 4);
}

TEST(CBmp32Circles, RadiusZeroPlotsTheCentreEightTimes)
{
    CBmp32 bmp(10, 10);
    bmp.Fill(kGrey);
    // The outline is plotted in eight mirrored points, which all coincide at radius 0. They are
    // still blended one after another: with weight 0 each pass rounds down and takes off one
    // level, from 128 to 120.
    bmp.DrawCircle({5.0, 5.0}, 0.0, 0x80FFFFFFu);
    // Weight 255 at alpha 128, eight times: 128 -> 250; the three
    // neighbours take weight 0 eight times: 128 -> 120.
    ExpectPixels(bmp, {{5, 5, Grey(250)}, {6, 5, Grey(120)}, {5, 6, Grey(120)}, {6, 6, Grey(120)}});
    EXPECT_EQ(ChangedPixels(bmp), 4);
}

TEST(CBmp32Circles, OnlyOutlinesThatCanCrossTheBitmap)
{
    struct Row { const char* name; CPoint2D centre; double radius; bool drawn; };
    // The first circle reaches down to row -5000 + 5100 = 100. The one with radius 33100 would
    // reach the same row, so only the limit on the radius stops it. In the second, the bitmap's
    // corners are 400 from the centre, far inside the outline.
    const Row rows[] = {
        {"far_centre_outline_through", {240.0, -5000.0}, 5100.0, true},
        {"bitmap_inside_the_circle", {240.0, 320.0}, 10000.0, false},
        {"above", {240.0, -200.0}, 100.0, false},
        {"right", {700.0, 320.0}, 100.0, false},
        {"below", {240.0, 900.0}, 100.0, false},
        {"radius_over_32768", {240.0, -33000.0}, 33100.0, false},
        {"not_a_number", {240.0, 320.0}, NAN, false},
        {"inside", {240.0, 320.0}, 50.0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBmp32 bmp(480, 640);
        bmp.Fill(kGrey);
        bmp.DrawCircle(row.centre, row.radius, kWhite);
        // Where nothing is drawn, not even pixels of weight 0 are allowed.
        EXPECT_EQ(ChangedPixels(bmp) > 0, row.drawn);
    }
}

TEST(CBmp32Circles, TenThousandPixelRadius)
{
    // A range ring whose centre lies far above the screen: its arc crosses
    // rows 297 to 300. R x 65536 and 4R overflow 32 bits at this radius.
    constexpr double kRadius = 10000.0;
    // The lowest point is at -9700 + 10000 = 300. At column 0, 240 pixels from the centre, the arc
    // is about 2.9 higher, near row 297.
    const CPoint2D centre{240.0, -9700.0};
    CBmp32 bmp(480, 640);
    bmp.Fill(kGrey);
    bmp.DrawCircle(centre, kRadius, kWhite);
    for (int32_t x = 0; x < 480; ++x) {
        const double dx = x - centre.x;
        // Rows grow downwards, so adding the root gives the lower half of the circle, the only
        // part that reaches the bitmap.
        const double arcY = centre.y + std::sqrt(kRadius * kRadius - dx * dx);
        bool inkNearArc = false;
        for (int32_t y = 0; y < 640; ++y) {
            if (bmp.Row(y)[x] == kGrey) continue;
            // Two rows of tolerance allow for whole-pixel stepping and for the extra row that a
            // soft point touches.
            EXPECT_LE(std::fabs(y - arcY), 2.0) << x << "," << y;
            inkNearArc = true;
        }
        // The outermost columns may stay blank because points at the rim are not plotted. Any ink
        // in them has still been checked against the arc above.
        if (x >= 1 && x <= 477) {
            EXPECT_TRUE(inkNearArc) << "column " << x;
        }
    }
}

// The stepping of the circle as 32-bit arithmetic, exactly as the handheld
// ran it: valid while 4 x r x 65536 fits (r below 8192).
void DrawCircle32(CBmp32& bmp, const CPoint2D& centre, double radius, uint32_t colour)
{
    // Coordinates have 16 fraction bits, and the cast drops the rest towards zero. The largest
    // tested radius gives 4 x 8191 x 65536 = 2,147,221,504, just under 2^31, while 8192 would
    // reach it.
    const auto r = static_cast<int32_t>(radius * 65536.0);
    const auto cx = static_cast<int32_t>(centre.x * 65536.0);
    const auto cy = static_cast<int32_t>(centre.y * 65536.0);
    // A soft point also touches the pixel to its right and the one below, so its own pixel must
    // end one before the last column and row. For a width of 480 that is column 478.
    const int32_t right = (bmp.Width() - 1) * 65536;
    const int32_t bottom = (bmp.Height() - 1) * 65536;
    const auto plot = [&](int32_t px, int32_t py) {
        if (px > 0 && px < right && py > 0 && py < bottom) PlotAA16(bmp, px, py, colour);
    };
    // Only one eighth of the circle is stepped. Exchanging x and y and changing their signs gives
    // the rest, and points that coincide are plotted again, which shows with a transparent colour.
    const auto eight = [&](int32_t x, int32_t y) {
        plot(cx + x, cy + y); plot(cx + x, cy - y); plot(cx - x, cy + y); plot(cx - x, cy - y);
        plot(cx + y, cy + x); plot(cx - y, cy + x); plot(cx + y, cy - x); plot(cx - y, cy - x);
    };
    // The sign of d decides the next step. For radius 1 it starts at (5 - 262144) >> 2 = -65535,
    // so the first step keeps y.
    int32_t d = (5 - 4 * r) >> 2;
    int32_t x = 0;
    int32_t y = r;
    eight(x, y);
    // The loop tests its condition only at the end, so without this return a zero radius would get
    // a second round of points one pixel away from the centre.
    if (r <= 0) return;
    do {
        // x moves by one whole pixel before d is updated, since d takes the new x.
        x += 65536;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            // y must be lowered before it enters d, or the decision for the next step would be
            // based on the old row.
            y -= 65536;
            d += 2 * (x - y) + 1;
        }
        // For radius 1 this plots x = y = 65536, after which the loop ends: the eighth is complete
        // once x has caught up with y.
        eight(x, y);
    } while (x < y);
}

TEST(CBmp32Circles, SmallRadiiAsIn32Bits)
{
    struct Row { const char* name; CPoint2D centre; double radius; };
    // The large rings have centres far above the bitmap, so that a radius near the 32-bit limit
    // still crosses it, at row -7800 + 8191 = 391 for the last one.
    const Row rows[] = {
        {"one_pixel", {20.3, 30.7}, 1.0},
        {"fractional", {100.25, 80.5}, 17.3},
        {"half_outside", {10.0, 300.0}, 100.7},
        {"large_ring", {240.0, -7000.0}, 7300.25},
        {"largest_32_bit", {240.0, -7800.0}, 8191.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBmp32 actual(480, 640);
        CBmp32 reference(480, 640);
        actual.Fill(kGrey);
        reference.Fill(kGrey);
        // The transparent colour makes a missing or repeated plot change the result, so the number
        // of plots is compared as well as their places.
        actual.DrawCircle(row.centre, row.radius, 0xA0FF2040u);
        DrawCircle32(reference, row.centre, row.radius, 0xA0FF2040u);
        int32_t differences = 0;
        for (int32_t y = 0; y < 640; ++y)
            for (int32_t x = 0; x < 480; ++x) differences += actual.Row(y)[x] != reference.Row(y)[x];
        EXPECT_EQ(differences, 0);
        // Two blank bitmaps would also be equal, so the circle must have left some ink.
        EXPECT_GT(ChangedPixels(actual), 0);
    }
}

} // namespace
