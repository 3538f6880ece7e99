// QvRasterClipping.h: the rectangle and segment clipping of the rasteriser.
//
// Rectangles are CRectD in pixel coordinates: pixel x covers x - 0.5 to
// x + 0.5, so a bitmap's whole area is (-0.5, -0.5, width - 0.5,
// height - 0.5).
#pragma once

#include "QvLibC/Geometry/QvPoint2D.h"
#include "QvLibC/Geometry/QvRectD.h"
#include "QvLibC/Geometry/QvRectI.h"

// Clips `a` to `bounds` side by side (left, top, right, bottom) and moves the
// same side of `b` by the same fraction of b's extent, so that b stays the
// image of a. False (a and b partly changed) when a's extent on an axis is
// not positive or a lies wholly beyond a side.
bool ClipRectPair(CRectD& a, CRectD& b, const CRectD& bounds);

// Each side to floor(side + 0.5): the whole pixels whose centres the
// rectangle covers (right and bottom exclusive). Sides beyond the 32-bit
// range, and NaN, saturate.
void RoundRectToPixels(const CRectD& r, CRectI& out);

// True when left >= right or top >= bottom (also for NaN sides).
bool IsRectDEmpty(const CRectD& r);

// Clips the segment p0-p1 to the rectangle (edges inclusive), edges in the
// order left, top, right, bottom. False when nothing remains; a segment
// that only touches an edge from outside shrinks to a point.
bool ClipLineToRect(CPoint2D& p0, CPoint2D& p1, const CRectD& bounds);
