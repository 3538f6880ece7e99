// The main window's communication warnings on a headless screen: the
// "communication has stopped" message when a device fails to open or its
// port fails while running, told from the view channel (and the stop it
// records: a failed start at once, a running communication once the
// message is answered), and the non-modal
// no-position question with its texts by the device's no-data state, its
// answers and its end when data arrives. The program keeps running after
// each.
#include "handheld/wnd/MainWindow.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavScheduler.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvMessageBoxDialog.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/MainWindowFixture.h"
#include "tests/handheld/ProgramWindow.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/FakeTimeSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Both stop tests compare this wording in full, one on a real dialog and one on a recorded box, so
// a changed English text has to be changed here too.
constexpr const char* kStoppedText = "The communication with the GPS has stopped.";

// Fixture that drives the window by hand: a test stores settings, builds the window, shows it and
// then sends single view ticks or queued taps. Dialogs are found through WindowRegistry, because
// the window hands out only its no-position question.
class CMainWindowWarningsTest : public MainWindowFixture {
protected:
    // Registered in the constructor, before a test body can build a window, so the port name
    // already leads to the pseudo-terminal when a stored "Open" starts the communication.
    CMainWindowWarningsTest() { m_silentGPS.Register("COM7:"); }

    // The window comes back built but not yet shown. Settings are stored before this call, and
    // what must be in place before the communication starts, such as an enabled sensor, is set
    // between this call and Show.
    ProgramWindow MakeMainWindow()
    {
        auto window = ProgramWindow(CStr(kProgramName));
        return window;
    }
    static void Show(CMainWindow& window)
    {
        window.SetVisible(true);
        // Handles whatever the show has queued, so that the checks after Show see the window once
        // its first start is through.
        PumpQueuedMessages();
    }
    // The scheduler's view channel, where the communication warning is told.
    static void ViewTick(CMainWindow& window)
    {
        // The channel is a local passed by address, so it is valid for this one call only. Calling
        // OnTickView directly tells a pending warning at a known point in the test instead of when
        // the timer fires.
        CNavSchedulerChannel tick = OneSecondTick();
        window.OnTickView(&tick);
    }
    // Searches from the end of the registry, so with several message dialogs the last one in the
    // list wins. Null when there is none.
    static CMessageDialog* NewestMessageDialog()
    {
        for (int32_t i = WindowRegistry->Count() - 1; i >= 0; --i)
            if (auto* dialog = dynamic_cast<CMessageDialog*>((*WindowRegistry)[i])) return dialog;
        return nullptr;
    }
    // Counts hidden dialogs as well, since Visible() is not asked. Zero therefore means that no
    // message dialog is registered any more, not merely that none is on the screen.
    static int32_t MessageDialogCount()
    {
        int32_t count = 0;
        for (int32_t i = 0; i < WindowRegistry->Count(); ++i)
            count += dynamic_cast<CMessageDialog*>((*WindowRegistry)[i]) != nullptr ? 1 : 0;
        return count;
    }
    // Copies the captions in the order of Buttons(), so the list stays valid after the dialog is
    // gone. The same order gives the button indexes used for tapping: Yes 0, No 1, Help 2.
    static std::vector<std::string> Captions(const CMessageDialog& dialog)
    {
        std::vector<std::string> captions;
        for (const CButton* button : dialog.Buttons()) captions.emplace_back(button->Caption().Text());
        return captions;
    }
    // The GPS on the stored port "COM7:", a pseudo-terminal nobody writes
    // to: the stored "Open" starts the communication at the first show and
    // the own ship runs without data.
    ProgramWindow RunningWithoutData()
    {
        {
            CSettings stored(*m_registry);
            stored.SetOpen(true);
        }
        auto window = MakeMainWindow();
        Show(*window);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a window. After a failure here the caller still gets its
        // window.
        EXPECT_EQ(window->Boat().GetState(), CNavBoat::Running);
        return window;
    }

    // As a fixture member the terminal outlives the windows, which are locals of the test bodies,
    // so the port is still there while a window closes its communication.
    PseudoTerminal m_silentGPS;
};

// Shows message boxes as dialogs for one scope. The destructor runs on an early ASSERT return too,
// so later tests get recorded boxes again. It sets recording outright and does not look up which
// mode was on before.
struct BoxPresenter {
    BoxPresenter() { ShowMessageBoxesAsDialogs(MessageBoxWindows::AnyDisplay); }
    ~BoxPresenter() { ShowMessageBoxesAsRecords(); }
};

TEST_F(CMainWindowWarningsTest, ADeviceThatCannotOpenShowsTheStopMessageAndStopsTheCommunication)
{
    const FakeTimeSource time;    // the scheduler's timer runs no channel on its own
    {
        CSettings stored(*m_registry);
        stored.SetOpen(true);
    }
    const auto window = MakeMainWindow();
    // A wind sensor switched on without a port cannot open.
    window->Boat().WindSensor()->SetEnabled(true);
    // Needed before Show: a box raised inside the start would otherwise only be recorded, and the
    // count of zero dialogs below would hold without proving anything. Declared after the window,
    // it is also undone before the window goes.
    BoxPresenter presenter;
    Show(*window);    // the first show starts the communication
    EXPECT_EQ(window->Boat().GetState(), CNavBoat::Stopped) << "the start ends at once";
    EXPECT_EQ(MessageDialogCount(), 0) << "no box inside the own ship's start";
    // Filled by the script step and checked after the tick, because the dialog has been answered
    // by then and can no longer be asked.
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;
    int32_t iconWidth = 0;
    DialogScript script;
    // The step has to be waiting before ViewTick, which does not return until the box is answered.
    // The ASSERT inside leaves only the lambda; the caption, text and button checks after the tick
    // then fail on their unfilled values.
    script.Then([&] {
        CMessageDialog* dialog = NewestMessageDialog();
        ASSERT_NE(dialog, nullptr);
        caption = dialog->Caption().Text();
        text = dialog->Text().Text();
        buttons = Captions(*dialog);
        iconWidth = dialog->Icon().Width();
        // Queued, not carried out here, so the step ends first and the dialog's own message loop
        // handles the tap. Without it nothing would answer the box.
        QueueTap(*dialog->Buttons().front());
    });
    script.Start();
    ViewTick(*window);
    EXPECT_EQ(caption, "Warning");
    EXPECT_EQ(text, kStoppedText);
    EXPECT_EQ(buttons, std::vector<std::string>{"OK"});
    EXPECT_GT(iconWidth, 0) << "the warning icon";
    EXPECT_EQ(window->Boat().GetState(), CNavBoat::Stopped);
    // A new CSettings reads the registry again, so this checks what was stored and not a value
    // held by the running program.
    EXPECT_FALSE(CSettings(*m_registry).Open) << "the stop is recorded";
    // Still running: the first show finished.
    EXPECT_EQ(window->SplashForm(), nullptr);
    EXPECT_TRUE(window->Scheduler().Timer().Enabled);
}

TEST_F(CMainWindowWarningsTest, APortThatFailsWhileTheSimulatorRunsShowsTheStopMessage)
{
    {
        CSettings stored(*m_registry);
        stored.SetSimulatorOn(true);
    }
    const auto window = MakeMainWindow();
    Show(*window);
    // Precondition for the rest: if the simulator had never started, finding it stopped at the end
    // would say nothing about the port error.
    ASSERT_EQ(window->Boat().GetState(), CNavBoat::Running);
    // No dialog without a display a person sees: the message is recorded.
    CapturedMessageBoxes captured;
    // Reports the failure straight to the simulator's port, which stands in for a read error
    // during the run. The two checks that follow must come before ViewTick, since answering the
    // message is what stops the boat.
    window->Boat().SimulatorPort()->NotifyPortError(ErrDeviceRead, nullptr);
    // Nothing modal inside the port's report: the simulator runs on until
    // the message, told from the view channel, is answered.
    EXPECT_EQ(window->Boat().GetState(), CNavBoat::Running);
    EXPECT_NE(window->SimulatorPanel(), nullptr);
    ViewTick(*window);
    const std::vector<CapturedMessageBox> boxes = captured.Take();
    // Fatal, because boxes[0] is read next. Exactly one also means that the error is told once and
    // not repeated within the tick.
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].caption, "Warning");
    EXPECT_EQ(boxes[0].text, kStoppedText);
    EXPECT_EQ(boxes[0].style, "0x00000030") << "OK with the warning icon";
    EXPECT_EQ(window->Boat().GetState(), CNavBoat::Stopped);
    EXPECT_EQ(window->SimulatorPanel(), nullptr);
    EXPECT_FALSE(CSettings(*m_registry).SimulatorOn);
    PumpQueuedMessages();
    EXPECT_EQ(GlobalMainWindow, window.get());
}

TEST_F(CMainWindowWarningsTest, TheNoPositionQuestionByStateAndLanguage)
{
    const auto window = RunningWithoutData();
    CNavMsgGPS& gps = *window->Boat().GPS();
    // The fraction shows that the text gives whole seconds: 10.4 has to appear as "10 seconds".
    // Cutting off and rounding to nearest both give 10; rounding up would give 11.
    gps.DataTimeout = 10.4F;
    SetAvailableLanguages(7);
    struct Row {
        const char* name;
        int32_t language;
        int32_t state;
        const char* caption;
        const char* question;
        const char* help;
    };
    // Texts are compared byte for byte, including spaces and the mix of \n and \r\n. The colon in
    // "COM7:." belongs to the port name and the full stop ends the sentence. The literal is split
    // after \xF6 because the letters "ff" are hex digits and would be read as part of the escape.
    const Row rows[] = {
        {"nothing_since_open", LanguageEnglish, kNavMsgDataNeverReceived, "Warning",
         "Vaerlo 4 has not received any NMEA position sentences on COM7: since communication was opened.\n\nDo you "
         "want the keep the communication open?",
         "Please check if:\n  - the GPS has been connected to COM7:\n  - the GPS is switched on\n  - the GPS is set to "
         "the NMEA 0183-protocol\n  - the GPS sends the GGA, GLL or RMC sentence of the NMEA-protocol\n  - the "
         "communication settings are correct"},
        {"nothing_for_a_while", LanguageEnglish, kNavMsgDataStopped, "Warning",
         "Vaerlo 4 has not received any NMEA position sentences in the last 10 seconds on COM7:.\n\nDo you want the "
         "keep the communication open?",
         "Please check if:\n  - the GPS has been connected to COM7:\n  - the GPS is switched on\n  - the GPS is set to "
         "the NMEA 0183-protocol\n  - the GPS sends the GGA, GLL or RMC sentence of the NMEA-protocol\n  - the "
         "communication settings are correct"},
        {"dutch_nothing_for_a_while", LanguageDutch, kNavMsgDataStopped, "Waarschuwing",
         "Vaerlo 4 heeft al 10 seconden lang geen geschikte NMEA-positieberichten ontvangen op COM7:.\n\nWilt u de "
         "communicatie geopend laten?",
         "Controleer of:\n  - de GPS is aangesloten op COM7:\n  - de GPS aan staat\n  - de GPS staat ingesteld op het "
         "NMEA 0183-protocol\n  - de GPS het GGA-, GLL- of RMC-bericht van het NMEA-protocol verstuurt\n  - de "
         "communicatie-instellingen juist zijn"},
        {"german_nothing_for_a_while", LanguageGerman, kNavMsgDataStopped, "Warnung",
         "Vaerlo 4 hat schon 10 Sekunden keine geeignete Positionsdatei erhalten auf COM7:.\n\nSoll die Kommunikation "
         "ge\xF6" "ffnet bleiben?",
         "Kontrollieren Sie ob:\r\n\r\n  - der GPS angeschlossen ist an COM7:\r\n  - der GPS angeschaltet ist\r\n  - "
         "der GPS eingestellt ist auf dem Protokoll NMEA 0183\r\n  - der GPS den GGA-, GLL- oder RMC-Bericht des "
         "NMEA-Protokolls versendet\r\n - die Kommunikationseinstellungen korrekt sind"},
        {"unknown_state", LanguageEnglish, 5, "Warning", "Unknown error.", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLanguage(row.language);
        // Setting the state raises the question, so the language must be set first. The Dutch and
        // German rows repeat the state of the row before them and still expect new texts, so
        // setting an unchanged state must also build a new question.
        gps.SetDataTimeoutState(row.state);
        // Fetched again for each row, since the previous row's dialog has been replaced and its
        // pointer must not be used any more.
        const CMessageDialog* warning = window->NoPositionWarning();
        ASSERT_NE(warning, nullptr);
        EXPECT_TRUE(warning->Visible());
        EXPECT_STREQ(warning->Caption().Text(), row.caption);
        EXPECT_STREQ(warning->Text().Text(), row.question);
        EXPECT_STREQ(warning->HelpText().Text(), row.help);
        EXPECT_EQ(Captions(*warning).size(), 3U) << "Yes, No and Help";
        EXPECT_GT(warning->Icon().Width(), 0);
        EXPECT_EQ(MessageDialogCount(), 1) << "a new question replaces the open one";
    }
    // The language is shared by the whole process, so it is put back for the tests that follow.
    // The dialog checked next was built by the last row, which was in English already.
    SetLanguage(LanguageEnglish);
    EXPECT_EQ(Captions(*window->NoPositionWarning()), (std::vector<std::string>{"Yes", "No", "Help"}));
    EXPECT_EQ(window->Boat().GetState(), CNavBoat::Running) << "the question alone stops nothing";
    // The window goes with the question open.
}

// The simulator's port has no name: the question and its help name the
// simulator by its own name, the same in every language.
TEST_F(CMainWindowWarningsTest, TheNoPositionQuestionOnTheSimulatorNamesTheSimulator)
{
    {
        CSettings stored(*m_registry);
        stored.SetSimulatorOn(true);
    }
    const auto window = MakeMainWindow();
    Show(*window);
    ASSERT_EQ(window->Boat().GetState(), CNavBoat::Running);
    ASSERT_TRUE(window->SimulatorMode());
    CNavMsgGPS& gps = *window->Boat().GPS();
    gps.DataTimeout = 10.0F;
    SetAvailableLanguages(7);
    // Only one help line is kept per row, and it is searched for within the help text; the test on
    // the named port compares the whole help.
    struct Row {
        const char* name;
        int32_t language;
        int32_t state;
        const char* question;
        const char* helpLine;
    };
    // Each help line runs to its line break, so the name must be the last thing on it: "Simulator"
    // without the colon that "COM7:" carries.
    const Row rows[] = {
        {"nothing_since_open", LanguageEnglish, kNavMsgDataNeverReceived,
         "Vaerlo 4 has not received any NMEA position sentences on Simulator since communication was opened.\n\nDo "
         "you want the keep the communication open?",
         "  - the GPS has been connected to Simulator\n"},
        {"nothing_for_a_while", LanguageEnglish, kNavMsgDataStopped,
         "Vaerlo 4 has not received any NMEA position sentences in the last 10 seconds on Simulator.\n\nDo you want "
         "the keep the communication open?",
         "  - the GPS has been connected to Simulator\n"},
        {"dutch_nothing_for_a_while", LanguageDutch, kNavMsgDataStopped,
         "Vaerlo 4 heeft al 10 seconden lang geen geschikte NMEA-positieberichten ontvangen op Simulator.\n\nWilt u de "
         "communicatie geopend laten?",
         "  - de GPS is aangesloten op Simulator\n"},
        {"german_nothing_since_open", LanguageGerman, kNavMsgDataNeverReceived,
         "Vaerlo 4 hat keine geeignete NMEA-datei erhalten auf Simulator seit die Kommunikation ge\xF6" "ffnet "
         "ist.\r\n\r\nSoll die Kommunikation ge\xF6" "ffnet bleiben?",
         "  - der GPS angeschlossen ist an Simulator\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLanguage(row.language);
        gps.SetDataTimeoutState(row.state);
        const CMessageDialog* warning = window->NoPositionWarning();
        ASSERT_NE(warning, nullptr);
        EXPECT_STREQ(warning->Text().Text(), row.question);
        EXPECT_NE(std::string(warning->HelpText().Text()).find(row.helpLine), std::string::npos)
            << warning->HelpText().Text();
    }
    SetLanguage(LanguageEnglish);
    window->StopCommunication(false);
}

TEST_F(CMainWindowWarningsTest, TheAnswerOrArrivingDataEndsTheNoPositionQuestion)
{
    struct Row {
        const char* name;
        int32_t button;    // index of the tapped button; -1: data arrives instead
        bool stillRunning;
    };
    const Row rows[] = {
        {"yes_keeps_the_communication", 0, true},
        {"no_stops_it_and_records_the_stop", 1, false},
        {"data_closes_it", -1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row gets its own window and stores "Open" as true again, so the stop recorded by
        // the "No" row does not reach the row after it.
        const auto window = RunningWithoutData();
        window->Boat().GPS()->SetDataTimeoutState(kNavMsgDataNeverReceived);
        CMessageDialog* warning = window->NoPositionWarning();
        ASSERT_NE(warning, nullptr);
        if (row.button >= 0) {
            // The question is not modal, so no script is needed: the tap waits in the queue until
            // PumpQueuedMessages below. After that the warning pointer is stale, and the checks
            // ask the window again.
            QueueTap(*warning->Buttons()[size_t(row.button)]);
        } else {
            window->Boat().GPS()->ClearDataTimeout();
        }
        PumpQueuedMessages();
        EXPECT_EQ(window->NoPositionWarning(), nullptr);
        EXPECT_EQ(MessageDialogCount(), 0) << "closed and deleted";
        EXPECT_EQ(window->Boat().GetState() == CNavBoat::Running, row.stillRunning);
        // The stored "Open" must follow the answer: "No" clears it, so the next start stays
        // closed, while "Yes" and arriving data leave it set.
        EXPECT_EQ(CSettings(*m_registry).Open, row.stillRunning);
        // In the "No" row the communication has already ended, so this call also has to cope with
        // a stopped boat.
        window->StopCommunication(false);
    }
}

}  // namespace
