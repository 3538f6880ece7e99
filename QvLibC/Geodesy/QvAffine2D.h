// QvAffine2D.h: the shear-free plane transform between a chart's pixels and
// its projected grid coordinates, and its application.
//
// Applying it to (x, y): x' = m00 (x + ox) + m01 (y + oy) + tx,
//                        y' = m10 (x + ox) + m11 (y + oy) + ty.
// A calibration (QvGeodeticCalibration.h) holds one in each direction: its
// forward transform takes grid metres (x east, y north) to pixels (x right,
// y down, centres at whole numbers), its inverse transform the other way.
#pragma once

#include "QvLibC/Geometry/QvPoint2D.h"

struct CAffine2D {
    double m00 = 0.0;   // factor of (x + ox) in x'
    double m10 = 0.0;   // factor of (x + ox) in y'
    double m01 = 0.0;   // factor of (y + oy) in x'
    double m11 = 0.0;   // factor of (y + oy) in y'
    double tx = 0.0;    // added to x' last
    double ty = 0.0;    // added to y' last
    double ox = 0.0;    // added to x first
    double oy = 0.0;    // added to y first
};

// Both apply `transform` to `point`; out may be the same object as point.
// Callers pass a calibration's forward transform to ProjectedToPixel and its
// inverse transform to PixelToProjected; the two differ only in name.
void ProjectedToPixel(CPoint2D& out, const CPoint2D& point, const CAffine2D& transform);
void PixelToProjected(CPoint2D& out, const CPoint2D& point, const CAffine2D& transform);
