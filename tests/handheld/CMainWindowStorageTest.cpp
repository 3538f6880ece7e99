// The main window when storage fails, through the program's own code: the
// simulator sails in lockstep with a fake clock (ten 100 ms sleeps of its
// worker, then the device and view channels of the scheduler), the registry's
// saves fail through its save hook and the track's writes through the file
// layer's fault hook, as a full or read-only card would make them fail.
//
// - Settings that cannot be saved while sailing: the program sails on, says
//   it once (message and status icon), and saves when the card takes it.
// - The last position is written every few seconds as one hive save.
// - A track that cannot be written: said once per failure streak (for want
//   of room or not), with a status icon while points wait (a tap: how many
//   and why), a box still open closing once all is written; Track.trk
//   decodes after every second and holds every point once there is room.
// - The scheduler's own timer keeps the boat sailing under the track box.
// - A track write failing while fixes arrive, the box left open for two
//   minutes: the fixes keep coming, the boat sails on, no question opens on
//   top of the box, the log says it once, and every fix is in Track.trk
//   once there is room.
// - The communication stopped while the card is full: the recording is
//   written once there is room, also after the next recording began.
// - One message at a time: the no-position question waits for a storage
//   box to be answered, and a storage problem for the question.
// - An exception leaving the main window: a clean end, nothing left running.
// - A card whose charts are all damaged, a damaged settings file: said once.
#include "handheld/wnd/MainWindow.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "QvLibC/Nav/QvNavScheduler.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "handheld/wnd/NavInfoPanel.h"
#include "platform/MessageBox.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/Nav/support/SteppedWorkerClock.h"
#include "tests/handheld/LeftOpenBox.h"
#include "tests/handheld/MainWindowFixture.h"
#include "tests/handheld/ProgramWindow.h"
#include "tests/UI/DialogBench.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedFileFaults.h"
#include "tests/support/ScopedRegistrySaveFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The seconds (one fix each) from a failed track write to the next try.
constexpr int kSecondsPerTrackRetry = static_cast<int>(kTrackWriteRetryMs / 1000);

constexpr int kWorkerSleepsPerSecond = 10;

class CMainWindowStorageTest : public MainWindowFixture {
protected:
    // The simulator on, at half throttle, turning with the rudder given.
    void StoreSailing(float rudder = 0.0F)
    {
        CSettings stored(*m_registry);
        stored.SetSimulatorOn(true);
        stored.SetSimulator(false, rudder, 0.5F);
    }

    ProgramWindow ShowMainWindow()
    {
        auto window = ProgramWindow(CStr(kProgramName));
        window->SetVisible(true);
        PumpQueuedMessages();
        return window;
    }

    // One second of the voyage: the simulator's sleeps, its sentences
    // delivered, then the scheduler's device and view channels.
    void SailSecond(CMainWindow& window)
    {
        ASSERT_TRUE(m_clock->Run(kWorkerSleepsPerSecond));
        while (PumpQueuedMessages() > 0) {
        }
        CNavSchedulerChannel tick = OneSecondTick();
        window.OnTickDevices(&tick);
        window.OnTickView(&tick);
    }

    // A little more than a second of the voyage on the program's own
    // timer: the simulator's sleeps, then whatever the message loop does
    // with them (its sentences delivered, the scheduler's timer: no channel
    // is run by hand).
    void SailSecondOnTheTimer()
    {
        ASSERT_TRUE(m_clock->Run(kWorkerSleepsPerSecond + 1));
        while (PumpQueuedMessages() > 0) {
        }
    }

    // One second without the simulator (stopped): the clock moves on, then
    // the scheduler's device and view channels.
    void TickSecond(CMainWindow& window)
    {
        m_time.Advance(1000);
        CNavSchedulerChannel tick = OneSecondTick();
        window.OnTickDevices(&tick);
        window.OnTickView(&tick);
    }

    // The worker may wait in a sleep: let it go before its port stops it;
    // the next window gets a new clock.
    void End(ProgramWindow& window)
    {
        m_clock->RunFree();
        window.reset();
        m_clock.reset();
        m_clock = std::make_unique<SteppedWorkerClock>(m_time);
    }

    // The skipper stops the communication: the worker is let go first (it
    // may wait in a sleep while its port stops it), and the next start gets
    // a new clock.
    void StopSailing(CMainWindow& window)
    {
        m_clock->RunFree();
        window.StopCommunication(true);
        m_clock.reset();
        m_clock = std::make_unique<SteppedWorkerClock>(m_time);
    }

    static int Count(const std::vector<CapturedMessageBox>& boxes, const CLanguageText& text)
    {
        int count = 0;
        for (const CapturedMessageBox& box : boxes) count += box.text == GetLanguageString(text).Text() ? 1 : 0;
        return count;
    }

    FakeTimeSource m_time{FakeTimeSource::UtcMs(2026, 6, 12, 9, 0, 0, 0)};
    std::unique_ptr<SteppedWorkerClock> m_clock = std::make_unique<SteppedWorkerClock>(m_time);
};

// A full card: every write of more than `fits` bytes fails (16: the old
// trailer's bytes still fit where they were).
ScopedFileFaults::Rule FullCard(uint32_t fits = 0)
{
    return ScopedFileFaults::RefusedWrites(platform::kErrorDiskFull, fits);
}

// The counter's rate of a started clock, for as long as it lives (the test
// process never starts the clock): the GPS's data time-out then runs on the
// voyage's time, as the no-position question needs.
class StartedCounterRate {
public:
    StartedCounterRate()
        : m_saved(std::exchange(CHighResolutionClock::SecondsPerTick, 1.0 / FakeTimeSource::kFrequency))
    {
    }
    ~StartedCounterRate() { CHighResolutionClock::SecondsPerTick = m_saved; }
    StartedCounterRate(const StartedCounterRate&) = delete;
    StartedCounterRate& operator=(const StartedCounterRate&) = delete;

private:
    const double m_saved;
};

// However a test ends, the simulator's worker must not wait in a sleep
// while the window stops it.
class WorkerFreedAtEnd {
public:
    explicit WorkerFreedAtEnd(SteppedWorkerClock& clock) : m_clock(clock) {}
    ~WorkerFreedAtEnd() { m_clock.RunFree(); }
    WorkerFreedAtEnd(const WorkerFreedAtEnd&) = delete;
    WorkerFreedAtEnd& operator=(const WorkerFreedAtEnd&) = delete;

private:
    SteppedWorkerClock& m_clock;
};

// What the skipper sees each second a box is left open.
struct SeenUnderTheBox {
    CGeoPos position;
    std::string course;
    bool question;
    int dialogs;

    static SeenUnderTheBox Of(const CMainWindow& window)
    {
        return {window.Boat().Position(), window.InfoPanel().CourseValue()->Text.Text(),
                window.NoPositionWarning() != nullptr, VisibleMessageDialogs()};
    }
};

// Under the box the boat moves every second with its course shown, and
// nothing opens on top of the box.
void ExpectSailingUnderTheBox(const std::vector<SeenUnderTheBox>& seen)
{
    for (size_t second = 1; second < seen.size(); ++second) {
        SCOPED_TRACE(second);
        EXPECT_FALSE(PositionsEqual(seen[second].position, seen[second - 1].position)) << "the boat moves";
        EXPECT_NE(seen[second].course, "---");
        EXPECT_FALSE(seen[second].question) << "no question on top of the box";
        EXPECT_EQ(seen[second].dialogs, 1);
    }
}

// Every fix the GPS hands to the own ship (fix time, position), passed on.
class FixesToTheBoat {
public:
    explicit FixesToTheBoat(CNavMsgGPS& gps) : m_gps(gps), m_boat(gps.OnPosition)
    {
        gps.OnPosition = CNavMsgGPS::PositionCallback::Bind<&FixesToTheBoat::OnFix>(*this);
    }
    ~FixesToTheBoat() { m_gps.OnPosition = m_boat; }
    FixesToTheBoat(const FixesToTheBoat&) = delete;
    FixesToTheBoat& operator=(const FixesToTheBoat&) = delete;

    struct Fix {
        DateTime time;
        CGeoPos position;
    };
    const std::vector<Fix>& Fixes() const { return m_fixes; }

private:
    void OnFix(DateTime time, const CGeoPos& position)
    {
        m_fixes.push_back({time, position});
        m_boat(time, position);
    }

    CNavMsgGPS& m_gps;
    const CNavMsgGPS::PositionCallback m_boat;
    std::vector<Fix> m_fixes;
};

TEST_F(CMainWindowStorageTest, SettingsThatCannotBeSavedWhileSailingAreToldOnceAndSavedLater)
{
    struct Row {
        const char* what;
        platform::SystemError error;
    };
    const Row rows[] = {{"full card", platform::kErrorDiskFull}, {"read-only card", platform::kErrorWriteProtect}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StoreSailing();
        std::optional<CapturedMessageBoxes> captured(std::in_place);
        CapturedLog log;
        ScopedRegistrySaveFaults faults(row.error);
        auto window = ShowMainWindow();     // its start writes "Simluator on": the first failure
        ASSERT_EQ(window->Boat().GetState(), CNavBoat::Running);
        ASSERT_TRUE(m_clock->WaitForWorker());
        const CGeoPos start = window->Boat().Position();
        for (int second = 0; second < 30; ++second) SailSecond(*window);
        EXPECT_EQ(window->Boat().GetState(), CNavBoat::Running) << "the voyage goes on";
        EXPECT_NE(window->Boat().Position().latitude, start.latitude);
        EXPECT_GT(faults.Failures(), 1) << "saving was tried again";
        EXPECT_EQ(Count(captured->Take(), kMainWindowSettingsNotSaved), 1) << "told once";
        EXPECT_TRUE(window->UnsavedIcon()->Visible()) << "and shown while it lasts";

        captured.emplace();
        faults.Fail(platform::kErrorNone);      // room again
        for (int second = 0; second < 10; ++second) SailSecond(*window);
        EXPECT_FALSE(window->UnsavedIcon()->Visible());
        EXPECT_TRUE(captured->Take().empty());
        EXPECT_TRUE(CSettings(*m_registry).SimulatorOn) << "the start's write was saved later";
        // The streak in the log: its start once, by the error's text, and
        // its end with the count of the writes that failed.
        EXPECT_EQ(log.WarningsWith("not saved").size(), 1U);
        EXPECT_EQ(log.WarningsWith(": Registry error").size(), 1U);
        const std::vector<std::string> ended = log.WarningsWith("settings saved again");
        ASSERT_EQ(ended.size(), 1U);
        EXPECT_TRUE(std::regex_search(ended[0], std::regex("after [1-9][0-9]* failed writes$"))) << ended[0];
        const CGeoPos last = window->Boat().Position();
        End(window);
        const CSettings stored(*m_registry);
        EXPECT_EQ(stored.LastPosition.latitude, last.latitude) << "the end wrote the last position";
        EXPECT_EQ(stored.LastPosition.longitude, last.longitude);
    }
}

TEST_F(CMainWindowStorageTest, TheLastPositionIsWrittenEveryFewSecondsAsOneSave)
{
    StoreSailing();
    auto window = ShowMainWindow();
    ASSERT_TRUE(m_clock->WaitForWorker());
    ScopedRegistrySaveFaults saves;
    constexpr int kSeconds = 60;
    for (int second = 0; second < kSeconds; ++second) SailSecond(*window);
    // One save every five seconds (the three values of the position write
    // once), where every second wrote three times.
    EXPECT_GE(saves.Saves(), kSeconds / 5 - 1);
    EXPECT_LE(saves.Saves(), kSeconds / 5 + 1);
    End(window);
}

TEST_F(CMainWindowStorageTest, ATrackThatCannotBeWrittenIsToldOnceAndWrittenWhenThereIsRoom)
{
    StoreSailing(0.5F);
    std::optional<CapturedMessageBoxes> captured(std::in_place);
    auto window = ShowMainWindow();
    ASSERT_TRUE(m_clock->WaitForWorker());
    for (int second = 0; second < 5; ++second) SailSecond(*window);
    const CStr trackPath("\\Program Files\\Vaerlo 4R Mobile\\Tracks\\Track.trk");
    {
        // Every write that would grow a file fails (the old trailer's 16
        // bytes still fit): the card is full.
        ScopedFileFaults faults(FullCard(16));
        // Turning: most fixes are new points, most writes appends.
        for (int second = 0; second < 20; ++second) {
            SCOPED_TRACE(second);
            SailSecond(*window);
            CNavTrack reread(CNavTrack::WriteFile::No);
            int32_t error = -1;
            reread.LoadFile(trackPath, error);
            EXPECT_EQ(error, ErrNone) << "decodes after every step";
        }
    }
    EXPECT_EQ(Count(captured->Take(), kMainWindowTrackNotWritten), 1);
    EXPECT_EQ(window->Boat().GetState(), CNavBoat::Running);
    captured.emplace();
    // Up to the recording's next try at its file (every few seconds, not every fix).
    for (int second = 0; second < kSecondsPerTrackRetry; ++second) SailSecond(*window);
    const CNavTrack* recording = window->Boat().RecordingTrack;
    ASSERT_NE(recording, nullptr);
    CNavTrack reread(CNavTrack::WriteFile::No);
    int32_t error = -1;
    reread.LoadFile(trackPath, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(reread.Count(), recording->Count()) << "every point once there is room";
    EXPECT_TRUE(captured->Take().empty());
    End(window);
}

// The track's failure outlives its first box: a status icon stays while
// points wait in memory (a tap tells how many and why), a full card is told
// as waiting for room, a read-only one is not, and once everything is
// written the icon goes and a new failure streak is told again (the box
// was told once per run: read-only, box, writable, read-only again: no box,
// no icon).
TEST_F(CMainWindowStorageTest, EveryTrackFailureStreakIsToldAndShownUntilItsPointsAreWritten)
{
    struct Row {
        const char* name;
        platform::SystemError error;
        const CLanguageText* told;
        const CLanguageText* notTold;
        int32_t why;
    };
    const Row rows[] = {
        {"full_card", platform::kErrorDiskFull, &kMainWindowTrackNotWritten, &kMainWindowTrackNotWrittenCannotWrite,
         ErrDiskFull},
        {"read_only_card", platform::kErrorWriteProtect, &kMainWindowTrackNotWrittenCannotWrite,
         &kMainWindowTrackNotWritten, ErrWriteProtected},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoreSailing(0.5F);
        auto window = ShowMainWindow();
        ASSERT_TRUE(m_clock->WaitForWorker());
        for (int second = 0; second < 5; ++second) SailSecond(*window);
        EXPECT_FALSE(window->TrackWaitingIcon()->Visible());
        for (int streak = 0; streak < 2; ++streak) {
            SCOPED_TRACE(streak);
            std::optional<CapturedMessageBoxes> captured(std::in_place);
            {
                ScopedFileFaults faults(ScopedFileFaults::RefusedWrites(row.error));
                for (int second = 0; second < 10; ++second) SailSecond(*window);
                std::vector<CapturedMessageBox> boxes = captured->Take();
                EXPECT_EQ(Count(boxes, *row.told), 1) << "told for this streak";
                EXPECT_EQ(Count(boxes, *row.notTold), 0);
                const int32_t waiting = window->TrackPointsWaiting();
                EXPECT_GT(waiting, 0);
                EXPECT_TRUE(window->TrackWaitingIcon()->Visible()) << "shown while points wait";
                // The skipper taps the icon: how many wait, and why.
                captured.emplace();
                QueueTap(*window->TrackWaitingIcon());
                PumpQueuedMessages();
                boxes = captured->Take();
                ASSERT_EQ(boxes.size(), 1U);
                EXPECT_EQ(boxes[0].text, std::to_string(waiting) + " track points wait in memory. Vaerlo 4 writes "
                                         "them as soon as it can.\n\n" + GetErrorText(row.why));
                captured.emplace();
            }
            // Room again, up to the recording's next try at its file.
            for (int second = 0; second <= kSecondsPerTrackRetry; ++second) SailSecond(*window);
            EXPECT_EQ(window->TrackPointsWaiting(), 0);
            EXPECT_FALSE(window->TrackWaitingIcon()->Visible()) << "gone once everything is written";
            EXPECT_TRUE(captured->Take().empty());
        }
        End(window);
    }
}

// The card fills while the boat sails and turns, and the skipper leaves the
// "track could not be written" box open for two minutes (the program told it
// from inside the delivery of a fix, whose box stopped the fixes: the boat
// stood still, course and speed showed "---", and the no-position question
// opened on top of the box). While the box is open the fixes keep coming,
// the boat moves every second with its course shown, its position is
// saved, and no question opens; the log says the streak once, with its
// error, and once more with a count when it ends. Once there is room
// Track.trk holds every fix the GPS gave, one a second, as the recording
// rule keeps them.
TEST_F(CMainWindowStorageTest, ATrackWriteFailingWhileFixesArriveLeavesTheBoatSailingAndRecording)
{
    constexpr int kSecondsOpen = 120;
    const StartedCounterRate counterRate;
    StoreSailing(0.5F);
    auto window = ProgramWindow(CStr(kProgramName));
    const WorkerFreedAtEnd freeWorker(*m_clock);
    const FixesToTheBoat fixes(*window->Boat().GPSDevices().Real);     // the GPS on the simulator's port
    window->SetVisible(true);
    PumpQueuedMessages();
    ASSERT_TRUE(m_clock->WaitForWorker());
    for (int second = 0; second < 5; ++second) SailSecond(*window);

    std::vector<SeenUnderTheBox> seen;
    LeftOpenBox box([this](const CControl& control) { QueueTap(control); },
                    GetLanguageString(kMainWindowTrackNotWritten).Text(), kSecondsOpen, [&] {
        CNavSchedulerChannel tick = OneSecondTick();
        window->OnTickDevices(&tick);
        window->OnTickView(&tick);
        seen.push_back(SeenUnderTheBox::Of(*window));
        ASSERT_TRUE(m_clock->Run(kWorkerSleepsPerSecond));
    });
    std::optional<CapturedLog> log(std::in_place);
    const CGeoPos storedBefore = CSettings(*m_registry).LastPosition;
    {
        ScopedFileFaults faults(FullCard(16));
        SailSecond(*window);
        ASSERT_EQ(box.Shown(), 1) << "the box is shown";
        EXPECT_EQ(box.Caption(), "Warning");
    }
    ASSERT_EQ(seen.size(), size_t{kSecondsOpen});
    ExpectSailingUnderTheBox(seen);
    EXPECT_FALSE(PositionsEqual(CSettings(*m_registry).LastPosition, storedBefore))
        << "the last position was saved while the box was open";

    // Room again, up to the recording's next try at its file.
    for (int second = 0; second < kSecondsPerTrackRetry; ++second) SailSecond(*window);
    EXPECT_EQ(box.Shown(), 1) << "told once";
    EXPECT_EQ(window->NoPositionWarning(), nullptr);
    EXPECT_EQ(log->WarningsWith("not written").size(), 1U) << "the streak's start, once";
    const std::vector<std::string> ended = log->WarningsWith("written again");
    ASSERT_EQ(ended.size(), 1U);
    EXPECT_TRUE(std::regex_search(ended[0], std::regex("Track\\.trk\" written again after [1-9][0-9]* failed writes")))
        << ended[0];
    EXPECT_TRUE(log->WarningsWith("The disk is full").size() == 1U) << "the error by its text";
    log.reset();

    // One fix a second all along, none held back or lost.
    const std::vector<FixesToTheBoat::Fix>& given = fixes.Fixes();
    ASSERT_GT(given.size(), size_t{kSecondsOpen});
    for (size_t i = 1; i < given.size(); ++i)
        EXPECT_LE((given[i].time - given[i - 1].time) * 86400.0, 1.5) << "after fix " << i;
    // The file holds the recording, and the recording is what the rule
    // makes of every one of them.
    const CNavTrack* recording = window->Boat().RecordingTrack;
    ASSERT_NE(recording, nullptr);
    CNavTrack file(CNavTrack::WriteFile::No);
    int32_t error = -1;
    file.LoadFile(recording->Path(), error);
    ASSERT_EQ(error, ErrNone);
    CNavTrack replay(CNavTrack::WriteFile::No);
    for (const FixesToTheBoat::Fix& fix : given) replay.AddTrackPoint(replay.Recorder(), fix.time, fix.position, error);
    ASSERT_EQ(file.Count(), recording->Count());
    ASSERT_EQ(replay.Count(), recording->Count());
    for (int32_t i = 0; i < recording->Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.Point(i).latitude, recording->Point(i).latitude);
        EXPECT_EQ(file.Point(i).longitude, recording->Point(i).longitude);
        EXPECT_EQ(replay.Point(i).latitude, recording->Point(i).latitude);
        EXPECT_EQ(replay.Point(i).longitude, recording->Point(i).longitude);
    }
}

// The same box opened by the scheduler's own view channel, with its timer
// left running: inside the box's loop the timer drives the channels as it
// does at sea, so a guard that kept the timer from running again while one
// of its ticks opened a box would freeze the boat here.
TEST_F(CMainWindowStorageTest, TheSchedulersOwnTimerKeepsTheBoatSailingWhileTheTrackBoxIsOpen)
{
    constexpr int kSecondsOpen = 30;
    const StartedCounterRate counterRate;
    StoreSailing(0.5F);
    auto window = ShowMainWindow();
    const WorkerFreedAtEnd freeWorker(*m_clock);
    ASSERT_TRUE(window->Scheduler().Timer().Enabled);
    ASSERT_TRUE(m_clock->WaitForWorker());
    for (int second = 0; second < 5; ++second) SailSecondOnTheTimer();
    ASSERT_NE(window->InfoPanel().CourseValue()->Text, CStr("---")) << "the timer drives the voyage";

    std::vector<SeenUnderTheBox> seen;
    LeftOpenBox box([this](const CControl& control) { QueueTap(control); },
                    GetLanguageString(kMainWindowTrackNotWritten).Text(), kSecondsOpen, [&] {
        SailSecondOnTheTimer();
        seen.push_back(SeenUnderTheBox::Of(*window));
    });
    {
        ScopedFileFaults faults(FullCard(16));
        SailSecondOnTheTimer();
        ASSERT_EQ(box.Shown(), 1) << "the view channel told it";
    }
    ASSERT_EQ(seen.size(), size_t{kSecondsOpen});
    ExpectSailingUnderTheBox(seen);
}

// The skipper leaves the track box open while the card gets room again:
// once every waiting point is written the box closes by itself (it said
// the track was not written) and the icon goes.
TEST_F(CMainWindowStorageTest, TheTrackBoxClosesOnceEverythingIsWrittenAgain)
{
    constexpr int kSecondsOpen = 60;
    constexpr int kSecondsFull = 3;
    const StartedCounterRate counterRate;
    StoreSailing(0.5F);
    auto window = ShowMainWindow();
    const WorkerFreedAtEnd freeWorker(*m_clock);
    ASSERT_TRUE(m_clock->WaitForWorker());
    for (int second = 0; second < 5; ++second) SailSecondOnTheTimer();

    std::optional<ScopedFileFaults> faults(std::in_place, FullCard(16));
    int secondsOpen = 0;
    bool iconWhileFull = false;
    LeftOpenBox box([this](const CControl& control) { QueueTap(control); },
                    GetLanguageString(kMainWindowTrackNotWritten).Text(), kSecondsOpen, [&] {
        if (++secondsOpen == kSecondsFull) {
            iconWhileFull = window->TrackWaitingIcon()->Visible();
            faults.reset();      // room again
        }
        SailSecondOnTheTimer();
    });
    SailSecondOnTheTimer();
    ASSERT_EQ(box.Shown(), 1);
    EXPECT_TRUE(iconWhileFull) << "the icon shows under the box";
    EXPECT_FALSE(box.Open());
    EXPECT_LT(secondsOpen, kSecondsOpen) << "closed before the skipper answered it";
    EXPECT_LE(secondsOpen, kSecondsFull + kSecondsPerTrackRetry + 2) << "soon after the track was written";
    EXPECT_EQ(window->TrackPointsWaiting(), 0);
    EXPECT_FALSE(window->TrackWaitingIcon()->Visible());
}

// No question stacks on another. A GPS that falls silent while the storage
// box is open asks once the box is answered (if it is still silent); a
// setting that cannot be saved while the no-position question is open is
// told once the question is answered.
TEST_F(CMainWindowStorageTest, OneMessageAtATime)
{
    const StartedCounterRate counterRate;
    StoreSailing();
    auto window = ShowMainWindow();
    ASSERT_TRUE(m_clock->WaitForWorker());
    SailSecond(*window);
    CNavMsgGPS& gps = *window->Boat().GPS();
    {
        bool questionUnderTheBox = true;
        LeftOpenBox box([this](const CControl& control) { QueueTap(control); },
                        GetLanguageString(kMainWindowTrackNotWritten).Text(), 1, [&] {
                            gps.SetDataTimeoutState(kNavMsgDataStopped);
                            questionUnderTheBox = window->NoPositionWarning() != nullptr || VisibleMessageDialogs() != 1;
                        });
        ScopedFileFaults faults(FullCard());
        SailSecond(*window);
        ASSERT_EQ(box.Shown(), 1);
        EXPECT_FALSE(questionUnderTheBox) << "no question while the box is open";
        EXPECT_NE(window->NoPositionWarning(), nullptr) << "asked once the box was answered";
    }
    // The question is open (the GPS stays silent: no second of the voyage).
    ASSERT_NE(window->NoPositionWarning(), nullptr);
    std::optional<CapturedMessageBoxes> captured(std::in_place);
    ScopedRegistrySaveFaults faults(platform::kErrorDiskFull);
    window->Settings().SetPort(5);
    for (int second = 0; second < 3; ++second) TickSecond(*window);
    EXPECT_EQ(Count(captured->Take(), kMainWindowSettingsNotSaved), 0) << "not on top of the question";
    captured.emplace();
    QueueTap(*window->NoPositionWarning()->Buttons()[0]);   // Yes: keep the communication open
    PumpQueuedMessages();
    ASSERT_EQ(window->NoPositionWarning(), nullptr);
    TickSecond(*window);
    EXPECT_EQ(Count(captured->Take(), kMainWindowSettingsNotSaved), 1) << "told once the question is answered";
    End(window);
}

// The skipper stops the communication while the card is full (or answers
// the no-position question with No): the recording waits in memory and is
// written once the card has room, also when the next recording has begun by
// then (it then takes the dated name of its start, and the next recording
// keeps Track.trk).
TEST_F(CMainWindowStorageTest, ARecordingStoppedWhileTheCardIsFullIsWrittenWhenThereIsRoom)
{
    struct Row {
        const char* name;
        bool nextRecordingFirst;
    };
    const Row rows[] = {{"room_before_the_next_recording", false}, {"room_after_the_next_recording_began", true}};
    const std::string tracks = "Program Files/Vaerlo 4R Mobile/Tracks";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(m_toolkit.Device().Host(tracks));
        StoreSailing(0.5F);
        auto window = ShowMainWindow();
        ASSERT_TRUE(m_clock->WaitForWorker());
        for (int second = 0; second < 5; ++second) SailSecond(*window);
        int32_t stopped = 0;
        {
            ScopedFileFaults faults(FullCard());
            for (int second = 0; second < 10; ++second) SailSecond(*window);
            ASSERT_NE(window->Boat().RecordingTrack, nullptr);
            stopped = window->Boat().RecordingTrack->Count();
            StopSailing(*window);
            if (row.nextRecordingFirst) {
                window->StartSimulator();
                ASSERT_TRUE(m_clock->WaitForWorker());
                for (int second = 0; second < 3; ++second) SailSecond(*window);
            }
        }
        // The stopped recording is retried with the settings (every five
        // seconds) once its retry is due; the next one at its own.
        for (int second = 0; second < kSecondsPerTrackRetry + 5; ++second) {
            if (row.nextRecordingFirst) SailSecond(*window);
            else TickSecond(*window);
        }
        std::vector<int32_t> counts;
        bool nextRecordingFound = false;
        for (const auto& entry : std::filesystem::directory_iterator(m_toolkit.Device().Host(tracks))) {
            CNavTrack file(CNavTrack::WriteFile::No);
            int32_t error = -1;
            const std::string name = entry.path().filename().string();
            file.LoadFile(CStr(("\\Program Files\\Vaerlo 4R Mobile\\Tracks\\" + name).c_str()), error);
            EXPECT_EQ(error, ErrNone) << entry.path();
            if (entry.path().filename() == "Track.trk" && row.nextRecordingFirst) {
                EXPECT_EQ(file.Count(), window->Boat().RecordingTrack->Count()) << "the next recording's file";
                nextRecordingFound = true;
                continue;
            }
            counts.push_back(file.Count());
        }
        EXPECT_NE(std::find(counts.begin(), counts.end(), stopped), counts.end()) << "the whole stopped recording";
        EXPECT_EQ(nextRecordingFound, row.nextRecordingFirst) << "the next recording's Track.trk";
        End(window);
    }
}

// An exception that leaves the main window while the communication runs (as
// a full card at start made one leave): the window ends cleanly, nothing
// reports to it while it goes.
TEST_F(CMainWindowStorageTest, AnExceptionLeavingTheMainWindowEndsItCleanly)
{
    StoreSailing();
    m_clock->RunFree();       // the window goes while the exception unwinds: its worker must not wait
    try {
        auto window = ProgramWindow(CStr(kProgramName));
        window->OnShowEvent = {[](void*, CWindow*) { throw CException("the storage card is full"); }, nullptr};
        window->SetVisible(true);
        ADD_FAILURE() << "no exception";
    } catch (const CException& exception) {
        EXPECT_EQ(std::string(exception.Message().View()), "the storage card is full");
    }
    EXPECT_EQ(GlobalMainWindow, nullptr);
}

TEST_F(CMainWindowStorageTest, ACardWhoseChartsAreAllDamagedIsToldOnce)
{
    const std::string set = "Storage Card/MXJ2 Charts/Demo/Wadden/";
    m_toolkit.Device().MakeFile(set + "Overview.mxj2", "not a chart");
    m_toolkit.Device().MakeFile(set + "Harbour.mxj2", std::string(4096, '\x5A'));
    CapturedMessageBoxes captured;
    auto window = ShowMainWindow();
    EXPECT_EQ(Count(captured.Take(), kMainWindowChartsUnreadable), 1);
    EXPECT_EQ(window->Collection().GetChartSetCount(), 0);
    End(window);
}

TEST_F(CMainWindowStorageTest, ADamagedSettingsFileIsToldOnceAndItsGoodValuesKept)
{
    {
        CSettings stored(*m_registry);
        stored.SetPort(3);
        stored.SetUTCOffset(120);
    }
    // A line cut in the middle, as a card pulled while it was written.
    const std::string good = m_toolkit.Device().ReadFile("registry-user.txt");
    m_toolkit.Device().MakeFile("registry-user.txt", good + "\"Broken\"=dword:00\n");
    platform::RegistryForgetCache();
    CapturedMessageBoxes captured;
    auto window = ShowMainWindow();
    EXPECT_EQ(Count(captured.Take(), kMainWindowSettingsDamaged), 1);
    EXPECT_EQ(window->Settings().Port, 3);
    EXPECT_EQ(window->Settings().UTCOffset, 120);
    EXPECT_TRUE(m_toolkit.Device().Exists("registry-user.txt.damaged-1"));
    End(window);
}

}  // namespace
