// QvInterpolatedCurve.h: a function y(x) through a set of keys, interpolated
// piecewise by straight lines, by a blend of two parabolas, or by cubics.
// The navigation model's polar diagram (boat speed against wind angle) is
// built from such curves.
//
// Values before the first key and after the last use the first and the last
// interval's formula. In angle mode y is an angle in radians: values are
// wrapped into [-pi, pi] when stored, interpolated on unwrapped values (each
// step between neighbouring keys taken the short way round) and the result is
// wrapped again.
//
// Coefficients are computed lazily: adding a key marks the intervals whose
// formula uses it, and an evaluation recomputes only the interval it needs.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geodesy/QvCurveKeyList.h"

#include <cstdint>

class CInterpolatedCurve : public CObject {
public:
    enum class Mode : int32_t {
        Lines = 0,              // straight lines between neighbouring keys
        BlendedParabolas = 1,   // fades from the parabola through the key before
                                // into the parabola through the key after
        Cubic = 2,              // cubic through four neighbouring keys
    };
    enum class AngleMode { Off, On };

    // No keys, blended parabolas, angle mode off.
    CInterpolatedCurve() = default;
    CInterpolatedCurve(const CInterpolatedCurve&) = delete;
    CInterpolatedCurve& operator=(const CInterpolatedCurve&) = delete;
    ~CInterpolatedCurve() override = default;

    Mode GetMode() const { return m_mode; }
    bool IsAngleMode() const { return m_angleMode; }
    const CCurveKeyList& Keys() const { return m_keys; }
    CCurveKeyList& Keys() { return m_keys; }

    // A different mode marks every key dirty; the same mode changes nothing.
    void SetMode(Mode mode);
    // Affects keys added later; existing keys are not rewrapped.
    void SetAngleMode(AngleMode angleMode) { m_angleMode = angleMode == AngleMode::On; }

    // Inserts the key in x order. error: ErrNone; ErrDuplicate when a key
    // with exactly this x exists; ErrConversion when x is not a number. On an
    // error the curve is unchanged.
    void AddKey(double x, double y, int32_t& error);

    // Binary search by x: true with the key's index when a key has exactly
    // this x, else false with the index where it would be inserted.
    bool FindKey(double x, int32_t& index) const;

    // The curve's value at x. NaN for a curve without keys.
    double Evaluate(double x);

private:
    // How many keys before and after a new key have a formula that uses it.
    struct Window {
        int32_t keysBefore;
        int32_t keysAfter;
    };
    static Window WindowOf(Mode mode);

    void UnwrapAngles();
    void ComputeCoefficients(int32_t i);
    void ComputeBlendCoefficients(CCurveKey& key, int32_t i);
    void ComputeCubicCoefficients(CCurveKey& key, int32_t i);
    double ValueInInterval(const CCurveKey& key, const CCurveKey& next, double x) const;

    // The key at index, as a fit sample.
    double SampleX(int32_t index) const { return m_keys[index]->x; }
    double SampleY(int32_t index) const { return m_keys[index]->unwrappedY; }

    Mode m_mode = Mode::BlendedParabolas;
    CCurveKeyList m_keys;
    bool m_angleMode = false;
};
