// QvNavTrack.h: a recorded or loaded track: time-ordered fixed-point points
// (QvTrackPoint.h) with the distance run from the first one, and, while it
// records, its recording state (QvNavTrackRecorder.h).
//
// Recording (QvNavTrackRecording.cpp): every fix either becomes a new point
// or moves the last one (the recording rule, FilterPoint); with file writing
// on, the track file is brought up to date after each change by one write of
// the changed record and the trailer. At 12,500 points the recording splits:
// points from index 10,000 continue in a new file named after their start in
// local time, and the old file keeps the first 10,001.
//
// Track files (QvNavTrackFile.cpp, layout in QvTrackFileFormat.h): written in
// version 1.3; versions 1.0 to 1.3 are read. Whole files are always written
// through the platform's replacing create, so a failed or killed write keeps
// the previous file.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStream.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Nav/QvNavTrackRecorder.h"
#include "QvLibC/Nav/QvTrackFileHeader.h"
#include "QvLibC/Nav/QvTrackPointArray.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CNavTrack : public CObject {
public:
    enum class WriteFile { No, Yes };

    static constexpr int32_t kSplitCount = 12500;       // points that trigger the split
    static constexpr int32_t kSplitKeep = 10001;        // points the old file keeps
    static constexpr int32_t kSplitFirstCarried = 10000;
    static constexpr int32_t kSplitCapacity = 3750;
    static constexpr int32_t kMaxNameLength = 255;

    // An empty track that can record; file writing as given.
    explicit CNavTrack(WriteFile writeFile);
    ~CNavTrack() override;
    CNavTrack(const CNavTrack&) = delete;
    CNavTrack& operator=(const CNavTrack&) = delete;

    const CStr& Path() const { return m_path; }
    const CStr& Name() const { return m_name; }
    bool Timed() const { return m_timed; }
    uint32_t Version() const { return m_version; }
    int32_t Count() const { return m_points.Count(); }
    const CTrackPoint& Point(int32_t index) const { return m_points[index]; }
    const CTrackPointArray& Points() const { return m_points; }
    // The recording state; null for a track read from a file.
    CNavTrackRecorder* Recorder() const { return m_recorder.get(); }

    uint32_t Colour = kNewTrackColour;   // drawing colour, ARGB

    // Takes the points recorded before a restart at a new time base (a
    // date jump, a GPS clock set back) as a finished track whose path and
    // name are those of its dated file. It has no recording state, unless
    // the storage refused its file (a full or read-only card): then it
    // keeps its file state like a stopped recording (FileMissesChanges,
    // WriteMissedChanges) and the owner keeps it until the storage takes
    // it (CUnwrittenTracks). Without a handler it is dropped from memory:
    // what its file holds stays on storage.
    using PartEndedCallback = CCallback<void(std::unique_ptr<CNavTrack> part)>;
    PartEndedCallback OnPartEnded;
    // The shortest time between two restarts at a new time base, on the
    // handheld's own clock: at most 6 an hour whatever the receiver says.
    static constexpr int64_t kRestartHoldOffMs = 10 * 60 * 1000;

    void SetPath(const CStr& path) { m_path = path; }
    // The first 255 characters.
    void SetName(const CStr& name);
    // Switching off sets every point's time to 0.
    void SetTimed(bool timed);
    // Appends a point as it is (transfers and tests).
    void AppendPoint(const CTrackPoint& point) { m_points.Add(point); }

    // -1 for an untimed or empty track; else the index of the last point
    // whose time is not after `time` (0 before the first point).
    int32_t FindPointIndexByTime(double time) const;
    double GetDurationSeconds() const;
    // Speed (m/s) and course (radians, atan2(east, north)) of the segment
    // around `time`; 0 for untimed tracks and fewer than 2 points.
    void GetVelocityAtTime(double time, float& speed, float& course) const;
    // Distances as great-circle sums from the first point.
    void RecomputeDistances();

    // ---- recording (QvNavTrackRecording.cpp) ----
    // One position fix (time a DateTime, ignored when untimed; position in
    // radians). A fix that is rejected (same position, bad time step, less
    // than 0.1 s after the last point, or one that the file could not tell
    // from the point before: the same stored position or distance) changes
    // nothing and reports 0; so does a fix less than 30 s before the last
    // point: the recording goes on once the time passes its last point.
    // A new time base, shown by fixes in a row that each follow the one
    // before (the GPS date jumped: more than half a day back, or beyond the
    // largest step, two fixes; the GPS clock went back by 30 s to half a
    // day: a receiver that corrected its time, a looping log, three fixes),
    // starts a recording to a file again with those fixes (the points so
    // far stay in their file under its dated name and go to OnPartEnded),
    // at most once in kRestartHoldOffMs of the handheld's clock; each
    // restart is logged once. Fixes of a new time base that are not taken
    // (in memory, or held off) are left out, logged once. File
    // errors are reported once after the point was stored; the file is then
    // caught up at a later change (at most every kTrackWriteRetryMs while
    // it keeps failing, CTrackWriteRetry), and at kMostUnwrittenTrackPoints
    // in memory the written points leave it or those not yet written are
    // thinned.
    void AddTrackPoint(CNavTrackRecorder* recorder, double time, const CGeoPos& position, int32_t& error);
    // The recording rule: true when the fix starts a new point.
    bool FilterPoint(const CNavTrackRecorder& recorder, double time, const CGeoPos& fix, float speed,
                     float course) const;
    // The continuation at 12,500 points (see the file comment); a file
    // caught up with more points, or whose continuation the storage
    // refuses, keeps them all and the recording goes on in a new file
    // (ContinueInNewFile).
    void SplitFile(CNavTrackRecorder& recorder, int32_t& error);

    // ---- a recording whose file cannot be written (a full or read-only card) ----
    // Whether the file misses changes of the recording: they wait in memory.
    bool FileMissesChanges() const;
    // One more try to bring the file up to date (a finished recording
    // waiting for room): at once, or only when the retry policy's next try
    // is due (CTrackWriteRetry); FileMissesChanges tells whether it worked.
    enum class RetryWhen { Now, Due };
    void WriteMissedChanges(RetryWhen when = RetryWhen::Now);
    // A finished recording that still waits leaves its path to the next
    // recording: it takes the dated name of its first point (as
    // MakeTrackFileName), and its first write there moves aside whatever
    // then holds that name.
    void LeaveRecordingPath();
    // Lets go of every other point not yet in the file (never the first,
    // the anchor or the last point); false when there are too few to thin.
    bool ThinUnwrittenPoints();
    // A track with the same points, path and colour that does not record:
    // what the chart draws while the recording waits for room.
    std::unique_ptr<CNavTrack> CopyToDraw() const { return CopyAt(m_path); }

    // ---- files (QvNavTrackFile.cpp) ----
    void WriteHeader(CStream& stream, double firstTime, int32_t firstLatitude, int32_t firstLongitude,
                     int32_t& error);
    // One record relative to the previous point; `size` receives its bytes.
    void WritePoint(CStream& stream, double time, int32_t step, const CTrackPoint& point,
                    const CTrackPoint& previous, int32_t& size, int32_t& error) const;
    void WriteTrailer(CStream& stream, double time, uint32_t distance, int32_t& error) const;
    // The whole track; fewer than 2 points: ErrTrackTooFewPoints.
    void Write(CStream& stream, int32_t& error);
    // Points first .. first + count - 1 as a complete file; `lastRecordSize`
    // (may be null) receives the size of the last record.
    void WriteRange(CStream& stream, int32_t first, int32_t count, int32_t* lastRecordSize, int32_t& error);
    // Replaces the file at `path` by the whole track (the old file stays
    // when anything fails).
    void SaveToFile(const CStr& path, int32_t& error);
    // The same for a range of points.
    void SaveRangeToFile(const CStr& path, int32_t first, int32_t count, int32_t* lastRecordSize, int32_t& error);
    // Replaces the file at `path` by a version 1.3 file of the given points.
    static void SavePoints(const CStr& path, const CStr& name, bool timed, uint32_t colour, const CTrackPoint* points,
                           int32_t count, int32_t* lastRecordSize, int32_t& error);

    // Reads a track file; the track stops recording for good. A damaged file
    // gives its error with the points decoded before the damage.
    void LoadFile(const CStr& path, int32_t& error);
    void Read(CStream& stream, int32_t& error);
    // The header and trailer, for any version; outputs reset first.
    static void ReadHeader(CStream& stream, CTrackFileHeader& header, int32_t& error);

private:
    void ReadDeltaPoints(CStream& stream, const CTrackFileHeader& header, int32_t& error);
    void ReadVersion10Points(CStream& stream, const CTrackFileHeader& header, int32_t& error);
    // Recording steps.
    void AddFirstPoint(CNavTrackRecorder& recorder, double time, int32_t latitude, int32_t longitude,
                       const CGeoPos& position);
    void AddSecondPoint(CNavTrackRecorder& recorder, double time, int32_t latitude, int32_t longitude,
                        const CGeoPos& position, int32_t& error);
    void AddFurtherPoint(CNavTrackRecorder& recorder, double time, int32_t latitude, int32_t longitude,
                         const CGeoPos& position, int32_t& error);
    // Writes the last point to the file: appended after the previous record
    // or rewriting the last record; the whole file after a failure.
    void UpdateFile(CNavTrackRecorder& recorder, double fileTime, int32_t step, bool rewriteLast, int32_t& error);
    void CreateFile(CNavTrackRecorder& recorder, int32_t& error);
    // Brings a file that missed changes up to date: the missing points
    // appended (AppendMissingPoints), or the whole file when it is not as
    // the recording left it or was not made.
    void CatchUpFile(CNavTrackRecorder& recorder, int32_t& error);
    // False (nothing written) when the file does not end as the recording
    // left it; else true with the result in `result`, the points written so
    // far counted in the recording state also when a later chunk failed.
    bool AppendMissingPoints(CNavTrackRecorder& recorder, int32_t& result);
    // At the bound of points in memory while the file misses some (see
    // kMostUnwrittenTrackPoints).
    void KeepWithinBound(CNavTrackRecorder& recorder);
    // The recording goes on in a new file of its own (named after the time
    // of point `first`, made at the next write) with the points from
    // `first` on; those before it stay in the file they are in and leave
    // memory.
    void ContinueInNewFile(CNavTrackRecorder& recorder, int32_t first);
    // Memory keeps the points from `first` on (room for `capacity`),
    // distances from it, at `newPath`; the recording's own path is kept for
    // a restart.
    void TakeCarriedPoints(CNavTrackRecorder& recorder, int32_t first, const CStr& newPath, int32_t capacity);
    // The whole file: through CreateFile while this recording has made none.
    void RewriteFile(CNavTrackRecorder& recorder, int32_t& error);
    // Records the write's result; a failure goes to `error` at the first
    // write of a streak only.
    // `cause`: what failed, when more than the error's text (logged before it).
    void ReportFileResult(CNavTrackRecorder& recorder, int32_t result, int32_t& error, const std::string& cause = {});
    // One "storage:" line about the file: the start and end of a streak.
    void LogFileStreak(const std::string& what) const;
    // One fix, past the checks of its time: a new point, a moved last
    // point, or nothing.
    void AddFix(CNavTrackRecorder& recorder, double time, const CGeoPos& position, int32_t& error);
    // How a fix's time stands to the recorded points.
    enum class FixTime { Onward, WentBack, DateJump };
    FixTime ClassifyFixTime(const CNavTrackRecorder& recorder, double time) const;
    // What the recording does with the fixes of a new time base, by kind.
    struct TimeBaseRule;
    static const TimeBaseRule& RuleFor(FixTime kind);
    // True when the fix goes on to be recorded as usual; otherwise it is
    // left out, waits to confirm a new time base, or confirmed one and the
    // recording started again with the fixes that showed it.
    bool TakeFixTime(CNavTrackRecorder& recorder, double time, const CGeoPos& position, int32_t& error);
    // Logs once per recording that fixes of a new time base are left out.
    void ReportLeftOut(CNavTrackRecorder& recorder, const TimeBaseRule& rule, double time, const std::string& why);
    void StartAtNewTimeBase(CNavTrackRecorder& recorder, const TimeBaseRule& rule, int32_t& error);
    // Ends the recorded part (kept in its dated file, handed to
    // OnPartEnded) so that the recording begins anew at `time`.
    void RestartRecording(CNavTrackRecorder& recorder, const char* stepText, double time);
    // The points before a restart as a finished track, their file kept
    // under its dated name.
    std::unique_ptr<CNavTrack> SetAsideRecordedPart(CNavTrackRecorder& recorder);
    // A set-aside part whose file the storage refused keeps the recording's
    // file state, away from the recording's path.
    void KeepUnwrittenFile(const CNavTrackRecorder& recorder, bool atRecordingPath);
    // The points as a finished track at `path`; the recording keeps none.
    std::unique_ptr<CNavTrack> TakeRecordedPart(const CStr& path);
    // A track of the same points at `path`, named after it, that does not record.
    std::unique_ptr<CNavTrack> CopyAt(const CStr& path) const;

    CStr m_path;
    bool m_timed = true;
    std::unique_ptr<CNavTrackRecorder> m_recorder;
    CStr m_name;
    CTrackPointArray m_points;
    uint32_t m_version = kTrackVersion13;
};

// The continuation file's path for a first point at `time` (see below).
CStr MakeDatedTrackPath(const CStr& folder, double time);
// The path of a continuation file: folder + the local date and time of
// `time` as "yyyy-mm-dd hh.nn.ss" + ".trk", with " (1)", " (2)" ... while a
// file of that name exists. The track takes the path and its file name
// (without extension) as its name.
void MakeTrackFileName(CNavTrack& track, const CStr& folder, double time);

// Where MakeTrackFileName learns the offset of local time from UTC
// (minutes): by default the GPS clock's display offset (NavDisplayTimeOffset:
// 0, file names in UTC, while there is no GPS clock); null restores that.
using TrackTimeOffsetSource = int32_t (*)();
void SetTrackTimeOffsetSource(TrackTimeOffsetSource source);

// Before a recording creates its file over an existing one, the old file is
// moved to the dated name of its first point (or "<name> (n).trk" when its
// header cannot be read), so that the last recording is never overwritten.
// An empty file is left to be replaced. Returns where the file went (empty
// when nothing moved). Errors of the move are returned; the caller then
// keeps the old file.
CStr PreserveExistingTrackFile(const CStr& path, int32_t& error);
// Whether `contents` are a whole track file: its header, every point its
// trailer counts, and the trailer. The start-up puts such a file in place of
// a missing or empty name when its writer was killed before the rename
// (platform::RecoverStaleReplaceTemps).
bool IsWholeTrackFile(std::string_view contents);
