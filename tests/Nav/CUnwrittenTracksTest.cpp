// Finished recordings that wait for room: written when the card takes them
// (a waiting one gives its path up to the next recording first), and kept
// within their bound of points by thinning, the oldest first.
#include "QvLibC/Nav/QvUnwrittenTracks.h"

#include "tests/Nav/TrackTestSupport.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedFileFaults.h"

#include <memory>
#include <string>

namespace {

constexpr double kWaitingT0 = 45429.5;     // 2024-05-17 12:00:00 UTC
constexpr double kWaitingSecond = 1.0 / 86400.0;
const std::string kWaitingPath = "\\Tracks\\Track.trk";

// `fixes` fixes one a second from `start` seconds on, alternating 1 and
// 3 m/s north (every fix a new point), into a recording at Track.trk.
void Sail(CNavTrack& track, int start, int fixes)
{
    for (int i = start; i < start + fixes; ++i) {
        const double north = 2.0 * i + (i % 2 == 0 ? 0.0 : 1.0);
        const double latitude = 0.5 + north / 6378137.0;
        int32_t error = ErrNone;
        track.AddTrackPoint(track.Recorder(), kWaitingT0 + i * kWaitingSecond, CGeoPos{latitude, 0.1}, error);
    }
}

std::unique_ptr<CNavTrack> NewRecording()
{
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::Yes);
    track->SetPath(CStr(kWaitingPath.c_str()));
    return track;
}

// Every write fails while it lives: a full card.
ScopedFileFaults::Rule FullCard()
{
    return [](platform::FileOperation operation, uint32_t, int, platform::FileFault& fault) {
        if (operation != platform::FileOperation::Write) return false;
        fault.error = platform::kErrorDiskFull;
        return true;
    };
}

class CUnwrittenTracksTest : public TrackTest {};

// The communication stops while the card is full; the card takes files again
// before or only after the next recording began.
TEST_F(CUnwrittenTracksTest, AWaitingRecordingIsWrittenWhenThereIsRoomWithoutTouchingTheNextOne)
{
    struct Row {
        const char* name;
        bool nextRecordingFirst;
        const char* writtenAt;
    };
    const Row rows[] = {
        {"room_before_the_next_recording", false, "\\Tracks\\Track.trk"},
        {"room_after_the_next_recording_began", true, "\\Tracks\\2024-05-17 12.00.00.trk"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_library.Device().Host("Tracks"));
        m_library.Device().MakeFolder("Tracks");
        CUnwrittenTracks waiting;
        auto recording = NewRecording();
        Sail(*recording, 0, 5);
        const int32_t points = [&] {
            ScopedFileFaults faults(FullCard());
            Sail(*recording, 5, 20);
            EXPECT_TRUE(recording->FileMissesChanges());
            const int32_t count = recording->Count();
            waiting.Add(std::move(recording));
            waiting.RetryWrites();
            return count;
        }();
        EXPECT_EQ(waiting.Count(), 1) << "still waiting";
        std::unique_ptr<CNavTrack> next;
        if (row.nextRecordingFirst) {
            waiting.LeavePath(CStr(kWaitingPath.c_str()));
            next = NewRecording();
            Sail(*next, 3600, 5);
        }
        waiting.RetryWrites();
        EXPECT_EQ(waiting.Count(), 0);
        int32_t error = -1;
        EXPECT_EQ(Load(row.writtenAt, error)->Count(), points) << "the whole recording";
        EXPECT_EQ(error, ErrNone);
        if (next != nullptr) {
            const auto current = Load(kWaitingPath, error);
            EXPECT_EQ(error, ErrNone);
            EXPECT_EQ(current->Count(), next->Count()) << "the next recording's file is its own";
        }
    }
}

TEST_F(CUnwrittenTracksTest, TogetherTheyKeepTheirBoundOldestThinnedFirst)
{
    constexpr int32_t kBound = 60;
    CUnwrittenTracks waiting(kBound);
    CapturedLog log;
    ScopedFileFaults faults(FullCard());
    for (int start : {0, 100, 200}) {
        auto recording = NewRecording();
        Sail(*recording, start, 30);
        waiting.Add(std::move(recording));
        EXPECT_LE(waiting.PointCount(), kBound);
    }
    EXPECT_EQ(waiting.Count(), 3) << "none given up: they could be thinned";
    EXPECT_FALSE(log.WarningsWith("let go").empty());
    EXPECT_TRUE(log.WarningsWith("given up").empty());
    // Recordings of two points cannot be thinned: past the bound the oldest goes.
    CUnwrittenTracks tiny(3);
    for (int start : {0, 100}) {
        auto recording = NewRecording();
        Sail(*recording, start, 2);
        tiny.Add(std::move(recording));
    }
    EXPECT_EQ(tiny.Count(), 1);
    EXPECT_EQ(log.WarningsWith("given up unwritten (2 points)").size(), 1U);
}

} // namespace
