// QvPoint2I.h: a point of signed 32-bit integers (screen pixels: x to the
// right, y down, the pixel's centre).
#pragma once

#include <cstdint>

struct CPoint2I {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const CPoint2I&, const CPoint2I&) = default;
};
