// QvMatrix3.cpp: square-to-quadrilateral mapping after P. Heckbert,
// "Fundamentals of Texture Mapping and Image Warping" (1989), section 2.2.3,
// written for row vectors; the inverse is the classical adjugate.
#include "QvLibC/Graphics/QvMatrix3.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr double kSingularDeterminant = 1e-6;

} // namespace

void SquareToQuadMatrix(CMatrix3& out, const CPoint2D& p0, const CPoint2D& p1, const CPoint2D& p2,
                        const CPoint2D& p3)
{
    // Both sums are zero exactly when p0 + p2 equals p1 + p3, the condition for a parallelogram;
    // p3 then follows from the other corners and the affine matrix leaves it out.
    const double sx = p0.x - p1.x + p2.x - p3.x;
    const double sy = p0.y - p1.y + p2.y - p3.y;
    if (sx == 0.0 && sy == 0.0) {
        out = CMatrix3{p1.x - p0.x, p1.y - p0.y, 0.0,
                       p2.x - p1.x, p2.y - p1.y, 0.0,
                       p0.x, p0.y, 1.0};
        return;
    }
    const double dx1 = p1.x - p2.x;
    const double dx2 = p3.x - p2.x;
    const double dy1 = p1.y - p2.y;
    const double dy2 = p3.y - p2.y;
    const double den = dy2 * dx1 - dy1 * dx2;
    if (den == 0.0) {
        out = CMatrix3{};
        return;
    }
    // Cramer's rule for g dx1 + h dx2 = sx and g dy1 + h dy2 = sy. Corners (0, 0), (2, 0), (1, 1),
    // (0, 1) give sx = -1, sy = 0, den = -1, hence g = 0 and h = 1; (1, 1) then maps to (2, 2, 2),
    // which is p2.
    const double g = (dy2 * sx - dx2 * sy) / den;
    const double h = (dx1 * sy - dy1 * sx) / den;
    out = CMatrix3{p1.x - p0.x + g * p1.x, p1.y - p0.y + g * p1.y, g,
                   p3.x - p0.x + h * p3.x, p3.y - p0.y + h * p3.y, h,
                   p0.x, p0.y, 1.0};
}

bool InvertMatrix3(CMatrix3& out, const CMatrix3& m)
{
    const double det = m.m00 * (m.m11 * m.m22 - m.m12 * m.m21) - m.m01 * (m.m10 * m.m22 - m.m12 * m.m20) +
                       m.m02 * (m.m10 * m.m21 - m.m11 * m.m20);
    // Written as a negated comparison so that a NaN determinant is refused as well.
    if (!(std::fabs(det) >= kSingularDeterminant)) {
        out = CMatrix3{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
        return false;
    }
    // The copy keeps the source entries intact while out is filled, as both may be the same
    // matrix.
    const CMatrix3 a = m;
    out.m00 = (a.m11 * a.m22 - a.m12 * a.m21) / det;
    out.m01 = (a.m02 * a.m21 - a.m01 * a.m22) / det;
    out.m02 = (a.m01 * a.m12 - a.m02 * a.m11) / det;
    out.m10 = (a.m12 * a.m20 - a.m10 * a.m22) / det;
    out.m11 = (a.m00 * a.m22 - a.m02 * a.m20) / det;
    out.m12 = (a.m02 * a.m10 - a.m00 * a.m12) / det;
    out.m20 = (a.m10 * a.m21 - a.m11 * a.m20) / det;
    out.m21 = (a.m01 * a.m20 - a.m00 * a.m21) / det;
    out.m22 = (a.m00 * a.m11 - a.m01 * a.m10) / det;
    return true;
}

void ScaleMatrix3(CMatrix3& m, double factor)
{
    // A non-zero factor leaves mapped points unchanged, since it cancels in u / w and v / w, but
    // the determinant grows by its cube.
    for (double* entry : {&m.m00, &m.m01, &m.m02, &m.m10, &m.m11, &m.m12, &m.m20, &m.m21, &m.m22})
        *entry *= factor;
}
