#include "QvLibC/Geometry/QvAngles.h"

#include "QvLibC/Geometry/QvDoubleToInteger.h"

#include <cmath>

namespace {

// The final step of the wrap: one more turn when the value is just outside
// [-pi, pi].
template <typename Real>
Real StepIntoRange(Real r, Real pi, Real twoPi)
{
    if (r < -pi) return r + twoPi;
    if (r > pi) return r - twoPi;
    return r;
}

// Wraps by the floating-point remainder: for angles whose count of turns
// does not fit the integer of the normal path, and for those so large that
// the normal path's subtraction has lost the fraction of a turn. fmod is
// exact and lies in (-2 pi, 2 pi). An infinite angle gives NaN
// (fmod(inf, x) is NaN), NaN stays NaN.
template <typename Real>
Real WrapByRemainder(Real angle, Real pi, Real twoPi)
{
    return StepIntoRange(std::fmod(angle, twoPi), pi, twoPi);
}

// The constants and the integer that holds the count of turns: 32 bits in
// the float version, 64 bits in the double version.
struct FloatWrap {
    using Real = float;
    using Turns = int32_t;
    static constexpr float pi = kPiF, twoPi = kTwoPiF, invTwoPi = kInvTwoPiF;
    static bool TryTurns(int32_t& out, double value) { return TryDoubleToInt32(out, value); }
};
struct DoubleWrap {
    using Real = double;
    using Turns = int64_t;
    static constexpr double pi = kPi, twoPi = kTwoPi, invTwoPi = kInvTwoPi;
    static bool TryTurns(int64_t& out, double value) { return TryDoubleToInt64(out, value); }
};

// Whole turns n = floor(a / 2 pi + 0.5) held as an integer, a - n * 2 pi,
// then one more step of 2 pi when still outside; all in the precision of
// Real. Where that path cannot give a value in [-pi, pi] (the count does not
// fit, or the angle is so large that the subtraction lost the fraction of a
// turn) the remainder path takes over.
template <typename Wrap>
typename Wrap::Real WrapAngle(typename Wrap::Real angle)
{
    using Real = typename Wrap::Real;
    if (!(std::fabs(angle) > Wrap::pi)) return angle;     // in range, or NaN
    typename Wrap::Turns turns = 0;
    if (!Wrap::TryTurns(turns, std::floor(angle * Wrap::invTwoPi + Real(0.5))))
        return WrapByRemainder(angle, Wrap::pi, Wrap::twoPi);
    const Real r = StepIntoRange(angle - static_cast<Real>(turns) * Wrap::twoPi, Wrap::pi, Wrap::twoPi);
    if (!(r >= -Wrap::pi && r <= Wrap::pi)) return WrapByRemainder(angle, Wrap::pi, Wrap::twoPi);
    return r;
}

} // namespace

float NormalizeAngleF(float angle)
{
    return WrapAngle<FloatWrap>(angle);
}

double NormalizeAngle(double angle)
{
    return WrapAngle<DoubleWrap>(angle);
}

double NormalizeAngle2Pi(double angle)
{
    const double r = NormalizeAngle(angle);
    return r < 0.0 ? r + kTwoPi : r;
}

void ClampAngleToSector(float& angle, float bound1, float bound2)
{
    angle = NormalizeAngleF(angle);
    const float b1 = NormalizeAngleF(bound1);
    const float b2 = NormalizeAngleF(bound2);
    const float hi = b1 > b2 ? b1 : b2;
    const float lo = b1 > b2 ? b2 : b1;
    if (hi - lo < kPiF) {
        if (angle < lo) angle = lo;
        else if (angle > hi) angle = hi;
        return;
    }
    // Sector through +-pi: only an angle strictly inside (lo, hi) moves.
    if (angle > lo && angle < hi) angle = (angle - lo < hi - angle) ? lo : hi;
}

float AngleBetweenVectorsF(const CPoint2F& u, const CPoint2F& v)
{
    return NormalizeAngleF(VectorAngleF(v) - VectorAngleF(u));
}

float VectorAngleF(const CPoint2F& v)
{
    return static_cast<float>(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)));
}

double VectorAngle(const CPoint2D& v)
{
    return std::atan2(v.y, v.x);
}

float ArcCosF(float c)
{
    const float s = std::sqrt(1.0f - c * c);
    return static_cast<float>(std::atan2(static_cast<double>(s), static_cast<double>(c)));
}

void SinCosF(float angle, float& sine, float& cosine)
{
    const double wide = angle;
    sine = static_cast<float>(std::sin(wide));
    cosine = static_cast<float>(std::cos(wide));
}
