// QvViewPixel.h: whole view pixels (CPoint2I) for the chart view's hit tests
// and pen tools, and the conversion of positions to them.
//
// A view pixel has its centre at whole numbers, x right, y down. A double
// point becomes a view pixel by floor(v + 0.5) per coordinate. A point that
// is not finite (a calibration that cannot convert gives NaN) or lies
// beyond kViewPixelLimit has no view pixel: nothing so far away can be under
// the pen. (RoundPoint saturates instead, which suits painters but would
// put a NaN point at pixel 0, 0 under a pen there.)
#pragma once

#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geodesy/QvPoint2I.h"

#include <cmath>
#include <cstdint>

// Pixels; far beyond any screen, far inside the int32 range.
inline constexpr double kViewPixelLimit = 1.0e8;

inline bool RoundViewPixel(const CPoint2D& point, CPoint2I& pixel)
{
    const double x = std::floor(point.x + 0.5);
    const double y = std::floor(point.y + 0.5);
    if (!(std::fabs(x) <= kViewPixelLimit && std::fabs(y) <= kViewPixelLimit)) return false;   // NaN fails too
    pixel = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    return true;
}

// The view pixel of a WGS 84 position through the view calibration (datum
// shift, projection, affine to pixels, rounded); false as above.
inline bool GeoToViewPixel(const CGeodeticCalibration& calibration, const CGeoPos& position, CPoint2I& pixel)
{
    CPoint2D point;
    calibration.GeoToPixel(point, position);
    return RoundViewPixel(point, pixel);
}

// The offset from the pen at x, y to the position's view pixel (a drag's
// handle minus pen); 0, 0 when the position has no view pixel.
inline CPoint2I PenOffsetToViewPixel(const CGeodeticCalibration& calibration, const CGeoPos& position, int32_t x,
                                     int32_t y)
{
    CPoint2I pixel{x, y};
    GeoToViewPixel(calibration, position, pixel);
    return {pixel.x - x, pixel.y - y};
}
