// QvUnwrittenTracks.h: finished recordings whose track file could not be
// brought up to date when the communication stopped, or when a date jump
// set them aside (a full or read-only card). They wait here, each tried
// again when the owner asks and its retry is due (CTrackWriteRetry: the
// same policy and clock as the recording's), and leave the list once
// written. At the program's end each is tried once more, and one the
// storage still refuses is kept in another folder of the device (its own
// memory's temporary folder) as a whole file, which the next start puts
// into the tracks folder (PutKeptTracksInPlace).
//
// Together they keep at most kMostUnwrittenTrackPoints points (unless told
// otherwise): a recording
// added past that thins the waiting points, oldest recording first (every
// other point not yet in its file, see CNavTrack::ThinUnwrittenPoints), and
// only a recording too short to thin leaves the list: kept in the device's
// memory as at the end, or, when that refuses it too, given up with a log
// line.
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
    // Tries each waiting recording whose retry is due; the written ones go.
    void RetryWrites();
    // At the program's end: each waiting recording is tried once more where
    // it belongs, then written whole into `keepFolder` (made when missing)
    // under its file name; the written or kept ones go. Returns the points
    // of those that could be kept nowhere: they are given up (logged) when
    // the list goes, and the owner tells the skipper first.
    int32_t KeepAtEnd(const CStr& keepFolder);
    // Before a new recording writes its file at `path`: a waiting one there
    // moves to its dated name (CNavTrack::LeaveRecordingPath).
    void LeavePath(const CStr& path);

    int32_t Count() const { return static_cast<int32_t>(m_tracks.size()); }
    int32_t PointCount() const;

private:
    void KeepWithinBound();
    // Whole into `keepFolder`: true when it is there.
    static bool KeepIn(const CNavTrack& track, const CStr& keepFolder);

    const int32_t m_mostPoints;
    std::vector<std::unique_ptr<CNavTrack>> m_tracks;   // oldest first
};

// Where the program's end keeps the recordings the storage refused: the
// device's temporary folder (its own memory), "Unwritten tracks".
CStr KeptTracksFolder();
// At the start: the tracks kept by an earlier end go into `tracksFolder`:
// in place of the file at their own name when that holds their beginning
// (the same first point, fewer points), else under the dated name of their
// first point. One that cannot be moved stays for the next start. Returns
// how many went in.
int32_t PutKeptTracksInPlace(const CStr& keepFolder, const CStr& tracksFolder);
