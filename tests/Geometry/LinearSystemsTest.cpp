// Determinants and Cramer's-rule solvers.
#include "QvLibC/Geometry/QvLinearSystems.h"

#include <gtest/gtest.h>

namespace {

// Checks determinants and the solvers for two, three and four unknowns. The array arguments are
// matrix columns, and a solver takes them first, then the right-hand side, then out, which
// receives one factor per column. When the determinant is zero a solver returns false and leaves
// out alone, which the pre-filled untouched arrays verify.
TEST(LinearSystems, Determinant3)
{
    const double e1[3] = {1, 0, 0};
    const double e2[3] = {0, 1, 0};
    const double e3[3] = {0, 0, 1};
    EXPECT_EQ(Determinant3(e1, e2, e3), 1.0);
    EXPECT_EQ(Determinant3(e2, e1, e3), -1.0);
    EXPECT_EQ(Determinant3(e1, e3, e2), -1.0);
    // Rows (1 2 3), (4 5 6), (7 8 10): 1*2 - 2*(-2) + 3*(-3) = -3.
    const double a[3] = {1, 4, 7};
    const double b[3] = {2, 5, 8};
    const double c[3] = {3, 6, 10};
    EXPECT_EQ(Determinant3(a, b, c), -3.0);
    // A repeated column makes the determinant zero.
    EXPECT_EQ(Determinant3(a, b, a), 0.0);
}

TEST(LinearSystems, Determinant4)
{
    const double e1[4] = {1, 0, 0, 0};
    const double e2[4] = {0, 1, 0, 0};
    const double e3[4] = {0, 0, 1, 0};
    const double e4[4] = {0, 0, 0, 1};
    EXPECT_EQ(Determinant4(e1, e2, e3, e4), 1.0);
    EXPECT_EQ(Determinant4(e2, e1, e3, e4), -1.0);
    // Exchanging the first and last columns is a single swap, so the sign flips.
    EXPECT_EQ(Determinant4(e4, e2, e3, e1), -1.0);
    // The Vandermonde matrix of 1, 2, 3, 4 has determinant
    // prod(xj - xi) = 1*2*3*1*2*1 = 12 with columns (ones, x, x^2, x^3);
    // reversing the four columns is two swaps, so the sign stays.
    const double cubes[4] = {1, 8, 27, 64};
    const double squares[4] = {1, 4, 9, 16};
    const double xs[4] = {1, 2, 3, 4};
    const double ones[4] = {1, 1, 1, 1};
    EXPECT_EQ(Determinant4(cubes, squares, xs, ones), 12.0);
}

TEST(LinearSystems, SolveLinear2)
{
    double out[2] = {42, 43};
    // The equations are x + 3y = 5 and 2x + 4y = 6, hence x = -1 and y = 2.
    EXPECT_TRUE(SolveLinear2({1, 2}, {3, 4}, {5, 6}, out));
    EXPECT_EQ(out[0], -1.0);
    EXPECT_EQ(out[1], 2.0);

    double untouched[2] = {42, 43};
    // The second column is twice the first: 1*4 - 2*2 = 0.
    EXPECT_FALSE(SolveLinear2({1, 2}, {2, 4}, {5, 6}, untouched));
    EXPECT_EQ(untouched[0], 42.0);
    EXPECT_EQ(untouched[1], 43.0);
}

TEST(LinearSystems, SolveLinear3)
{
    // x (1, 0, 2) + y (0, 1, 1) + z (1, 1, 0) = (3, 4, 4): x = 1, y = 2, z = 2.
    double out[3] = {};
    EXPECT_TRUE(SolveLinear3({1, 0, 2}, {0, 1, 1}, {1, 1, 0}, {3, 4, 4}, out));
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(out[2], 2.0);

    double untouched[3] = {7, 8, 9};
    EXPECT_FALSE(SolveLinear3({1, 2, 3}, {2, 4, 6}, {0, 0, 1}, {1, 1, 1}, untouched));
    EXPECT_EQ(untouched[0], 7.0);
    EXPECT_EQ(untouched[2], 9.0);
}

TEST(LinearSystems, SolveLinear4)
{
    // The cubic x^3 - 2x + 5 through x = 0, 1, 2, 3: (5, 4, 9, 26).
    double out[4] = {};
    // The columns hold x^3, x^2, x and 1 at the four abscissae, so out lists the coefficients from
    // the highest power down.
    EXPECT_TRUE(
        SolveLinear4({0, 1, 8, 27}, {0, 1, 4, 9}, {0, 1, 2, 3}, {1, 1, 1, 1}, {5, 4, 9, 26}, out));
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], -2.0);
    EXPECT_EQ(out[3], 5.0);

    double untouched[4] = {1, 2, 3, 4};
    // The abscissa 1 appears twice, which makes two rows equal. Both ask for the value 4, so they
    // agree, but many cubics would fit and the solver must still refuse.
    EXPECT_FALSE(
        SolveLinear4({0, 1, 1, 27}, {0, 1, 1, 9}, {0, 1, 1, 3}, {1, 1, 1, 1}, {5, 4, 4, 26}, untouched));
    EXPECT_EQ(untouched[3], 4.0);
}

} // namespace
