// The main window when storage fails, through the program's own code: the
// simulator sails in lockstep with a fake clock (ten 100 ms sleeps of its
// worker, then the device and view channels of the scheduler), the registry's
// saves fail through its save hook and the track's writes through the file
// layer's fault hook, as a full or read-only card would make them fail.
//
// - Settings that cannot be saved while sailing: the program sails on, says
//   it once (message and status icon), and saves when the card takes it.
// - The last position is written every few seconds as one hive save.
// - A track that cannot be written: said once; Track.trk decodes after every
//   second and holds every point once there is room again.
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
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/UI/QvImage.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/Nav/support/SteppedWorkerClock.h"
#include "tests/handheld/MainWindowFixture.h"
#include "tests/handheld/ProgramWindow.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedFileFaults.h"
#include "tests/support/ScopedRegistrySaveFaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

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

    // The worker may wait in a sleep: let it go before its port stops it;
    // the next window gets a new clock.
    void End(ProgramWindow& window)
    {
        m_clock->RunFree();
        window.reset();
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
        ScopedFileFaults faults([](platform::FileOperation operation, uint32_t requested, int,
                                   platform::FileFault& fault) {
            if (operation != platform::FileOperation::Write || requested <= 16) return false;
            fault.error = platform::kErrorDiskFull;
            return true;
        });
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
    for (int second = 0; second < 3; ++second) SailSecond(*window);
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
