// Line, parabola and cubic fits, including equal abscissae: the fit reports
// the failure and its outputs are NaN, never left-over values.
#include "QvLibC/Geometry/QvPolynomialFits.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Fits a line, parabola or cubic through two, three or four points and checks the coefficients,
// listed from the highest power down. The scalar fits take x and y in pairs; the three-component
// fit takes its three parameters first and then the points. Repeated abscissae must give false and
// NaN outputs.
TEST(PolynomialFits, LineCoefficients)
{
    double slope = 0;
    double offset = 0;
    EXPECT_TRUE(LineCoefficients(1, 3, 3, 7, slope, offset));
    EXPECT_EQ(slope, 2.0);
    EXPECT_EQ(offset, 1.0);
    // Swapping the two points must not change the line.
    EXPECT_TRUE(LineCoefficients(3, 7, 1, 3, slope, offset));
    EXPECT_EQ(slope, 2.0);
    EXPECT_EQ(offset, 1.0);
}

TEST(PolynomialFits, ParabolaCoefficients)
{
    double a = 0;
    double b = 0;
    double c = 0;
    // The points (0, 1), (1, 0) and (2, 1) lie on (x - 1)^2 = x^2 - 2x + 1.
    EXPECT_TRUE(ParabolaCoefficients(0, 1, 1, 0, 2, 1, a, b, c));
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, -2.0);
    EXPECT_EQ(c, 1.0);
    // The curve example: y = -0.1 x^2 + 2 x through (0, 0), (10, 10), (20, 0).
    EXPECT_TRUE(ParabolaCoefficients(0, 0, 10, 10, 20, 0, a, b, c));
    // -0.1 has no exact double, so a few units in the last place are allowed.
    EXPECT_DOUBLE_EQ(a, -0.1);
    EXPECT_DOUBLE_EQ(b, 2.0);
    EXPECT_EQ(c, 0.0);
}

TEST(PolynomialFits, CubicCoefficients)
{
    double a = 0;
    double b = 0;
    double c = 0;
    double d = 0;
    EXPECT_TRUE(CubicCoefficients(0, 0, 1, 1, 2, 8, 3, 27, a, b, c, d));
    EXPECT_NEAR(a, 1.0, 1e-12);
    EXPECT_NEAR(b, 0.0, 1e-12);
    EXPECT_NEAR(c, 0.0, 1e-12);
    EXPECT_NEAR(d, 0.0, 1e-12);
}

TEST(PolynomialFits, ParabolaCoefficients3FitsEachComponent)
{
    // x: t^2, y: -2t + 1, z: constant 5, at t = 0, 1, 2.
    CPoint3D a;
    CPoint3D b;
    CPoint3D c;
    EXPECT_TRUE(ParabolaCoefficients3(0, 1, 2, CPoint3D{0, 1, 5}, CPoint3D{1, -1, 5},
                                      CPoint3D{4, -3, 5}, a, b, c));
    EXPECT_EQ(a.x, 1.0);
    EXPECT_EQ(b.x, 0.0);
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(a.y, 0.0);
    EXPECT_EQ(b.y, -2.0);
    EXPECT_EQ(c.y, 1.0);
    EXPECT_EQ(a.z, 0.0);
    EXPECT_EQ(b.z, 0.0);
    EXPECT_EQ(c.z, 5.0);
}

TEST(PolynomialFits, EqualAbscissaeFailWithNaN)
{
    // Lambdas without captures convert to this plain function pointer, which lets fits with
    // different numbers of outputs share one table.
    struct Row { const char* name; bool (*fit)(double (&)[4]); int outputs; };
    const Row rows[] = {
        {"line", [](double (&o)[4]) { return LineCoefficients(2, 1, 2, 5, o[0], o[1]); }, 2},
        {"parabola",
         [](double (&o)[4]) { return ParabolaCoefficients(0, 1, 3, 2, 3, 5, o[0], o[1], o[2]); }, 3},
        {"cubic",
         [](double (&o)[4]) {
             // The repeated abscissa 0 sits in the first and last points, so comparing neighbours
             // alone would miss it.
             return CubicCoefficients(0, 1, 1, 2, 2, 3, 0, 4, o[0], o[1], o[2], o[3]);
         },
         4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        double outputs[4] = {11, 12, 13, 14};
        EXPECT_FALSE(row.fit(outputs));
        // The loop stops at row.outputs because the remaining slots are not passed to the fit and
        // keep their starting values.
        for (int i = 0; i < row.outputs; ++i) EXPECT_TRUE(std::isnan(outputs[i])) << i;
    }
    CPoint3D a{1, 1, 1};
    CPoint3D b{1, 1, 1};
    CPoint3D c{1, 1, 1};
    EXPECT_FALSE(ParabolaCoefficients3(1, 1, 2, CPoint3D{}, CPoint3D{}, CPoint3D{}, a, b, c));
    EXPECT_TRUE(std::isnan(a.x) && std::isnan(b.y) && std::isnan(c.z));
}

} // namespace
