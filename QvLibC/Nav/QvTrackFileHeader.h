// QvTrackFileHeader.h: what the header and trailer of a track file tell
// without decoding the points (CNavTrack::ReadHeader).
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Nav/QvTrackFileFormat.h"

#include <cstdint>

struct CTrackFileHeader {
    uint32_t version = 0;
    CStr name;
    bool timed = true;
    double startTime = 0.0;          // DateTime of the first point
    double endTime = 0.0;            // DateTime of the last point
    int32_t pointCount = 0;
    double distance = -1.0;          // metres; -1 for version 1.0 (not stored)
    uint32_t colour = kNewTrackColour;
    int64_t blockPosition = 0;       // where the point block starts
    int64_t fileSize = 0;
    bool trailerValid = false;       // count and distance passed their checks
};
