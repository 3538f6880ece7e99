// Line and segment intersections, point-to-segment distance, the side of a
// line and rectangle intersections, with the edge cases that the chart
// engine, route planner and toolkit rely on.
#include "QvLibC/Geometry/QvIntersections.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Feeds hand-worked points and rectangles to the intersection, distance and side functions and
// compares the answers exactly. Lines count as infinite and leave a non-finite out when they have
// no single crossing, whereas segments leave out untouched unless they meet within both.
// Rectangles follow a third rule: a failed intersection overwrites out with zeros. A caller
// therefore has to know which rule applies before reading out after a false return.
TEST(Intersections, IntersectLines)
{
    struct Row {
        const char* name;
        CPoint2D a, b, c, d;
        bool found;
        CPoint2D expected;
    };
    // The rows pair flat and steep lines in different orders. In both_steep, y = 4x meets y = 8 -
    // 4x at (1, 4). In beyond_the_segments, y = 0 meets x = 5 at (5, 0), which lies outside both
    // point pairs and is still found.
    const Row rows[] = {
        {"diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {"vertical_and_horizontal", {1, 0}, {1, 5}, {0, 3}, {4, 3}, true, {1, 3}},
        {"horizontal_and_vertical", {0, 3}, {4, 3}, {1, 0}, {1, 5}, true, {1, 3}},
        {"both_steep", {0, 0}, {1, 4}, {2, 0}, {1, 4}, true, {1, 4}},
        {"beyond_the_segments", {0, 0}, {1, 0}, {5, 1}, {5, 2}, true, {5, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPoint2D out;
        EXPECT_EQ(IntersectLines(row.a, row.b, row.c, row.d, out), row.found);
        EXPECT_EQ(out.x, row.expected.x);
        EXPECT_EQ(out.y, row.expected.y);
    }
}

TEST(Intersections, IntersectLinesWithoutAnswerWritesNonFiniteOut)
{
    struct Row { const char* name; CPoint2D a, b, c, d; };
    const Row rows[] = {
        {"parallel_flat", {0, 0}, {4, 1}, {0, 2}, {4, 3}},
        {"parallel_steep", {0, 0}, {1, 4}, {2, 0}, {3, 4}},
        {"first_line_is_a_point", {1, 1}, {1, 1}, {0, 2}, {4, 3}},
        {"same_line", {0, 0}, {2, 0}, {1, 0}, {3, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from the finite point (7, 7) proves that the call itself wrote the non-finite
        // value.
        CPoint2D out{7.0, 7.0};
        EXPECT_FALSE(IntersectLines(row.a, row.b, row.c, row.d, out));
        // One non-finite coordinate is enough, so a reader of out has to test both.
        EXPECT_FALSE(std::isfinite(out.x) && std::isfinite(out.y));
    }
}

TEST(Intersections, IntersectLinesFRunsInFloat)
{
    CPoint2F out;
    EXPECT_TRUE(IntersectLinesF({0, 0}, {2, 2}, {0, 2}, {2, 0}, out));
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 1.0f);
    // Step 2 in float: m = 1/3, s = (m*0 + 1) / (m*3 - (-1)) = 1 / 2, out = c + s*d2.
    EXPECT_TRUE(IntersectLinesF({0, 0}, {3, 1}, {0, 1}, {3, 0}, out));
    // The expectation repeats the float operations in the order given above, so that it rounds
    // alike and can be compared exactly. The crossing is near (1.5, 0.5).
    const float m = 1.0f / 3.0f;
    const float s = (m * 0.0f + 1.0f) / (m * 3.0f - (-1.0f));
    EXPECT_EQ(out.x, 0.0f + s * 3.0f);
    EXPECT_EQ(out.y, 1.0f + s * -1.0f);
    EXPECT_FALSE(IntersectLinesF({0, 0}, {1, 0}, {0, 1}, {1, 1}, out));
}

TEST(Intersections, IntersectSegments)
{
    struct Row {
        const char* name;
        CPoint2D a, b, c, d;
        bool found;
        CPoint2D out;   // (9, 9) where out must stay untouched
    };
    // Both positions must lie in 0..1, ends included. In t_outside the lines cross at (3, 0),
    // which is t = 1.5 along a-b; in s_outside they cross at (1, 0), which is s = -1 along c-d.
    // Meeting at end points gives t = 1 and s = 0 and counts. Collinear segments are refused even
    // though these two share the stretch from x = 1 to 2.
    const Row rows[] = {
        {"crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true, {1, 0}},
        {"t_outside", {0, 0}, {2, 0}, {3, -1}, {3, 1}, false, {9, 9}},
        {"s_outside", {0, 0}, {2, 0}, {1, 1}, {1, 2}, false, {9, 9}},
        {"collinear_overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {9, 9}},
        {"meeting_at_end_points", {0, 0}, {2, 0}, {2, 0}, {2, 3}, true, {2, 0}},
        {"steep_crossing", {0, 0}, {1, 4}, {0, 4}, {1, 0}, true, {0.5, 2}},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, {9, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPoint2D out{9, 9};
        EXPECT_EQ(IntersectSegments(row.a, row.b, row.c, row.d, out), row.found);
        EXPECT_EQ(out.x, row.out.x);
        EXPECT_EQ(out.y, row.out.y);
    }
}

TEST(Intersections, PointInSegmentBoundsIncludesEdges)
{
    // The two end points may come in either order on each axis: (2, 0) and (0, 2) span 0..2 in
    // both x and y, so the bounds need a minimum and a maximum per axis.
    EXPECT_TRUE(PointInSegmentBounds({2, 0}, {0, 2}, {0, 0}));
    EXPECT_TRUE(PointInSegmentBounds({2, 0}, {0, 2}, {2, 2}));
    EXPECT_FALSE(PointInSegmentBounds({2, 0}, {0, 2}, {2.5, 1}));
    EXPECT_FALSE(PointInSegmentBounds({2, 0}, {0, 2}, {1, -0.1}));
}

TEST(Intersections, DistancePointToSegment)
{
    struct Row {
        const char* name;
        CPoint2D a, b, p;
        double distance;
        double t;
    };
    // The parameter t is the foot's position from a to b, held to 0..1. In foot_beyond_b the
    // unclamped value is 4 / 2 = 2, so t becomes 1 and the distance runs from (0, 2) to (3, 4),
    // the root of 9 + 4. A zero-length segment has no direction; it must give t = 0 and the
    // distance to a.
    const Row rows[] = {
        {"foot_inside", {0, 0}, {2, 0}, {1, 1}, 1.0, 0.5},
        {"foot_beyond_b", {0, 0}, {0, 2}, {3, 4}, std::sqrt(13.0), 1.0},
        {"foot_before_a", {0, 0}, {2, 0}, {-3, 4}, 5.0, 0.0},
        {"zero_length", {1, 1}, {1, 1}, {4, 5}, 5.0, 0.0},
        {"on_the_segment", {0, 0}, {4, 0}, {1, 0}, 0.0, 0.25},
        {"equal_distances_choose_a", {0, 0}, {2, 0}, {1, 0}, 0.0, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The value -1 is outside 0..1, so a t that was never written cannot match a row.
        double t = -1.0;
        EXPECT_EQ(DistancePointToSegment(row.a, row.b, row.p, t), row.distance);
        EXPECT_EQ(t, row.t);
    }
}

TEST(Intersections, OriginSideOfLineF)
{
    struct Row {
        const char* name;
        CPoint2F p1, p2;
        float tolerance;
        int side;
    };
    // With y pointing up, +1 means that the origin lies to the right of the direction from p1 to
    // p2, and swapping the points flips the sign. A distance equal to the tolerance already gives
    // 0, as the line y = 1 with tolerance 1 shows. Equal points have no direction and come out as
    // +1 even under a tolerance of 100.
    const Row rows[] = {
        {"flat_above_origin", {-1, 1}, {1, 1}, 0.5f, +1},
        {"flat_reversed", {1, 1}, {-1, 1}, 0.5f, -1},
        {"flat_within_tolerance", {-1, 1}, {1, 1}, 1.0f, 0},
        {"flat_below_origin", {-1, -1}, {1, -1}, 0.5f, -1},
        {"steep_right_of_origin_upward", {1, -1}, {1, 1}, 0.5f, -1},
        {"steep_right_of_origin_downward", {1, 1}, {1, -1}, 0.5f, +1},
        {"steep_through_origin", {0, -1}, {0, 1}, 0.0f, 0},
        {"equal_points_nan_intercept", {2, 3}, {2, 3}, 100.0f, +1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OriginSideOfLineF(row.p1, row.p2, CPoint2F{}, row.tolerance), row.side);
    }
}

TEST(Intersections, IntersectRectI)
{
    struct Row { const char* name; CRectI a, b; bool found; CRectI out; };
    // Rectangles that share just an edge do not intersect: in touching, the common part runs from
    // x = 10 to 10 and has no width.
    const Row rows[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
        {"touching", {0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {"apart", {0, 0, 10, 10}, {-5, 20, 5, 30}, false, {0, 0, 0, 0}},
        {"empty_operand", {3, 3, 3, 8}, {0, 0, 10, 10}, false, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Non-zero starting values make the zeroing on failure visible.
        CRectI out{1, 2, 3, 4};
        EXPECT_EQ(IntersectRectI(out, row.a, row.b), row.found);
        EXPECT_EQ(out.left, row.out.left);
        EXPECT_EQ(out.top, row.out.top);
        EXPECT_EQ(out.right, row.out.right);
        EXPECT_EQ(out.bottom, row.out.bottom);
        // The toolkit clips in place: out may be an operand.
        CRectI inPlace = row.a;
        EXPECT_EQ(IntersectRectI(inPlace, inPlace, row.b), row.found);
        // A failed clip in place costs the caller its rectangle: in touching, right goes from 10
        // to 0.
        EXPECT_EQ(inPlace.right, row.out.right);
    }
}

TEST(Intersections, IntersectRectD)
{
    CRectD r{-0.5, -0.5, 99.5, 49.5};
    EXPECT_TRUE(IntersectRectD(r, r, CRectD{10.25, -3, 200, 20}));
    EXPECT_EQ(r.left, 10.25);
    EXPECT_EQ(r.top, -0.5);
    EXPECT_EQ(r.right, 99.5);
    EXPECT_EQ(r.bottom, 20.0);
    // The previous call left r with bottom 20, and this rectangle has top 20, so the overlap has
    // no height and r is zeroed.
    EXPECT_FALSE(IntersectRectD(r, r, CRectD{0, 20, 50, 30}));
    EXPECT_EQ(r.left, 0.0);
    EXPECT_EQ(r.bottom, 0.0);
}

} // namespace
