// CBmp32RectTest.cpp: the framed rectangle with fractional edges.
//
// Expected pictures were worked out with Python from the drawing's steps
// (half width, inner and outer blocks and fractions, mixed edge colours,
// bands, outer edges and corners through the coverage curve), written
// independently of the code. Each case shows a window of the bitmap, one
// letter a pixel ('.' the untouched grey background, letters from the
// legend); everything outside the window must stay grey as well.
#include "QvLibC/Graphics/QvBmp32.h"
#include "tests/Graphics/Bmp32TestColours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {


struct PictureCase {
    const char* name;
    int32_t width;
    int32_t height;
    CRectD rect;
    uint32_t frame;
    uint32_t fill;
    double frameWidth;
    int32_t windowX;
    int32_t windowY;
    std::map<char, uint32_t> legend;
    std::vector<std::string> rows;
};

// pixel_edges_w1 is the worked example: inner (10, 10, 19, 19) with block
// 11..18 and fractions 0.5 (mixed d = 128, l = 127: D; corners by 0.25: C),
// outer (9, 9, 20, 20) with block 10..19, no band (iL = 10), the outer edge
// at alpha CoverageCurve[(int)(255 x 0.5)] (B) and its corners (A).
// one_column_block: a block of one column gets no fill and no inner edges
// while the (empty) bands keep their place. fill_alpha_0 / frame_alpha_0:
// those pixels still pass the blend, a channel dropping by 1 (7F).
// outer_fractions_0: the outer corners are blended with CoverageCurve[0].
const std::vector<PictureCase>& Cases()
{
    static const std::vector<PictureCase> cases = {
        {"pixel_edges_w1", 30, 30, {9.5, 9.5, 19.5, 19.5}, 0xFF0000FFu, 0xFFFF0000u, 1.0, 8, 8,
         {{'A', 0xFF4F4FAFu}, {'B', 0xFF3131CDu}, {'C', 0xFF3F00BDu}, {'D', 0xFF7E007Du}, {'E', 0xFFFF0000u}},
         {
             "..............",
             ".ABBBBBBBBBBA.",
             ".BCDDDDDDDDCB.",
             ".BDEEEEEEEEDB.",
             ".BDEEEEEEEEDB.",
             ".BDEEEEEEEEDB.",
             ".BDEEEEEEEEDB.",
             ".BDEEEEEEEEDB.",
             ".BDEEEEEEEEDB.",
             ".BDEEEEEEEEDB.",
             ".BDEEEEEEEEDB.",
             ".BCDDDDDDDDCB.",
             ".ABBBBBBBBBBA.",
             "..............",
         }},
        {"fractional_edges_w2", 30, 30, {9.3, 10.2, 20.6, 17.7}, 0xC00000FFu, 0x80FF0000u, 2.0, 6, 7,
         {{'A', 0xFF71718Du}, {'B', 0xFF5353ABu}, {'C', 0xFF777787u}, {'D', 0xFF5E5EA0u}, {'E', 0xFF1F1FDEu},
          {'F', 0xFF6B6B93u}, {'G', 0xFF2419D8u}, {'H', 0xFF581EA4u}, {'I', 0xFF1D18DEu}, {'J', 0xFF431CB9u},
          {'K', 0xFFBF3F3Fu}, {'L', 0xFF2D1ACEu}, {'M', 0xFF1F18DCu}, {'N', 0xFF1A17E1u}, {'O', 0xFF757589u},
          {'P', 0xFF7A7A84u}},
         {
             "..................",
             "..................",
             "..ABBBBBBBBBBBBBC.",
             "..DEEEEEEEEEEEEEF.",
             "..DEGHHHHHHHHHIEF.",
             "..DEJKKKKKKKKKLEF.",
             "..DEJKKKKKKKKKLEF.",
             "..DEJKKKKKKKKKLEF.",
             "..DEJKKKKKKKKKLEF.",
             "..DEJKKKKKKKKKLEF.",
             "..DEMJJJJJJJJJNEF.",
             "..DEEEEEEEEEEEEEF.",
             "..ODDDDDDDDDDDDDP.",
             "..................",
         }},
        {"clipped_at_the_corner_w3", 20, 16, {-4.2, -3.1, 6.4, 5.6}, 0xFF0000FFu, 0xFFFF0000u, 3.0, 0, 0,
         {{'A', 0xFFFF0000u}, {'B', 0xFF640097u}, {'C', 0xFF0000FFu}, {'D', 0xFF3C3CC1u}, {'E', 0xFF970064u},
          {'F', 0xFF3C00BFu}, {'G', 0xFF2626D7u}, {'H', 0xFF5050AEu}},
         {
             "AAAAABCCD",
             "AAAAABCCD",
             "AAAAABCCD",
             "AAAAABCCD",
             "EEEEEFCCD",
             "CCCCCCCCD",
             "CCCCCCCCD",
             "GGGGGGGGH",
         }},
        {"one_column_block", 30, 30, {10.0, 10.0, 11.9, 20.0}, 0xFF0000FFu, 0xFFFF0000u, 0.4, 8, 8,
         {{'A', 0xFF3C3CC1u}},
         {
             "......",
             "......",
             "..AAA.",
             "..A.A.",
             "..A.A.",
             "..A.A.",
             "..A.A.",
             "..A.A.",
             "..A.A.",
             "..A.A.",
             "..A.A.",
             "..A.A.",
             "..AAA.",
             "......",
         }},
        {"fill_alpha_0", 20, 20, {4.5, 4.5, 12.5, 12.5}, 0xFF0000FFu, 0x00FF0000u, 1.0, 3, 3,
         {{'A', 0xFF4F4FAFu}, {'B', 0xFF3131CDu}, {'C', 0xFF4A17B1u}, {'D', 0xFF7E317Eu}, {'E', 0xFF7F7F7Fu}},
         {
             "...........",
             ".ABBBBBBBBA",
             ".BCDDDDDDCB",
             ".BDEEEEEEDB",
             ".BDEEEEEEDB",
             ".BDEEEEEEDB",
             ".BDEEEEEEDB",
             ".BDEEEEEEDB",
             ".BDEEEEEEDB",
             ".BCDDDDDDCB",
             ".ABBBBBBBBA",
         }},
        {"frame_alpha_0", 20, 20, {4.5, 4.5, 12.5, 12.5}, 0x000000FFu, 0xFFFF0000u, 1.0, 3, 3,
         {{'A', 0xFF7F7F7Fu}, {'B', 0xFF674F96u}, {'C', 0xFF7E317Eu}, {'D', 0xFFFF0000u}},
         {
             "...........",
             ".AAAAAAAAAA",
             ".ABCCCCCCBA",
             ".ACDDDDDDCA",
             ".ACDDDDDDCA",
             ".ACDDDDDDCA",
             ".ACDDDDDDCA",
             ".ACDDDDDDCA",
             ".ACDDDDDDCA",
             ".ABCCCCCCBA",
             ".AAAAAAAAAA",
         }},
        {"outer_fractions_0", 20, 20, {4.0, 4.0, 12.0, 12.0}, 0xFF0000FFu, 0xFFFF0000u, 1.0, 2, 2,
         {{'A', 0xFF7F7F7Fu}, {'B', 0xFF0000FCu}, {'C', 0xFFFF0000u}},
         {
             "............",
             ".A.........A",
             "..BBBBBBBBB.",
             "..BCCCCCCCB.",
             "..BCCCCCCCB.",
             "..BCCCCCCCB.",
             "..BCCCCCCCB.",
             "..BCCCCCCCB.",
             "..BCCCCCCCB.",
             "..BCCCCCCCB.",
             "..BBBBBBBBB.",
             ".A.........A",
         }},
    };
    return cases;
}

TEST(CBmp32Rect, Pictures)
{
    for (const PictureCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CBmp32 bmp(c.width, c.height);
        bmp.Fill(kGrey);
        bmp.DrawRect(c.rect, c.frame, c.fill, c.frameWidth);
        const auto windowHeight = static_cast<int32_t>(c.rows.size());
        const auto windowWidth = static_cast<int32_t>(c.rows[0].size());
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const int32_t wx = x - c.windowX;
                const int32_t wy = y - c.windowY;
                const bool inWindow = wx >= 0 && wy >= 0 && wx < windowWidth && wy < windowHeight;
                const char letter = inWindow ? c.rows[wy][wx] : '.';
                const uint32_t want = letter == '.' ? kGrey : c.legend.at(letter);
                EXPECT_EQ(bmp.Row(y)[x], want) << "pixel " << x << "," << y << " '" << letter << "'";
            }
        }
    }
}

TEST(CBmp32Rect, RectanglesThatDrawNothing)
{
    struct Row { const char* name; CRectD rect; double frameWidth; };
    const Row rows[] = {
        // hw = side / 2 leaves the inside no width; from side + 1 on hw stays
        // at side / 2 + 0.5 and the inside is inverted.
        {"frame_as_wide_as_the_side", {5, 5, 9, 15}, 4.0},
        {"frame_wider_than_the_side", {5, 5, 9, 15}, 5.0},
        {"frame_far_wider", {5, 5, 9, 15}, 40.0},
        // The frame would reach column 0, but the inside misses the bitmap.
        {"inside_left_of_the_bitmap", {-10, 2, -1, 8}, 3.0},
        {"inside_below_the_bitmap", {2, 21, 8, 30}, 4.0},
        {"inverted", {9, 9, 5, 5}, 1.0},
        {"not_a_number", {NAN, 2, 8, 8}, 1.0},
        {"infinite_width", {2, 2, 8, 8}, INFINITY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBmp32 bmp(20, 20);
        bmp.Fill(kGrey);
        bmp.DrawRect(row.rect, kBlue, kRed, row.frameWidth);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(bmp.Row(y)[x], kGrey) << x << "," << y;
    }
}

TEST(CBmp32Rect, HugeAndNegativeArgumentsStayOnTheBitmap)
{
    // Sides far outside and a negative frame width: drawing is clipped to
    // the bitmap (the sanitizers watch), and a rectangle covering everything
    // fills everything.
    CBmp32 bmp(16, 12);
    bmp.Fill(kGrey);
    bmp.DrawRect({-1e12, -1e12, 1e12, 1e12}, kBlue, kRed, 1.0);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(bmp.Row(y)[x], kRed) << x << "," << y;
    bmp.Fill(kGrey);
    bmp.DrawRect({2.3, 2.7, 9.1, 8.4}, kBlue, kRed, -3.0);
    bmp.DrawRect({2.3, 2.7, 9.1, 8.4}, kBlue, kRed, 1e300);
}

} // namespace
