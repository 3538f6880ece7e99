// What the main window asks of the screen on a headless display: the
// screen is held awake exactly while the own ship runs (a fake keeper
// records every inhibit and allow) through the user's stop, a device's
// failure and the window's end; the wait cursor shows from the first show
// and the start of the communication until the own ship runs or the start
// fails.
#include "handheld/wnd/MainWindow.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"
#include "platform/Cursor.h"
#include "platform/IdleInhibit.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/handheld/ProgramWindow.h"
#include "tests/handheld/SerialFormsFixture.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/RecordingCursor.h"
#include "tests/support/RecordingIdleInhibit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class CMainWindowScreenAndCursorTest : public SerialFormsFixture {
protected:
    // The simulator stored as on: the first show starts it and the own
    // ship runs.
    ProgramWindow RunningSimulator()
    {
        {
            CSettings stored(*m_registry);
            stored.SetSimulatorOn(true);
        }
        auto window = ProgramWindow(CStr(kProgramName));
        window->SetVisible(true);
        PumpQueuedMessages();
        EXPECT_EQ(window->Boat().GetState(), CNavBoat::Running);
        return window;
    }
};

TEST_F(CMainWindowScreenAndCursorTest, TheScreenIsHeldAwakeExactlyWhileTheOwnShipRuns)
{
    struct Row {
        const char* name;
        std::function<void(ProgramWindow&)> stop;
    };
    const Row rows[] = {
        {"the user stops", [](ProgramWindow& window) { window->StopCommunication(true); }},
        {"the port fails and its warning is answered",
         [](ProgramWindow& window) {
             window->Boat().SimulatorPort()->NotifyPortError(ErrDeviceRead, nullptr);
             CNavSchedulerChannel tick = OneSecondTick();     // the view channel tells it
             window->OnTickView(&tick);
         }},
        {"the window ends", [](ProgramWindow& window) { window.reset(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingIdleInhibit screen;
        CapturedMessageBoxes boxes;
        auto window = RunningSimulator();
        EXPECT_EQ(screen.calls, Calls{"inhibit"});
        // The view's tick while running keeps the one hold.
        PumpQueuedMessages();
        EXPECT_EQ(screen.calls, Calls{"inhibit"});
        row.stop(window);
        EXPECT_EQ(screen.calls, (Calls{"inhibit", "allow"}));
        EXPECT_FALSE(platform::ScreenHeldAwake());
        if (window != nullptr) {
            EXPECT_EQ(window->Boat().GetState(), CNavBoat::Stopped);
        }
    }
}

TEST_F(CMainWindowScreenAndCursorTest, ACommunicationThatNeverRunsNeverHoldsTheScreen)
{
    {
        CSettings stored(*m_registry);
        stored.SetOpen(true);
    }
    RecordingIdleInhibit screen;
    RecordingCursor pointer;
    CapturedMessageBoxes boxes;
    const auto window = ProgramWindow(CStr(kProgramName));
    // A wind sensor switched on without a port cannot open.
    window->Boat().WindSensor()->SetEnabled(true);
    window->SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(window->Boat().GetState(), CNavBoat::Stopped);
    EXPECT_TRUE(screen.calls.empty());
    EXPECT_EQ(platform::CurrentCursorShape(), platform::CursorShape::Arrow) << "the failed start ends the wait";
    EXPECT_EQ(pointer.shown, (Calls{"wait", "arrow"}));
}

TEST_F(CMainWindowScreenAndCursorTest, TheWaitCursorShowsFromTheStartUntilTheOwnShipRunsOrTheStartFails)
{
    struct Row {
        const char* name;
        int32_t port;
        bool running;
    };
    const Row rows[] = {
        {"the port opens (a pseudo-terminal)", 1, true},
        {"the port cannot be opened", 7, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetSerialPorts({1, 7});
        {
            CSettings stored(*m_registry);
            stored.SetPort(row.port);
            stored.SetBaudrate(4800);
        }
        CapturedMessageBoxes boxes;
        const auto window = ProgramWindow(CStr(kProgramName));
        RecordingCursor pointer;
        window->SetVisible(true);
        PumpQueuedMessages();
        EXPECT_EQ(pointer.shown, (Calls{"wait", "arrow"})) << "the first show";
        pointer.shown.clear();
        window->StartCommunication();
        PumpQueuedMessages();
        EXPECT_EQ(window->Boat().GetState() == CNavBoat::Running, row.running);
        EXPECT_EQ(pointer.shown, (Calls{"wait", "arrow"}));
        EXPECT_EQ(platform::CurrentCursorShape(), platform::CursorShape::Arrow);
        window->StopCommunication(true);
    }
}

} // namespace
