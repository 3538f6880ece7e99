// QvOverlayPoints.h: the small point operations the overlay painters share.
//
// Screen points are doubles with pixel centres at whole numbers, y down; an
// integer screen point names the pixel whose centre is nearest.
#pragma once

#include "QvLibC/Geodesy/QvPoint2D.h"
#include "QvLibC/Geodesy/QvPoint2I.h"

// Each coordinate floor(v + 0.5). Values beyond the 32-bit range (a target
// far off the screen) saturate, NaN gives 0, instead of being undefined.
CPoint2I RoundPoint(const CPoint2D& point);

// a + b, coordinate by coordinate.
CPoint2D AddPoints(const CPoint2D& a, const CPoint2D& b);
