// QvCurveKey.h: one key (x, y) of an interpolated curve, with the
// coefficients of the interval from this key to the next.
//
// The coefficients of the last key are unused and stay 0. Which of them are
// used depends on the curve's mode (see QvInterpolatedCurve.h). A key whose
// `dirty` flag is set must have its coefficients recomputed before use.
#pragma once

#include "QvLibC/Base/QvObject.h"

struct CCurveKey : public CObject {
    CCurveKey(double keyX, double keyY) : x(keyX), y(keyY), unwrappedY(keyY) {}

    double a[2] = {};           // a0: line slope, first parabola, cubic; a1: second parabola
    double x = 0.0;             // the key's position
    double b[2] = {};
    double c[2] = {};
    double d = 0.0;             // constant term of the cubic
    bool dirty = false;
    double y = 0.0;             // the value; wrapped into [-pi, pi] in angle mode
    double unwrappedY = 0.0;    // the value the fits use; equals y outside angle mode
};
