// QvOverlayPoints.h: the small point operations the overlay painters share.
//
// Screen points are doubles with pixel centres at whole numbers, y down; an
// integer screen point names the pixel whose centre is nearest.
#pragma once

#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geodesy/QvPoint2I.h"

#include <cstdint>

// Each coordinate floor(v + 0.5). Values beyond the 32-bit range (a target
// far off the screen) saturate, NaN gives 0, instead of being undefined.
CPoint2I RoundPoint(const CPoint2D& point);

// a + b, coordinate by coordinate.
CPoint2D AddPoints(const CPoint2D& a, const CPoint2D& b);

// The scale that makes DrawStyledPolyline, whose points are reference units
// scaled to the screen, draw an outline given in metres at its true size on
// a view of `metresPerPixel`: 1 / metresPerPixel, over the screen's pixels
// per reference unit across (2 on a 480 x 640 screen, 1 without metrics).
double TrueSizeOutlineScale(double metresPerPixel);
