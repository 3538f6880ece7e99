// QvTrackDrawContext.h: the working state of one DrawTrack call
// (QvTrackLayer.h), shared by its recursive subdivision.
#pragma once

#include "QvLibC/Geodesy/QvGeoPos.h"

class CBmp32;
class CGeodeticCalibration;

struct TrackDrawContext {
    // Stretches longer than this along the track (metres) are split. Grows by
    // half every 25 drawn segments, so long tracks are drawn coarser as the
    // index fills.
    double tolerance = 0.0;
    double visibleRadius = 0.0;     // metres around the view centre that can be seen
    CBmp32& bitmap;
    const CGeodeticCalibration& calibration;
    CGeoPos viewCentre;             // WGS 84, radians
};
