// Polar vectors: both forms kept in step, single precision, and the angle
// kept for vectors too short to have a direction. Expected floats come from
// Python with every step rounded through struct 'f'.
#include "QvLibC/Geodesy/QvPolarVector.h"

#include "QvLibC/Geometry/QvAngles.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The comparisons are exact, with no tolerance, so each expected number has to be the very float
// that the class stores. Changing the precision or order of a rounding step inside the class can
// make these checks fail in the last bit.
void ExpectVector(const CPolarVector& v, float x, float y, float length, float angle)
{
    EXPECT_EQ(v.X(), x);
    EXPECT_EQ(v.Y(), y);
    EXPECT_EQ(v.Length(), length);
    EXPECT_EQ(v.Angle(), angle);
}

TEST(CPolarVector, FromLengthAndAngleWrapsTheAngle)
{
    // 3 pi / 2 lies outside the half turn on either side and comes back as -pi / 2. The wrapped
    // float misses the true -pi / 2 by about 1.6e-7, which is why x is -3.26e-7 (2 times that
    // cosine) and not 0.
    const CPolarVector v(2.0f, 3.0f * kPiF / 2.0f);
    ExpectVector(v, -3.2584136988589307e-07f, -2.0f, 2.0f, -1.5707964897155762f);

    const CPolarVector fromRecord(CPolarF{3.0f, 0.5f});
    ExpectVector(fromRecord, 2.6327476501464844f, 1.4382766485214233f, 3.0f, 0.5f);
}

TEST(CPolarVector, FromPoint)
{
    // The 3-4-5 triangle gives length 5 and angle atan2(4, 3) = 0.9273. A zero point has no
    // direction, so a newly built vector starts at angle 0, the same as a default one.
    ExpectVector(CPolarVector(CPoint2F{3.0f, 4.0f}), 3.0f, 4.0f, 5.0f, 0.9272952079772949f);
    ExpectVector(CPolarVector(CPoint2F{0.0f, 0.0f}), 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectVector(CPolarVector(), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(CPolarVector, ShortVectorsKeepTheirAngle)
{
    struct Row { const char* name; float x; float y; float angle; };
    const Row rows[] = {
        {"zero", 0.0f, 0.0f, 1.0f},
        {"length_1e-7", 0.0f, -1e-7f, 1.0f},
        {"length_1e-6_exactly_as_float", 1e-6f, 0.0f, 1.0f},
        {"length_1e-5", 0.0f, -1e-5f, static_cast<float>(-M_PI / 2.0)},
        {"length_1e-5_diagonal", 1e-5f, 1e-5f, static_cast<float>(M_PI / 4.0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts afresh from angle 1, which is not the direction of any row's point, so
        // reading 1 back proves the old angle was kept. The coordinates are stored even then. The
        // switch lies between lengths 1e-6 (kept) and 1e-5 (recomputed).
        CPolarVector v(2.0f, 1.0f);
        v.SetXY(row.x, row.y);
        EXPECT_EQ(v.X(), row.x);
        EXPECT_EQ(v.Y(), row.y);
        EXPECT_EQ(v.Angle(), row.angle);
    }
}

TEST(CPolarVector, SetCartesianReturnsThis)
{
    CPolarVector v;
    CPolarVector& same = v.SetCartesian(CPoint2F{0.0f, -3.0f});
    EXPECT_EQ(&same, &v);
    ExpectVector(v, 0.0f, -3.0f, 3.0f, static_cast<float>(-M_PI / 2.0));
}

TEST(CPolarVector, Arithmetic)
{
    const CPolarVector a(CPoint2F{1.0f, 2.0f});
    const CPolarVector b(CPoint2F{3.0f, -1.0f});
    // (1, 2) + (3, -1) = (4, 1), with length sqrt(17) = 4.1231 and angle atan2(1, 4) = 0.2450: the
    // sum is formed on x and y, and the polar form follows from it.
    ExpectVector(a + b, 4.0f, 1.0f, 4.123105525970459f, 0.244978666305542f);
    ExpectVector(b - a, 2.0f, -3.0f, std::sqrt(13.0f),
                 static_cast<float>(std::atan2(-3.0, 2.0)));
    ExpectVector(a.Offset(CPoint2F{-1.0f, 0.0f}), 0.0f, 2.0f, 2.0f,
                 static_cast<float>(M_PI / 2.0));
    // The operands are unchanged.
    ExpectVector(a, 1.0f, 2.0f, std::sqrt(5.0f), static_cast<float>(std::atan2(2.0, 1.0)));
}

TEST(CPolarVector, ZeroDifferenceKeepsTheLeftAngle)
{
    const CPolarVector v(CPoint2F{3.0f, 4.0f});
    const CPolarVector zero = v - v;
    ExpectVector(zero, 0.0f, 0.0f, 0.0f, 0.9272952079772949f);
    const CPolarVector other(CPoint2F{-3.0f, -4.0f});
    // This sum is also (0, 0), but the two operands point in opposite directions, so the result
    // shows that the angle comes from the left operand and not from the right.
    EXPECT_EQ((other + v).Angle(), other.Angle());
}

TEST(CPolarVector, InequalityComparesAllFourFields)
{
    const CPolarVector a(CPoint2F{3.0f, 4.0f});
    EXPECT_FALSE(a != CPolarVector(a));
    EXPECT_TRUE(a != CPolarVector(CPoint2F{3.0f, 4.5f}));
    // Equal x and y, different remembered angles.
    CPolarVector zeroWithAngle(1.0f, 1.0f);
    // Shrinking to zero keeps angle 1, while the default vector has angle 0. X, y and length
    // agree, so only the angle can make the two unequal.
    zeroWithAngle.SetXY(0.0f, 0.0f);
    EXPECT_TRUE(zeroWithAngle != CPolarVector());
}

TEST(CPolarVector, UpdateCartesianRoundsTrigonometryToFloatFirst)
{
    CPolarVector v(CPolarF{3.0f, 0.5f});
    v.SetXY(1.0f, 1.0f);
    v.UpdateCartesian();   // back from length sqrt(2) and angle pi/4
    const float length = std::sqrt(2.0f);
    const double angle = static_cast<float>(M_PI / 4.0);
    // The cosine is taken in double, rounded to float, and only then multiplied by the float
    // length. Multiplying in double and rounding once could give a different last bit.
    EXPECT_EQ(v.X(), static_cast<float>(std::cos(angle)) * length);
    EXPECT_EQ(v.Y(), static_cast<float>(std::sin(angle)) * length);
}

TEST(CPolarVector, LivesOnThePrivateHeap)
{
    std::unique_ptr<CPolarVector> v(new CPolarVector(1.0f, 0.0f));
    EXPECT_EQ(v->X(), 1.0f);
}

} // namespace
