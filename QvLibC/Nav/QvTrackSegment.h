// QvTrackSegment.h: one straight piece of a track as the track layer drew it
// on the chart (24 bytes): its two screen end points and the indices of the
// two track points it joins.
//
// Screen points are pixels, centres at whole numbers, y down, of the view the
// track was last painted in.
#pragma once

#include <cstdint>

struct TrackSegment {
    float x1 = 0.0f;        // screen point of track point `first`
    float y1 = 0.0f;
    float x2 = 0.0f;        // screen point of track point `last`
    float y2 = 0.0f;
    int32_t first = 0;      // index of the earlier track point
    int32_t last = 0;       // index of the later track point (> first)
};

static_assert(sizeof(TrackSegment) == 24);
