// QvPolarF.h: a plane vector in polar form, single precision: length, then
// angle in radians (from +x towards +y, as atan2(y, x)).
#pragma once

struct CPolarF {
    float length = 0.0f;
    float angle = 0.0f;
};
