#include "QvLibC/Graphics/QvRasterClipping.h"

#include "QvLibC/Geometry/QvDoubleToInteger.h"

#include <cmath>

namespace {

// One side of ClipRectPair. `beyond` is how far a passes the bound (> 0),
// `extentA` and `extentB` the current extents on the side's axis; the
// side of b moves inward by t x extentB (`sign` +1 for left and top).
bool ClipSide(double& sideA, double& sideB, double bound, double beyond, double extentA, double extentB,
              double sign)
{
    if (!(extentA > 0.0)) return false;
    const double t = beyond / extentA;
    if (t >= 1.0) return false;
    sideA = bound;
    sideB += sign * t * extentB;
    return true;
}

// Where the segment crosses x = edge (for a y edge, call with the axes swapped).
double CrossingAt(double edge, double a0, double b0, double a1, double b1)
{
    return b0 + (b1 - b0) * (edge - a0) / (a1 - a0);
}

// Keeps the part of the segment with a >= edge (low = true) or a <= edge
// (low = false) on one axis; the points are (a, b) pairs of that axis.
bool ClipEdge(double& a0, double& b0, double& a1, double& b1, double edge, bool low)
{
    const auto outside = [low, edge](double a) { return low ? a < edge : a > edge; };
    const auto inside = [low, edge](double a) { return low ? a > edge : a < edge; };
    if (outside(a0)) {
        if (outside(a1)) return false;
        b0 = CrossingAt(edge, a0, b0, a1, b1);
        a0 = edge;
    } else if (inside(a0) && outside(a1)) {
        b1 = CrossingAt(edge, a0, b0, a1, b1);
        a1 = edge;
    } else if (a0 == edge && outside(a1)) {
        a1 = a0;
        b1 = b0;
    }
    return true;
}

} // namespace

bool ClipRectPair(CRectD& a, CRectD& b, const CRectD& bounds)
{
    if (a.left < bounds.left &&
        !ClipSide(a.left, b.left, bounds.left, bounds.left - a.left, a.right - a.left, b.right - b.left, 1.0))
        return false;
    if (a.top < bounds.top &&
        !ClipSide(a.top, b.top, bounds.top, bounds.top - a.top, a.bottom - a.top, b.bottom - b.top, 1.0))
        return false;
    if (a.right > bounds.right &&
        !ClipSide(a.right, b.right, bounds.right, a.right - bounds.right, a.right - a.left, b.right - b.left, -1.0))
        return false;
    if (a.bottom > bounds.bottom &&
        !ClipSide(a.bottom, b.bottom, bounds.bottom, a.bottom - bounds.bottom, a.bottom - a.top,
                  b.bottom - b.top, -1.0))
        return false;
    return true;
}

void RoundRectToPixels(const CRectD& r, CRectI& out)
{
    out.left = SaturatingDoubleToInt32(std::floor(r.left + 0.5));
    out.top = SaturatingDoubleToInt32(std::floor(r.top + 0.5));
    out.right = SaturatingDoubleToInt32(std::floor(r.right + 0.5));
    out.bottom = SaturatingDoubleToInt32(std::floor(r.bottom + 0.5));
}

bool IsRectDEmpty(const CRectD& r)
{
    return !(r.left < r.right) || !(r.top < r.bottom);
}

bool ClipLineToRect(CPoint2D& p0, CPoint2D& p1, const CRectD& bounds)
{
    return ClipEdge(p0.x, p0.y, p1.x, p1.y, bounds.left, true) &&
           ClipEdge(p0.y, p0.x, p1.y, p1.x, bounds.top, true) &&
           ClipEdge(p0.x, p0.y, p1.x, p1.y, bounds.right, false) &&
           ClipEdge(p0.y, p0.x, p1.y, p1.x, bounds.bottom, false);
}
