// Finished recordings that wait for room: written when the card takes them
// (a waiting one gives its path up to the next recording first), and kept
// within their bound of points by thinning, the oldest first; the part of a
// recording set aside at a date jump while the card refuses it waits with
// them.
#include "QvLibC/Nav/QvUnwrittenTracks.h"

#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "tests/Nav/TrackTestSupport.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedFileFaults.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kWaitingT0 = 45429.5;     // 2024-05-17 12:00:00 UTC
constexpr double kWaitingSecond = 1.0 / 86400.0;
const std::string kWaitingPath = "\\Tracks\\Track.trk";

// `fixes` fixes one a second from `start` seconds after `t0` on,
// alternating 1 and 3 m/s north (every fix a new point), into a recording
// at Track.trk.
void Sail(CNavTrack& track, int start, int fixes, double t0 = kWaitingT0)
{
    for (int i = start; i < start + fixes; ++i) {
        const double north = 2.0 * i + (i % 2 == 0 ? 0.0 : 1.0);
        const double latitude = 0.5 + north / 6378137.0;
        int32_t error = ErrNone;
        track.AddTrackPoint(track.Recorder(), t0 + i * kWaitingSecond, CGeoPos{latitude, 0.1}, error);
    }
}

std::unique_ptr<CNavTrack> NewRecording()
{
    auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::Yes);
    track->SetPath(CStr(kWaitingPath.c_str()));
    return track;
}

// Two recordings of two points, which cannot be thinned, into `waiting`
// (while the card refuses them).
void AddTwoRecordingsOfTwoPoints(CUnwrittenTracks& waiting)
{
    for (int start : {0, 100}) {
        auto recording = NewRecording();
        Sail(*recording, start, 2);
        waiting.Add(std::move(recording));
    }
}

// Every write fails: a full card.
ScopedFileFaults::Rule FullCard() { return ScopedFileFaults::RefusedWrites(platform::kErrorDiskFull); }

// Every write fails while it lives, and so does every move of the file at
// `held` (when there is one): a read-only card. (The file is held open,
// which a move refuses.)
class ReadOnlyCard {
public:
    explicit ReadOnlyCard(const std::string& held)
        : m_faults(ScopedFileFaults::RefusedWrites(platform::kErrorWriteProtect))
    {
        int32_t error = ErrNone;
        m_holder.emplace(CStr(held.c_str()), kFileModeReadShareRead, error);
        if (error != ErrNone) m_holder.reset();
    }

private:
    ScopedFileFaults m_faults;
    std::optional<CFileStream> m_holder;
};

class CUnwrittenTracksTest : public TrackTest {
protected:
    // Up to the time the next tries at the files are due (the handheld's
    // clock, which moves only here).
    void UntilTheNextTry() { m_clock.Advance(kTrackWriteRetryMs); }

    // Files in the "Tracks" folder, by name.
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_library.Device().Host("Tracks")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    FakeTimeSource m_clock;
};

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
        UntilTheNextTry();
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

// A receiver's date jumps (a week rollover corrected underway) while the
// card refuses the recording's writes, before or after the recording made
// its file: the part before the jump cannot be written where it is set
// aside, so it waits for room as a stopped recording does, and is then
// written whole to the dated file of its start. The last recording's file
// and the next recording's "Track.trk" are left as they are; on a
// read-only card the part's file as it was when the card refused (at
// "Track.trk", which the next recording moves aside) stays beside it.
TEST_F(CUnwrittenTracksTest, APartSetAsideAtADateJumpWaitsForRoomLikeAStoppedRecording)
{
    constexpr double kVoyageT0 = kWaitingT0 + 1.0;               // 2024-05-18 12:00:00 UTC
    constexpr double kRolledBackT0 = kVoyageT0 - 7168.0;         // 1024 weeks back
    const std::string lastRecording = "2024-05-17 12.00.00.trk";
    const std::string part = "2024-05-18 12.00.00.trk";
    struct Row {
        const char* name;
        bool readOnly;          // else full: files still move
        int writtenFixes;       // of the voyage, before the card refuses
        std::vector<std::string> files;
    };
    const Row rows[] = {
        {"full_card_after_the_file_was_made", false, 3, {lastRecording, part, "Track.trk"}},
        {"read_only_card_after_the_file_was_made", true, 3,
         {lastRecording, "2024-05-18 12.00.00 (1).trk", part, "Track.trk"}},
        {"full_card_before_the_file_was_made", false, 1, {lastRecording, part, "Track.trk"}},
        {"read_only_card_before_the_file_was_made", true, 1, {lastRecording, part, "Track.trk"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_library.Device().Host("Tracks"));
        m_library.Device().MakeFolder("Tracks");
        {
            auto last = NewRecording();
            Sail(*last, 0, 4);
        }
        const std::string lastBytes = ReadFile("Tracks/Track.trk");
        CUnwrittenTracks waiting;
        auto recording = NewRecording();
        auto wait = [&](std::unique_ptr<CNavTrack> ended) { waiting.Add(std::move(ended)); };
        recording->OnPartEnded = CNavTrack::PartEndedCallback::To(wait);
        Sail(*recording, 0, row.writtenFixes, kVoyageT0);
        std::vector<CTrackPoint> beforeTheJump;
        {
            std::optional<ScopedFileFaults> full;
            std::optional<ReadOnlyCard> readOnly;
            if (row.readOnly) readOnly.emplace(kWaitingPath);
            else full.emplace(FullCard());
            Sail(*recording, row.writtenFixes, 12 - row.writtenFixes, kVoyageT0);
            beforeTheJump.assign(recording->Points().begin(), recording->Points().end());
            Sail(*recording, 12, 2, kRolledBackT0);
            ASSERT_EQ(recording->Count(), 2) << "the recording began again";
            ASSERT_EQ(waiting.Count(), 1) << "the part waits for room";
            waiting.RetryWrites();
            EXPECT_EQ(waiting.Count(), 1) << "still no room";
        }
        // Up to the recording's next try at its file.
        UntilTheNextTry();
        Sail(*recording, 14, 1, kRolledBackT0);
        ASSERT_FALSE(recording->Recorder()->fileNeedsRewrite);
        waiting.RetryWrites();
        EXPECT_EQ(waiting.Count(), 0) << "written";

        EXPECT_EQ(FolderNames(), row.files);
        EXPECT_EQ(ReadFile("Tracks/" + lastRecording), lastBytes) << "the last recording as it was";
        int32_t error = -1;
        const auto written = Load("\\Tracks\\" + part, error);
        EXPECT_EQ(error, ErrNone);
        ASSERT_EQ(written->Count(), static_cast<int32_t>(beforeTheJump.size())) << "the whole part";
        for (int32_t i = 0; i < written->Count(); ++i) {
            EXPECT_EQ(written->Point(i).latitude, beforeTheJump[i].latitude) << i;
            EXPECT_NEAR(written->Point(i).time, beforeTheJump[i].time, 1e-9) << i;
        }
        const auto current = Load(kWaitingPath, error);
        EXPECT_EQ(error, ErrNone);
        ASSERT_EQ(current->Count(), recording->Count()) << "the next recording's file is its own";
        EXPECT_LT(current->Point(0).time, kWaitingT0);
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
    AddTwoRecordingsOfTwoPoints(tiny);
    EXPECT_EQ(tiny.Count(), 1);
    EXPECT_EQ(log.WarningsWith("given up unwritten (2 points)").size(), 1U) << "the device's memory refused it too";
}

// A recording too short to thin that leaves the list at the bound is kept in
// the device's memory when the card refuses it and the memory does not.
TEST_F(CUnwrittenTracksTest, OneThatCannotBeThinnedIsKeptInTheDevicesMemory)
{
    std::filesystem::remove_all(m_library.Device().Host("Tracks"));
    m_library.Device().MakeFile("Tracks", "");   // the folder takes nothing
    CapturedLog log;
    CUnwrittenTracks tiny(3);
    AddTwoRecordingsOfTwoPoints(tiny);
    EXPECT_EQ(tiny.Count(), 1);
    EXPECT_TRUE(log.WarningsWith("given up").empty());
    EXPECT_EQ(log.WarningsWith("kept in").size(), 1U);
    int32_t error = -1;
    EXPECT_EQ(Load("\\Temp\\Unwritten tracks\\Track.trk", error)->Count(), 2);
    EXPECT_EQ(error, ErrNone);
    std::filesystem::remove(m_library.Device().Host("Tracks"));
    m_library.Device().MakeFolder("Tracks");
}

// The program ends while a recording waits for room and its folder takes
// nothing: it is kept whole in the device's own memory, and the next start
// puts it into "Tracks": over the beginning of it that its file holds, or
// under its dated name beside another recording. When the device's memory
// takes nothing either, the points are counted for the skipper to be told
// before they are given up.
TEST_F(CUnwrittenTracksTest, AtTheEndAWaitingRecordingIsKeptInTheDevicesMemoryUntilTheNextStart)
{
    struct Row {
        const char* name;
        bool otherRecordingAtItsName;   // at the next start
        bool memoryTakesNothing;
        const char* putAt;              // null: kept nowhere
    };
    const Row rows[] = {
        {"over_its_own_beginning", false, false, "Track.trk"},
        {"beside_another_recording", true, false, "2024-05-17 12.00.00.trk"},
        {"kept_nowhere", false, true, nullptr},
    };
    const std::filesystem::path tracks = m_library.Device().Host("Tracks");
    const std::filesystem::path refused = m_library.Device().Host("Tracks refused");
    const std::filesystem::path temp = m_library.Device().Host("Temp");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(tracks);
        std::filesystem::remove_all(temp);
        m_library.Device().MakeFolder("Tracks");
        CapturedLog log;
        std::unique_ptr<CNavTrack> voyage;
        int32_t givenUp = -1;
        {
            CUnwrittenTracks waiting;
            auto recording = NewRecording();
            Sail(*recording, 0, 5);
            {
                ScopedFileFaults faults(FullCard());
                Sail(*recording, 5, 20);
            }
            voyage = recording->CopyToDraw();
            waiting.Add(std::move(recording));
            // The folder takes nothing now: where it was is a file.
            std::filesystem::rename(tracks, refused);
            m_library.Device().MakeFile("Tracks", "");
            if (row.memoryTakesNothing) m_library.Device().MakeFile("Temp", "");
            givenUp = waiting.KeepAtEnd(KeptTracksFolder());
            EXPECT_EQ(waiting.Count(), row.putAt != nullptr ? 0 : 1);
        }
        EXPECT_EQ(log.WarningsWith("given up unwritten").size(), row.putAt != nullptr ? 0U : 1U);
        std::filesystem::remove(tracks);
        std::filesystem::rename(refused, tracks);
        if (row.putAt == nullptr) {
            EXPECT_EQ(givenUp, voyage->Count()) << "for the skipper";
            continue;
        }
        EXPECT_EQ(givenUp, 0);
        if (row.otherRecordingAtItsName) {
            // Its beginning went, another recording took the name.
            std::filesystem::remove(m_library.Device().Host("Tracks/Track.trk"));
            auto other = NewRecording();
            Sail(*other, 0, 3, kWaitingT0 + 2.0);
        }
        const std::string before = ReadFile("Tracks/Track.trk");

        // The next start.
        EXPECT_EQ(PutKeptTracksInPlace(KeptTracksFolder(), CStr("\\Tracks\\")), 1);
        int32_t error = -1;
        ExpectSamePoints(*Load(std::string("\\Tracks\\") + row.putAt, error), *voyage);
        EXPECT_EQ(error, ErrNone);
        if (row.otherRecordingAtItsName) {
            EXPECT_EQ(ReadFile("Tracks/Track.trk"), before) << "left as it was";
        }
        EXPECT_TRUE(std::filesystem::is_empty(m_library.Device().Host("Temp/Unwritten tracks")));
        EXPECT_EQ(PutKeptTracksInPlace(KeptTracksFolder(), CStr("\\Tracks\\")), 0) << "nothing twice";
    }
}

// The waiting recordings are tried on the recording's policy and clock: not
// before kTrackWriteRetryMs after their last failed try, however often the
// owner asks.
TEST_F(CUnwrittenTracksTest, TheyAreTriedOnTheRecordingsRetryPolicy)
{
    CUnwrittenTracks waiting;
    auto recording = NewRecording();
    Sail(*recording, 0, 5);
    ScopedFileFaults faults(FullCard());
    Sail(*recording, 5, 5);
    recording->WriteMissedChanges();   // the try at the stop, which fails
    waiting.Add(std::move(recording));
    faults.Forget();
    for (int asked = 0; asked < 5; ++asked) waiting.RetryWrites();
    m_clock.Advance(kTrackWriteRetryMs - 1);
    waiting.RetryWrites();
    EXPECT_TRUE(faults.Requests(platform::FileOperation::Write).empty()) << "not yet due";
    m_clock.Advance(1);
    waiting.RetryWrites();
    EXPECT_FALSE(faults.Requests(platform::FileOperation::Write).empty()) << "due";
    EXPECT_EQ(waiting.Count(), 1);
}

} // namespace
