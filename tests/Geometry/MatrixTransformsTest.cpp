// Affine 4 x 4 transforms: row vectors, translation in row 3, A x B applies A
// first.
#include "QvLibC/Geometry/QvMatrixTransforms.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Builds matrices, passes them through the multiply, invert and transform functions, and compares
// entries or moved points with known values. The rotation builders take the sine before the
// cosine. Column 3 of an operand is ignored, and results carry 0, 0, 0, 1 there, which the shared
// helpers let the tests check. Round trips through an inverse use a tolerance, while the
// hand-worked cases are compared exactly.
CMatrix4 Translation(double tx, double ty, double tz)
{
    CMatrix4 m;
    SetIdentityMatrix(m);
    m.m[3][0] = tx;
    m.m[3][1] = ty;
    m.m[3][2] = tz;
    return m;
}

void ExpectAffineColumn(const CMatrix4& m)
{
    EXPECT_EQ(m.m[0][3], 0.0);
    EXPECT_EQ(m.m[1][3], 0.0);
    EXPECT_EQ(m.m[2][3], 0.0);
    EXPECT_EQ(m.m[3][3], 1.0);
}

// With a tolerance of 0.0 the entries must be equal, though -0.0 still matches 0.0; a NaN entry
// fails under any tolerance.
void ExpectNear(const CMatrix4& actual, const CMatrix4& expected, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(testing::Message() << "m" << i << j);
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance);
        }
}

// The comparison is exact, but -0.0 equals 0.0, so a turned axis may pick up a negative zero.
void ExpectPoint(const CPoint3D& p, double x, double y, double z)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

TEST(MatrixTransforms, IdentityAndRotationEntries)
{
    CMatrix4 m;
    SetIdentityMatrix(m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], i == j ? 1.0 : 0.0);

    // Unequal sine and cosine values expose swapped arguments. Row 0 is the image of the x axis,
    // here (0.8, 0.6).
    SetRotationZ(m, 0.6, 0.8);
    EXPECT_EQ(m.m[0][0], 0.8);
    EXPECT_EQ(m.m[0][1], 0.6);
    EXPECT_EQ(m.m[1][0], -0.6);
    EXPECT_EQ(m.m[1][1], 0.8);
    EXPECT_EQ(m.m[2][2], 1.0);
    ExpectAffineColumn(m);
}

TEST(MatrixTransforms, RotationAxisMappings)
{
    struct Row { const char* name; void (*build)(CMatrix4&, double, double); CPoint3D in; CPoint3D out; };
    // Positive turns run in the cycle x to y, y to z, z to x. The two rows for each axis pin both
    // signs in its matrix.
    const Row rows[] = {
        {"z_turns_x_to_y", SetRotationZ, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}},
        {"z_turns_y_to_minus_x", SetRotationZ, {0.0, 1.0, 0.0}, {-1.0, 0.0, 0.0}},
        {"z_keeps_z", SetRotationZ, {0.0, 0.0, 1.0}, {0.0, 0.0, 1.0}},
        {"x_turns_y_to_z", SetRotationX, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
        {"x_turns_z_to_minus_y", SetRotationX, {0.0, 0.0, 1.0}, {0.0, -1.0, 0.0}},
        {"y_turns_z_to_x", SetRotationY, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}},
        {"y_turns_x_to_minus_z", SetRotationY, {1.0, 0.0, 0.0}, {0.0, 0.0, -1.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMatrix4 m;
        // Sine 1 and cosine 0 describe an exact quarter turn, free of the rounding that an angle
        // in radians would bring.
        row.build(m, 1.0, 0.0);
        CPoint3D p;
        TransformPoint3D(p, row.in, m);
        ExpectPoint(p, row.out.x, row.out.y, row.out.z);
    }
}

TEST(MatrixTransforms, TransformPointAppliesRowVectorAndTranslation)
{
    CMatrix4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = 1 + 4 * i + j;   // 1 .. 16
    CPoint3D p{1.0, 2.0, 3.0};
    CPoint3D separate;
    TransformPoint3D(separate, p, m);
    // x' = 1*1 + 2*5 + 3*9 + 13; column 3 is not read.
    ExpectPoint(separate, 51.0, 58.0, 65.0);
    // In place, the inputs must be read before they are overwritten. If p.x already held 51, y'
    // would become 51*2 + 2*6 + 3*10 + 14 = 158 instead of 58.
    TransformPoint3D(p, p, m);
    ExpectPoint(p, separate.x, separate.y, separate.z);
}

TEST(MatrixTransforms, ProductsComposeInReadingOrder)
{
    CMatrix4 rotation;
    SetRotationZ(rotation, 1.0, 0.0);
    const CMatrix4 translation = Translation(10.0, 0.0, 0.0);
    CMatrix4 rotateThenMove;
    MultiplyAffineMatrices(rotateThenMove, rotation, translation);
    CPoint3D p;
    // The turn takes (1, 0, 0) to (0, 1, 0) and the move then gives (10, 1, 0). In the opposite
    // order, below, the move gives (11, 0, 0) and the turn takes it to (0, 11, 0).
    TransformPoint3D(p, CPoint3D{1.0, 0.0, 0.0}, rotateThenMove);
    ExpectPoint(p, 10.0, 1.0, 0.0);
    ExpectAffineColumn(rotateThenMove);

    CMatrix4 moveThenRotate;
    MultiplyAffineMatrices(moveThenRotate, translation, rotation);
    TransformPoint3D(p, CPoint3D{1.0, 0.0, 0.0}, moveThenRotate);
    ExpectPoint(p, 0.0, 11.0, 0.0);
}

TEST(MatrixTransforms, RotationPartsDiscardTranslations)
{
    CMatrix4 product;
    MultiplyRotationParts(product, Translation(1.0, 2.0, 3.0), Translation(4.0, 5.0, 6.0));
    CMatrix4 identity;
    SetIdentityMatrix(identity);
    ExpectNear(product, identity, 0.0);
}

TEST(MatrixTransforms, ColumnThreeOfOperandsIsIgnored)
{
    CMatrix4 a = Translation(1.0, 2.0, 3.0);
    // These entries would show up in a full 4 x 4 product: together with b's -5, the corner entry
    // would be 3*(-5) + 9*1 = -6 instead of 1.
    a.m[0][3] = 7.0;
    a.m[3][3] = 9.0;
    CMatrix4 b;
    SetRotationX(b, 0.6, 0.8);
    b.m[2][3] = -5.0;
    CMatrix4 results[3];
    MultiplyAffineMatrices(results[0], a, b);
    MultiplyRotationParts(results[1], a, b);
    InvertAffineMatrix(results[2], a);
    for (const CMatrix4& r : results) ExpectAffineColumn(r);
    CPoint3D p;
    TransformPoint3D(p, CPoint3D{0.0, 0.0, 0.0}, results[0]);
    // The origin is moved to (1, 2, 3) by a and then turned about the x axis by b.
    ExpectPoint(p, 1.0, 2.0 * 0.8 - 3.0 * 0.6, 2.0 * 0.6 + 3.0 * 0.8);
}

TEST(MatrixTransforms, InverseOfIdentityAndTranslation)
{
    CMatrix4 identity;
    SetIdentityMatrix(identity);
    CMatrix4 inverse;
    InvertAffineMatrix(inverse, identity);
    ExpectNear(inverse, identity, 0.0);

    InvertAffineMatrix(inverse, Translation(3.0, -4.0, 5.5));
    ExpectNear(inverse, Translation(-3.0, 4.0, -5.5), 0.0);
}

TEST(MatrixTransforms, AffineInverseRoundTrip)
{
    struct Row { const char* name; double theta; CPoint3D t; };
    // The rows range from a plain quarter turn, through a tiny angle with moderate offsets, to
    // offsets in the millions, where rounding weighs most.
    const Row rows[] = {
        {"quarter_turn", M_PI / 2.0, {10.0, 20.0, 30.0}},
        {"datum_like", 1e-5, {-565.4, -50.3, -465.6}},
        {"geocentric_offset", 2.5, {3.9e6, -3.0e5, 5.0e6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMatrix4 rz;
        SetRotationZ(rz, std::sin(row.theta), std::cos(row.theta));
        CMatrix4 rx;
        SetRotationX(rx, std::sin(0.3), std::cos(0.3));
        CMatrix4 r;
        MultiplyRotationParts(r, rz, rx);
        CMatrix4 m;
        MultiplyAffineMatrices(m, r, Translation(row.t.x, row.t.y, row.t.z));
        CMatrix4 inverse;
        InvertAffineMatrix(inverse, m);

        CMatrix4 product;
        MultiplyAffineMatrices(product, inverse, m);
        CMatrix4 identity;
        SetIdentityMatrix(identity);
        // Near 5e6 neighbouring doubles are 2^-30 apart, about 9.3e-10, so this tolerance allows
        // roughly one step in the largest offset.
        ExpectNear(product, identity, 1e-9);

        const CPoint3D start{1234.5, -678.25, 4.0e6};
        CPoint3D p;
        TransformPoint3D(p, start, m);
        TransformPoint3D(p, p, inverse);
        EXPECT_NEAR(p.x, start.x, 1e-8);
        EXPECT_NEAR(p.y, start.y, 1e-8);
        EXPECT_NEAR(p.z, start.z, 1e-8);
    }
}

TEST(MatrixTransforms, InverseOfAScaledBlockFollowsTheAdjugate)
{
    CMatrix4 a;
    SetIdentityMatrix(a);
    a.m[0][0] = 2.0;
    a.m[1][1] = 4.0;
    a.m[2][2] = 0.5;
    a.m[0][1] = 1.0;    // shear: out01 = (a02 a21 - a01 a22) / det = -0.5 / 4
    a.m[3][0] = 2.0;
    CMatrix4 inverse;
    InvertAffineMatrix(inverse, a);
    // The determinant is 2 * 4 * 0.5 = 4, and this entry is a11 a22 / det = 4 * 0.5 / 4.
    EXPECT_EQ(inverse.m[0][0], 0.5);
    EXPECT_EQ(inverse.m[0][1], -0.125);
    EXPECT_EQ(inverse.m[1][1], 0.25);
    EXPECT_EQ(inverse.m[2][2], 2.0);
    // The inverse translation is the negated old one times the inverted block: -(2 * 0.5) = -1
    // here, and -(2 * -0.125) = 0.25 in the next column.
    EXPECT_EQ(inverse.m[3][0], -1.0);
    EXPECT_EQ(inverse.m[3][1], 0.25);
}

TEST(MatrixTransforms, SingularBlockGivesNonFiniteInverse)
{
    CMatrix4 a = Translation(1.0, 1.0, 1.0);
    // Zeroing this entry empties row 2 of the block, so its determinant is 0. The failure then
    // shows in the entries of the inverse, while column 3 must stay regular.
    a.m[2][2] = 0.0;
    CMatrix4 inverse;
    InvertAffineMatrix(inverse, a);
    EXPECT_FALSE(std::isfinite(inverse.m[0][0]));
    EXPECT_FALSE(std::isfinite(inverse.m[3][0]));
    ExpectAffineColumn(inverse);
}

} // namespace
