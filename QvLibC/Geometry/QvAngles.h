// QvAngles.h: angle wrapping, sector clamping and vector angles.
//
// All angles are radians. Direction convention: VectorAngle(F) is
// atan2(y, x), from +x towards +y; in pixel coordinates (y down) a positive
// angle therefore turns clockwise on the screen.
//
// The float functions serve the screen-side vector work: every step is in
// single precision except sin, cos and atan2, which run in double on the
// widened values and are rounded back to float. Their results are matched
// bit for bit by callers that compare stored headings, so keep the order of
// operations.
#pragma once

#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvPoint2F.h"

// Nearest float and double values to pi, 2 pi and 1 / (2 pi).
inline constexpr float kPiF = 3.14159274f;
inline constexpr float kTwoPiF = 6.28318548f;
inline constexpr float kInvTwoPiF = 0.159154937f;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kInvTwoPi = 0.15915494309189535;

// The angle wrapped into [-pi, pi], both ends included. An angle already in
// [-pi, pi] and NaN come back unchanged; an infinite angle gives NaN; huge
// finite angles (beyond what a whole number of turns can express) are wrapped
// by floating-point remainder and still land in [-pi, pi].
float NormalizeAngleF(float angle);
double NormalizeAngle(double angle);

// NormalizeAngle, plus 2 pi when that is negative: [0, 2 pi). NaN stays NaN.
double NormalizeAngle2Pi(double angle);

// Wraps `angle` in place and clamps it into the sector between the wrapped
// bounds. Bounds less than pi apart: the sector [lo, hi]. Otherwise the sector
// is the arc through +-pi (angle <= lo or >= hi), and an angle strictly
// between lo and hi moves to the nearer bound, hi on a tie. NaN stays NaN.
void ClampAngleToSector(float& angle, float bound1, float bound2);

// The signed angle from u to v, NormalizeAngleF(angle of v - angle of u).
float AngleBetweenVectorsF(const CPoint2F& u, const CPoint2F& v);

// atan2(v.y, v.x); the float version evaluates it in double.
float VectorAngleF(const CPoint2F& v);
double VectorAngle(const CPoint2D& v);

// arccos(c) as atan2(sqrt(1 - c*c), c): square root in float, atan2 in
// double. In [0, pi] for -1 <= c <= 1, NaN for |c| > 1.
float ArcCosF(float c);

// Sine and cosine of the widened angle, each rounded to float.
void SinCosF(float angle, float& sine, float& cosine);
