// QvPoint2D.h: a plane point or vector in double precision.
//
// Pixel coordinates: x to the right, y down, pixel centres at whole numbers
// (pixel (0, 0) covers -0.5 to 0.5 on both axes). Projected grid coordinates:
// x east, y north, in metres.
#pragma once

struct CPoint2D {
    double x = 0.0;
    double y = 0.0;
};
