/*
 * Rounds and adds screen points and computes the scale for true-size outlines.
 */
#include "QvOverlayPoints.h"

#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "QvLibC/UI/QvScreenScale.h"

#include <cmath>

CPoint2I RoundPoint(const CPoint2D& point)
{
    return {SaturatingDoubleToInt32(std::floor(point.x + 0.5)), SaturatingDoubleToInt32(std::floor(point.y + 0.5))};
}

CPoint2D AddPoints(const CPoint2D& a, const CPoint2D& b)
{
    return {a.x + b.x, a.y + b.y};
}

double TrueSizeOutlineScale(double metresPerPixel)
{
    // ScaleX(1000) / 1000 is the screen's pixels per reference unit to 0.1 %.
    constexpr int32_t kReferenceSpan = 1000;
    // ScaleX returns whole numbers; the long span keeps the fraction, so a 360 pixel width over
    // 240 gives 1.5.
    const double pixelsPerUnit = static_cast<double>(ScaleX(kReferenceSpan)) / kReferenceSpan;
    return 1.0 / (metresPerPixel * pixelsPerUnit);
}
