#include "QvOverlayPoints.h"

#include "QvLibC/Geodesy/QvDoubleToInteger.h"

#include <cmath>

CPoint2I RoundPoint(const CPoint2D& point)
{
    return {SaturatingDoubleToInt32(std::floor(point.x + 0.5)), SaturatingDoubleToInt32(std::floor(point.y + 0.5))};
}

CPoint2D AddPoints(const CPoint2D& a, const CPoint2D& b)
{
    return {a.x + b.x, a.y + b.y};
}
