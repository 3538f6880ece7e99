// Track recording: the recording rule, which fixes are ignored, the track
// file kept current (one rewritten record for a straight run, the end of the
// file always the trailer), failed writes, the last recording kept, the
// continuation at 12,500 points, and children killed while they record.
#include "tests/Nav/TrackTestSupport.h"

#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedFileFaults.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kRecordingT0 = 45429.5;
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kRecordingPi = 3.141592653589793;
const std::string kTrackPath = "\\Tracks\\Track.trk";

// A position `north` and `east` metres from 0.5 rad N, 0.1 rad E (on the
// local frame there, so the rule sees exactly these offsets).
CGeoPos Near(double north, double east)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{0.5, 0.1, 0.0});
    CGeoPos3 out;
    HorizontalToGeodetic(out, CPoint3D{north, east, 0.0}, frame);
    return CGeoPos{out.latitude, out.longitude};
}

std::unique_ptr<CNavTrack> Recording(CNavTrack::WriteFile file = CNavTrack::WriteFile::Yes)
{
    auto track = std::make_unique<CNavTrack>(file);
    track->SetPath(CStr(kTrackPath.c_str()));
    return track;
}

int32_t Fix(CNavTrack& track, double seconds, const CGeoPos& position)
{
    int32_t error = -1;
    track.AddTrackPoint(track.Recorder(), kRecordingT0 + seconds * kSecond, position, error);
    return error;
}

// A finished recording of two points at Track.trk: the last recording a
// new one finds there.
void RecordLastRecording()
{
    auto last = Recording();
    Fix(*last, 0, Near(0, 0));
    Fix(*last, 10, Near(100, 0));
}

// Alternating 1 m/s and 3 m/s north, one fix a second: every fix is a new
// point (speed change 2 m/s).
CGeoPos Zigzag(int i, double& north)
{
    north += (i % 2 == 0) ? 1.0 : 3.0;
    return Near(north, 0);
}

TEST_F(TrackTest, RecordingRule)
{
    // Segment: anchor at Near(0, 0), course north, the given speed; the fix
    // comes 10 s after the anchor with its own speed and course.
    struct Row {
        const char* name;
        float segmentSpeed;   // m/s
        float speed;          // m/s of the fix
        double turnDeg;       // course of the fix
        double offNorth, offEast;   // the fix against the dead-reckoned point, metres
        bool newPoint;
    };
    const float kmh = 1.0f / 3.6f;
    const Row rows[] = {
        {"turn_16_at_7kmh", 7 * kmh, 7 * kmh, 16, 0, 0, true},
        {"turn_14_at_7kmh", 7 * kmh, 7 * kmh, 14, 0, 0, false},
        {"turn_31_at_4kmh_half_weight", 4 * kmh, 4 * kmh, 31, 0, 0, true},
        {"turn_29_at_4kmh_half_weight", 4 * kmh, 4 * kmh, 29, 0, 0, false},
        {"turn_90_below_1kmh", 0.9f * kmh, 0.9f * kmh, 90, 0, 0, false},
        {"turn_from_minus_175_to_175_is_10", 10 * kmh, 10 * kmh, 0, 0, 0, false},
        {"speed_up_4_1_kmh", 10 * kmh, 14.1f * kmh, 0, 0, 0, true},
        {"speed_up_3_9_kmh", 10 * kmh, 13.9f * kmh, 0, 0, 0, false},
        {"dead_reckoning_16m", 10 * kmh, 10 * kmh, 0, 0, 16, true},
        {"dead_reckoning_14m", 10 * kmh, 10 * kmh, 0, -14, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNavTrack track(CNavTrack::WriteFile::No);
        CNavTrackRecorder recorder;
        MakeHorizontalCoordinateSystem(recorder.localFrame, CGeoPos3{0.5, 0.1, 0.0});
        recorder.anchorTime = kRecordingT0;
        recorder.segmentSpeed = row.segmentSpeed;
        recorder.segmentCourse = std::string(row.name).find("minus_175") != std::string::npos
                                     ? static_cast<float>(-175 * kRecordingPi / 180)
                                     : 0.0f;
        const double run = row.segmentSpeed * 10.0;
        const double courseRad = recorder.segmentCourse;
        const CGeoPos fix = Near(run * std::cos(courseRad) + row.offNorth, run * std::sin(courseRad) + row.offEast);
        const float course = std::string(row.name).find("minus_175") != std::string::npos
                                 ? static_cast<float>(175 * kRecordingPi / 180)
                                 : static_cast<float>(row.turnDeg * kRecordingPi / 180);
        EXPECT_EQ(track.FilterPoint(recorder, kRecordingT0 + 10 * kSecond, fix, row.speed, course), row.newPoint);
    }
    CNavTrack untimed(CNavTrack::WriteFile::No);
    untimed.SetTimed(false);
    EXPECT_TRUE(untimed.FilterPoint(CNavTrackRecorder{}, 0.0, Near(0, 0), 0.0f, 0.0f));
}

TEST_F(TrackTest, IgnoredFixesAndUntimedTracks)
{
    auto track = Recording(CNavTrack::WriteFile::No);
    EXPECT_EQ(Fix(*track, 0, Near(0, 0)), ErrNone);
    EXPECT_EQ(Fix(*track, 10, Near(0, 0)), ErrNone);          // no distance from the first point
    EXPECT_EQ(Fix(*track, 0.05, Near(5, 0)), ErrNone);        // 0.05 s after it
    EXPECT_EQ(Fix(*track, -3, Near(5, 0)), ErrNone);          // before it
    EXPECT_EQ(track->Count(), 1);
    Fix(*track, 10, Near(50, 0));
    ASSERT_EQ(track->Count(), 2);
    const CTrackPoint second = track->Point(1);
    Fix(*track, 20, Near(50, 0));    // the last point's own position
    Fix(*track, 10.05, Near(60, 0));   // 0.05 s after the last point
    EXPECT_EQ(track->Count(), 2);
    EXPECT_EQ(track->Point(1).latitude, second.latitude);
    int32_t error = -1;
    track->AddTrackPoint(track->Recorder(), kRecordingT0, Units(1, 1), error);
    CNavTrack loaded(CNavTrack::WriteFile::No);
    loaded.AddTrackPoint(nullptr, kRecordingT0, Units(1, 1), error);
    EXPECT_EQ(error, ErrTrackNotLogging);

    // Untimed: every fix that moved is a new point, times 0.
    auto untimed = Recording(CNavTrack::WriteFile::No);
    untimed->SetTimed(false);
    for (int i = 0; i < 5; ++i) Fix(*untimed, i, Near(10.0 * i, 0));
    EXPECT_EQ(untimed->Count(), 5);
    EXPECT_EQ(untimed->Point(4).time, 0.0);
    EXPECT_EQ(untimed->Recorder()->segmentSpeed, 0.0f);
}

TEST_F(TrackTest, AStraightRunRewritesOneRecord)
{
    auto track = Recording();
    for (int i = 0; i <= 30; ++i) EXPECT_EQ(Fix(*track, i, Near(5.0 * i, 0)), ErrNone);   // 5 m/s north
    EXPECT_EQ(track->Count(), 2);
    const std::string file = ReadFile("Tracks/Track.trk");
    // Header (20), name, timed, colour, first point (16), one record (8), trailer (16).
    EXPECT_EQ(file.size(), 20u + 1 + 1 + 4 + 16 + 8 + 16);
    int32_t error = -1;
    auto loaded = Load(kTrackPath, error);
    EXPECT_EQ(error, ErrNone);
    ASSERT_EQ(loaded->Count(), 2);
    EXPECT_EQ(loaded->Point(1).latitude, track->Point(1).latitude);
    EXPECT_EQ(loaded->Point(1).distance, track->Point(1).distance);
}

TEST_F(TrackTest, NothingFollowsTheTrailerAfterARewrite)
{
    auto track = Recording();
    for (int i = 0; i <= 3; ++i) Fix(*track, i, Near(5.0 * i, 0));
    for (int i = 4; i <= 6; ++i) Fix(*track, i, Near(20.0, 30.0 * (i - 3)));   // turn east: new points
    const int32_t count = track->Count();
    // The last record in the file was longer than the one that replaces it
    // (as after a move back towards the anchor): the file must not keep the
    // old record's tail after the new trailer.
    track->Recorder()->lastRecordSize += 4;
    Fix(*track, 7, Near(20.0, 30.0 * 4));   // continues the segment: a rewrite
    EXPECT_EQ(track->Count(), count);
    int32_t error = -1;
    auto loaded = Load(kTrackPath, error);
    EXPECT_EQ(error, ErrNone);
    ASSERT_EQ(loaded->Count(), count);
    EXPECT_EQ(loaded->Point(count - 1).longitude, track->Point(count - 1).longitude);
    EXPECT_EQ(loaded->Point(count - 1).distance, track->Point(count - 1).distance);
    EXPECT_EQ(track->Recorder()->lastRecordSize, 8);
}

// One fix a second on the handheld's clock: the retries come every this
// many fixes.
constexpr int kFixesPerRetry = static_cast<int>(kTrackWriteRetryMs / 1000);

// A card that stays full: the failure is reported once, the points wait in
// memory, and the file is tried again every kTrackWriteRetryMs, not at
// every fix (each try may write the whole track inside the delivery of a
// fix). Once there is room the next try writes everything.
TEST_F(TrackTest, AFailedAppendIsReportedOnceAndTheFileCaughtUp)
{
    FakeTimeSource clock;
    auto track = Recording();
    Fix(*track, 0, Near(0, 0));
    Fix(*track, 10, Near(100, 0));
    constexpr int kChangesWhileFull = 2 * kFixesPerRetry + 1;
    int failures = 0;
    int seconds = 10;
    CapturedLog log;
    {
        // Every write fails (a full card).
        ScopedFileFaults faults([&](platform::FileOperation operation, uint32_t, int, platform::FileFault& fault) {
            if (operation != platform::FileOperation::Write) return false;
            ++failures;
            fault.error = platform::kErrorDiskFull;
            return true;
        });
        for (int change = 0; change < kChangesWhileFull; ++change) {
            SCOPED_TRACE(change);
            seconds += 10;
            // Each fix a change of the recording, every other one a new point.
            const int32_t error = Fix(*track, seconds, Near(100 + 100 * (change % 2), 100 * (change + 1)));
            clock.Advance(1000);
            if (change == 0) EXPECT_NE(error, ErrNone) << "reported";
            else EXPECT_EQ(error, ErrNone) << "not again";
        }
        EXPECT_TRUE(track->Recorder()->fileNeedsRewrite);
    }
    EXPECT_GT(failures, 0);
    // The old file is still whole, with the points before the failure.
    int32_t error = -1;
    EXPECT_EQ(Load(kTrackPath, error)->Count(), 2);
    EXPECT_EQ(error, ErrNone);
    // The next try, kTrackWriteRetryMs after the last one, writes everything.
    for (int change = 1; change <= kFixesPerRetry; ++change) {
        SCOPED_TRACE(change);
        EXPECT_EQ(track->Recorder()->fileNeedsRewrite, true);
        seconds += 10;
        EXPECT_EQ(Fix(*track, seconds, Near(-100 * change, 200 * change)), ErrNone);
        clock.Advance(1000);
    }
    EXPECT_FALSE(track->Recorder()->fileNeedsRewrite);
    ExpectSamePoints(*Load(kTrackPath, error), *track);
    EXPECT_EQ(error, ErrNone);
    // The log says the streak once, by the error's text, and its end with
    // the count of the tries that failed: the first change and one every
    // kTrackWriteRetryMs after it.
    const std::vector<std::string> started = log.WarningsWith("not written");
    ASSERT_EQ(started.size(), 1U);
    EXPECT_NE(started[0].find("Track.trk\" not written: The disk is full"), std::string::npos) << started[0];
    EXPECT_EQ(log.WarningsWith("written again after 3 failed writes").size(), 1U);
    EXPECT_EQ(log.WarningsWith("storage: track").size(), 2U) << "nothing at the fixes in between";
}

// The first write of a new recording cannot move the last recording aside
// (a read-only card; here the file is held open, which the move refuses):
// the retries at the next fixes move it aside first too, so that the last
// recording is never overwritten, and once the card takes the new file it
// is under its dated name, whole.
TEST_F(TrackTest, ANewRecordingThatCannotMoveTheLastOneAsideNeverOverwritesIt)
{
    RecordLastRecording();
    const std::string old = ReadFile("Tracks/Track.trk");

    FakeTimeSource clock;
    auto second = Recording();
    int32_t error = -1;
    second->AddTrackPoint(second->Recorder(), kRecordingT0 + 1.0, Near(0, 0), error);
    {
        int32_t openError = -1;
        const CFileStream holder(CStr(kTrackPath.c_str()), kFileModeReadShareRead, openError);
        ASSERT_EQ(openError, ErrNone);
        second->AddTrackPoint(second->Recorder(), kRecordingT0 + 1.0 + 10 * kSecond, Near(0, 100), error);
        EXPECT_NE(error, ErrNone) << "the first failure is reported";
        // Up to and including the first retry.
        for (int change = 1; change <= kFixesPerRetry; ++change) {
            clock.Advance(1000);
            second->AddTrackPoint(second->Recorder(), kRecordingT0 + 1.0 + 10 * (change + 1) * kSecond,
                                  Near(100 * change, 100), error);
        }
        EXPECT_EQ(second->Recorder()->retry.FailedWrites(), 2) << "the retry was tried";
        EXPECT_EQ(ReadFile("Tracks/Track.trk"), old) << "the retry did not write over it";
    }
    // The next retry, once the file may be moved.
    for (int change = kFixesPerRetry + 1; change <= 2 * kFixesPerRetry; ++change) {
        clock.Advance(1000);
        second->AddTrackPoint(second->Recorder(), kRecordingT0 + 1.0 + 10 * (change + 1) * kSecond,
                              Near(100 * change, 200), error);
        EXPECT_EQ(error, ErrNone);
    }
    EXPECT_FALSE(second->Recorder()->fileNeedsRewrite);
    EXPECT_EQ(ReadFile("Tracks/2024-05-17 12.00.00.trk"), old);
    ExpectSamePoints(*Load(kTrackPath, error), *second);
    EXPECT_EQ(error, ErrNone);
}

// A card that stays full for a long time: the points wait in memory up to
// the bound, where every other point since the file was last written is let
// go (the written ones, the first, the anchor and the last point stay), so
// memory stays bounded and the whole path is kept, more coarsely. Once
// there is room the file holds exactly what memory holds.
TEST_F(TrackTest, PointsWaitingForRoomAreThinnedAtTheBound)
{
    constexpr int32_t kBound = 40;
    FakeTimeSource clock;
    auto track = Recording();
    track->Recorder()->mostUnwrittenPoints = kBound;
    double north = 0.0;
    int i = 0;
    for (; i < 10; ++i) ASSERT_EQ(Fix(*track, i, Zigzag(i, north)), ErrNone);
    const std::vector<CTrackPoint> written(track->Points().begin(), track->Points().end() - 1);
    CapturedLog log;
    {
        ScopedFileFaults faults(ScopedFileFaults::RefusedWrites(platform::kErrorDiskFull));
        for (; i < 200; ++i) {
            SCOPED_TRACE(i);
            Fix(*track, i, Zigzag(i, north));
            clock.Advance(1000);
            ASSERT_LT(track->Count(), kBound) << "bounded";
            EXPECT_NEAR(track->Points().Last().time, kRecordingT0 + i * kSecond, 1e-9)
                << "the last fix is the last point";
        }
    }
    EXPECT_FALSE(log.WarningsWith("let go").empty());
    for (size_t k = 0; k < written.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(track->Point(static_cast<int32_t>(k)).time, written[k].time) << "the written points stay";
    }
    for (int32_t k = 1; k < track->Count(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(track->Point(k).time, track->Point(k - 1).time);
        EXPECT_GE(track->Point(k).distance, track->Point(k - 1).distance) << "distances run on";
    }
    clock.Advance(kTrackWriteRetryMs);
    ASSERT_EQ(Fix(*track, i, Zigzag(i, north)), ErrNone);
    int32_t error = -1;
    ExpectSamePoints(*Load(kTrackPath, error), *track);
    EXPECT_EQ(error, ErrNone);
}

// A card that fills during appends: a write that stores nothing, or only
// the bytes that fit in the file's old length (which overwrite the old
// trailer). After every fix the file decodes with the points it held before
// the card filled, at its old length; the points wait in memory and all of
// them are in the file once there is room again.
TEST_F(TrackTest, AnAppendOnAFullCardLeavesTheLastGoodFile)
{
    struct Row {
        const char* name;
        platform::SystemError error;   // kErrorNone: a short write
        int64_t written;               // bytes a short write stores
    };
    const Row rows[] = {
        {"nothing stored", platform::kErrorDiskFull, 0},
        {"cut inside the old trailer", platform::kErrorNone, 7},
        {"cut at the old end", platform::kErrorNone, 16},
    };
    constexpr int kFixesWhileFull = kFixesPerRetry + 2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeTimeSource clock;
        auto track = Recording();
        // A zigzag: every fix is a new point, every write an append.
        for (int i = 0; i < 4; ++i) ASSERT_EQ(Fix(*track, 10 * i, Near(100.0 * i, 100.0 * (i % 2))), ErrNone);
        const std::string good = ReadFile("Tracks/Track.trk");
        const int32_t goodCount = track->Count();
        {
            // The writes that would grow the file (more than the old trailer's 16 bytes) fail.
            ScopedFileFaults faults([&](platform::FileOperation operation, uint32_t requested, int,
                                        platform::FileFault& fault) {
                if (operation != platform::FileOperation::Write || requested <= 16) return false;
                fault.error = row.error;
                fault.shortCount = row.written;
                return true;
            });
            // Past the first try to write the file whole again.
            for (int i = 4; i < 4 + kFixesWhileFull; ++i) {
                SCOPED_TRACE(i);
                Fix(*track, 10 * i, Near(100.0 * i, 100.0 * (i % 2)));
                clock.Advance(1000);
                EXPECT_EQ(ReadFile("Tracks/Track.trk"), good) << "the last good file, same length";
                int32_t error = -1;
                const auto loaded = Load(kTrackPath, error);
                EXPECT_EQ(error, ErrNone);
                EXPECT_EQ(loaded->Count(), goodCount);
            }
        }
        EXPECT_EQ(track->Count(), goodCount + kFixesWhileFull) << "held in memory";
        // Up to the next try, which finds room.
        for (int i = 4 + kFixesWhileFull; i < 4 + kFixesWhileFull + kFixesPerRetry; ++i) {
            ASSERT_EQ(Fix(*track, 10 * i, Near(100.0 * i, 100.0 * (i % 2))), ErrNone);
            clock.Advance(1000);
        }
        EXPECT_FALSE(track->Recorder()->fileNeedsRewrite);
        int32_t error = -1;
        ExpectSamePoints(*Load(kTrackPath, error), *track);
        EXPECT_EQ(error, ErrNone);
    }
}

TEST_F(TrackTest, ANewRecordingKeepsTheLastOne)
{
    RecordLastRecording();
    const std::string old = ReadFile("Tracks/Track.trk");

    auto second = std::make_unique<CNavTrack>(CNavTrack::WriteFile::Yes);
    second->SetPath(CStr(kTrackPath.c_str()));
    int32_t error = -1;
    second->AddTrackPoint(second->Recorder(), kRecordingT0 + 1.0, Near(0, 0), error);
    EXPECT_EQ(ReadFile("Tracks/Track.trk"), old);   // one fix: nothing written yet
    second->AddTrackPoint(second->Recorder(), kRecordingT0 + 1.0 + 10 * kSecond, Near(0, 100), error);
    EXPECT_EQ(error, ErrNone);
    // The old recording moved to the name of its start (UTC without an
    // offset source): 2024-05-17 12.00.00.
    EXPECT_EQ(ReadFile("Tracks/2024-05-17 12.00.00.trk"), old);
    EXPECT_NE(ReadFile("Tracks/Track.trk"), old);
}

// Files in the "Tracks" folder, by name.
std::vector<std::string> TrackFolderNames(const TempDeviceRoot& device)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(device.Host("Tracks")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A new time base starts a recording to a file again with the fixes that
// showed it, once they are enough in a row: a jump of the GPS date (a
// receiver years off, a week rollover, a clock that was set) at the fix
// that confirms it, a step back of the GPS clock by half a minute to half a
// day (a receiver that corrected its clock, a looping log) at the third.
// The points so far stay in their file under its dated name and go to the
// owner to be shown; a track in memory (a download) leaves the new time
// base's fixes out. Each is logged once; jitter is not.
TEST_F(TrackTest, ANewTimeBaseRestartsTheRecordingAndIsLogged)
{
    enum class Outcome { Restart, LeftOut, Jitter };
    struct Row {
        const char* name;
        double jumpSeconds;          // from the last point
        CNavTrack::WriteFile file;
        Outcome outcome;
        const char* logged;          // "the GPS time <logged>"; null: nothing
        size_t restartsAtFix;        // of the fixes from the jumped one on, 1-based
    };
    const Row rows[] = {
        {"log_years_back", -2000.0 * 86400.0, CNavTrack::WriteFile::Yes, Outcome::Restart, "jumped", 2},
        {"week_rollover_back", -7168.0 * 86400.0, CNavTrack::WriteFile::Yes, Outcome::Restart, "jumped", 2},
        {"clock_set_200_days_on", 200.0 * 86400.0, CNavTrack::WriteFile::Yes, Outcome::Restart, "jumped", 2},
        {"a_day_back", -86400.0, CNavTrack::WriteFile::Yes, Outcome::Restart, "jumped", 2},
        {"eleven_hours_back", -11.0 * 3600.0, CNavTrack::WriteFile::Yes, Outcome::Restart, "went back", 3},
        {"an_hour_back_a_corrected_clock", -3600.0, CNavTrack::WriteFile::Yes, Outcome::Restart, "went back", 3},
        {"two_minutes_back_a_looping_log", -141.0, CNavTrack::WriteFile::Yes, Outcome::Restart, "went back", 3},
        {"a_minute_back", -59.0, CNavTrack::WriteFile::Yes, Outcome::Restart, "went back", 3},
        // Less than half a minute (as the 18 s leap-second correction of a
        // receiver that has not yet received the UTC offset): the three
        // fixes, all before the last point, wait for the time to pass it.
        {"25_seconds_back_is_jitter", -25.0, CNavTrack::WriteFile::Yes, Outcome::Jitter, nullptr, 0},
        {"download_years_back", -2000.0 * 86400.0, CNavTrack::WriteFile::No, Outcome::LeftOut, "jumped", 0},
        {"download_an_hour_back", -3600.0, CNavTrack::WriteFile::No, Outcome::LeftOut, "went back", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_library.Device().Host("Tracks"));
        m_library.Device().MakeFolder("Tracks");
        CapturedLog log;
        auto track = Recording(row.file);
        std::vector<std::unique_ptr<CNavTrack>> ended;
        auto keep = [&](std::unique_ptr<CNavTrack> part) { ended.push_back(std::move(part)); };
        track->OnPartEnded = CNavTrack::PartEndedCallback::To(keep);
        Fix(*track, 0, Near(0, 0));
        Fix(*track, 10, Near(100, 0));
        Fix(*track, 20, Near(100, 100));           // a turn: a new point
        ASSERT_EQ(track->Count(), 3);
        const double jumped = 20.0 + row.jumpSeconds;
        for (size_t fix = 1; fix <= 3; ++fix) {
            SCOPED_TRACE(fix);
            // North at 10 m/s from the jumped fix on.
            EXPECT_EQ(Fix(*track, jumped + 10.0 * (fix - 1), Near(100 + 100.0 * fix, 100)), ErrNone);
            EXPECT_EQ(ended.size(), row.restartsAtFix != 0 && fix >= row.restartsAtFix ? 1U : 0U);
        }
        const size_t wentBack = log.LinesWith("the GPS time went back").size();
        const size_t jumpedLines = log.LinesWith("the GPS time jumped").size();
        EXPECT_EQ(wentBack + jumpedLines, row.logged ? 1U : 0U) << "once";
        if (row.logged) {
            EXPECT_EQ(log.LinesWith(std::string("the GPS time ") + row.logged).size(), 1U);
        }
        if (row.outcome != Outcome::Restart) {
            EXPECT_EQ(track->Count(), 3) << "the fixes after it are left out";
            EXPECT_LE(TrackFolderNames(m_library.Device()).size(), 1U) << "no file more";
            if (row.outcome == Outcome::LeftOut && wentBack > 0) {
                const std::string line = log.LinesWith("went back")[0];
                EXPECT_NE(line.find("left out until it passes 2024-05-17 12:00:20"), std::string::npos) << line;
            }
            continue;
        }
        ASSERT_EQ(track->Count(), 2) << "the recording began again at the jumped fix";
        EXPECT_NEAR(track->Point(0).time, kRecordingT0 + jumped * kSecond, 1e-7);
        EXPECT_EQ(track->Path(), CStr(kTrackPath.c_str()));
        int32_t error = -1;
        const auto current = Load(kTrackPath, error);
        EXPECT_EQ(error, ErrNone);
        EXPECT_EQ(current->Count(), 2);
        // The recording before the jump, under the name of its start (UTC),
        // in memory for the chart and on storage.
        ASSERT_EQ(ended.size(), 1U);
        EXPECT_EQ(ended[0]->Path(), CStr("\\Tracks\\2024-05-17 12.00.00.trk"));
        EXPECT_EQ(ended[0]->Name(), CStr("2024-05-17 12.00.00"));
        EXPECT_EQ(ended[0]->Recorder(), nullptr) << "it records no more";
        EXPECT_EQ(ended[0]->Count(), 3);
        const auto before = Load("\\Tracks\\2024-05-17 12.00.00.trk", error);
        EXPECT_EQ(error, ErrNone);
        EXPECT_EQ(before->Count(), 3);
        EXPECT_EQ(TrackFolderNames(m_library.Device()),
                  (std::vector<std::string>{"2024-05-17 12.00.00.trk", "Track.trk"}));
        const std::vector<std::string> lines = log.LinesWith(std::string("the GPS time ") + row.logged);
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_NE(lines[0].find("2024-05-17 12.00.00.trk"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("recording starts again"), std::string::npos) << lines[0];
    }
}

// A fix of another date between fixes that go on as before is a glitch of
// the receiver: it starts nothing and the recording keeps every other fix.
TEST_F(TrackTest, ALoneFixOfAnotherDateIsLeftOut)
{
    CapturedLog log;
    auto track = Recording();
    Fix(*track, 0, Near(0, 0));
    Fix(*track, 10, Near(100, 0));
    Fix(*track, 20, Near(100, 100));
    Fix(*track, 30 - 7168.0 * 86400.0, Near(100, 200));   // one fix 1024 weeks back
    Fix(*track, 40, Near(200, 200));
    Fix(*track, 50, Near(200, 300));
    EXPECT_EQ(track->Count(), 5);
    EXPECT_TRUE(log.LinesWith("jumped").empty());
    EXPECT_EQ(TrackFolderNames(m_library.Device()), std::vector<std::string>{"Track.trk"});
}

// Whatever the receiver's times do, for an hour of the handheld's clock at
// a fix a second, the recording makes at most one file more every ten
// minutes and logs each restart once; steps back that are not three fixes
// in a row make no file.
TEST_F(TrackTest, ReceiverTimesMakeABoundedNumberOfFilesAnHour)
{
    constexpr double kDay = 86400.0;
    struct Row {
        const char* name;
        double (*time)(int fix);     // receiver seconds from the start, for fix n
        size_t files;                // in the folder after the hour
    };
    const Row rows[] = {
        // A log of 2 min 21 s replayed again and again: every loop a new
        // time base, taken once in ten minutes.
        {"looping_2_min_21_s", [](int n) { return static_cast<double>(n % 141); }, 7},
        {"looping_11_hours_at_a_fix_a_minute", [](int n) { return (n % 660) * 60.0; }, 6},
        {"pairs_of_fixes_an_hour_apart", [](int n) { return n - (n / 2 % 2) * 3600.0; }, 1},
        {"triples_of_fixes_an_hour_apart", [](int n) { return n - (n / 3 % 2) * 3600.0; }, 7},
        {"every_other_fix_years_back", [](int n) { return n - (n % 2) * 2000.0 * kDay; }, 1},
        {"pairs_of_fixes_years_apart", [](int n) { return n - (n / 2 % 2) * 2000.0 * kDay; }, 7},
        {"looping_2_days_at_a_fix_in_10_minutes", [](int n) { return (n % 288) * 600.0; }, 7},
        {"one_week_rollover", [](int n) { return n < 1800 ? n : n - 7168.0 * kDay; }, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_library.Device().Host("Tracks"));
        m_library.Device().MakeFolder("Tracks");
        FakeTimeSource clock;
        CapturedLog log;
        auto track = Recording();
        for (int n = 0; n < 3600; ++n) {
            // A boat going north at 5 m/s, zigzagging so that fixes make points.
            Fix(*track, row.time(n), Near(5.0 * n, (n % 2) * 20.0));
            clock.Advance(1000);
        }
        const std::vector<std::string> files = TrackFolderNames(m_library.Device());
        EXPECT_EQ(files.size(), row.files);
        EXPECT_LE(files.size(), 7U) << "one file and one more in each ten minutes";
        EXPECT_EQ(log.LinesWith("recording starts again").size(), row.files - 1) << "each restart said once";
        EXPECT_LE(log.Lines().size(), 3 * row.files) << "no line per fix";
    }
}

int32_t OffsetOfOneHour()
{
    return 60;
}

TEST_F(TrackTest, TheContinuationAt12500Points)
{
    SetTrackTimeOffsetSource(&OffsetOfOneHour);
    // The continuation's name is taken: " (1)".
    MakeFile("Tracks/2024-05-17 15.46.40.trk", "taken");
    auto track = Recording(CNavTrack::WriteFile::No);
    double north = 0.0;
    // Half a second into each second, so that the dated name (whole seconds)
    // does not depend on the last bit of the time.
    for (int i = 0; i < CNavTrack::kSplitCount - 1; ++i) Fix(*track, i + 0.5, Zigzag(i, north));
    ASSERT_EQ(track->Count(), CNavTrack::kSplitCount - 1);
    // From here the file is written: the whole track, then appends.
    int32_t error = -1;
    track->SaveToFile(CStr(kTrackPath.c_str()), error);
    ASSERT_EQ(error, ErrNone);
    track->Recorder()->writeFile = true;
    std::vector<CTrackPoint> before(track->Points().begin(), track->Points().end());
    const int i = CNavTrack::kSplitCount - 1;
    EXPECT_EQ(Fix(*track, i + 0.5, Zigzag(i, north)), ErrNone);
    before.push_back(track->Points().Last());

    // 10,001 points stay in the old file; 2,500 continue, from distance 0.
    EXPECT_EQ(track->Count(), 2500);
    EXPECT_EQ(track->Point(0).distance, 0u);
    EXPECT_EQ(track->Name().View(), "2024-05-17 15.46.40 (1)");   // 10,000 s after 12:00 UTC, one hour ahead
    EXPECT_EQ(track->Path().View(), "\\Tracks\\2024-05-17 15.46.40 (1).trk");
    auto old = Load(kTrackPath, error);
    EXPECT_EQ(error, ErrNone);
    ASSERT_EQ(old->Count(), CNavTrack::kSplitKeep);
    auto continuation = Load(track->Path().Text(), error);
    EXPECT_EQ(error, ErrNone);
    ASSERT_EQ(continuation->Count(), 2500);
    EXPECT_EQ(continuation->Point(0).latitude, old->Point(CNavTrack::kSplitKeep - 1).latitude);
    for (int32_t k = 0; k < 2500; k += 499) {
        SCOPED_TRACE(k);
        EXPECT_EQ(continuation->Point(k).latitude, before[10000 + k].latitude);
        EXPECT_EQ(continuation->Point(k).distance, before[10000 + k].distance - before[10000].distance);
    }
    // Recording goes on in the new file.
    EXPECT_EQ(Fix(*track, i + 1.5, Zigzag(i + 1, north)), ErrNone);
    EXPECT_EQ(Load(track->Path().Text(), error)->Count(), 2501);
    SetTrackTimeOffsetSource(nullptr);
}

// ---- catching up after a long refusal ----

// Every time a track file at any name in the "Tracks" folder holds, sorted.
std::vector<double> StoredTimes(const TempDeviceRoot& device)
{
    std::vector<double> times;
    for (const auto& entry : std::filesystem::directory_iterator(device.Host("Tracks"))) {
        CNavTrack file(CNavTrack::WriteFile::No);
        int32_t error = -1;
        file.LoadFile(CStr(("\\Tracks\\" + entry.path().filename().string()).c_str()), error);
        for (const CTrackPoint& point : file.Points()) times.push_back(point.time);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

// The longest time between two stored points, seconds.
double LongestGapSeconds(const std::vector<double>& times)
{
    double longest = 0.0;
    for (size_t k = 1; k < times.size(); ++k) longest = std::max(longest, (times[k] - times[k - 1]) / kSecond);
    return longest;
}

// A recording one fix a second on the fake clock, every fix a new point,
// with the peak of the memory its points take.
class CatchUpVoyage {
public:
    CatchUpVoyage(FakeTimeSource& clock, std::unique_ptr<CNavTrack> track) : m_clock(clock), m_track(std::move(track)) {}
    CNavTrack& Track() { return *m_track; }
    int Fixes() const { return m_fix; }
    size_t PeakBytes() const { return m_peakBytes; }
    void Sail(int fixes)
    {
        for (const int end = m_fix + fixes; m_fix < end; ++m_fix) {
            Fix(*m_track, m_fix, Zigzag(m_fix, m_north));
            m_clock.Advance(1000);
            m_peakBytes = std::max(m_peakBytes, m_track->Points().Capacity() * sizeof(CTrackPoint));
        }
    }
    // Up to the time the next try at the file is due.
    void WaitForTheNextTry() { m_clock.Advance(kTrackWriteRetryMs); }
    // On until the file holds every point (at most a minute).
    void SailUntilWritten()
    {
        for (int fixes = 0; fixes < 60 && m_track->Recorder()->fileNeedsRewrite; ++fixes) Sail(1);
    }

private:
    FakeTimeSource& m_clock;
    std::unique_ptr<CNavTrack> m_track;
    int m_fix = 0;
    double m_north = 0.0;
    size_t m_peakBytes = 0;
};

// With the bound lowered to 100: the card refuses 150 points, takes one
// catch-up, and refuses again. The recording stays within the bound, lets
// points go at the bound a few times (not at every fix, which thinned the
// same few points again and again), and keeps the path: once there is room
// its files hold the voyage without a long gap.
TEST_F(TrackTest, CatchingUpAfterALongRefusalKeepsTheBoundAndThePath)
{
    constexpr int32_t kBound = 100;
    FakeTimeSource clock;
    CapturedLog log;
    CatchUpVoyage voyage(clock, Recording());
    voyage.Track().Recorder()->mostUnwrittenPoints = kBound;
    voyage.Sail(10);
    {
        ScopedFileFaults faults(ScopedFileFaults::RefusedWrites(platform::kErrorDiskFull));
        voyage.Sail(150);
    }
    voyage.SailUntilWritten();
    ASSERT_FALSE(voyage.Track().Recorder()->fileNeedsRewrite) << "the card took the catch-up";
    {
        ScopedFileFaults faults(ScopedFileFaults::RefusedWrites(platform::kErrorDiskFull));
        voyage.Sail(150);
    }
    EXPECT_LE(voyage.PeakBytes(), kBound * sizeof(CTrackPoint) * 5 / 4) << "within the bound";
    voyage.SailUntilWritten();
    ASSERT_FALSE(voyage.Track().Recorder()->fileNeedsRewrite) << "room again";
    EXPECT_LE(log.WarningsWith("let go").size(), 6U) << "at the bound, not at every fix";
    const std::vector<double> times = StoredTimes(m_library.Device());
    ASSERT_FALSE(times.empty());
    EXPECT_NEAR(times.front(), kRecordingT0, 1e-9);
    EXPECT_NEAR(times.back(), kRecordingT0 + (voyage.Fixes() - 1) * kSecond, 1e-9);
    EXPECT_LE(LongestGapSeconds(times), 8.0) << "thinned, not cut";
}

// A recording of 12,400 points whose card refuses for 300 fixes, then takes
// exactly the catch-up and refuses again: the file keeps what it caught up
// (no continuation of thousands of points to write again), the recording
// goes on in a new file from its last points, and while the card refuses,
// it is tried at the paced retries only, not at every fix.
TEST_F(TrackTest, ACatchUpPastTheContinuationWritesNoLargeContinuationAndStaysPaced)
{
    FakeTimeSource clock;
    auto recording = Recording(CNavTrack::WriteFile::No);
    CatchUpVoyage voyage(clock, std::move(recording));
    voyage.Sail(12400);
    int32_t error = -1;
    voyage.Track().SaveToFile(CStr(kTrackPath.c_str()), error);
    ASSERT_EQ(error, ErrNone);
    voyage.Track().Recorder()->writeFile = true;
    voyage.Track().Recorder()->fileMade = true;
    voyage.Track().Recorder()->pointsInFile = voyage.Track().Count() - 1;
    voyage.Track().Recorder()->fileLast = voyage.Track().Points().Last();
    {
        ScopedFileFaults faults(ScopedFileFaults::RefusedWrites(platform::kErrorDiskFull));
        voyage.Sail(300);
    }
    voyage.WaitForTheNextTry();
    voyage.Sail(1);
    EXPECT_LE(voyage.Track().Count(), 3) << "the caught-up points left memory";
    EXPECT_NE(voyage.Track().Path(), CStr(kTrackPath.c_str())) << "the recording goes on in a new file";
    int32_t loadError = -1;
    EXPECT_EQ(Load(kTrackPath, loadError)->Count(), 12701) << "the file keeps them all";
    EXPECT_EQ(loadError, ErrNone);
    CapturedLog log;
    ScopedFileFaults faults(ScopedFileFaults::RefusedWrites(platform::kErrorDiskFull));
    voyage.Sail(100);
    EXPECT_LE(faults.Requests(platform::FileOperation::Write).size(), 100U / (kTrackWriteRetryMs / 1000) + 2)
        << "paced";
    EXPECT_LE(log.Lines().size(), 2U) << "no line per try";
}

// The figures of a long refusal, printed for the record: a voyage at one
// fix a second (every fix a point) whose card already holds 12,000 points
// refuses for ten minutes, then has room for only half of the catch-up
// (the bytes of half the missing points' records) for ten more, then room
// again. Nothing is lost, no stored stretch has a gap, and the memory held
// stays far below the bound; on the card half the catch-up is in before
// the room returns.
TEST_F(TrackTest, FiguresOfATenMinuteRefusalAndACardWithRoomForHalfTheCatchUp)
{
    constexpr int kRefusedFixes = 600;
    constexpr int64_t kRecordBytes = 8;   // a record of one second's move
    FakeTimeSource clock;
    CatchUpVoyage voyage(clock, Recording(CNavTrack::WriteFile::No));
    voyage.Sail(12000);
    int32_t error = -1;
    voyage.Track().SaveToFile(CStr(kTrackPath.c_str()), error);
    ASSERT_EQ(error, ErrNone);
    CNavTrackRecorder& recorder = *voyage.Track().Recorder();
    recorder.writeFile = true;
    recorder.fileMade = true;
    recorder.pointsInFile = voyage.Track().Count() - 1;
    recorder.fileLast = voyage.Track().Points().Last();
    {
        ScopedFileFaults faults(ScopedFileFaults::RefusedWrites(platform::kErrorDiskFull));
        voyage.Sail(kRefusedFixes);
    }
    int64_t room = kRefusedFixes * kRecordBytes / 2;
    size_t storedWithHalfTheRoom = 0;
    {
        ScopedFileFaults faults([&](platform::FileOperation operation, uint32_t requested, int,
                                    platform::FileFault& fault) {
            if (operation != platform::FileOperation::Write) return false;
            if (requested <= room) {
                room -= requested;
                return false;
            }
            fault.error = platform::kErrorDiskFull;
            return true;
        });
        voyage.Sail(kRefusedFixes);
        storedWithHalfTheRoom = StoredTimes(m_library.Device()).size();
    }
    voyage.SailUntilWritten();
    ASSERT_FALSE(voyage.Track().Recorder()->fileNeedsRewrite);

    const std::vector<double> times = StoredTimes(m_library.Device());
    int lost = 0;
    for (int fix = 0; fix < voyage.Fixes(); ++fix) {
        const double time = kRecordingT0 + fix * kSecond;
        // Stored times are on the file's 5 ms grid.
        const auto at = std::lower_bound(times.begin(), times.end(), time - 0.1 * kSecond);
        if (at == times.end() || *at > time + 0.1 * kSecond) ++lost;
    }
    std::printf("ten minutes refused, ten with room for half the catch-up: %d points lost, longest gap %.0f s, "
                "peak memory of the points %zu bytes, %zu of %d points on the card before the room returned\n",
                lost, LongestGapSeconds(times), voyage.PeakBytes(), storedWithHalfTheRoom, 12000 + 2 * kRefusedFixes);
    EXPECT_EQ(lost, 0);
    EXPECT_LE(LongestGapSeconds(times), 1.001);
    EXPECT_LE(voyage.PeakBytes(), kMostUnwrittenTrackPoints * sizeof(CTrackPoint));
    EXPECT_GE(storedWithHalfTheRoom, 12000U + kRefusedFixes / 3) << "a good part of the catch-up";
}

// ---- children killed while they record ----

int g_killAtOperation = -1;
int g_operations = 0;

bool KillAtOperation(void*, platform::FileOperation, platform::FileHandle, uint32_t, platform::FileFault&)
{
    if (++g_operations == g_killAtOperation) raise(SIGKILL);
    return false;
}

// Runs `record` in a child that kills itself before its n-th file operation.
void RunKilledChild(int killAt, const std::function<void()>& record)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        g_operations = 0;
        g_killAtOperation = killAt;
        platform::SetFileFaultHook(&KillAtOperation, nullptr);
        record();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
}

void ExpectPrefixOf(const CNavTrack& loaded, const std::vector<CTrackPoint>& reference, int32_t offset)
{
    ASSERT_LE(loaded.Count() - 1, static_cast<int32_t>(reference.size()) - offset);
    // Every point but the last is final once written; the last may have moved.
    for (int32_t i = 0; i + 1 < loaded.Count(); ++i) {
        EXPECT_EQ(loaded.Point(i).latitude, reference[offset + i].latitude) << i;
        EXPECT_EQ(loaded.Point(i).distance, reference[offset + i].distance - reference[offset].distance) << i;
    }
}

// A date jump after the continuation at 12,500 points (a week rollover
// hours into a voyage): the continuation keeps its points under its dated
// name, the first 10,001 points go to theirs, and the recording begins
// again in "Track.trk".
TEST_F(TrackTest, ADateJumpAfterTheContinuationGoesBackToTheRecordingsOwnFile)
{
    auto track = Recording(CNavTrack::WriteFile::No);
    std::vector<std::unique_ptr<CNavTrack>> ended;
    auto keep = [&](std::unique_ptr<CNavTrack> part) { ended.push_back(std::move(part)); };
    track->OnPartEnded = CNavTrack::PartEndedCallback::To(keep);
    double north = 0.0;
    for (int i = 0; i < CNavTrack::kSplitCount - 1; ++i) Fix(*track, i + 0.5, Zigzag(i, north));
    int32_t error = -1;
    track->SaveToFile(CStr(kTrackPath.c_str()), error);
    ASSERT_EQ(error, ErrNone);
    track->Recorder()->writeFile = true;
    const int split = CNavTrack::kSplitCount - 1;
    Fix(*track, split + 0.5, Zigzag(split, north));
    const CStr continuation = track->Path();
    ASSERT_EQ(continuation.View(), "\\Tracks\\2024-05-17 14.46.40.trk");

    const double rollover = split + 1.5 - 7168.0 * 86400.0;
    Fix(*track, rollover, Near(0, 0));
    Fix(*track, rollover + 1, Near(0, 5));
    ASSERT_EQ(ended.size(), 1U);
    EXPECT_EQ(ended[0]->Path(), continuation);
    EXPECT_EQ(ended[0]->Count(), 2500);
    EXPECT_EQ(track->Path(), CStr(kTrackPath.c_str()));
    EXPECT_EQ(track->Count(), 2);
    EXPECT_EQ(TrackFolderNames(m_library.Device()),
              (std::vector<std::string>{"2024-05-17 12.00.00.trk", "2024-05-17 14.46.40.trk", "Track.trk"}));
    const std::pair<const char*, int32_t> files[] = {{"\\Tracks\\2024-05-17 12.00.00.trk", CNavTrack::kSplitKeep},
                                                     {"\\Tracks\\2024-05-17 14.46.40.trk", 2500},
                                                     {"\\Tracks\\Track.trk", 2}};
    for (const auto& [path, count] : files) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Load(path, error)->Count(), count);
        EXPECT_EQ(error, ErrNone);
    }
}

// A writer killed between its last write and its rename leaves a whole
// hidden temporary file, and the name it was to replace empty (the create
// makes it at its open) or missing. The start puts a whole one in place of
// such a name, removes the others and every empty track file; a good file
// at the name is never replaced.
TEST_F(TrackTest, TheStartPutsAWholeFileOfAKilledWriteInPlace)
{
    auto whole = Recording();
    Fix(*whole, 0, Near(0, 0));
    Fix(*whole, 10, Near(0, 100));
    const std::string wholeBytes = ReadFile("Tracks/Track.trk");
    const std::string earlier = wholeBytes.substr(0, wholeBytes.size() - 3) + "old";   // any other bytes
    struct Row {
        const char* name;
        const char* target;        // null: no file at the name
        const char* temp;          // the temporary file's contents
        const char* after;         // Track.trk afterwards; null: none
    };
    const Row rows[] = {
        {"killed_after_the_last_recording_moved_aside", "", "whole", "whole"},
        {"killed_before_the_empty_name_was_made", nullptr, "whole", "whole"},
        {"a_good_file_is_kept", "earlier", "whole", "earlier"},
        {"a_cut_file_goes_with_the_empty_name", "", "cut", nullptr},
        {"an_empty_name_alone_goes", "", nullptr, nullptr},
    };
    const auto bytesOf = [&](const char* which) {
        const std::string name = which;
        return name == "whole" ? wholeBytes : name == "earlier" ? earlier : name == "cut" ? wholeBytes.substr(0, 40)
                                                                                            : std::string();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_library.Device().Host("Tracks"));
        m_library.Device().MakeFolder("Tracks");
        MakeFile("Tracks/2024-05-17 11.00.00.trk", earlier);
        if (row.target != nullptr) MakeFile("Tracks/Track.trk", bytesOf(row.target));
        if (row.temp != nullptr) MakeFile("Tracks/.Track.trk.K1l2M3", bytesOf(row.temp));
        CapturedLog log;
        EXPECT_EQ(platform::RecoverStaleReplaceTemps("\\Tracks", ".trk", &IsWholeTrackFile),
                  row.after != nullptr && std::string(row.after) == "whole" ? 1 : 0);
        const std::vector<std::string> expected =
            row.after != nullptr ? std::vector<std::string>{"2024-05-17 11.00.00.trk", "Track.trk"}
                                 : std::vector<std::string>{"2024-05-17 11.00.00.trk"};
        EXPECT_EQ(TrackFolderNames(m_library.Device()), expected) << "no hidden or empty file is left";
        EXPECT_EQ(ReadFile("Tracks/2024-05-17 11.00.00.trk"), earlier);
        if (row.after == nullptr) continue;
        EXPECT_EQ(ReadFile("Tracks/Track.trk"), bytesOf(row.after));
        if (std::string(row.after) != "whole") continue;
        EXPECT_EQ(log.WarningsWith("put the whole temporary file of an interrupted write in place").size(), 1U);
        int32_t error = -1;
        ExpectSamePoints(*Load(kTrackPath, error), *whole);
        EXPECT_EQ(error, ErrNone);
    }
}

void KillBeforeTheRename(void*, platform::ReplaceStage stage, const std::string&)
{
    if (stage == platform::ReplaceStage::TempSynced) raise(SIGKILL);
}

bool KillAtTheFirstWrite(void*, platform::FileOperation operation, platform::FileHandle, uint32_t,
                         platform::FileFault&)
{
    if (operation == platform::FileOperation::Write) raise(SIGKILL);
    return false;
}

// The kill itself: a new recording moves the last one aside and is killed
// while it makes its first file: once the file is whole in the temporary
// file (after its sync, before the rename), or at its first write. The
// start after it finds the last recording under its dated name, and the new
// one's two points at Track.trk, or no Track.trk at all (never an empty one)
// when its file was not whole yet.
TEST_F(TrackTest, AStartAfterAKillAsANewRecordingBeginsKeepsItsPoints)
{
    auto reference = Recording(CNavTrack::WriteFile::No);
    Fix(*reference, 3600, Near(0, 0));
    Fix(*reference, 3610, Near(0, 100));
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "killed before the rename" : "killed at the first write");
        std::filesystem::remove_all(m_library.Device().Host("Tracks"));
        m_library.Device().MakeFolder("Tracks");
        RecordLastRecording();
        const std::string last = ReadFile("Tracks/Track.trk");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (whole) platform::SetReplaceStageHook(&KillBeforeTheRename, nullptr);
            else platform::SetFileFaultHook(&KillAtTheFirstWrite, nullptr);
            auto track = Recording();
            Fix(*track, 3600, Near(0, 0));
            Fix(*track, 3610, Near(0, 100));
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(ReadFile("Tracks/Track.trk"), "") << "the name the create made";
        EXPECT_EQ(TrackFolderNames(m_library.Device()).size(), 3U) << "and a hidden temporary file";

        EXPECT_EQ(platform::RecoverStaleReplaceTemps("\\Tracks", ".trk", &IsWholeTrackFile), whole ? 1 : 0);
        EXPECT_EQ(ReadFile("Tracks/2024-05-17 12.00.00.trk"), last) << "the last recording kept";
        if (!whole) {
            EXPECT_EQ(TrackFolderNames(m_library.Device()), std::vector<std::string>{"2024-05-17 12.00.00.trk"});
            continue;
        }
        EXPECT_EQ(TrackFolderNames(m_library.Device()),
                  (std::vector<std::string>{"2024-05-17 12.00.00.trk", "Track.trk"}));
        int32_t error = -1;
        ExpectSamePoints(*Load(kTrackPath, error), *reference);
        EXPECT_EQ(error, ErrNone);
    }
}

// A folder that cannot be written (a read-only card) is logged as such when
// the last recording cannot be moved aside, not as a rename that failed.
TEST_F(TrackTest, AFolderThatCannotBeWrittenIsLoggedAsSuch)
{
    RecordLastRecording();
    CapturedLog log;
    ScopedFileFaults faults([](platform::FileOperation operation, uint32_t, int, platform::FileFault& fault) {
        if (operation != platform::FileOperation::Move && operation != platform::FileOperation::Write) return false;
        fault.error = platform::kErrorWriteProtect;
        return true;
    });
    auto second = Recording();
    Fix(*second, 3600, Near(0, 0));
    EXPECT_EQ(Fix(*second, 3610, Near(0, 100)), ErrWriteProtected);
    const std::vector<std::string> lines = log.WarningsWith("not written");
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("not written: its folder cannot be written (Media is write-protected)"), std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[0].find("rename"), std::string::npos) << lines[0];
}

TEST_F(TrackTest, AChildKilledDuringAppendsLeavesEveryEarlierPoint)
{
    // The reference: the same fixes without a file.
    const auto fixes = [](CNavTrack& track) {
        double north = 0.0;
        for (int i = 0; i < 60; ++i) {
            if (i % 5 == 4) {
                Fix(track, i, Near(north, 0.5));   // a small move that only shifts the last point
            } else {
                Fix(track, i, Zigzag(i, north));
            }
        }
    };
    auto reference = Recording(CNavTrack::WriteFile::No);
    fixes(*reference);
    const std::vector<CTrackPoint> points(reference->Points().begin(), reference->Points().end());

    std::mt19937 random(99);
    for (int round = 0; round < 12; ++round) {
        const int killAt = 1 + static_cast<int>(random() % 400);
        SCOPED_TRACE(killAt);
        std::filesystem::remove(m_library.Device().Host("Tracks/Track.trk"));
        RunKilledChild(killAt, [&] {
            auto track = Recording();
            fixes(*track);
        });
        // Killed before the second point: no file, or the empty name the
        // replacing create makes at its open (no point was in a file yet).
        if (!Exists("Tracks/Track.trk") || ReadFile("Tracks/Track.trk").empty()) continue;
        int32_t error = -1;
        auto loaded = Load(kTrackPath, error);
        EXPECT_EQ(error, ErrNone);
        EXPECT_GE(loaded->Count(), 2);
        ExpectPrefixOf(*loaded, points, 0);
    }
}

TEST_F(TrackTest, AChildKilledDuringTheSplitLosesNoPoint)
{
    // Up to just before the split without a file, then the file.
    auto track = Recording(CNavTrack::WriteFile::No);
    double north = 0.0;
    for (int i = 0; i < CNavTrack::kSplitCount - 3; ++i) Fix(*track, i, Zigzag(i, north));
    int32_t error = -1;
    track->SaveToFile(CStr(kTrackPath.c_str()), error);
    ASSERT_EQ(error, ErrNone);
    const std::string saved = ReadFile("Tracks/Track.trk");
    track->Recorder()->writeFile = true;

    // The reference for the points after the split.
    std::vector<CTrackPoint> points(track->Points().begin(), track->Points().end());
    {
        double n = north;
        CNavTrack copy(CNavTrack::WriteFile::No);
        for (const CTrackPoint& p : points) copy.AppendPoint(p);
        *copy.Recorder() = *track->Recorder();
        copy.Recorder()->writeFile = false;
        for (int i = CNavTrack::kSplitCount - 3; i < CNavTrack::kSplitCount + 3; ++i) Fix(copy, i, Zigzag(i, n));
        points.assign(copy.Points().begin(), copy.Points().end());
    }

    for (int killAt = 1; killAt < 60; killAt += 4) {
        SCOPED_TRACE(killAt);
        MakeFile("Tracks/Track.trk", saved);
        for (const auto& entry : std::filesystem::directory_iterator(m_library.Device().Host("Tracks")))
            if (entry.path().filename() != "Track.trk") std::filesystem::remove(entry.path());
        RunKilledChild(killAt, [&] {
            double n = north;
            for (int i = CNavTrack::kSplitCount - 3; i < CNavTrack::kSplitCount + 3; ++i) Fix(*track, i, Zigzag(i, n));
        });
        auto old = Load(kTrackPath, error);
        EXPECT_EQ(error, ErrNone);
        ExpectPrefixOf(*old, points, 0);
        // Either the old file still holds everything written, or it was cut
        // to 10,001 points after the continuation was complete.
        int32_t continued = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_library.Device().Host("Tracks"))) {
            const std::string name = entry.path().filename().string();
            // Hidden: a replacement that never completed; empty: the name a
            // replacing create makes at its open (the old file still holds
            // every point then).
            if (name == "Track.trk" || name[0] == '.' || std::filesystem::file_size(entry.path()) == 0) continue;
            auto next = Load("\\Tracks\\" + name, error);
            EXPECT_EQ(error, ErrNone) << name;
            ExpectPrefixOf(*next, points, CNavTrack::kSplitFirstCarried);
            continued = next->Count();
        }
        if (old->Count() == CNavTrack::kSplitKeep) EXPECT_GE(continued, 2500);
        else EXPECT_GE(old->Count(), CNavTrack::kSplitCount - 3);
    }
}

} // namespace
