/*
 * Does plane and space vector arithmetic as short formulas over points passed by reference,
 * keeping no state between calls. Rotations about a centre, in both precisions, end in
 * RotateAbout, and normalising ends in ScaleByReciprocalLength; their callers only supply the sine
 * and cosine or the length. Functions that write a result read each input component before
 * overwriting it, which is what lets the output be one of the inputs.
 */
#include "QvLibC/Geometry/QvVectorMath.h"

#include "QvLibC/Geometry/QvAngles.h"

#include <cmath>

namespace {

// The rotation about a centre shared by both precisions; the inputs are read
// into locals first because out may be p or m.
template <typename Point, typename Real>
void RotateAbout(Point& out, const Point& p, const Point& m, Real s, Real c)
{
    const Real dx = p.x - m.x;
    const Real dy = p.y - m.y;
    const Real mx = m.x;
    const Real my = m.y;
    // With s = 1 and c = 0, p = (2, 1) about m = (1, 1) has dx = 1 and dy = 0 and lands on (1, 2).
    out.x = dx * c - dy * s + mx;
    out.y = dx * s + dy * c + my;
}

// The length comes by value, computed before out is written, so out may be v. A length of 0 makes
// k infinite, and 0 times infinity gives NaN.
template <typename Point, typename Real>
void ScaleByReciprocalLength(Point& out, const Point& v, Real length)
{
    const Real k = Real(1) / length;
    out.x = v.x * k;
    out.y = v.y * k;
}

} // namespace

double VectorLength(const CPoint2D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float VectorLengthF(const CPoint2F& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

double VectorLength3D(const CPoint3D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float VectorLength3DF(const CPoint3F& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

double VectorLengthSquared(const CPoint2D& v)
{
    return v.x * v.x + v.y * v.y;
}

double Distance2D(const CPoint2D& a, const CPoint2D& b)
{
    return std::sqrt(DistanceSquared(a, b));
}

float DistanceF(const CPoint2F& a, const CPoint2F& b)
{
    const float dy = a.y - b.y;
    const float dx = a.x - b.x;
    return std::sqrt(dy * dy + dx * dx);
}

float Distance3DF(const CPoint3F& a, const CPoint3F& b)
{
    const CPoint3F d{a.x - b.x, a.y - b.y, a.z - b.z};
    return VectorLength3DF(d);
}

double DistanceSquared(const CPoint2D& a, const CPoint2D& b)
{
    const double dy = a.y - b.y;
    const double dx = a.x - b.x;
    return dy * dy + dx * dx;
}

double TriangleArea(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c)
{
    // Half the cross product of the edges from a; fabs drops the sign that tells the winding. (0,
    // 0), (4, 0), (0, 3) gives 0.5 * (3 * 4 - 0 * 0) = 6.
    return std::fabs(0.5 * ((c.y - a.y) * (b.x - a.x) - (c.x - a.x) * (b.y - a.y)));
}

CPoint2D& SubtractPoints(CPoint2D& out, const CPoint2D& a, const CPoint2D& b)
{
    out = CPoint2D{a.x - b.x, a.y - b.y};
    return out;
}

CPoint2F& SubtractPointsF(CPoint2F& out, const CPoint2F& a, const CPoint2F& b)
{
    out = CPoint2F{a.x - b.x, a.y - b.y};
    return out;
}

CPoint3D& SubtractPoints3D(CPoint3D& out, const CPoint3D& a, const CPoint3D& b)
{
    out = CPoint3D{a.x - b.x, a.y - b.y, a.z - b.z};
    return out;
}

void NormalizeVector(CPoint2D& out, const CPoint2D& v)
{
    ScaleByReciprocalLength(out, v, VectorLength(v));
}

void NormalizeVectorF(CPoint2F& out, const CPoint2F& v)
{
    ScaleByReciprocalLength(out, v, VectorLengthF(v));
}

void RotateVectorF(CPoint2F& out, const CPoint2F& v, float sine, float cosine)
{
    // The copy is needed when out is v: the second formula still reads the old x after out.x has
    // been written.
    const CPoint2F in = v;
    out.x = in.x * cosine - in.y * sine;
    out.y = in.x * sine + in.y * cosine;
}

void RotateVectorByAngleF(CPoint2F& out, const CPoint2F& v, float angle)
{
    float s = 0.0f;
    float c = 0.0f;
    SinCosF(angle, s, c);
    RotateVectorF(out, v, s, c);
}

void RotatePointAround(CPoint2D& out, const CPoint2D& p, const CPoint2D& m, double sine,
                       double cosine)
{
    RotateAbout(out, p, m, sine, cosine);
}

void RotatePointAroundF(CPoint2F& out, const CPoint2F& p, const CPoint2F& m, float angle)
{
    float s = 0.0f;
    float c = 0.0f;
    SinCosF(angle, s, c);
    RotateAbout(out, p, m, s, c);
}

void RotatePointAroundByAngle(CPoint2D& out, const CPoint2D& p, const CPoint2D& m, double angle)
{
    RotateAbout(out, p, m, std::sin(angle), std::cos(angle));
}

void ScaleVectorF(CPoint2F& point, float factor)
{
    point.x *= factor;
    point.y *= factor;
}

void DivideVectorF(CPoint2F& point, float divisor)
{
    // Divides each component directly, so the last bit can differ from multiplying by a reciprocal
    // as NormalizeVectorF does.
    point.x /= divisor;
    point.y /= divisor;
}

void AddVectorF(CPoint2F& point, const CPoint2F& other)
{
    point.x += other.x;
    point.y += other.y;
}

void SubtractVectorF(CPoint2F& point, const CPoint2F& other)
{
    point.x -= other.x;
    point.y -= other.y;
}

bool PointsDifferF(const CPoint2F& a, const CPoint2F& b)
{
    // Exact comparison without a tolerance: 0 and -0 count as equal, and a NaN component makes a
    // point differ even from itself.
    return a.x != b.x || a.y != b.y;
}

bool IsNonZero(const CPoint2D& v)
{
    return v.x != 0.0 || v.y != 0.0;
}

bool PointInRectD(const CRectD& r, const CPoint2D& p)
{
    // A NaN coordinate fails the comparisons and so lies outside, and a rectangle with right <=
    // left holds no point.
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}
