/*
 * Computes the m/s one pixel stands for: unfixed, 10 / (5 x 120) is about 0.0167.
 */
#include "QvLibC/ChartView/QvVectorScale.h"

float CVectorScale::GetBaseFactor() const
{
    if (FixedMode != 0) return FixedFactor;
    return 1.0f / (float(SegmentCount * SegmentTime) / ViewScale);
}

float CVectorScale::GetFactor() const
{
    const float factor = GetBaseFactor();
    return Tenfold ? factor / 10.0f : factor;
}
