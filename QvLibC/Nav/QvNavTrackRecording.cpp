// QvNavTrackRecording.cpp: the recording rule and the track file kept
// current while recording.
//
// Sections: the recording rule; adding a fix; a new time base (a jump of
// the GPS date, a GPS clock set back);
// writing the changed point; a file that cannot be written;
// the continuation at 12,500 points; dated file names.
//
// Durability (the track is the user's data):
// - Whole files (the first file, the continuation, a rewrite after a failed
//   append) go through the replacing create: a hidden file renamed over the
//   old one when complete.
// - An append or a rewrite of the last record writes record and trailer in
//   one write, so a kill leaves the file before or after the change. When a
//   rewritten record is shorter than the old one, the file would have to be
//   cut after it; that case is written whole instead, so that no moment
//   exists in which stale bytes follow the trailer.
// - A failed write is reported once; the file is caught up at a later
//   change, at most every kTrackWriteRetryMs while the storage keeps
//   refusing (CTrackWriteRetry), so that a card that keeps refusing costs no
//   write at every fix. The catch-up appends the points the file misses to
//   it as it is, in chunks, so that it needs room for those points only and
//   a card with room for part of them takes that part; a file that is not
//   as the recording left it is written whole instead.
//   The points wait in memory meanwhile, up to kMostUnwrittenTrackPoints;
//   the log says when a streak of failed writes begins (with the error's
//   text) and when it ends (with the count), not once per fix.
// - A file caught up with more points than the continuation at 12,500 would
//   carry keeps them all, and the recording goes on in a new file from its
//   last two points, as it does when the continuation cannot be written:
//   no write of tens of thousands of points twice, nothing lost.
// - The first whole write of a recording moves an earlier recording at its
//   path aside first, also when it is a retry after a failure.
// - An existing file at the recording's path (the last recording) is moved
//   to a dated name before the first file of the new recording replaces it.
#include "QvLibC/Nav/QvNavTrack.h"

#include "QvLibC/Base/QvBufferedFileStream.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvFormatDateTime.h"
#include "QvLibC/Base/QvPathNames.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvGreatCircle.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/QuietHostFailures.h"
#include "platform/SystemTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Recording rule thresholds (m/s, radians, metres, seconds).
constexpr float kTurnSpeedFloor = 0.27778f;      // 1 km/h: slower turns never count
constexpr float kTurnSpeedSpan = 1.66667f;       // 6 km/h above the floor: full weight
constexpr float kTurnThreshold = 0.26180f;       // 15 degrees
constexpr float kSpeedChangeThreshold = 1.11111f; // 4 km/h
constexpr float kDeadReckoningError = 15.0f;     // metres off the predicted straight line
constexpr float kShortestPrediction = 0.01f;     // seconds
constexpr float kShortestStep = 0.1f;            // seconds between points
constexpr const char* kDatedNameFormat = "yyyy-mm-dd hh.nn.ss";
constexpr const char* kTrackExtension = ".trk";
// Seconds a fix may come before the last point and still be the same clock:
// its fixes wait until the time passes the last point again, and nothing is
// told. A receiver that corrects its time back by less (the 18 s of leap
// seconds of one that has not yet received the UTC offset) costs at most
// that many seconds of fixes and no new part; one that corrects it by half
// a minute or more has a new time base.
constexpr double kLargestBackwardStep = 30.0;
// Seconds back beyond which the date changed, not the time of day: a
// receiver years off, a week rollover, another day of a replayed log. The
// GPS clock too puts a time of day on the day nearest to it, half a day
// either way. A looping log or a receiver that corrected its time goes back
// less.
constexpr double kLargestTimeOfDayStepBack = 12.0 * 3600.0;
constexpr const char* kLogTimeFormat = "yyyy-mm-dd hh:nn:ss";

TrackTimeOffsetSource g_timeOffsetSource = &NavDisplayTimeOffset;

CGeoPos AnchorPosition(const CNavTrackRecorder& recorder)
{
    return CGeoPos{TrackUnitsToRadians(recorder.anchorLatitude), TrackUnitsToRadians(recorder.anchorLongitude)};
}

CCoordinateSystem FrameAt(const CGeoPos& position)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{position.latitude, position.longitude, 0.0});
    return frame;
}

CPoint3D ToLocal(const CGeoPos& position, const CCoordinateSystem& frame)
{
    CPoint3D local;
    GeodeticToHorizontal(local, position, frame);
    return local;
}

CStr FileNameWithoutExtension(const CStr& path)
{
    return ChangeFileExt(CStr(ExtractFileNamePtr(path.Text())), CStr(""));
}

} // namespace

// ---- the recording rule ----

bool CNavTrack::FilterPoint(const CNavTrackRecorder& recorder, double time, const CGeoPos& fix, float speed,
                            float course) const
{
    if (!m_timed) return true;
    float turn = std::fabs(course - recorder.segmentCourse);
    if (turn > kPiF) turn = 2.0f * kPiF - turn;
    if (speed > kTurnSpeedFloor) {
        const float weight = std::fmin((speed - kTurnSpeedFloor) / kTurnSpeedSpan, 1.0f);
        if (weight * turn > kTurnThreshold) return true;
    }
    if (std::fabs(recorder.segmentSpeed - speed) > kSpeedChangeThreshold) return true;
    const CPoint3D local = ToLocal(fix, recorder.localFrame);
    const auto seconds = static_cast<float>((time - recorder.anchorTime) * kSecondsPerDay);
    if (seconds >= kShortestPrediction) {
        const float run = recorder.segmentSpeed * seconds;
        const float predictedNorth = run * std::cos(recorder.segmentCourse);
        const float predictedEast = run * std::sin(recorder.segmentCourse);
        const float offNorth = static_cast<float>(local.x) - predictedNorth;
        const float offEast = static_cast<float>(local.y) - predictedEast;
        if (std::sqrt(offNorth * offNorth + offEast * offEast) > kDeadReckoningError) return true;
    }
    return false;
}

// ---- adding a fix ----

void CNavTrack::AddTrackPoint(CNavTrackRecorder* recorder, double time, const CGeoPos& position, int32_t& error)
{
    error = ErrNone;
    if (recorder == nullptr) {
        error = ErrTrackNotLogging;
        return;
    }
    // A fix without a usable position or time (a GPS without a fix) is no point.
    if (!std::isfinite(position.latitude) || !std::isfinite(position.longitude) || !std::isfinite(time)) return;
    if (!m_timed) time = 0.0;
    // The streak's first failed write was logged with its host detail; the
    // retries at the fixes after it are not.
    std::optional<platform::QuietHostFailures> quiet;
    if (recorder->retry.Failing()) quiet.emplace();
    if (m_timed && m_points.Count() > 0 && !TakeFixTime(*recorder, time, position, error)) return;
    AddFix(*recorder, time, position, error);
}

void CNavTrack::AddFix(CNavTrackRecorder& recorder, double time, const CGeoPos& position, int32_t& error)
{
    const int32_t latitude = RadiansToTrackUnits(position.latitude);
    const int32_t longitude = RadiansToTrackUnits(position.longitude);
    switch (m_points.Count()) {
    case 0: AddFirstPoint(recorder, time, latitude, longitude, position); break;
    case 1: AddSecondPoint(recorder, time, latitude, longitude, position, error); break;
    default: AddFurtherPoint(recorder, time, latitude, longitude, position, error); break;
    }
}

void CNavTrack::AddFirstPoint(CNavTrackRecorder& recorder, double time, int32_t latitude, int32_t longitude,
                              const CGeoPos& position)
{
    m_points.Add(CTrackPoint{time, latitude, longitude, 0});
    // A recording that begins (again, at a new time base) has no file yet.
    recorder.fileMade = false;
    recorder.retry = CTrackWriteRetry{};
    recorder.pointsInFile = 0;
    recorder.anchorLatitude = latitude;
    recorder.anchorLongitude = longitude;
    recorder.anchorTime = time;
    recorder.anchorDistance = 0;
    recorder.localFrame = FrameAt(position);
}

void CNavTrack::AddSecondPoint(CNavTrackRecorder& recorder, double time, int32_t latitude, int32_t longitude,
                               const CGeoPos& position, int32_t& error)
{
    // The file's reader takes a point at the stored position of the one
    // before it for the same point: such a fix is no point.
    if (latitude == recorder.anchorLatitude && longitude == recorder.anchorLongitude) return;
    const uint32_t distance = MetresToTrackDistance(GreatCircleDistance(AnchorPosition(recorder), position));
    if (distance == 0) return;
    double pointTime = 0.0;
    float seconds = 0.0f;
    if (m_timed) {
        int32_t step = 0;
        if (!TrackTimeStep(time - recorder.anchorTime, step)) return;
        pointTime = recorder.anchorTime + step / kTrackStepsPerDay;
        seconds = static_cast<float>((pointTime - recorder.anchorTime) * kSecondsPerDay);
        if (seconds < kShortestStep) return;
    }
    m_points.Add(CTrackPoint{pointTime, latitude, longitude, distance});
    if (recorder.writeFile) {
        CreateFile(recorder, error);
        if (error != ErrNone) return;
    }
    const CPoint3D local = ToLocal(position, recorder.localFrame);
    recorder.segmentCourse = static_cast<float>(std::atan2(local.y, local.x));
    if (m_timed) recorder.segmentSpeed = static_cast<float>(std::hypot(local.x, local.y) / seconds);
}

void CNavTrack::AddFurtherPoint(CNavTrackRecorder& recorder, double time, int32_t latitude, int32_t longitude,
                                const CGeoPos& position, int32_t& error)
{
    const CTrackPoint last = m_points.Last();
    if (latitude == last.latitude && longitude == last.longitude) return;
    double candidateTime = 0.0;
    int32_t step = 0;
    float seconds = 0.0f;
    if (m_timed) {
        if (!TrackTimeStep(time - recorder.anchorTime, step)) return;
        candidateTime = recorder.anchorTime + step / kTrackStepsPerDay;
        seconds = static_cast<float>((candidateTime - last.time) * kSecondsPerDay);
        if (seconds < kShortestStep) return;
    }
    const CCoordinateSystem frame = FrameAt(TrackPointPosition(last));
    const CPoint3D local = ToLocal(position, frame);
    const auto course = static_cast<float>(std::atan2(local.y, local.x));
    const float speed = m_timed ? static_cast<float>(std::hypot(local.x, local.y) / seconds) : 0.0f;

    // The file's reader takes a point at the stored position or the
    // distance of the point before it for that point (a file keeps 0.1 m
    // of distance, and a longitude unit is shorter than that above 60
    // degrees): a fix it could not tell apart is no point, and does not
    // move the last point either.
    if (!FilterPoint(recorder, time, position, speed, course)) {
        // The fix continues the segment: the last point moves to it.
        const uint32_t fromAnchor = MetresToTrackDistance(GreatCircleDistance(AnchorPosition(recorder), position));
        if (fromAnchor == 0 || (latitude == recorder.anchorLatitude && longitude == recorder.anchorLongitude)) return;
        const uint32_t distance = recorder.anchorDistance + fromAnchor;
        m_points.Last() = CTrackPoint{candidateTime, latitude, longitude, distance};
        if (recorder.writeFile) UpdateFile(recorder, candidateTime, step, true, error);
        return;
    }
    const uint32_t fromLast = MetresToTrackDistance(GreatCircleDistance(TrackPointPosition(last), position));
    if (fromLast == 0) return;
    recorder.anchorLatitude = last.latitude;
    recorder.anchorLongitude = last.longitude;
    recorder.anchorTime = last.time;
    recorder.anchorDistance = last.distance;
    recorder.localFrame = frame;
    recorder.segmentCourse = course;
    recorder.segmentSpeed = speed;
    m_points.Add(CTrackPoint{candidateTime, latitude, longitude, recorder.anchorDistance + fromLast});
    if (!recorder.writeFile) return;
    KeepWithinBound(recorder);
    double fileTime = 0.0;
    int32_t fileStep = 0;
    if (m_timed) {
        if (!TrackTimeStep(time - recorder.anchorTime, fileStep))
            throw CException(CStr("(CNavTrack::AddTrackPoint) UTCStep cannot be smaller than 0"));
        fileTime = recorder.anchorTime + fileStep / kTrackStepsPerDay;
    }
    UpdateFile(recorder, fileTime, fileStep, false, error);
    if (error == ErrNone && !recorder.fileNeedsRewrite && m_points.Count() >= kSplitCount) SplitFile(recorder, error);
}

// ---- a new time base ----

// A fix more than half a day before the last point, or too far after the
// anchor for a time step, has another date: a receiver years off, a week
// rollover, a clock that was set. Less far back the GPS clock went back: a
// receiver that corrected its time, a looping log.
CNavTrack::FixTime CNavTrack::ClassifyFixTime(const CNavTrackRecorder& recorder, double time) const
{
    const double lastTime = m_points.Last().time;
    if (time < lastTime - kLargestTimeOfDayStepBack / kSecondsPerDay) return FixTime::DateJump;
    int32_t unused = 0;
    if (time > recorder.anchorTime && !TrackTimeStep(time - recorder.anchorTime, unused)) return FixTime::DateJump;
    if (time < lastTime - kLargestBackwardStep / kSecondsPerDay) return FixTime::WentBack;
    return FixTime::Onward;
}

// How the recording takes the fixes of a new time base, by kind. Once
// enough fixes in a row, each after the one before, show the new time base,
// the recording starts again with them: two for another date (a lone fix is
// a glitch), three for a clock set back (so that one or two fixes of a
// second source out of step start nothing). A track without file writing
// (a download) and a recording that started again a short while ago leave
// them out.
struct CNavTrack::TimeBaseRule {
    const char* stepText;                   // "the GPS time <stepText> from ... to ..."
    size_t fixesToConfirm;
    bool CNavTrackRecorder::*leftOutReported;   // logged once per recording
    bool tellsWhenItGoesOn;                 // a track without file writing waits for the last point's time
};

const CNavTrack::TimeBaseRule& CNavTrack::RuleFor(FixTime kind)
{
    static const TimeBaseRule kDateJump{"jumped", 2, &CNavTrackRecorder::dateJumpReported, false};
    static const TimeBaseRule kClockSetBack{"went back", 3, &CNavTrackRecorder::timeBackReported, true};
    return kind == FixTime::DateJump ? kDateJump : kClockSetBack;
}

namespace {

// A fix of a new time base that follows the one before: after it by at
// least the shortest step, and not so long after it that it would be a date
// of its own.
bool FollowsInTime(const CNavTrackRecorder::DatedFix& before, double time)
{
    const double seconds = (time - before.time) * kSecondsPerDay;
    return seconds >= kShortestStep && seconds <= kLargestTimeOfDayStepBack;
}

bool RestartHeldOff(const CNavTrackRecorder& recorder)
{
    return recorder.lastRestartMs &&
           platform::MonotonicMilliseconds() - *recorder.lastRestartMs < CNavTrack::kRestartHoldOffMs;
}

std::string LogTime(double time)
{
    return std::string(FormatDateTime(CStr(kLogTimeFormat), time).View());
}

// "track "<path>": the GPS time <what> from <from> to <to>".
std::string TimeStepText(const CStr& path, const char* what, double from, double to)
{
    return "track \"" + std::string(path.View()) + "\": the GPS time " + what + " from " + LogTime(from) + " to " +
           LogTime(to);
}

} // namespace

bool CNavTrack::TakeFixTime(CNavTrackRecorder& recorder, double time, const CGeoPos& position, int32_t& error)
{
    const FixTime kind = ClassifyFixTime(recorder, time);
    if (kind == FixTime::Onward) {
        recorder.pendingTimeBase.clear();
        return true;
    }
    const TimeBaseRule& rule = RuleFor(kind);
    if (!recorder.writeFile) {
        const std::string until = rule.tellsWhenItGoesOn ? " until it passes " + LogTime(m_points.Last().time) : "";
        ReportLeftOut(recorder, rule, time, "its fixes are left out" + until);
        return false;
    }
    std::vector<CNavTrackRecorder::DatedFix>& pending = recorder.pendingTimeBase;
    if (RestartHeldOff(recorder)) {
        pending.clear();
        ReportLeftOut(recorder, rule, time, "the recording started again a short while ago, its fixes are left out for now");
        return false;
    }
    if (!pending.empty() && !FollowsInTime(pending.back(), time)) pending.clear();
    pending.push_back(CNavTrackRecorder::DatedFix{time, position});
    if (pending.size() >= rule.fixesToConfirm) StartAtNewTimeBase(recorder, rule, error);
    return false;
}

void CNavTrack::ReportLeftOut(CNavTrackRecorder& recorder, const TimeBaseRule& rule, double time,
                              const std::string& why)
{
    bool& reported = recorder.*rule.leftOutReported;
    if (reported) return;
    reported = true;
    platform::Log(platform::LogLevel::Warning,
                  TimeStepText(m_path, rule.stepText, m_points.Last().time, time) + "; " + why);
}

// The recording starts again with the fixes that showed the new time base,
// so that none of them is lost.
void CNavTrack::StartAtNewTimeBase(CNavTrackRecorder& recorder, const TimeBaseRule& rule, int32_t& error)
{
    const std::vector<CNavTrackRecorder::DatedFix> fixes = std::move(recorder.pendingTimeBase);
    RestartRecording(recorder, rule.stepText, fixes.front().time);
    for (const CNavTrackRecorder::DatedFix& fix : fixes) AddFix(recorder, fix.time, fix.position, error);
}

// The points so far go to OnPartEnded to be shown and stay on storage (see
// SetAsideRecordedPart); the recording begins again at its own path, and
// its file is made at its second point.
void CNavTrack::RestartRecording(CNavTrackRecorder& recorder, const char* stepText, double time)
{
    std::string line = TimeStepText(m_path, stepText, m_points.Last().time, time);
    std::unique_ptr<CNavTrack> part = m_points.Count() >= 2 ? SetAsideRecordedPart(recorder) : nullptr;
    if (part) {
        line += part->FileMissesChanges() ? "; the points so far wait in memory for \"" : "; the points so far stay in \"";
        line += std::string(part->Path().View()) + "\"";
    }
    platform::Log(platform::LogLevel::Warning, line + "; recording starts again");
    if (!recorder.homePath.IsEmpty()) {
        m_path = recorder.homePath;
        SetName(recorder.homeName);
        recorder.homePath = CStr();
        recorder.homeName = CStr();
    }
    m_points.SetCount(0);
    recorder.lastRecordSize = 0;
    recorder.fileNeedsRewrite = false;
    recorder.fileFailureReported = false;
    recorder.dateJumpReported = false;
    recorder.timeBackReported = false;
    recorder.pendingTimeBase.clear();
    recorder.lastRestartMs = platform::MonotonicMilliseconds();
    if (part && OnPartEnded) OnPartEnded(std::move(part));
}

// The file is brought up to date when it missed a change and gets the name
// of its first point's date (a continuation has it already), as a new
// recording would give it. Until this recording made its file, what lies at
// its path is an earlier recording's, and stays there. When the storage
// refuses the file, the part keeps what it needs to be written later
// (KeepUnwrittenFile).
std::unique_ptr<CNavTrack> CNavTrack::SetAsideRecordedPart(CNavTrackRecorder& recorder)
{
    int32_t ignored = ErrNone;
    if (recorder.fileNeedsRewrite) CatchUpFile(recorder, ignored);
    CStr keptAt = m_path;
    if (recorder.homePath.IsEmpty() && recorder.fileMade) {
        const CStr moved = PreserveExistingTrackFile(m_path, ignored);
        if (!moved.IsEmpty()) keptAt = moved;
    }
    const bool atRecordingPath = recorder.homePath.IsEmpty() && keptAt == m_path;
    std::unique_ptr<CNavTrack> part = TakeRecordedPart(keptAt);
    if (recorder.fileNeedsRewrite) part->KeepUnwrittenFile(recorder, atRecordingPath);
    return part;
}

// The recording's file state goes with the part, so that FileMissesChanges
// and WriteMissedChanges work on it as on a stopped recording. The
// recording's own path belongs to the recording that begins now: a part
// still there (its file never made, or not moved on a read-only card) takes
// the dated name of its start, and its first write there moves aside
// whatever then holds that name.
void CNavTrack::KeepUnwrittenFile(const CNavTrackRecorder& recorder, bool atRecordingPath)
{
    m_recorder = std::make_unique<CNavTrackRecorder>(recorder);
    m_recorder->homePath = CStr();
    m_recorder->homeName = CStr();
    m_recorder->pendingTimeBase.clear();
    if (atRecordingPath) LeaveRecordingPath();
}

std::unique_ptr<CNavTrack> CNavTrack::TakeRecordedPart(const CStr& path)
{
    std::unique_ptr<CNavTrack> part = CopyAt(path);
    m_points.SetCount(0);
    m_points.SetCapacity(1);
    return part;
}

std::unique_ptr<CNavTrack> CNavTrack::CopyAt(const CStr& path) const
{
    auto copy = std::make_unique<CNavTrack>(WriteFile::No);
    copy->m_recorder.reset();
    copy->m_path = path;
    copy->SetName(FileNameWithoutExtension(path));
    copy->m_timed = m_timed;
    copy->Colour = Colour;
    copy->m_points.SetCapacity(m_points.Count());
    for (const CTrackPoint& point : m_points) copy->m_points.Add(point);
    return copy;
}

// ---- writing the changed point ----

void CNavTrack::ReportFileResult(CNavTrackRecorder& recorder, int32_t result, int32_t& error,
                                 const std::string& cause)
{
    if (result == ErrNone) {
        if (const int32_t failed = recorder.retry.Succeeded(); failed > 0)
            LogFileStreak("written again after " + std::to_string(failed) + " failed writes");
        recorder.fileNeedsRewrite = false;
        recorder.fileFailureReported = false;
        recorder.pointsInFile = m_points.Count() - 1;
        recorder.fileLast = m_points.Last();
        return;
    }
    recorder.fileNeedsRewrite = true;
    if (recorder.retry.Failed()) {
        const std::string text = platform::Cp1252ToUtf8(GetErrorText(result));
        LogFileStreak("not written: " + (cause.empty() ? text : cause + " (" + text + ")") +
                      "; its points wait in memory and are written when the storage allows");
    }
    if (recorder.fileFailureReported) return;
    recorder.fileFailureReported = true;
    error = result;
}

void CNavTrack::LogFileStreak(const std::string& what) const
{
    platform::Log(platform::LogLevel::Warning,
                  "storage: track \"" + platform::Cp1252ToUtf8(m_path.View()) + "\" " + what);
}

namespace {

// Codes with which a move in a folder fails when the folder cannot be written.
bool FolderNotWritable(int32_t error)
{
    return error == ErrWriteProtected || error == ErrWriteAccessDenied || error == ErrAccessDenied;
}

} // namespace

void CNavTrack::CreateFile(CNavTrackRecorder& recorder, int32_t& error)
{
    int32_t result = ErrNone;
    PreserveExistingTrackFile(m_path, result);
    const bool folderRefused = FolderNotWritable(result);
    if (result == ErrNone) SaveToFile(m_path, result);
    if (result == ErrNone) recorder.fileMade = true;
    ReportFileResult(recorder, result, error, folderRefused ? "its folder cannot be written" : "");
}

void CNavTrack::RewriteFile(CNavTrackRecorder& recorder, int32_t& error)
{
    if (!recorder.fileMade) {
        CreateFile(recorder, error);
        return;
    }
    int32_t result = ErrNone;
    SaveToFile(m_path, result);
    ReportFileResult(recorder, result, error);
}

namespace {

// Puts the file back as it was before a failed append: its old length and
// the replaced bytes (the old trailer, after a catch-up also the last record
// before it), which takes no new space. The record and the trailer go back
// one after the other, each no larger than the write that put it there.
void RestoreTrackFileEnd(CStream& stream, int64_t position, const uint8_t* good, int32_t goodCount)
{
    int32_t error = ErrNone;
    stream.SetSize(position + goodCount, error);
    stream.Seek(position, kSeekFromStart, error);
    const int32_t record = goodCount - kTrackTrailerSize;
    if (error == ErrNone && record > 0) stream.Write(good, record, error);
    if (error == ErrNone) stream.Write(good + record, kTrackTrailerSize, error);
}

} // namespace

void CNavTrack::UpdateFile(CNavTrackRecorder& recorder, double fileTime, int32_t step, bool rewriteLast,
                           int32_t& error)
{
    if (recorder.fileNeedsRewrite) {
        // The file missed a change: caught up, after a failure only when
        // the retry is due.
        if (recorder.retry.Due()) CatchUpFile(recorder, error);
        return;
    }
    uint8_t bytes[kTrackRecordMaxSize + kTrackTrailerSize];
    const CTrackPoint& point = m_points.Last();
    const int32_t size = EncodeTrackRecord(bytes, m_timed, fileTime, step, point, m_points[m_points.Count() - 2]);
    if (rewriteLast && size < recorder.lastRecordSize) {
        RewriteFile(recorder, error);
        return;
    }
    EncodeTrackTrailer(bytes + size, point.time, point.distance, static_cast<uint32_t>(m_points.Count()));

    int32_t result = ErrNone;
    {
        CFileStream stream(m_path, kFileModeReadWrite, result);
        const int64_t goodSize = stream.GetSize();
        const int64_t position = goodSize - kTrackTrailerSize - (rewriteLast ? recorder.lastRecordSize : 0);
        if (result == ErrNone && position < 0) result = ErrFileFormat;
        // The bytes the write replaces, kept to undo a write that a full card
        // cuts short: it would leave neither the old trailer nor the new one.
        uint8_t good[kTrackRecordMaxSize + kTrackTrailerSize];
        const auto goodCount = static_cast<int32_t>(goodSize - position);
        if (result == ErrNone && goodCount > static_cast<int32_t>(sizeof good)) result = ErrFileFormat;
        if (result == ErrNone) stream.Seek(position, kSeekFromStart, result);
        if (result == ErrNone && stream.Read(good, goodCount, result) != goodCount && result == ErrNone)
            result = ErrFileFormat;
        if (result == ErrNone) stream.Seek(position, kSeekFromStart, result);
        if (result == ErrNone) {
            stream.Write(bytes, size + kTrackTrailerSize, result);
            // Nothing may follow the trailer (the readers take it from the end).
            if (result == ErrNone && stream.GetSize() > stream.GetPosition())
                stream.SetSize(stream.GetPosition(), result);
            if (result != ErrNone) RestoreTrackFileEnd(stream, position, good, goodCount);
        }
        int32_t closeError = ErrNone;
        if (stream.IsOpen()) stream.Close(closeError);
        if (result == ErrNone) result = closeError;
    }
    if (result == ErrNone) recorder.lastRecordSize = size;
    ReportFileResult(recorder, result, error);
}

// ---- catching the file up ----

namespace {

// Records appended per write while catching up: a card with room for part
// of the missing points takes that part (about 0.5 KB a write).
constexpr int32_t kCatchUpChunk = 64;

// Record `index` of `points` relative to the point before it, as a whole
// file writes it (the step from the previous time, escaped when too long).
int32_t EncodeRecordAfter(uint8_t* out, bool timed, const CTrackPoint* points, int32_t index)
{
    const CTrackPoint& previous = points[index - 1];
    const CTrackPoint& point = points[index];
    const double step = timed ? std::floor((point.time - previous.time) * kTrackStepsPerDay + 0.5) : 0.0;
    const int32_t plain = (step >= 0.0 && step < kTrackStepEscape) ? static_cast<int32_t>(step) : -1;
    return EncodeTrackRecord(out, timed, previous.time + step / kTrackStepsPerDay, plain, point, previous);
}

} // namespace

void CNavTrack::CatchUpFile(CNavTrackRecorder& recorder, int32_t& error)
{
    int32_t result = ErrNone;
    if (!recorder.fileMade || recorder.pointsInFile < 1 || !AppendMissingPoints(recorder, result)) {
        RewriteFile(recorder, error);
        return;
    }
    ReportFileResult(recorder, result, error);
}

// The file must end as the recording left it (the trailer of its last
// written point, with its count); else false and nothing is written. The
// first chunk rewrites the file's last record (its point may have moved
// since) and appends after it; each chunk ends with a trailer and is one
// write, so a kill leaves the file before or after it, and a chunk the
// card refuses is undone as an append is (RestoreTrackFileEnd).
bool CNavTrack::AppendMissingPoints(CNavTrackRecorder& recorder, int32_t& result)
{
    CFileStream stream(m_path, kFileModeReadWrite, result);
    if (result != ErrNone) return true;
    uint8_t expected[kTrackTrailerSize];
    EncodeTrackTrailer(expected, recorder.fileLast.time, recorder.fileLast.distance,
                       static_cast<uint32_t>(recorder.pointsInFile + 1));
    uint8_t good[kTrackRecordMaxSize + kTrackTrailerSize];
    int64_t position = stream.GetSize() - kTrackTrailerSize;
    if (position - recorder.lastRecordSize <= 0) return false;
    stream.Seek(position, kSeekFromStart, result);
    if (result != ErrNone || stream.Read(good, kTrackTrailerSize, result) != kTrackTrailerSize || result != ErrNone ||
        std::memcmp(good, expected, kTrackTrailerSize) != 0) {
        result = ErrNone;
        return false;
    }
    // The bytes the first chunk replaces: the last record and the trailer.
    position -= recorder.lastRecordSize;
    int32_t goodCount = recorder.lastRecordSize + kTrackTrailerSize;
    stream.Seek(position, kSeekFromStart, result);
    if (result != ErrNone || stream.Read(good, goodCount, result) != goodCount || result != ErrNone) return true;

    std::vector<uint8_t> bytes;
    for (int32_t first = recorder.pointsInFile; first < m_points.Count() && result == ErrNone;) {
        const int32_t end = std::min(first + kCatchUpChunk, m_points.Count());
        bytes.assign(static_cast<size_t>(end - first) * kTrackRecordMaxSize + kTrackTrailerSize, 0);
        int32_t size = 0;
        int32_t lastSize = 0;
        for (int32_t i = first; i < end; ++i) size += (lastSize = EncodeRecordAfter(bytes.data() + size, m_timed, m_points.begin(), i));
        // A shorter rewrite than the bytes it replaces would leave stale bytes after the trailer.
        if (size + kTrackTrailerSize < goodCount) return false;
        const CTrackPoint& last = m_points[end - 1];
        EncodeTrackTrailer(bytes.data() + size, last.time, last.distance, static_cast<uint32_t>(end));
        stream.Seek(position, kSeekFromStart, result);
        if (result == ErrNone) stream.Write(bytes.data(), size + kTrackTrailerSize, result);
        if (result != ErrNone) {
            RestoreTrackFileEnd(stream, position, good, goodCount);
            break;
        }
        recorder.pointsInFile = end - 1;
        recorder.fileLast = last;
        recorder.lastRecordSize = lastSize;
        position += size;
        std::memcpy(good, bytes.data() + size, kTrackTrailerSize);
        goodCount = kTrackTrailerSize;
        first = end;
    }
    int32_t closeError = ErrNone;
    if (stream.IsOpen()) stream.Close(closeError);
    if (result == ErrNone) result = closeError;
    return true;
}

// ---- a file that cannot be written ----

bool CNavTrack::FileMissesChanges() const
{
    return m_recorder != nullptr && m_recorder->writeFile && m_recorder->fileNeedsRewrite && m_points.Count() >= 2;
}

void CNavTrack::WriteMissedChanges(RetryWhen when)
{
    if (!FileMissesChanges() || (when == RetryWhen::Due && !m_recorder->retry.Due())) return;
    const platform::QuietHostFailures quiet;
    int32_t ignored = ErrNone;
    CatchUpFile(*m_recorder, ignored);
}

void CNavTrack::LeaveRecordingPath()
{
    if (m_recorder == nullptr || m_points.Count() == 0) return;
    MakeTrackFileName(*this, ExtractFilePath(m_path), m_points[0].time);
    m_recorder->fileMade = false;
}

void CNavTrack::KeepWithinBound(CNavTrackRecorder& recorder)
{
    if (!recorder.fileNeedsRewrite || m_points.Count() < recorder.mostUnwrittenPoints) return;
    // The points the file holds (as it is: the last of them is shared).
    const int32_t written = recorder.fileMade ? std::min(recorder.pointsInFile, m_points.Count() - 2) : 0;
    if (written < m_points.Count() / 2) {
        ThinUnwrittenPoints();
        return;
    }
    const CStr old = m_path;
    ContinueInNewFile(recorder, written);
    LogFileStreak("goes on in memory for a new file: the " + std::to_string(written) + " points in \"" +
                  platform::Cp1252ToUtf8(old.View()) + "\" left memory");
}

bool CNavTrack::ThinUnwrittenPoints()
{
    if (m_recorder == nullptr) return false;
    // Never the first point or those the file holds, never the anchor and
    // the last point (the recording still measures from them).
    const int32_t first = std::max(m_recorder->pointsInFile, 1);
    const int32_t anchor = m_points.Count() - 2;
    if (anchor - first < 2) return false;
    const int32_t before = m_points.Count();
    int32_t kept = first;
    for (int32_t from = first; from < anchor; from += 2) m_points[kept++] = m_points[from];
    for (int32_t from = anchor; from < before; ++from) m_points[kept++] = m_points[from];
    m_points.SetCount(kept);
    LogFileStreak("still not written: " + std::to_string(before - m_points.Count()) + " of its " +
                  std::to_string(before) + " points in memory let go, every other one since the file was written");
    return true;
}

// ---- the continuation ----

void CNavTrack::SplitFile(CNavTrackRecorder& recorder, int32_t& error)
{
    error = ErrNone;
    const int32_t carriedCount = m_points.Count() - kSplitFirstCarried;
    if (carriedCount < 2) return;
    // A file just caught up after a long refusal: the continuation would
    // carry up to the bound's points and write them all again; the file
    // keeps them instead.
    if (carriedCount > kSplitCount - kSplitFirstCarried) {
        ContinueInNewFile(recorder, m_points.Count() - 2);
        return;
    }
    const CTrackPoint first = m_points[kSplitFirstCarried];
    std::vector<CTrackPoint> carried(m_points.begin() + kSplitFirstCarried, m_points.end());
    for (CTrackPoint& point : carried) point.distance -= first.distance;
    const CStr newPath = MakeDatedTrackPath(ExtractFilePath(m_path), first.time);

    // The continuation first: until it exists the old file keeps every point.
    int32_t lastRecordSize = 0;
    int32_t result = ErrNone;
    SavePoints(newPath, FileNameWithoutExtension(newPath), m_timed, Colour, carried.data(), carriedCount,
               &lastRecordSize, result);
    if (result != ErrNone) {
        // The file keeps every point; the recording goes on in a new file
        // from its last two, made when the storage allows.
        ContinueInNewFile(recorder, m_points.Count() - 2);
        ReportFileResult(recorder, result, error);
        return;
    }
    // Then the old file is cut to its first 10,001 points. Should that fail,
    // it still holds all of them and the points after: nothing is lost.
    int32_t cutError = ErrNone;
    SaveRangeToFile(m_path, 0, kSplitKeep, nullptr, cutError);
    TakeCarriedPoints(recorder, kSplitFirstCarried, newPath, std::max(kSplitCapacity, carriedCount));
    recorder.lastRecordSize = lastRecordSize;
    recorder.pointsInFile = m_points.Count() - 1;
    recorder.fileLast = m_points.Last();
    error = cutError;
}

void CNavTrack::ContinueInNewFile(CNavTrackRecorder& recorder, int32_t first)
{
    TakeCarriedPoints(recorder, first, MakeDatedTrackPath(ExtractFilePath(m_path), m_points[first].time),
                      m_points.Count() - first);
    recorder.fileMade = false;
    recorder.fileNeedsRewrite = true;
    recorder.pointsInFile = 0;
    recorder.lastRecordSize = 0;
}

void CNavTrack::TakeCarriedPoints(CNavTrackRecorder& recorder, int32_t first, const CStr& newPath, int32_t capacity)
{
    const uint32_t firstDistance = m_points[first].distance;
    std::vector<CTrackPoint> carried(m_points.begin() + first, m_points.end());
    recorder.anchorDistance -= firstDistance;
    m_points.SetCount(0);
    m_points.SetCapacity(capacity);
    for (CTrackPoint point : carried) {
        point.distance -= firstDistance;
        m_points.Add(point);
    }
    if (recorder.homePath.IsEmpty()) {
        recorder.homePath = m_path;
        recorder.homeName = m_name;
    }
    m_path = newPath;
    SetName(FileNameWithoutExtension(newPath));
}

// ---- dated file names ----

void SetTrackTimeOffsetSource(TrackTimeOffsetSource source)
{
    g_timeOffsetSource = source != nullptr ? source : &NavDisplayTimeOffset;
}

CStr MakeDatedTrackPath(const CStr& folder, double time)
{
    const int32_t offsetMinutes = g_timeOffsetSource();
    const double local = time + offsetMinutes / 1440.0;
    return MakeUniqueFileName(folder, FormatDateTime(CStr(kDatedNameFormat), local), CStr(kTrackExtension));
}

void MakeTrackFileName(CNavTrack& track, const CStr& folder, double time)
{
    const CStr path = MakeDatedTrackPath(folder, time);
    track.SetPath(path);
    track.SetName(FileNameWithoutExtension(path));
}

CStr PreserveExistingTrackFile(const CStr& path, int32_t& error)
{
    error = ErrNone;
    if (path.IsEmpty() || !FileExists(path)) return CStr();
    const CStr folder = ExtractFilePath(path);
    CStr target;
    {
        int32_t readError = ErrNone;
        CBufferedFileStream stream(path, kFileModeReadShareRead, 4096, readError);
        // An empty file holds no recording (the name a replacing create
        // leaves when its writer is killed before the first close).
        if (readError == ErrNone && stream.GetSize() == 0) return CStr();
        CTrackFileHeader header;
        if (readError == ErrNone) CNavTrack::ReadHeader(stream, header, readError);
        const bool dated = readError == ErrNone && header.timed && header.startTime > 0.0 &&
                           header.startTime < 2958466.0;   // before 10000-01-01
        target = dated ? MakeDatedTrackPath(folder, header.startTime)
                       : MakeUniqueFileName(folder, FileNameWithoutExtension(path), CStr(kTrackExtension));
    }
    // A folder that cannot be written says so (write-protected, access
    // denied), not only that the rename failed.
    if (const platform::SystemError moved = platform::MoveFile(path.View(), target.View());
        moved != platform::kErrorNone) {
        error = ErrorCodeFromWin32(moved, ErrFileRename, FileErrorKind::Write);
        return CStr();
    }
    return target;
}
