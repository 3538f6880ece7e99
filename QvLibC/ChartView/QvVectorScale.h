// QvVectorScale.h: the scale between navigation vector values and screen
// pixels that every vector painter and every vector drag of the chart view
// uses.
//
// A vector value (m/s) divided by GetFactor() is its length in pixels; a
// pixel offset times GetFactor() is a vector value. In fixed mode the factor
// is FixedFactor (0.02: 50 pixels per m/s); otherwise a vector is as long as
// the distance it covers in SegmentCount x SegmentTime seconds (600 s) at the
// view scale. Tenfold draws vectors ten times longer.
//
// The chart view embeds one scale and refreshes ViewScale on every change of
// its view calibration. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvObject.h"

#include <cstdint>

class CVectorScale : public CObject {
public:
    CVectorScale() = default;
    ~CVectorScale() override = default;
    CVectorScale(const CVectorScale&) = default;
    CVectorScale& operator=(const CVectorScale&) = default;

    // Fixed mode: FixedFactor; else ViewScale / (SegmentCount x SegmentTime),
    // m/s per pixel.
    float GetBaseFactor() const;
    // GetBaseFactor, divided by 10 when Tenfold.
    float GetFactor() const;

    int32_t FixedMode = 1;         // non-zero: use FixedFactor
    float OffsetScale = 25.0f;     // pixels per unit of a level value (route offsets, tide gauges)
    float ViewScale = 10.0f;       // metres per pixel at the view centre
    float FixedFactor = 0.02f;     // m/s per pixel in fixed mode
    bool Tenfold = false;
    int32_t SegmentCount = 5;      // time segments a vector covers
    int32_t SegmentTime = 120;     // seconds per segment
};
