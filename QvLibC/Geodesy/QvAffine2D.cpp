// QvAffine2D.cpp: application of a CAffine2D.
#include "QvLibC/Geodesy/QvAffine2D.h"

namespace {

// Offsets the point, multiplies by the matrix and then translates; both public functions forward
// here, so the transform passed alone decides the direction.
void ApplyAffine(CPoint2D& out, const CPoint2D& point, const CAffine2D& t)
{
    // Both coordinates are read before out is written.
    const double x = point.x + t.ox;
    const double y = point.y + t.oy;
    out = CPoint2D{t.m00 * x + t.m01 * y + t.tx, t.m10 * x + t.m11 * y + t.ty};
}

} // namespace

void ProjectedToPixel(CPoint2D& out, const CPoint2D& point, const CAffine2D& transform)
{
    ApplyAffine(out, point, transform);
}

void PixelToProjected(CPoint2D& out, const CPoint2D& point, const CAffine2D& transform)
{
    ApplyAffine(out, point, transform);
}
