// QvRectI.h: a rectangle of signed 32-bit integers (pixel boxes).
// Empty unless right > left and bottom > top; right and bottom are exclusive.
#pragma once

#include <cstdint>

struct CRectI {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
