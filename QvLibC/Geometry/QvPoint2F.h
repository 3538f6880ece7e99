// QvPoint2F.h: a plane point or vector in single precision, as the screen-side
// vector work uses it (pixels: x to the right, y down).
#pragma once

struct CPoint2F {
    float x = 0.0f;
    float y = 0.0f;
};
