// QvNavTrackRecorder.h: the recording state of a track: the anchor (the
// point before the last one, where the segment that may still move starts),
// the segment's course and speed, and the state of the track file.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Nav/QvTrackPoint.h"
#include "QvLibC/Nav/QvTrackWriteRetry.h"

#include <cstdint>
#include <optional>
#include <vector>

// The points a recording keeps in memory while its file misses some (a full
// or read-only card): a point takes 24 bytes (QvTrackPoint.h), so 1.2 MB
// (and the array's growth reserves up to a quarter more), or 14 hours of a
// new point every second (a straight run moves one point and adds none). At
// the bound the recording frees at least a quarter of it: when the points
// its file holds are most of memory they leave it (the recording goes on in
// a new file from the last of them), else every other point not yet in the
// file is let go, so that a voyage of any length keeps its whole path, more
// coarsely the longer the card refuses. The finished recordings that wait
// for room (CUnwrittenTracks) keep at most as many again together.
constexpr int32_t kMostUnwrittenTrackPoints = 50000;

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

    // Set when writing a point to the file failed: a later change writes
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

    // The fixes of a new time base (another date, or a GPS clock set back),
    // each after the one before, waiting for the fixes that confirm it
    // before the recording starts again with them (a lone fix is a glitch).
    struct DatedFix {
        double time = 0.0;          // DateTime
        CGeoPos position{};         // radians
    };
    std::vector<DatedFix> pendingTimeBase;
    // The recording's own path and name while it goes on in a dated file
    // after a split; empty before. A restart at a new time base returns to
    // them.
    CStr homePath;
    CStr homeName;
    // When the recording last started again at a new time base
    // (platform::MonotonicMilliseconds, the handheld's own clock); none yet.
    std::optional<int64_t> lastRestartMs;

    // When the file is tried again after a failed write, and the failure
    // streak (logged at its first write and with its count at the write
    // that ends it).
    CTrackWriteRetry retry;
    // Whether this recording made its file: until then a whole write first
    // moves an earlier recording at the path to its dated name.
    bool fileMade = false;
    // The leading points the file holds as they are (the last point written
    // may still move, so it is not counted).
    int32_t pointsInFile = 0;
    // The last point the file holds as it was written (the recording's last
    // point may have moved since): the trailer it ends with.
    CTrackPoint fileLast{};
    // kMostUnwrittenTrackPoints; a test may set a smaller bound.
    int32_t mostUnwrittenPoints = kMostUnwrittenTrackPoints;
};
