// QvPoint3F.h: a space point in single precision.
#pragma once

struct CPoint3F {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
