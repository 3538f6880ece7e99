// QvScreenScale.h: sizes designed in reference pixels (240 x 320 portrait,
// 320 x 240 landscape, 240 x 240 square) scaled to the screen:
// ScaleX(n) = n x W / RW and ScaleY(n) = n x H / RH, each an integer
// quotient truncated toward zero from the product (so ScaleY(2) need not be
// 2 x ScaleY(1)). Without screen metrics a size stays as it is.
#pragma once

#include "QvLibC/Base/QvScreenMetrics.h"

#include <cstdint>

inline int32_t ScaleX(int32_t n)
{
    const CScreenMetrics* m = GlobalScreenMetrics;
    if (m == nullptr || m->ReferenceWidth == 0) return n;
    return static_cast<int32_t>(int64_t{n} * m->ScreenWidth / m->ReferenceWidth);
}

inline int32_t ScaleY(int32_t n)
{
    const CScreenMetrics* m = GlobalScreenMetrics;
    if (m == nullptr || m->ReferenceHeight == 0) return n;
    return static_cast<int32_t>(int64_t{n} * m->ScreenHeight / m->ReferenceHeight);
}
