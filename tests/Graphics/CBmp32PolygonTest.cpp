// CBmp32PolygonTest.cpp: the anti-aliased even-odd polygon fill and its
// edge walk.
//
// Pixel values were worked out with Python from the blend formula: colour
// alpha 255 and coverage alpha a give w = 255 a and each channel
// (dst (65025 - w) + colour w) >> 16. On the grey 128 background an opaque
// red gives FD 00 00 at full coverage (a = 255), ED 0F 0F at a = 223
// (h = 49) and 7F 7F 7F at coverage 0, which still passes the blend.
#include "QvLibC/Graphics/QvBmp32.h"
#include "tests/Graphics/Bmp32TestColours.h"

#include "QvLibC/Graphics/QvPolygonScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFull = 0xFFFD0000u;           // red at coverage 255
constexpr uint32_t kCoverage223 = 0xFFED0F0Fu;
constexpr uint32_t kZeroCoverage = 0xFF7F7F7Fu;   // grey through the blend with w = 0

std::vector<int32_t> Crossings(int32_t xa, int32_t ya, int32_t xb, int32_t yb)
{
    std::vector<int32_t> xs;
    StepPolygonEdge(xa, ya, xb, yb, -1000, 1000, [&xs](int32_t x, int32_t) { xs.push_back(x); });
    return xs;
}

TEST(CBmp32Polygon, EdgeSteppingExamples)
{
    EXPECT_EQ(Crossings(0, 0, 32, 8), (std::vector<int32_t>{0, 4, 8, 12, 16, 20, 24, 28}));
    EXPECT_EQ(Crossings(0, 0, 20, 8), (std::vector<int32_t>{0, 2, 6, 7, 11, 12, 16, 17}));
    // Steep edges step one unit at a time; upward edges from the start.
    EXPECT_EQ(Crossings(0, 0, 3, 6), (std::vector<int32_t>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(Crossings(5, 4, 5, 0), (std::vector<int32_t>{5, 5, 5, 5}));
    EXPECT_TRUE(Crossings(0, 3, 9, 3).empty());
}

TEST(CBmp32Polygon, StepsBeforeTheBitmapAreSkippedExactly)
{
    // Skipping the steps above (or below) the visible sub-scanlines in
    // closed form gives the crossings that stepping through them gives.
    std::mt19937 random(99u);
    for (int32_t trial = 0; trial < 3000; ++trial) {
        SCOPED_TRACE(trial);
        const auto coordinate = [&random] { return static_cast<int32_t>(random() % 801) - 400; };
        const int32_t xa = coordinate();
        const int32_t ya = coordinate();
        const int32_t xb = trial % 3 == 0 ? xa + static_cast<int32_t>(random() % 9) - 4 : coordinate();
        const int32_t yb = coordinate();
        const int32_t low = static_cast<int32_t>(random() % 400) - 200;
        const int32_t high = low + static_cast<int32_t>(random() % 100);
        std::vector<std::pair<int32_t, int32_t>> everything;
        StepPolygonEdge(xa, ya, xb, yb, -1000, 1000, [&](int32_t x, int32_t y) {
            if (y >= low && y <= high) everything.emplace_back(x, y);
        });
        std::vector<std::pair<int32_t, int32_t>> windowed;
        StepPolygonEdge(xa, ya, xb, yb, low, high, [&](int32_t x, int32_t y) { windowed.emplace_back(x, y); });
        EXPECT_EQ(windowed, everything) << xa << "," << ya << " -> " << xb << "," << yb;
    }
}

TEST(CBmp32Polygon, SquareCrossingsPairAtTheTurns)
{
    // (10, 10) (20, 10) (20, 20) (10, 20) in units 80 .. 160.
    const CSubPixelPoint square[] = {{80, 80}, {160, 80}, {160, 160}, {80, 160}};
    std::map<int32_t, std::vector<int32_t>> lists;
    AddPolygonEdges(square, 4, 0, 1000, [&lists](int32_t x, int32_t y) { lists[y].push_back(x); });
    for (auto& [y, xs] : lists) std::sort(xs.begin(), xs.end());
    EXPECT_EQ(lists[80], (std::vector<int32_t>{160, 160}));     // the right edge and the turn
    EXPECT_EQ(lists[81], (std::vector<int32_t>{80, 160}));
    EXPECT_EQ(lists[159], (std::vector<int32_t>{80, 160}));
    EXPECT_EQ(lists[160], (std::vector<int32_t>{80, 80}));
    EXPECT_EQ(lists.size(), 81u);
}

struct Expect {
    int32_t x;
    int32_t y;
    uint32_t value;
};

TEST(CBmp32Polygon, SquareExample)
{
    // Row 10 has h = 49 (alpha 223), rows 11 to 19 h = 56 (255); columns 20
    // and 21 of rows 10 to 19 and columns 10 and 11 of row 20 pass the blend
    // with coverage 0: grey 128 becomes 127, white 255 becomes 253.
    struct Background { const char* name; uint32_t pixel; uint32_t full; uint32_t partial; uint32_t zero; };
    const Background backgrounds[] = {
        {"grey", kGrey, kFull, kCoverage223, kZeroCoverage},
        {"white", 0xFFFFFFFFu, 0xFFFD0000u, 0xFFFD1F1Fu, 0xFFFDFDFDu},
    };
    for (const Background& b : backgrounds) {
        SCOPED_TRACE(b.name);
        CBmp32 bmp(32, 32);
        bmp.Fill(b.pixel);
        const CPoint2D square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
        bmp.FillPolygon(square, 4, kRed);
        for (int32_t y = 0; y < 32; ++y) {
            for (int32_t x = 0; x < 32; ++x) {
                uint32_t want = b.pixel;
                if (y == 10 && x >= 10 && x <= 19) want = b.partial;
                if (y >= 11 && y <= 19 && x >= 10 && x <= 19) want = b.full;
                if (y >= 10 && y <= 19 && (x == 20 || x == 21)) want = b.zero;
                if (y == 20 && (x == 10 || x == 11)) want = b.zero;
                EXPECT_EQ(bmp.Row(y)[x], want) << "pixel " << x << "," << y;
            }
        }
    }
}

TEST(CBmp32Polygon, EvenOddHole)
{
    // A frame: the outer square, a bridge to the inner square, the inner
    // square and back over the bridge. The hole is covered twice, so empty;
    // it lies inside its rows' spans and passes the blend with w = 0.
    CBmp32 bmp(48, 40);
    bmp.Fill(kGrey);
    const CPoint2D frame[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10},
                              {15, 15}, {15, 25}, {25, 25}, {25, 15}, {15, 15}};
    bmp.FillPolygon(frame, 10, kRed);
    const Expect expected[] = {
        {12, 20, kFull}, {28, 20, kFull}, {20, 12, kFull}, {20, 28, kFull},
        {20, 20, kZeroCoverage}, {16, 16, kZeroCoverage}, {24, 24, kZeroCoverage},
        {40, 20, kGrey}, {5, 5, kGrey},
    };
    for (const Expect& e : expected) EXPECT_EQ(bmp.Row(e.y)[e.x], e.value) << e.x << "," << e.y;
}

TEST(CBmp32Polygon, SelfIntersectingStarLeavesItsCentreEmpty)
{
    // A pentagram: the central pentagon is inside two windings.
    CBmp32 bmp(64, 64);
    bmp.Fill(kGrey);
    std::vector<CPoint2D> star;
    for (int32_t i = 0; i < 5; ++i) {
        const double angle = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back({32 + 28 * std::cos(angle), 32 + 28 * std::sin(angle)});
    }
    bmp.FillPolygon(star.data(), 5, kRed);
    EXPECT_EQ(bmp.Row(33)[32], kZeroCoverage);        // centre
    EXPECT_EQ(bmp.Row(12)[32], kFull);                // top arm
    EXPECT_EQ(bmp.Row(24)[10], kFull);                // left arm
}

TEST(CBmp32Polygon, ShapesThatDrawNothing)
{
    struct Row { const char* name; std::vector<CPoint2D> points; uint32_t colour; };
    const Row rows[] = {
        {"alpha_0", {{2, 2}, {20, 2}, {20, 20}}, 0x00FF0000u},
        {"two_vertices", {{2, 2}, {20, 20}}, kRed},
        {"no_vertices", {}, kRed},
        {"wholly_above", {{2, -20}, {20, -20}, {20, -2}}, kRed},
        {"wholly_below", {{2, 40}, {20, 40}, {20, 70}}, kRed},
        {"flat", {{2, 5}, {20, 5}, {30, 5}}, kRed},
        {"not_a_number", {{2, 2}, {NAN, 2}, {20, 20}}, kRed},
        {"infinite", {{2, 2}, {INFINITY, 2}, {20, 20}}, kRed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CBmp32 bmp(32, 32);
        bmp.Fill(kGrey);
        bmp.FillPolygon(row.points.data(), static_cast<int32_t>(row.points.size()), row.colour);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(bmp.Row(y)[x], kGrey) << x << "," << y;
    }
}

TEST(CBmp32Polygon, ClippedAtTheBitmapEdges)
{
    // Crossing the left edge fills from column 0; far vertices are fine.
    CBmp32 bmp(32, 32);
    bmp.Fill(kGrey);
    const CPoint2D left[] = {{-10, 5}, {5, 5}, {5, 15}, {-10, 15}};
    bmp.FillPolygon(left, 4, kRed);
    EXPECT_EQ(bmp.Row(10)[0], kFull);
    EXPECT_EQ(bmp.Row(10)[4], kFull);
    EXPECT_EQ(bmp.Row(10)[5], kZeroCoverage);

    CBmp32 far(32, 32);
    far.Fill(kGrey);
    const CPoint2D huge[] = {{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}};
    far.FillPolygon(huge, 4, kRed);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 31; ++x) ASSERT_EQ(far.Row(y)[x], kFull) << x << "," << y;
}

// ---- coverage against the exact area ----

double ShoelaceArea(const std::vector<CPoint2D>& p)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const CPoint2D& a = p[i];
        const CPoint2D& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2.0;
}

// Uniform in [low, high) from the fully specified mt19937.
double Uniform(std::mt19937& random, double low, double high)
{
    return low + (high - low) * (random() / 4294967296.0);
}

TEST(CBmp32Polygon, CoverageMatchesTheExactArea)
{
    // Opaque white on black: a pixel of coverage alpha a becomes
    // (65025 a) >> 16, which gives a back within 1. Summed coverage a / 255
    // over the bitmap is compared with the polygon's area. The bound adds up
    // what the sub-pixel grid allows (QvPolygonScan.h), per edge with
    // extents dx, dy in pixels: vertices rounded to 1/16 pixel, crossings
    // stepped within a unit and taken at the sub-scanline's top (x off by at
    // most 1.5 units + dy/dx), each unit of x error costing 1/64 pixel on
    // one sub-scanline: 0.1875 dy + 0.125 dx; the cells' sharing of a span
    // edge between two pixels, at most 1/64 pixel a span: dy / 16; the
    // coverage alpha and its read-back, 2/255 on each boundary pixel:
    // 2 (dx + dy + 2) / 255.
    std::vector<int32_t> alphaOf(256, -1);
    for (int32_t a = 255; a >= 0; --a) alphaOf[(65025 * a) >> 16] = a;
    std::mt19937 random(31337u);
    double worstShare = 0.0;
    for (int32_t trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(trial);
        // Star-shaped around its centre, so simple: one vertex in each of
        // `count` equal sectors, away from the sector's sides, so that no
        // two neighbours are half a turn or more apart (three vertices are
        // a triangle anyway).
        const int32_t count = static_cast<int32_t>(3 + random() % 10);
        const double sector = 2 * M_PI / count;
        std::vector<double> angles;
        for (int32_t i = 0; i < count; ++i) angles.push_back((i + Uniform(random, 0.25, 0.75)) * sector);
        const CPoint2D centre{Uniform(random, 28.0, 36.0), Uniform(random, 28.0, 36.0)};
        std::vector<CPoint2D> polygon;
        for (double angle : angles) {
            const double radius = Uniform(random, 4.0, 26.0);
            polygon.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
        }
        if (trial % 2 == 1) std::reverse(polygon.begin(), polygon.end());

        CBmp32 bmp(64, 64);
        bmp.Fill(0xFF000000u);
        bmp.FillPolygon(polygon.data(), count, 0xFFFFFFFFu);
        double covered = 0.0;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const int32_t alpha = alphaOf[bmp.Row(y)[x] & 0xFF];
                ASSERT_GE(alpha, 0) << x << "," << y;
                covered += alpha / 255.0;
            }
        }
        double bound = 0.0;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const double dx = std::abs(polygon[(i + 1) % polygon.size()].x - polygon[i].x);
            const double dy = std::abs(polygon[(i + 1) % polygon.size()].y - polygon[i].y);
            bound += 0.1875 * dy + 0.125 * dx + dy / 16.0 + 2.0 * (dx + dy + 2.0) / 255.0;
        }
        const double area = ShoelaceArea(polygon);
        EXPECT_NEAR(covered, area, bound) << "area " << area;
        worstShare = std::max(worstShare, std::abs(covered - area) / bound);
    }
    // The bound is not slack by orders of magnitude.
    EXPECT_GT(worstShare, 0.05);
}

} // namespace
