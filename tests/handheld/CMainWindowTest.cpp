// The main window on a headless screen with the demo chart set on the
// device's storage card: what its construction builds and loads, the first
// show with the simulator switched on in the settings, the layout, and a
// fix sound that cannot be read (logged, the start goes on).
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"

#include "handheld/wnd/AppStart.h"
#include "handheld/wnd/NavInfoPanel.h"
#include "handheld/wnd/SimulatorPanel.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvProgramInfo.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvWaveSound.h"
#include "QvLibC/ChartView/QvChartViewStartup.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvNavChartViewerControl.h"
#include "QvLibC/ChartView/QvWaypointLayer.h"
#include "QvLibC/Graphics/QvBmp.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavScheduler.h"
#include "QvLibC/Nav/QvWaypointNamePrefix.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvGUIFolder.h"
#include "QvLibC/UI/QvImage.h"
#include "platform/Display.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/UI/ToolkitFixture.h"
#include "tests/handheld/MainWindowFixture.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

namespace {

using CMainWindowTest = MainWindowFixture;

TEST_F(CMainWindowTest, ConstructionLoadsTheOnlyChartSetAndTheFirstShowStartsTheScheduler)
{
    WriteDemoChartSet();
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    EXPECT_EQ(GlobalMainWindow, &window);
    EXPECT_NE(window.SplashForm(), nullptr) << "the splash form stays until the first show";
    EXPECT_TRUE(m_toolkit.Device().Exists(std::string(kFixtureProgramFolder) + "Tracks"));
    // One chart set on the device and none chosen: all of its charts are on.
    EXPECT_EQ(window.View().ChartCount(), 2);
    EXPECT_EQ(window.Collection().GetEnabledChartSetCount(), 1);
    ASSERT_EQ(BoatSymbol->Count(), 7);
    EXPECT_EQ((*BoatSymbol)[3].x, -10.0);
    EXPECT_EQ((*BoatSymbol)[3].y, 40.0);
    EXPECT_FALSE(window.Scheduler().Timer().Enabled) << "no tick before the first show";
    EXPECT_EQ(window.Boat().GPSDevices().Real->FixLostSound != nullptr, true);

    window.SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(window.SplashForm(), nullptr);
    EXPECT_TRUE(window.Scheduler().Timer().Enabled);
    EXPECT_NE(window.View().ViewCalibration(), nullptr) << "the first chart is shown";
    EXPECT_EQ(window.Boat().GetState(), CNavBoat::Stopped) << "neither the GPS nor the simulator was on";
    EXPECT_FALSE(window.SimulatorIcon()->Visible());
    EXPECT_TRUE(window.CommunicationIcon()->Visible());
    EXPECT_FALSE(window.CommunicationIcon()->Enabled);
}

TEST_F(CMainWindowTest, AStoredSimulatorStartsAtTheFirstShowAndStopsWithItsPanel)
{
    {
        CSettings stored(*m_registry);
        stored.SetSimulatorOn(true);
        stored.SetSimulator(false, 0.0F, 0.2F);
    }
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    ASSERT_EQ(window.Boat().GetState(), CNavBoat::Running);
    EXPECT_TRUE(window.SimulatorMode());
    ASSERT_NE(window.SimulatorPanel(), nullptr);
    EXPECT_TRUE(window.SimulatorPanel()->Visible());
    EXPECT_TRUE(window.SimulatorIcon()->Visible());
    EXPECT_NE(window.Boat().RecordingTrack, nullptr) << "a new Track.trk records";

    window.StopCommunication(true);
    EXPECT_EQ(window.Boat().GetState(), CNavBoat::Stopped);
    EXPECT_EQ(window.SimulatorPanel(), nullptr);
    EXPECT_EQ(window.Boat().RecordingTrack, nullptr);
    EXPECT_EQ(window.Tracks().Count(), 1) << "with \"Draw track\" on the recording stays on the chart";
    CSettings stored(*m_registry);
    EXPECT_FALSE(stored.SimulatorOn);
    EXPECT_FLOAT_EQ(stored.Throttle, 0.2F) << "the panel stored its values when it went";
}

TEST_F(CMainWindowTest, LayoutOnThePortraitReferenceScreen)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // Info panel visible (the default): the chart stops above it.
    EXPECT_EQ(window.InfoPanel().Top(), 320 - 62);
    EXPECT_EQ(window.InfoPanel().Width(), 240 - 24);
    EXPECT_EQ(window.ChartControl().Height(), 320 - 62);
    EXPECT_EQ(window.ZoomInButton()->Left(), 240 - 36);
    EXPECT_EQ(window.ZoomInButton()->Top(), 40);
    EXPECT_EQ(window.MuteIcon()->Top(), 320 - 122);
    EXPECT_EQ(window.NavigationButton()->GetParent(), &window) << "beside the panel, not on the chart";
    EXPECT_EQ(window.NavigationButton()->State, 2);
    EXPECT_FALSE(window.ZoomInButton()->Visible()) << "no chart, no view calibration";
}

// Every status icon that shows has a place of its own at the chart's lower
// right corner, upright and turned: the 100% zoom icon, lit while the chart
// follows the simulated boat at 100%, beside the tracking icon, not over it.
TEST_F(CMainWindowTest, TheStatusIconsDoNotCoverOneAnother)
{
    {
        CSettings stored(*m_registry);
        stored.SetSimulatorOn(true);
        stored.SetTrackingMode(1);
        stored.SetTrackingZoom100(true);
        stored.SetSoundEnabled(false);
    }
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    ASSERT_EQ(window.Boat().GetState(), CNavBoat::Running);
    ASSERT_TRUE(window.TrackingIcon()->Enabled);
    ASSERT_TRUE(window.ZoomIcon()->Enabled);
    ASSERT_TRUE(window.MuteIcon()->Enabled);
    struct Row {
        const char* name;
        bool turn;
    };
    const Row rows[] = {{"portrait", false}, {"landscape", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.turn) {
            platform::RotateScreen();
            PumpQueuedMessages();
        }
        const CImage* const icons[] = {window.CommunicationIcon(), window.SimulatorIcon(), window.TrackingIcon(),
                                       window.ZoomIcon(),          window.MuteIcon(),      window.UnsavedIcon()};
        const CControl& chart = window.ChartControl();
        for (const CImage* icon : icons) {
            if (!icon->Visible()) continue;
            EXPECT_EQ(icon->GetParent(), &chart);
            EXPECT_GE(icon->Left(), 0);
            EXPECT_LE(icon->Left() + icon->Width(), chart.Width()) << "on the chart";
            EXPECT_LE(icon->Top() + icon->Height(), chart.Height());
        }
        for (size_t a = 0; a < std::size(icons); ++a)
            for (size_t b = a + 1; b < std::size(icons); ++b) {
                const CImage& one = *icons[a];
                const CImage& other = *icons[b];
                if (!one.Visible() || !other.Visible()) continue;
                const bool apart = one.Left() + one.Width() <= other.Left() ||
                                   other.Left() + other.Width() <= one.Left() ||
                                   one.Top() + one.Height() <= other.Top() || other.Top() + other.Height() <= one.Top();
                EXPECT_TRUE(apart) << "icons " << a << " and " << b;
            }
    }
    window.StopCommunication(false);
}

// A fix sound that is missing or cannot be read is no reason not to
// navigate: the program starts, says which sound in the log and runs
// without it (the other sound still plays).
TEST_F(CMainWindowTest, AMissingOrUnreadableSoundIsLoggedAndTheProgramStartsWithoutIt)
{
    struct Row {
        const char* name;
        const char* file;
        bool folderInstead;     // a folder where the file should be: it cannot be read
        bool lostHasData, restoredHasData;
    };
    const Row rows[] = {
        {"fix_lost_missing", "GPS lost.wav", false, false, true},
        {"fix_restored_missing", "GPS restored.wav", false, true, false},
        {"fix_restored_unreadable", "GPS restored.wav", true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string relative = std::string(kFixtureProgramFolder) + "Sounds/" + row.file;
        std::filesystem::remove(m_toolkit.Device().Host(relative));
        if (row.folderInstead) std::filesystem::create_directory(m_toolkit.Device().Host(relative));
        CapturedLog log;
        {
            CNavigationProgram program{CStr(kProgramName)};
            CMainWindow& window = program.MainWindow();
            window.SetVisible(true);
            PumpQueuedMessages();
            EXPECT_EQ(GlobalMainWindow, &window);
            EXPECT_EQ(window.FixLostSound().HasData(), row.lostHasData);
            EXPECT_EQ(window.FixRestoredSound().HasData(), row.restoredHasData);
        }
        EXPECT_EQ(log.LinesWith(row.file).size(), 1U) << "the log names the sound";
        std::filesystem::remove_all(m_toolkit.Device().Host(relative));
        m_toolkit.Device().MakeFile(relative, "RIFF again");
    }
}

// A refused allocation or bitmap first gives back cached tiles while the
// program runs; once it has ended both low-memory callbacks are the ones
// from before, so nothing calls into the released tile manager.
TEST_F(CMainWindowTest, TheLowMemoryCallbacksAreTheProgramsWhileItRunsAndPutBackAfter)
{
    const CHeap::OutOfMemoryCallback heapBefore = GlobalHeap->GetOutOfMemoryCallback();
    const CBitmapLowMemoryCallback bitmapBefore = GetBitmapLowMemoryCallback();
    {
        CNavigationProgram program{CStr(kProgramName)};
        EXPECT_EQ(GlobalHeap->GetOutOfMemoryCallback(),
                  CHeap::OutOfMemoryCallback::Bind<&CNavigationProgram::OnOutOfMemory>(program));
        EXPECT_EQ(GetBitmapLowMemoryCallback(),
                  CBitmapLowMemoryCallback::Bind<&CNavigationProgram::OnBitmapOutOfMemory>(program));
    }
    EXPECT_EQ(GlobalHeap->GetOutOfMemoryCallback(), heapBefore);
    EXPECT_EQ(GetBitmapLowMemoryCallback(), bitmapBefore);
}

}  // namespace
