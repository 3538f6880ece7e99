#include "QvLibC/Geometry/QvPolynomialFits.h"
#include "QvLibC/Geometry/QvNotANumber.h"

#include "QvLibC/Geometry/QvLinearSystems.h"

#include <limits>

namespace {


// The coordinates of a CPoint3D in component order.
constexpr double CPoint3D::*kComponents[] = {&CPoint3D::x, &CPoint3D::y, &CPoint3D::z};

} // namespace

// Abscissae are squared and cubed by multiplication (x x, and x x x as the
// square times x) so that the curves' coefficients come out bit for bit the
// same on every machine.
bool LineCoefficients(double x1, double y1, double x2, double y2, double& slope, double& offset)
{
    double result[2] = {kNaN, kNaN};
    const bool solved = SolveLinear2({x1, x2}, {1.0, 1.0}, {y1, y2}, result);
    slope = result[0];
    offset = result[1];
    return solved;
}

bool ParabolaCoefficients(double x1, double y1, double x2, double y2, double x3, double y3,
                          double& a, double& b, double& c)
{
    double result[3] = {kNaN, kNaN, kNaN};
    const bool solved = SolveLinear3({x1 * x1, x2 * x2, x3 * x3}, {x1, x2, x3}, {1.0, 1.0, 1.0},
                                     {y1, y2, y3}, result);
    a = result[0];
    b = result[1];
    c = result[2];
    return solved;
}

bool CubicCoefficients(double x1, double y1, double x2, double y2, double x3, double y3,
                       double x4, double y4, double& a, double& b, double& c, double& d)
{
    const double squares[4] = {x1 * x1, x2 * x2, x3 * x3, x4 * x4};
    const double cubes[4] = {squares[0] * x1, squares[1] * x2, squares[2] * x3, squares[3] * x4};
    double result[4] = {kNaN, kNaN, kNaN, kNaN};
    const bool solved =
        SolveLinear4(cubes, squares, {x1, x2, x3, x4}, {1.0, 1.0, 1.0, 1.0}, {y1, y2, y3, y4}, result);
    a = result[0];
    b = result[1];
    c = result[2];
    d = result[3];
    return solved;
}

bool ParabolaCoefficients3(double x1, double x2, double x3, const CPoint3D& p1,
                           const CPoint3D& p2, const CPoint3D& p3, CPoint3D& a, CPoint3D& b,
                           CPoint3D& c)
{
    bool solved = true;
    for (const auto component : kComponents) {
        solved &= ParabolaCoefficients(x1, p1.*component, x2, p2.*component, x3, p3.*component,
                                       a.*component, b.*component, c.*component);
    }
    return solved;
}
