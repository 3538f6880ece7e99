// Lengths, distances, rotations and point tests. Float expectations are the
// float-rounded results of Python's double arithmetic, step by step in the
// order the functions take: callers compare stored headings and positions bit
// for bit, so that order is part of each function's result.
#include "QvLibC/Geometry/QvVectorMath.h"

#include "QvLibC/Geometry/QvAngles.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Exercises length, distance, area, arithmetic, rotation and comparison functions in double and
// float. Where a function has an out argument it comes first, and several tests pass the same
// object as input and output, so inputs must be read before they are overwritten. Rotations given
// as numbers take the sine before the cosine. Expected values often repeat the function's own
// arithmetic, because a different order could round differently.
TEST(VectorMath, LengthsAndDistances)
{
    EXPECT_EQ(VectorLength(CPoint2D{3.0, 4.0}), 5.0);
    EXPECT_EQ(VectorLengthF(CPoint2F{3.0f, 4.0f}), 5.0f);
    EXPECT_EQ(VectorLength3D(CPoint3D{2.0, 3.0, 6.0}), 7.0);
    EXPECT_EQ(VectorLength3DF(CPoint3F{2.0f, 3.0f, 6.0f}), 7.0f);
    EXPECT_EQ(VectorLengthSquared(CPoint2D{3.0, -4.0}), 25.0);
    EXPECT_EQ(Distance2D(CPoint2D{1.0, 1.0}, CPoint2D{4.0, 5.0}), 5.0);
    EXPECT_EQ(DistanceSquared(CPoint2D{1.0, 1.0}, CPoint2D{4.0, 5.0}), 25.0);
    EXPECT_EQ(DistanceF(CPoint2F{-1.0f, -1.0f}, CPoint2F{2.0f, 3.0f}), 5.0f);
    EXPECT_EQ(Distance3DF(CPoint3F{1.0f, 1.0f, 1.0f}, CPoint3F{3.0f, 4.0f, 7.0f}), 7.0f);
    // All in float: 0.1f squared and summed in float, then sqrtf
    // (Python: f32(sqrt(f32(f32(0.1f*0.1f) + f32(0.2f*0.2f))))).
    EXPECT_EQ(VectorLengthF(CPoint2F{0.1f, 0.2f}), 0.22360680997371674f);
}

TEST(VectorMath, TriangleArea)
{
    const CPoint2D a{0.0, 0.0};
    const CPoint2D b{4.0, 0.0};
    const CPoint2D c{0.0, 3.0};
    EXPECT_EQ(TriangleArea(a, b, c), 6.0);
    // The area carries no sign: reversing the vertices still gives 4 * 3 / 2 = 6.
    EXPECT_EQ(TriangleArea(c, b, a), 6.0);
    EXPECT_EQ(TriangleArea(b, a, c), 6.0);
    // The three points lie on y = x, so the triangle is flat.
    EXPECT_EQ(TriangleArea(a, CPoint2D{1.0, 1.0}, CPoint2D{5.0, 5.0}), 0.0);
}

TEST(VectorMath, SubtractReturnsOutAndMayAlias)
{
    CPoint2D a{5.0, 7.0};
    CPoint2D& result = SubtractPoints(a, a, CPoint2D{1.0, 2.0});
    // The function returns a reference to out itself, so a call can be used directly inside
    // another expression.
    EXPECT_EQ(&result, &a);
    EXPECT_EQ(a.x, 4.0);
    EXPECT_EQ(a.y, 5.0);
    CPoint2F f{1.5f, 2.5f};
    // Here out is the subtrahend, the other way to alias.
    SubtractPointsF(f, CPoint2F{0.0f, 0.0f}, f);
    EXPECT_EQ(f.x, -1.5f);
    EXPECT_EQ(f.y, -2.5f);
    CPoint3D p{1.0, 2.0, 3.0};
    SubtractPoints3D(p, p, CPoint3D{1.0, 1.0, 1.0});
    EXPECT_EQ(p.z, 2.0);
}

TEST(VectorMath, NormalizeVector)
{
    CPoint2D v{3.0, 4.0};
    NormalizeVector(v, v);
    // The two forms differ: 3 * (1.0 / 5.0) gives 0.6000000000000001, while 3.0 / 5.0 gives 0.6.
    EXPECT_EQ(v.x, 3.0 * (1.0 / 5.0));     // times the reciprocal, not divided
    EXPECT_EQ(v.y, 4.0 * (1.0 / 5.0));
    CPoint2F f;
    NormalizeVectorF(f, CPoint2F{0.0f, -2.0f});
    EXPECT_EQ(f.x, 0.0f);
    EXPECT_EQ(f.y, -1.0f);
    // The zero vector is not tested for: 1/0 is infinite, 0 x inf is NaN.
    CPoint2D zero;
    NormalizeVector(zero, CPoint2D{});
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y));
    CPoint2F zeroF;
    NormalizeVectorF(zeroF, CPoint2F{});
    EXPECT_TRUE(std::isnan(zeroF.x) && std::isnan(zeroF.y));
}

TEST(VectorMath, RotationsTurnFromXTowardsY)
{
    CPoint2F r;
    RotateVectorF(r, CPoint2F{1.0f, 0.0f}, 1.0f, 0.0f);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 1.0f);
    // The vector (0, 1) turns to (-1, 0). If x were overwritten first, y would be computed as -1*1
    // + 1*0 = -1 instead of 0.
    RotateVectorF(r, r, 1.0f, 0.0f);      // in place
    EXPECT_EQ(r.x, -1.0f);
    EXPECT_EQ(r.y, 0.0f);

    float s = 0.0f;
    float c = 0.0f;
    SinCosF(0.3f, s, c);
    CPoint2F byAngle;
    RotateVectorByAngleF(byAngle, CPoint2F{2.0f, 1.0f}, 0.3f);
    // The sine and cosine come from SinCosF so that the expectation carries the same float
    // rounding as the function.
    EXPECT_EQ(byAngle.x, 2.0f * c - 1.0f * s);
    EXPECT_EQ(byAngle.y, 2.0f * s + 1.0f * c);

    CPoint2D centre{10.0, 20.0};
    CPoint2D p;
    RotatePointAround(p, CPoint2D{11.0, 20.0}, centre, 1.0, 0.0);
    EXPECT_EQ(p.x, 10.0);
    EXPECT_EQ(p.y, 21.0);
    // Out may be the centre itself.
    RotatePointAround(centre, CPoint2D{12.0, 20.0}, centre, -1.0, 0.0);
    // The offset (2, 0) turns to (0, -2) and is added to the old centre (10, 20), so the centre
    // must be read before out is written.
    EXPECT_EQ(centre.x, 10.0);
    EXPECT_EQ(centre.y, 18.0);

    CPoint2D q;
    RotatePointAroundByAngle(q, CPoint2D{2.0, 1.0}, CPoint2D{1.0, 1.0}, M_PI);
    // M_PI is not exactly pi and its sine is about 1.2e-16, so the expectation is spelled out with
    // the same calls instead of a rounded 0.
    EXPECT_EQ(q.x, 1.0 * std::cos(M_PI) - 0.0 * std::sin(M_PI) + 1.0);
    EXPECT_EQ(q.y, 1.0 * std::sin(M_PI) + 0.0 * std::cos(M_PI) + 1.0);

    CPoint2F qf;
    RotatePointAroundF(qf, CPoint2F{3.0f, 1.0f}, CPoint2F{1.0f, 1.0f}, 0.3f);
    EXPECT_EQ(qf.x, 2.0f * c - 0.0f * s + 1.0f);
    EXPECT_EQ(qf.y, 2.0f * s + 0.0f * c + 1.0f);
}

TEST(VectorMath, InPlaceFloatArithmetic)
{
    // The steps below form a chain in which each starts from the p left by the one before.
    CPoint2F p{1.5f, -2.0f};
    ScaleVectorF(p, 2.0f);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, -4.0f);
    DivideVectorF(p, 4.0f);
    EXPECT_EQ(p.x, 0.75f);
    EXPECT_EQ(p.y, -1.0f);
    AddVectorF(p, CPoint2F{0.25f, 1.0f});
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 0.0f);
    // Subtracting p from itself must give zero in both components although the operand changes
    // during the call.
    SubtractVectorF(p, p);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
}

TEST(VectorMath, ComparisonsAndTests)
{
    EXPECT_FALSE(PointsDifferF(CPoint2F{1.0f, 2.0f}, CPoint2F{1.0f, 2.0f}));
    EXPECT_TRUE(PointsDifferF(CPoint2F{1.0f, 2.0f}, CPoint2F{1.0f, 2.5f}));
    EXPECT_TRUE(PointsDifferF(CPoint2F{0.5f, 2.0f}, CPoint2F{1.0f, 2.0f}));
    // Negative zero counts as zero, so this is a numeric test and not one of the bit pattern.
    EXPECT_FALSE(IsNonZero(CPoint2D{0.0, -0.0}));
    // The square of 1e-300 underflows to 0, so a test based on the squared length would miss this
    // vector.
    EXPECT_TRUE(IsNonZero(CPoint2D{0.0, 1e-300}));
}

TEST(VectorMath, PointInRectDIsHalfOpen)
{
    const CRectD r{0.0, 0.0, 10.0, 5.0};
    struct Row { const char* name; CPoint2D p; bool inside; };
    // Left and top edges belong to the rectangle, right and bottom edges do not, so a point on the
    // border between two adjoining rectangles falls in just one of them.
    const Row rows[] = {
        {"centre", {5.0, 2.5}, true},
        {"top_left_corner", {0.0, 0.0}, true},
        {"left_edge", {0.0, 3.0}, true},
        {"top_edge", {3.0, 0.0}, true},
        {"right_edge", {10.0, 3.0}, false},
        {"bottom_edge", {3.0, 5.0}, false},
        {"left_of", {-0.001, 3.0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PointInRectD(r, row.p), row.inside);
    }
    // With left and right both 5, no x is at least 5 and also below 5, so an empty rectangle
    // contains nothing. The next one has left beyond right and is not reordered: 5.5 lies between
    // the two and is still outside.
    EXPECT_FALSE(PointInRectD(CRectD{5.0, 0.0, 5.0, 5.0}, CPoint2D{5.0, 1.0}));
    EXPECT_FALSE(PointInRectD(CRectD{6.0, 0.0, 5.0, 5.0}, CPoint2D{5.5, 1.0}));
}

} // namespace
