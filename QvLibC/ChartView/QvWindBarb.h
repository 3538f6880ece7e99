// QvWindBarb.h: the glyph of one wind sample of the grid overlay: a
// meteorological wind barb on the data's grid points, a plain arrow on an
// interpolated lattice.
//
// The wind vector is m/s, x east and y north, pointing to where the wind
// blows; the staff of a barb points from the position against the vector
// (towards where the wind comes from). Screen: pixels, x right, y down.
// Lines are the rasteriser's anti-aliased lines one pixel wide.
#pragma once

#include "QvLibC/ChartView/QvVectorScale.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvPoint2F.h"

#include <cstdint>

class CBmp32;
class CGeodeticCalibration;

enum class WindGlyph { Arrow, Barb };

// Draws the glyph at `pixel`: the vector turned to the screen by the view's
// north angle there and divided by `factor` (m/s per pixel; at most 300
// pixels long unless the vector scale is in fixed mode). A barb carries a
// pennant for 48 knots, a full barb per 10 knots and a half barb for 5, the
// speed rounded from 3 knots up in steps of 5; below 3 knots the staff
// alone, from 88 knots the pennant alone. False, and nothing drawn, below
// 0.1 knot (the grid overlay then draws no speed label).
bool DrawWindBarb(CBmp32& bitmap, const CGeodeticCalibration& calibration, const CPoint2D& pixel,
                  const CPoint2F& wind, uint32_t colour, float factor, const CVectorScale& scale, WindGlyph glyph);
