#include "QvLibC/Geometry/QvIntersections.h"

#include "QvLibC/Geometry/QvVectorMath.h"

#include <algorithm>
#include <cmath>

// Glossary: the first line runs from a in direction d1 = b - a, the second
// from c in direction d2 = d - c. s is the parameter along the second line
// (c + s d2), t the parameter along the first (a + t d1).

namespace {

// The parameter along line q + s dq of its crossing with line p + t dp, with
// line p described by its slope m = dp.y / dp.x (for a line closer to
// horizontal).
template <typename Point, typename Real>
Real ParamBySlope(const Point& p, const Point& dp, const Point& q, const Point& dq)
{
    const Real m = dp.y / dp.x;
    return (m * (p.x - q.x) + (q.y - p.y)) / (m * dq.x - dq.y);
}

// The same with line p described by its inverse slope k = dp.x / dp.y (for a
// line closer to vertical).
template <typename Point, typename Real>
Real ParamByInverseSlope(const Point& p, const Point& dp, const Point& q, const Point& dq)
{
    const Real k = dp.x / dp.y;
    return (k * (p.y - q.y) + (q.x - p.x)) / (k * dq.y - dq.x);
}

template <typename Point, typename Real>
Point Along(const Point& origin, const Point& direction, Real s)
{
    return Point{origin.x + s * direction.x, origin.y + s * direction.y};
}

template <typename Point>
bool IsCloserToHorizontal(const Point& direction)
{
    return std::fabs(direction.y) <= std::fabs(direction.x);
}

template <typename Point>
bool IsFinite(const Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

template <typename Point, typename Real>
bool IntersectLinesIn(const Point& a, const Point& b, const Point& c, const Point& d, Point& out)
{
    const Point d1{b.x - a.x, b.y - a.y};
    const Point d2{d.x - c.x, d.y - c.y};
    Point result;
    if (IsCloserToHorizontal(d1))
        result = Along(c, d2, ParamBySlope<Point, Real>(a, d1, c, d2));
    else if (IsCloserToHorizontal(d2))
        result = Along(a, d1, ParamBySlope<Point, Real>(c, d2, a, d1));
    else
        result = Along(c, d2, ParamByInverseSlope<Point, Real>(a, d1, c, d2));
    out = result;
    return IsFinite(result);
}

// The parameter along q + s dq, choosing the form by line p's steepness.
double ParamAcross(const CPoint2D& p, const CPoint2D& dp, const CPoint2D& q, const CPoint2D& dq)
{
    if (IsCloserToHorizontal(dp)) return ParamBySlope<CPoint2D, double>(p, dp, q, dq);
    return ParamByInverseSlope<CPoint2D, double>(p, dp, q, dq);
}

// False for NaN as well.
bool InUnitInterval(double value)
{
    return value >= 0.0 && value <= 1.0;
}

int SignOfIntercept(float intercept)
{
    return intercept < 0.0f ? -1 : 1;
}

template <typename Rect>
bool IntersectRects(Rect& out, const Rect& a, const Rect& b)
{
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.right > r.left && r.bottom > r.top) {
        out = r;
        return true;
    }
    out = Rect{};
    return false;
}

} // namespace

bool IntersectLines(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c, const CPoint2D& d,
                    CPoint2D& out)
{
    return IntersectLinesIn<CPoint2D, double>(a, b, c, d, out);
}

bool IntersectLinesF(const CPoint2F& a, const CPoint2F& b, const CPoint2F& c, const CPoint2F& d,
                     CPoint2F& out)
{
    return IntersectLinesIn<CPoint2F, float>(a, b, c, d, out);
}

bool IntersectSegments(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c, const CPoint2D& d,
                       CPoint2D& out)
{
    const CPoint2D d1{b.x - a.x, b.y - a.y};
    const CPoint2D d2{d.x - c.x, d.y - c.y};
    const double s = ParamAcross(a, d1, c, d2);
    if (!InUnitInterval(s)) return false;
    const double t = ParamAcross(c, d2, a, d1);
    if (!InUnitInterval(t)) return false;
    out = Along(c, d2, s);
    return IsFinite(out);
}

bool PointInSegmentBounds(const CPoint2D& a, const CPoint2D& b, const CPoint2D& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
           std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

double DistancePointToSegment(const CPoint2D& a, const CPoint2D& b, const CPoint2D& p, double& t)
{
    // A second point on the perpendicular to ab through p.
    const CPoint2D q{p.x - (b.y - a.y), p.y + (b.x - a.x)};
    CPoint2D foot;
    if (IntersectLines(a, b, p, q, foot) && PointInSegmentBounds(a, b, foot)) {
        t = Distance2D(a, foot) / Distance2D(a, b);
        return Distance2D(p, foot);
    }
    // The foot lies beyond an end (or ab has no direction): the nearer end,
    // a on a tie.
    const double da = DistanceSquared(p, a);
    const double db = DistanceSquared(p, b);
    if (da > db) {
        t = 1.0;
        return std::sqrt(db);
    }
    t = 0.0;
    return std::sqrt(da);
}

int OriginSideOfLineF(const CPoint2F& p1, const CPoint2F& p2, const CPoint2F& /*notRead*/,
                      float tolerance)
{
    const float dx = p2.x - p1.x;
    const float dy = p2.y - p1.y;
    if (std::fabs(dx) > std::fabs(dy)) {
        const float yAtZero = (-p1.x) * dy / dx + p1.y;
        if (std::fabs(yAtZero) <= tolerance) return 0;
        return dx < 0.0f ? -SignOfIntercept(yAtZero) : SignOfIntercept(yAtZero);
    }
    // A NaN intercept (p1 = p2) fails the tolerance test and gives +1.
    const float xAtZero = (-p1.y) * dx / dy + p1.x;
    if (std::fabs(xAtZero) <= tolerance) return 0;
    return dy > 0.0f ? -SignOfIntercept(xAtZero) : SignOfIntercept(xAtZero);
}

bool IntersectRectI(CRectI& out, const CRectI& a, const CRectI& b)
{
    return IntersectRects(out, a, b);
}

bool IntersectRectD(CRectD& out, const CRectD& a, const CRectD& b)
{
    return IntersectRects(out, a, b);
}
