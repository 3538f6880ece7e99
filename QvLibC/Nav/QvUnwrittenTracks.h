// QvUnwrittenTracks.h: finished recordings whose track file could not be
// brought up to date when the communication stopped, or when a date jump
// set them aside (a full or read-only card). They wait here, each tried
// again when the owner asks (every few seconds and at the program's end),
// and leave the list once written.
//
// Together they keep at most kMostUnwrittenTrackPoints points (unless told
// otherwise): a recording
// added past that thins the waiting points, oldest recording first (every
// other point not yet in its file, see CNavTrack::ThinUnwrittenPoints), and
// only a recording too short to thin is given up, with a log line.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Nav/QvNavTrack.h"

#include <cstdint>
#include <memory>
#include <vector>

class CUnwrittenTracks {
public:
    // `mostPoints`: the bound of the points they keep together.
    explicit CUnwrittenTracks(int32_t mostPoints = kMostUnwrittenTrackPoints) : m_mostPoints(mostPoints) {}
    CUnwrittenTracks(const CUnwrittenTracks&) = delete;
    CUnwrittenTracks& operator=(const CUnwrittenTracks&) = delete;
    // Logs what is given up unwritten.
    ~CUnwrittenTracks();

    // Takes a recording whose file misses changes (FileMissesChanges).
    void Add(std::unique_ptr<CNavTrack> track);
    // Tries each waiting recording's file once; the written ones go.
    void RetryWrites();
    // Before a new recording writes its file at `path`: a waiting one there
    // moves to its dated name (CNavTrack::LeaveRecordingPath).
    void LeavePath(const CStr& path);

    int32_t Count() const { return static_cast<int32_t>(m_tracks.size()); }
    int32_t PointCount() const;

private:
    void KeepWithinBound();

    const int32_t m_mostPoints;
    std::vector<std::unique_ptr<CNavTrack>> m_tracks;   // oldest first
};
