// QvHitHandle.h: whether the pen is on a handle of the chart view.
//
// Hit distances are in reference units (docs/ChartView.md): n units are
// ScaleX(n) view pixels across and ScaleY(n) down (integer quotients of the
// product, QvScreenScale.h), so a handle is as large under the finger at
// 96 dpi as at 192 dpi.
#pragma once

#include "QvLibC/ChartView/QvViewPixel.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <cstdint>
#include <cstdlib>

// True when |x - handle x| < n units across and |y - handle y| < n units
// down (both strict: a pen exactly n units away misses). Pixels as in
// QvViewPixel.h.
inline bool HitHandle(int32_t x, int32_t y, const CPoint2I& handle, int32_t n)
{
    return std::abs(int64_t{x} - handle.x) < ScaleX(n) && std::abs(int64_t{y} - handle.y) < ScaleY(n);
}
