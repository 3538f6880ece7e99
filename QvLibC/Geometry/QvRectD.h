// QvRectD.h: a rectangle of doubles in pixel or grid coordinates.
//
// Point tests are half-open: the left and top edges belong to the rectangle,
// the right and bottom edges do not (PointInRectD).
#pragma once

struct CRectD {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};
