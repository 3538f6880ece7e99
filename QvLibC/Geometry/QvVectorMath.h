// QvVectorMath.h: lengths, distances, areas, vector arithmetic, rotations and
// point tests on plane and space points.
//
// Float functions keep every step in single precision except sin and cos,
// which run in double on the widened angle (SinCosF). Out arguments come
// first and may be the same object as an input. Degenerate input gives the
// IEEE result (normalising the zero vector gives NaN components).
#pragma once

#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvPoint2F.h"
#include "QvLibC/Geometry/QvPoint3D.h"
#include "QvLibC/Geometry/QvPoint3F.h"
#include "QvLibC/Geometry/QvRectD.h"

// Lengths, distances and areas.
double VectorLength(const CPoint2D& v);
float VectorLengthF(const CPoint2F& v);
double VectorLength3D(const CPoint3D& v);
float VectorLength3DF(const CPoint3F& v);
double VectorLengthSquared(const CPoint2D& v);
double Distance2D(const CPoint2D& a, const CPoint2D& b);
float DistanceF(const CPoint2F& a, const CPoint2F& b);
float Distance3DF(const CPoint3F& a, const CPoint3F& b);
double DistanceSquared(const CPoint2D& a, const CPoint2D& b);
// Area of the triangle, never negative; 0 for collinear points.
double TriangleArea(const CPoint2D& a, const CPoint2D& b, const CPoint2D& c);

// out = a - b; returns out.
CPoint2D& SubtractPoints(CPoint2D& out, const CPoint2D& a, const CPoint2D& b);
CPoint2F& SubtractPointsF(CPoint2F& out, const CPoint2F& a, const CPoint2F& b);
CPoint3D& SubtractPoints3D(CPoint3D& out, const CPoint3D& a, const CPoint3D& b);

// out = v / |v|, as v times the reciprocal of the length.
void NormalizeVector(CPoint2D& out, const CPoint2D& v);
void NormalizeVectorF(CPoint2F& out, const CPoint2F& v);

// Rotation by the angle whose sine and cosine are given, from +x towards +y
// (clockwise on a y-down screen): out = (x c - y s, x s + y c).
void RotateVectorF(CPoint2F& out, const CPoint2F& v, float sine, float cosine);
void RotateVectorByAngleF(CPoint2F& out, const CPoint2F& v, float angle);
// The same about a centre m: out = m + rotated (p - m).
void RotatePointAround(CPoint2D& out, const CPoint2D& p, const CPoint2D& m, double sine,
                       double cosine);
void RotatePointAroundF(CPoint2F& out, const CPoint2F& p, const CPoint2F& m, float angle);
void RotatePointAroundByAngle(CPoint2D& out, const CPoint2D& p, const CPoint2D& m, double angle);

// In-place arithmetic on single-precision points (the navigation model's
// screen vectors), all in float.
void ScaleVectorF(CPoint2F& point, float factor);
void DivideVectorF(CPoint2F& point, float divisor);
void AddVectorF(CPoint2F& point, const CPoint2F& other);
void SubtractVectorF(CPoint2F& point, const CPoint2F& other);

// Comparisons and tests.
bool PointsDifferF(const CPoint2F& a, const CPoint2F& b);
bool IsNonZero(const CPoint2D& v);
// Half-open: left <= x < right and top <= y < bottom.
bool PointInRectD(const CRectD& r, const CPoint2D& p);
