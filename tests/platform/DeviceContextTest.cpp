// DeviceContextTest.cpp: selection, origin and clip, fills, outlines, lines
// and the copies between device contexts.
#include "platform/DeviceContext.h"

#include "platform/Surface.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using platform::DeviceContext;
using platform::PixelPoint;
using platform::PixelRect;

// A ColourRef holds red in its low byte, while a 32-bit surface word holds it in the third. kRed
// therefore has the same number as kBlueWord, and comparing a pixel with a ColourRef would mix up
// the two colours.
constexpr platform::ColourRef kRed = platform::MakeColourRef(255, 0, 0);
constexpr platform::ColourRef kBlue = platform::MakeColourRef(0, 0, 255);
constexpr uint32_t kRedWord = 0x00FF0000u;     // as drawn into a 32-bit surface: alpha byte 0
constexpr uint32_t kBlueWord = 0x000000FFu;
// The alpha byte of 0xFF sets untouched pixels apart from drawn ones, whose alpha is 0.
constexpr uint32_t kBackground = 0xFF808080u;  // opaque grey, as the rasteriser leaves it

// A top-down surface with a device context; 32-bit ones start kBackground.
struct Canvas : TestSurface {
    explicit Canvas(int32_t width, int32_t height, uint16_t bitCount = 32) : TestSurface(width, height, bitCount)
    {
        // The background is a 32-bit word, so surfaces of other depths are not filled with it.
        if (bitCount == 32) FillWords(kBackground);
    }
    // One character a pixel: '.' background, 'R' red, 'B' blue, '?' other.
    std::string Picture()
    {
        // Whole words are compared, alpha included: red with an alpha of 0xFF would show as '?'.
        // Each row ends in a newline, so an expected picture needs one after its last row too.
        std::string out;
        for (int32_t y = 0; y < surface->Height(); ++y) {
            for (int32_t x = 0; x < surface->Width(); ++x) {
                const uint32_t p = Pixel(x, y);
                out += p == kBackground ? '.' : p == kRedWord ? 'R' : p == kBlueWord ? 'B' : '?';
            }
            out += '\n';
        }
        return out;
    }
};

TEST(DeviceContext, SurfaceBelongsToOneContextAtATime)
{
    Canvas canvas(4, 4);
    const auto other = platform::CreateMemoryDeviceContext();
    platform::Surface* previous = nullptr;
    // The canvas has already selected its surface into its own context, so the second context is
    // refused and keeps no selection.
    EXPECT_FALSE(other->SelectSurface(canvas.surface.get(), previous));
    EXPECT_EQ(other->SelectedSurface(), nullptr);

    // Selecting null releases the surface and hands back the one that was selected; only then can
    // the other context take it.
    ASSERT_TRUE(canvas.dc->SelectSurface(nullptr, previous));
    EXPECT_EQ(previous, canvas.surface.get());
    EXPECT_TRUE(other->SelectSurface(canvas.surface.get(), previous));
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(canvas.surface->SelectedInto(), other.get());
}

TEST(DeviceContext, DeletedSurfaceIsForgotten)
{
    Canvas canvas(4, 4);
    // The surface goes away while it is still selected. The context must drop its pointer at that
    // moment, or the fill below would write to freed memory.
    canvas.surface.reset();
    EXPECT_EQ(canvas.dc->SelectedSurface(), nullptr);
    canvas.dc->FillRect(PixelRect{0, 0, 4, 4}, kRed);      // draws nothing, touches nothing
}

TEST(DeviceContext, FillRectUsesOriginAndClipAndClearsAlpha)
{
    Canvas canvas(6, 4);
    // The clip rectangle set next is in device pixels and does not move with the origin, whereas
    // the fill does: (-5, -5)-(10, 10) becomes (-4, -4)-(11, 11) and is cut to the 5 x 3 clip. A
    // shifted clip would have left the first row and column grey.
    canvas.dc->SetOrigin(PixelPoint{1, 1});
    canvas.dc->SetClipRect(PixelRect{0, 0, 5, 3});
    canvas.dc->FillRect(PixelRect{-5, -5, 10, 10}, kRed);
    EXPECT_EQ(canvas.Picture(), "RRRRR.\n"
                                "RRRRR.\n"
                                "RRRRR.\n"
                                "......\n");
    canvas.dc->IntersectClipRect(PixelRect{1, 0, 2, 1});    // logical: device (2, 1) only
    canvas.dc->FillRect(PixelRect{0, 0, 9, 9}, kBlue);
    EXPECT_EQ(canvas.Pixel(2, 1), kBlueWord);
    // The clip box is given in logical coordinates again: device columns 2 to 3 less the origin's
    // 1 are 1 to 2.
    EXPECT_EQ(canvas.dc->ClipBox().left, 1);
    EXPECT_EQ(canvas.dc->ClipBox().right, 2);
}

TEST(DeviceContext, RectangleOutlineAndFill)
{
    struct Row {
        const char* name;
        platform::Pen pen;
        platform::Brush brush;
        const char* picture;
    };
    const Row rows[] = {
        {"width_one_pen_on_outer_pixels", {platform::PenStyle::Solid, 1, kRed},
         {platform::BrushStyle::Solid, kBlue},
         "........\n"
         ".RRRRR..\n"
         ".RBBBR..\n"
         ".RBBBR..\n"
         ".RRRRR..\n"
         "........\n"},
        {"hollow_brush", {platform::PenStyle::Solid, 1, kRed}, {platform::BrushStyle::Null, kBlue},
         "........\n"
         ".RRRRR..\n"
         ".R...R..\n"
         ".R...R..\n"
         ".RRRRR..\n"
         "........\n"},
        {"null_pen_fill_loses_last_column_and_row", {platform::PenStyle::Null, 1, kRed},
         {platform::BrushStyle::Solid, kBlue},
         "........\n"
         ".BBBB...\n"
         ".BBBB...\n"
         ".BBBB...\n"
         "........\n"
         "........\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new canvas for each row, so that no pixels of the previous rectangle remain.
        Canvas canvas(8, 6);
        canvas.dc->SetPen(row.pen);
        canvas.dc->SetBrush(row.brush);
        // Right and bottom are exclusive, so the outer pixels are columns 1 to 5 and rows 1 to 4.
        // With a null pen the fill stops one short of those, at column 4 and row 3, as the last
        // picture shows.
        canvas.dc->DrawRectangle(PixelRect{1, 1, 6, 5});
        EXPECT_EQ(canvas.Picture(), row.picture);
    }
}

TEST(DeviceContext, WidePenReachesHalfOutside)
{
    // Width 2: one pixel outside the outer pixels and one inside them.
    Canvas canvas(9, 8);
    canvas.dc->SetPen(platform::Pen{platform::PenStyle::Solid, 2, kRed});
    canvas.dc->SetBrush(platform::Brush{platform::BrushStyle::Solid, kBlue});
    // The outer pixels are columns 1 and 7 and rows 1 and 6. Red takes these and the next ones
    // outwards, columns 0 and 8 and rows 0 and 7, which leaves 5 x 4 blue pixels and just fills
    // the 9 x 8 canvas.
    canvas.dc->DrawRectangle(PixelRect{1, 1, 8, 7});
    EXPECT_EQ(canvas.Picture(), "RRRRRRRRR\n"
                                "RRRRRRRRR\n"
                                "RRBBBBBRR\n"
                                "RRBBBBBRR\n"
                                "RRBBBBBRR\n"
                                "RRBBBBBRR\n"
                                "RRRRRRRRR\n"
                                "RRRRRRRRR\n");
}

TEST(DeviceContext, RoundRectCutsCorners)
{
    Canvas canvas(10, 10);
    canvas.dc->SetPen(platform::Pen{platform::PenStyle::Solid, 1, kRed});
    canvas.dc->SetBrush(platform::Brush{platform::BrushStyle::Solid, kBlue});
    canvas.dc->DrawRoundRect(PixelRect{0, 0, 10, 10}, 6, 6);
    EXPECT_EQ(canvas.Pixel(0, 0), kBackground);              // corners stay
    EXPECT_EQ(canvas.Pixel(9, 9), kBackground);
    EXPECT_EQ(canvas.Pixel(5, 0), kRedWord);                 // edges drawn
    EXPECT_EQ(canvas.Pixel(0, 5), kRedWord);
    EXPECT_EQ(canvas.Pixel(5, 5), kBlueWord);                // inside filled
    // Symmetric about both centre lines.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            // The comparisons print only the colour words, so the trace adds the position. Column
            // x is mirrored to 9 - x because the last column is 9.
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(canvas.Pixel(x, y), canvas.Pixel(9 - x, y));
            EXPECT_EQ(canvas.Pixel(x, y), canvas.Pixel(x, 9 - y));
        }
}

TEST(DeviceContext, LinesLeaveOutTheEndPixel)
{
    Canvas canvas(6, 4);
    canvas.dc->SetPen(platform::Pen{platform::PenStyle::Solid, 1, kRed});
    canvas.dc->MoveTo(PixelPoint{0, 0});
    // Draws x 0 to 3 and leaves (4, 0) to the next line, which starts there. The diagonal then
    // draws (4, 3), (3, 2) and (2, 1); its end (1, 0) is red only because this first line passed
    // over it.
    canvas.dc->LineTo(PixelPoint{4, 0});
    canvas.dc->LineTo(PixelPoint{4, 3});
    canvas.dc->LineTo(PixelPoint{1, 0});
    EXPECT_EQ(canvas.Picture(), "RRRRR.\n"
                                "..R.R.\n"
                                "...RR.\n"
                                "....R.\n");
    // The end pixel is not painted, but it does become the current position, from which a
    // following LineTo would start.
    EXPECT_EQ(canvas.dc->CurrentPosition().x, 1);
    // A line far outside the surface draws nothing and returns at once.
    canvas.dc->MoveTo(PixelPoint{-2000000000, -5});
    // The ends are 4,000,000,000 apart, which is more than an int32_t holds and far too many steps
    // to walk one at a time.
    canvas.dc->LineTo(PixelPoint{2000000000, -5});
}

// The line walk before clipping: every pixel of the line, each stamp
// clipped on its own. The clipped walk must draw exactly these pixels.
void ReferenceLine(Canvas& canvas, PixelPoint from, PixelPoint to, int32_t width, const PixelRect& clip)
{
    // A Bresenham walk in 64 bits, so that differences and error terms cannot overflow for ends
    // anywhere in the int32_t range. dy is kept negative, which lets a single error term serve
    // both axes. The loop stamps before it steps and stops on reaching the end, so the end gets no
    // stamp and a line of zero length draws nothing.
    int64_t x = from.x, y = from.y;
    const int64_t dx = std::abs(int64_t{to.x} - x), dy = -std::abs(int64_t{to.y} - y);
    const int64_t sx = x < to.x ? 1 : -1, sy = y < to.y ? 1 : -1;
    int64_t error = dx + dy;
    while (x != to.x || y != to.y) {
        // The stamp is a square of width x width that starts width / 2 before the point. Width 2
        // covers x - 1 and x, width 3 covers x - 1 to x + 1, and width 4 covers x - 2 to x + 1.
        for (int64_t py = y - width / 2; py < y - width / 2 + width; ++py)
            for (int64_t px = x - width / 2; px < x - width / 2 + width; ++px)
                if (px >= clip.left && px < clip.right && py >= clip.top && py < clip.bottom)
                    canvas.Pixel(static_cast<int32_t>(px), static_cast<int32_t>(py)) = kRedWord;
        // Taken once, because the first step changes the error before the second test. Both steps
        // may happen in one round, which gives a diagonal move, and equality counts in both tests.
        // From (0, 0) to (4, 2) the pixels are (0, 0), (1, 1), (2, 1) and (3, 2); a walk that
        // broke ties otherwise would differ from this one.
        const int64_t e2 = 2 * error;
        if (e2 >= dy) { error += dy; x += sx; }
        if (e2 <= dx) { error += dx; y += sy; }
    }
}

TEST(DeviceContext, ClippedLinesKeepThePixelsOfTheFullWalk)
{
    // Lines from points around and far beyond a 24 x 20 surface whose clip is
    // (3, 2)-(21, 17), in every direction and with pen widths 1 to 4.
    uint32_t seed = 12345;
    // A small generator of its own with a fixed seed, so each run tries the same lines and a
    // failure can be repeated. Unsigned arithmetic wraps by definition. For a range of 40 the
    // remainder by 81 is 0 to 80, and less 40 that gives -40 to 40.
    auto next = [&](int32_t range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(2 * range + 1)) - range;
    };
    const PixelRect clip{3, 2, 21, 17};
    for (int32_t round = 0; round < 400; ++round) {
        const int32_t range = round % 2 == 0 ? 40 : 400;
        // (12, 10) is the middle of the surface. Braces evaluate their parts from left to right,
        // so x takes its number before y with any compiler; a plain function call would not
        // promise that.
        const PixelPoint from{12 + next(range), 10 + next(range)};
        const PixelPoint to{12 + next(range), 10 + next(range)};
        const int32_t width = 1 + round % 4;
        SCOPED_TRACE(std::to_string(from.x) + "," + std::to_string(from.y) + " -> " + std::to_string(to.x) + "," +
                     std::to_string(to.y) + " width " + std::to_string(width));
        Canvas drawn(24, 20), expected(24, 20);
        drawn.dc->SetClipRect(clip);
        drawn.dc->SetPen(platform::Pen{platform::PenStyle::Solid, width, kRed});
        drawn.dc->MoveTo(from);
        drawn.dc->LineTo(to);
        // The reference writes its pixels directly and not through the context, so it is given the
        // clip as an argument.
        ReferenceLine(expected, from, to, width, clip);
        // Stops at the first line that differs; the trace above names its ends and width.
        ASSERT_EQ(drawn.Picture(), expected.Picture());
    }
}

TEST(DeviceContext, LineWithFarOffEndsDrawsOnlyItsVisiblePart)
{
    // Crosses the surface diagonally from about -2^31 to 2^31 - 1: the
    // visible part is the diagonal through the surface.
    Canvas canvas(5, 5);
    canvas.dc->SetPen(platform::Pen{platform::PenStyle::Solid, 1, kRed});
    canvas.dc->MoveTo(PixelPoint{-2147483647, -2147483647});
    // The ends are 4,294,967,294 apart on both axes, so the differences need 64 bits. With equal
    // differences each step is diagonal, and the line passes through (0, 0) to (4, 4).
    canvas.dc->LineTo(PixelPoint{2147483647, 2147483647});
    EXPECT_EQ(canvas.Picture(), "R....\n"
                                ".R...\n"
                                "..R..\n"
                                "...R.\n"
                                "....R\n");
}

TEST(DeviceContext, GetPixelReadsBackColourRef)
{
    Canvas canvas(3, 3);
    canvas.dc->SetPixel(PixelPoint{1, 2}, platform::MakeColourRef(10, 20, 30));
    EXPECT_EQ(canvas.dc->GetPixel(PixelPoint{1, 2}), platform::MakeColourRef(10, 20, 30));
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E. The surface word has red highest, while the ColourRef
    // of the same colour is 0x001E140A, so writing and reading each swap red and blue.
    EXPECT_EQ(canvas.Pixel(1, 2), 0x000A141Eu);
    // Column 3 lies just outside a surface 3 wide, so there is no colour to return.
    EXPECT_FALSE(canvas.dc->GetPixel(PixelPoint{3, 0}).has_value());
}

TEST(DeviceContext, SixteenAndTwentyFourBitSurfaces)
{
    // 0x00BBGGRR (200, 100, 50) stored as 5-5-5 and as B, G, R bytes.
    Canvas rgb555(2, 1, 16);
    rgb555.dc->FillRect(PixelRect{0, 0, 2, 1}, platform::MakeColourRef(200, 100, 50));
    // Each channel keeps its top five bits: 200, 100 and 50 become 25, 12 and 6, and together they
    // make 0x6586.
    const uint16_t expected555 = static_cast<uint16_t>((200 >> 3) << 10 | (100 >> 3) << 5 | (50 >> 3));
    uint16_t stored = 0;
    // Two bytes into the row is the second pixel, so the step between pixels is tested too. memcpy
    // reads the word without relying on the row's alignment or type.
    std::memcpy(&stored, rgb555.surface->Row(0) + 2, 2);
    EXPECT_EQ(stored, expected555);
    Canvas rgb888(2, 1, 24);
    rgb888.dc->FillRect(PixelRect{0, 0, 2, 1}, platform::MakeColourRef(200, 100, 50));
    // Bytes 3 to 5 are the second pixel, blue first.
    EXPECT_EQ(rgb888.surface->Row(0)[3], 50);
    EXPECT_EQ(rgb888.surface->Row(0)[4], 100);
    EXPECT_EQ(rgb888.surface->Row(0)[5], 200);
}

TEST(BitBlt, CopiesWholeWordsClippedToBothSurfaces)
{
    Canvas source(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) source.Pixel(x, y) = 0x10000000u * static_cast<uint32_t>(y) + static_cast<uint32_t>(x);
    Canvas target(5, 5);
    // Block of 4 x 4 from source (2, 1): only 2 x 3 exist there.
    ASSERT_TRUE(platform::BitBlt(*target.dc, 0, 0, 4, 4, *source.dc, 2, 1));
    // Each source word carries its row in the top hex digit and its column in the lowest, so
    // 0x10000002 came from (2, 1) and 0x30000003 below from (3, 3). The top byte arrives
    // unchanged: a copy does not clear alpha as a fill does.
    EXPECT_EQ(target.Pixel(0, 0), 0x10000002u);
    EXPECT_EQ(target.Pixel(1, 2), 0x30000003u);
    EXPECT_EQ(target.Pixel(2, 0), kBackground);          // no source pixel: unchanged
    EXPECT_EQ(target.Pixel(0, 3), kBackground);
    // A negative width is refused, not treated as a mirrored copy.
    EXPECT_FALSE(platform::BitBlt(*target.dc, 0, 0, -1, 1, *source.dc, 0, 0));
}

TEST(BitBlt, OverlappingCopyWithinOneSurface)
{
    Canvas canvas(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) canvas.Pixel(x, y) = static_cast<uint32_t>(10 * y + x);
    // Down and right by one: as if through a buffer.
    ASSERT_TRUE(platform::BitBlt(*canvas.dc, 1, 1, 3, 3, *canvas.dc, 0, 0));
    // A plain copy from the top left would read pixels it had just overwritten: (2, 2) would get
    // the 0 of (0, 0), passed on through (1, 1), in place of the 11 that stood at (1, 1).
    for (int32_t y = 1; y < 4; ++y)
        for (int32_t x = 1; x < 4; ++x) EXPECT_EQ(canvas.Pixel(x, y), static_cast<uint32_t>(10 * (y - 1) + x - 1));
    // And back up.
    ASSERT_TRUE(platform::BitBlt(*canvas.dc, 0, 0, 3, 3, *canvas.dc, 1, 1));
    // The opposite shift needs the opposite copying order. It brings the 3 x 3 block back to its
    // first values, for example 22 at (2, 2).
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(canvas.Pixel(x, y), static_cast<uint32_t>(10 * y + x));
}

TEST(StretchBlt, NearestNeighbourMapsCentres)
{
    Canvas source(2, 1);
    source.Pixel(0, 0) = 0xAA000001u;
    source.Pixel(1, 0) = 0xBB000002u;
    Canvas target(5, 2);
    // 2 -> 5 columns: sources floor((k + 0.5) * 2 / 5) = 0, 0, 1, 1, 1.
    ASSERT_TRUE(platform::StretchBlt(*target.dc, PixelRect{0, 0, 5, 2}, *source.dc, PixelRect{0, 0, 2, 1}));
    // Column 2 falls exactly on the boundary, 2.5 * 2 / 5 = 1, and belongs to the second source
    // pixel. The differing top bytes show that whole words are copied.
    const uint32_t expected[] = {0xAA000001u, 0xAA000001u, 0xBB000002u, 0xBB000002u, 0xBB000002u};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(target.Pixel(x, y), expected[x]) << x << "," << y;
    // The right edge 1 lies before the left edge 3, and such a reversed rectangle is refused.
    EXPECT_FALSE(platform::StretchBlt(*target.dc, PixelRect{3, 0, 1, 1}, *source.dc, PixelRect{0, 0, 2, 1}));
}

TEST(StretchBlt, ClippedTargetSamplesAsTheWholeRectangle)
{
    // Target pixel k of the whole rectangle's n samples source pixel
    // floor((k + 0.5) x m / n), also where the rectangle starts left of the
    // surface (its first visible pixel is k = 3) and m / n is no whole number.
    struct Row {
        const char* name;
        int32_t sourceWidth;
        int32_t n;           // target rectangle width
        int32_t left;        // target rectangle's left edge (logical = device)
    };
    const Row rows[] = {
        {"shrunk_seven_to_three", 7, 3, 0},
        {"enlarged_five_to_eleven", 5, 11, 0},
        {"enlarged_off_the_left", 5, 11, -3},
        {"shrunk_off_the_left", 13, 6, -3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Canvas source(row.sourceWidth, 1);
        // Each source pixel holds its own column number, so a target pixel tells which one it was
        // sampled from.
        for (int32_t x = 0; x < row.sourceWidth; ++x) source.Pixel(x, 0) = 0xFF000000u | static_cast<uint32_t>(x);
        Canvas target(8, 1);
        ASSERT_TRUE(platform::StretchBlt(*target.dc, PixelRect{row.left, 0, row.left + row.n, 1}, *source.dc,
                                         PixelRect{0, 0, row.sourceWidth, 1}));
        for (int32_t x = 0; x < 8; ++x) {
            // Counts from the rectangle's own left edge and not from the first visible column.
            // With 5 columns enlarged to 11 from -3, x = 0 is k = 3 and samples 7 * 5 / 22 = 1;
            // counting from the visible edge would give 0.
            const int32_t k = x - row.left;
            // (2k + 1) * m / (2n) is the same floor in whole numbers, free of rounding. Seven
            // columns shrunk to three sample 7 / 6 = 1, 21 / 6 = 3 and 35 / 6 = 5. Columns from k
            // = n on lie right of the rectangle and keep the background.
            const uint32_t expected =
                k < row.n ? 0xFF000000u | static_cast<uint32_t>((2 * k + 1) * row.sourceWidth / (2 * row.n))
                          : kBackground;
            EXPECT_EQ(target.Pixel(x, 0), expected) << x;
        }
    }
}

} // namespace
