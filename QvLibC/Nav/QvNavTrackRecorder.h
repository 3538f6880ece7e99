// QvNavTrackRecorder.h: the recording state of a track: the anchor (the
// point before the last one, where the segment that may still move starts),
// the segment's course and speed, and the state of the track file.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeoPos.h"

#include <cstdint>
#include <optional>

struct CNavTrackRecorder {
    int32_t lastRecordSize = 0;        // bytes of the last point record in the file
    CCoordinateSystem localFrame{};    // horizontal frame at the anchor (x north, y east, metres)
    float segmentCourse = 0.0f;        // radians, atan2(east, north), anchor to the point after it
    uint32_t anchorDistance = 0;       // 0.1 m
    int32_t anchorLatitude = 0;        // 1/63,781,370 rad
    int32_t anchorLongitude = 0;
    float segmentSpeed = 0.0f;         // m/s over that segment; 0 untimed
    double anchorTime = 0.0;           // DateTime
    bool writeFile = false;            // every change goes to the track file

    // Set when writing a point to the file failed: the next point writes
    // the whole file again (replacing it whole) instead of appending.
    bool fileNeedsRewrite = false;
    // Set while the file failure has been reported, so that it is reported
    // once and not at every point until the file is good again.
    bool fileFailureReported = false;
    // Set once a fix of another date has been logged as left out in this
    // recording.
    bool dateJumpReported = false;
    // Set once a step back of the GPS time has been logged in this recording.
    bool timeBackReported = false;

    // A fix of another date, waiting for the next fix to confirm the new
    // date before the recording starts again (a lone fix is a glitch).
    struct DatedFix {
        double time = 0.0;          // DateTime
        CGeoPos position{};         // radians
    };
    std::optional<DatedFix> pendingJump;
    // The recording's own path and name while it goes on in a dated file
    // after a split; empty before. A restart after a date jump returns to
    // them.
    CStr homePath;
    CStr homeName;
    // When the recording last started again after a date jump
    // (platform::MonotonicMilliseconds, the handheld's own clock); none yet.
    std::optional<int64_t> lastRestartMs;
};
