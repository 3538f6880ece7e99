#include "QvLibC/Geodesy/QvInterpolatedCurve.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geometry/QvPolynomialFits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// Sections: mode windows; adding and finding keys; evaluation; coefficients.
//
// Glossary: the coefficients of key i describe the interval from key i to
// key i + 1. Mode Lines: a0 x + b0. Mode BlendedParabolas: (1 - u) P0(x) +
// u P1(x) with P0 = (a0 x + b0) x + c0, P1 = (a1 x + b1) x + c1 and
// u = (x - x_i) / (x_i+1 - x_i) limited to [0, 1]. Mode Cubic:
// ((a0 x + b0) x + c0) x + d.

namespace {

double EvaluateParabola(double x, double a, double b, double c)
{
    return (a * x + b) * x + c;
}

} // namespace

// ---- mode windows ----------------------------------------------------------

// Lines: a new key k changes intervals k - 1 and k. Parabolas: the parabola
// of key i uses keys i - 1 .. i + 2 (keys 0 .. 2 for the first interval).
// Cubics: key i uses keys i - 1 .. i + 2, the first key keys 0 .. 3 and the
// second-to-last key the last four keys, so up to three keys before the new
// key and two after it are affected.
CInterpolatedCurve::Window CInterpolatedCurve::WindowOf(Mode mode)
{
    switch (mode) {
    case Mode::Lines: return Window{1, 0};
    case Mode::BlendedParabolas: return Window{2, 1};
    case Mode::Cubic: return Window{3, 2};
    }
    return Window{3, 2};
}

void CInterpolatedCurve::SetMode(Mode mode)
{
    if (mode == m_mode) return;
    m_mode = mode;
    for (CCurveKey* key : m_keys) key->dirty = true;
}

// ---- adding and finding keys -----------------------------------------------

void CInterpolatedCurve::AddKey(double x, double y, int32_t& error)
{
    error = ErrNone;
    // A NaN position has no place in the order; it would break every later
    // search. Polar diagrams come from files, so this can happen.
    if (std::isnan(x)) {
        error = ErrConversion;
        return;
    }
    int32_t k = 0;
    if (FindKey(x, k)) {
        error = ErrDuplicate;
        return;
    }
    auto key = std::make_unique<CCurveKey>(x, m_angleMode ? NormalizeAngle(y) : y);
    k = m_keys.Add(key.get());      // the same place FindKey gave
    key.release();                  // the list owns it now

    const Window window = WindowOf(m_mode);
    const int32_t first = std::max(0, k - window.keysBefore);
    const int32_t last = std::min(k + window.keysAfter, m_keys.Count() - 1);
    for (int32_t i = first; i <= last; ++i) m_keys[i]->dirty = true;
}

bool CInterpolatedCurve::FindKey(double x, int32_t& index) const
{
    const CCurveKey probe(x, 0.0);
    return m_keys.Find(&probe, index);
}

// ---- evaluation --------------------------------------------------------------

double CInterpolatedCurve::Evaluate(double x)
{
    const int32_t count = m_keys.Count();
    if (count == 0) return std::numeric_limits<double>::quiet_NaN();
    if (count == 1) return m_keys[0]->y;
    int32_t k = 0;
    if (FindKey(x, k)) return m_keys[k]->y;

    // The interval that holds x; before the first key the first interval,
    // after the last key the last interval.
    const int32_t i = std::min(k > 0 ? k - 1 : 0, count - 2);
    CCurveKey& key = *m_keys[i];
    if (key.dirty) {
        if (m_angleMode) UnwrapAngles();
        ComputeCoefficients(i);
        key.dirty = false;
    }
    const double value = ValueInInterval(key, *m_keys[i + 1], x);
    return m_angleMode ? NormalizeAngle(value) : value;
}

double CInterpolatedCurve::ValueInInterval(const CCurveKey& key, const CCurveKey& next,
                                           double x) const
{
    switch (m_mode) {
    case Mode::Lines: return key.a[0] * x + key.b[0];
    case Mode::BlendedParabolas: {
        double u = (x - key.x) / (next.x - key.x);
        if (u < 0.0) u = 0.0;
        else if (u > 1.0) u = 1.0;
        return (1.0 - u) * EvaluateParabola(x, key.a[0], key.b[0], key.c[0]) +
               u * EvaluateParabola(x, key.a[1], key.b[1], key.c[1]);
    }
    case Mode::Cubic: break;
    }
    return ((key.a[0] * x + key.b[0]) * x + key.c[0]) * x + key.d;
}

// Each step between neighbouring keys is taken the short way round: a jump
// of more than pi is a jump across +-pi, not a turn of nearly a full circle.
void CInterpolatedCurve::UnwrapAngles()
{
    for (int32_t k = 1; k < m_keys.Count(); ++k) {
        const CCurveKey& previous = *m_keys[k - 1];
        CCurveKey& key = *m_keys[k];
        double d = key.y - previous.y;
        if (d > kPi) d -= kTwoPi;
        else if (d < -kPi) d += kTwoPi;
        key.unwrappedY = previous.unwrappedY + d;
    }
}

// ---- coefficients ------------------------------------------------------------

// The fits fail only for equal abscissae, which the key list never holds;
// a failing fit would give NaN coefficients and so a NaN value, never a
// stale one.
void CInterpolatedCurve::ComputeCoefficients(int32_t i)
{
    CCurveKey& key = *m_keys[i];
    key.a[0] = key.a[1] = key.b[0] = key.b[1] = key.c[0] = key.c[1] = key.d = 0.0;
    if (i == m_keys.Count() - 1) return;
    switch (m_mode) {
    case Mode::Lines:
        LineCoefficients(SampleX(i), SampleY(i), SampleX(i + 1), SampleY(i + 1), key.a[0],
                         key.b[0]);
        return;
    case Mode::BlendedParabolas: ComputeBlendCoefficients(key, i); return;
    case Mode::Cubic: ComputeCubicCoefficients(key, i); return;
    }
}

void CInterpolatedCurve::ComputeBlendCoefficients(CCurveKey& key, int32_t i)
{
    const int32_t count = m_keys.Count();
    const auto parabola = [&](int32_t s, int32_t part) {
        ParabolaCoefficients(SampleX(s), SampleY(s), SampleX(s + 1), SampleY(s + 1),
                             SampleX(s + 2), SampleY(s + 2), key.a[part], key.b[part],
                             key.c[part]);
    };
    if (count == 2) {
        // A line in the parabola's lower terms: a = 0.
        LineCoefficients(SampleX(0), SampleY(0), SampleX(1), SampleY(1), key.b[0], key.c[0]);
    } else if (count == 3 || i == 0) {
        parabola(0, 0);
    } else if (i == count - 2) {
        parabola(i - 1, 0);
    } else {
        parabola(i - 1, 0);
        parabola(i, 1);
        return;
    }
    key.a[1] = key.a[0];
    key.b[1] = key.b[0];
    key.c[1] = key.c[0];
}

void CInterpolatedCurve::ComputeCubicCoefficients(CCurveKey& key, int32_t i)
{
    const int32_t count = m_keys.Count();
    if (count == 2) {
        LineCoefficients(SampleX(0), SampleY(0), SampleX(1), SampleY(1), key.c[0], key.d);
        return;
    }
    if (count == 3) {
        ParabolaCoefficients(SampleX(0), SampleY(0), SampleX(1), SampleY(1), SampleX(2),
                             SampleY(2), key.b[0], key.c[0], key.d);
        return;
    }
    // Four consecutive keys around the interval, kept inside the curve.
    const int32_t s = i == 0 ? 0 : (i == count - 2 ? i - 2 : i - 1);
    CubicCoefficients(SampleX(s), SampleY(s), SampleX(s + 1), SampleY(s + 1), SampleX(s + 2),
                      SampleY(s + 2), SampleX(s + 3), SampleY(s + 3), key.a[0], key.b[0],
                      key.c[0], key.d);
}
