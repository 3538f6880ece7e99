// The GPS menu on the whole main window: its item table and the states
// that enable its items (the simulator, COM "Open", a valid position, the
// own ship running), stopping the communication only after a Yes, and the
// menu closing with result 1 after each item.
#include "handheld/wnd/GPSMenu.h"

#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/UI/DialogBench.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/handheld/LeftOpenBox.h"
#include "tests/handheld/MainWindowFixture.h"
#include "tests/support/ScopedRegistrySaveFaults.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using CGPSMenuTest = MainWindowFixture;

// One expected caption pair per item. The button is looked up by its identifier, so the order of
// the rows does not matter. The count check compares with CGPSMenu::ItemCount and not with the
// number of rows, so an item added to the menu without a row here would go untested.
struct GPSMenuRow {
    CGPSMenu::Item item;
    const char* english;
    const char* german;
};

// Captions and pictures are checked in a loop over two languages, the enabled states on one more
// menu in English. No charts, position or simulator are set up, which is why two of the four items
// are expected to be disabled.
TEST_F(CGPSMenuTest, ItemsAndTheirStatesOnAFirstStart)
{
    const GPSMenuRow rows[] = {
        {CGPSMenu::Communication, "Start communication", "Kommunikation starten"},
        {CGPSMenu::FindPosition, "Find GPS position", "GPS position suchen"},
        {CGPSMenu::Settings, "GPS settings", "GPS Einstellungen"},
        {CGPSMenu::NMEALog, "NMEA log", "NMEA Log"},
    };
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    SetAvailableLanguages(7);
    for (const int32_t language : {LanguageEnglish, LanguageGerman}) {
        SetLanguage(language);
        // A new menu is built in each pass, after SetLanguage, so that its captions come from the
        // language just chosen. The NoModalLoop tag makes the constructor return at once. Without
        // it the constructor runs the whole dialog and comes back when the menu has closed.
        CGPSMenu menu(GetLanguageString(kGPSMenuCaption), &window, window, CGPSMenu::NoModalLoop{});
        ASSERT_EQ(menu.Items().Count(), CGPSMenu::ItemCount);
        for (const GPSMenuRow& row : rows) {
            CButton* item = menu.ItemButton(row.item);
            EXPECT_STREQ(item->Caption().Text(), language == LanguageEnglish ? row.english : row.german);
            EXPECT_NE(item->Picture(), nullptr) << row.english;
        }
    }
    // The language is global and the loop leaves it at German, which would fail the comparison
    // with "Stop communication" below.
    SetLanguage(LanguageEnglish);
    CGPSMenu menu(GetLanguageString(kGPSMenuCaption), &window, window, CGPSMenu::NoModalLoop{});
    EXPECT_STREQ(menu.ItemButton(CGPSMenu::Communication)->SecondCaption().Text(), "Stop communication");
    // State selects the caption that shows: 1 the first, 2 the second one, "Stop communication".
    EXPECT_EQ(menu.ItemButton(CGPSMenu::Communication)->State, 1) << "COM \"Open\" is off";
    EXPECT_TRUE(menu.ItemButton(CGPSMenu::Communication)->Enabled);
    EXPECT_FALSE(menu.ItemButton(CGPSMenu::FindPosition)->Enabled) << "no valid position yet";
    EXPECT_TRUE(menu.ItemButton(CGPSMenu::Settings)->Enabled);
    EXPECT_FALSE(menu.ItemButton(CGPSMenu::NMEALog)->Enabled) << "the own ship does not run";
}

TEST_F(CGPSMenuTest, WhileTheSimulatorRunsCommunicationIsDisabledAndTheLogEnabled)
{
    WriteDemoChartSet();
    {
        // The setting has to be in the registry before the program is constructed, because the
        // main window starts the simulator while it comes up.
        CSettings stored(*m_registry);
        stored.SetSimulatorOn(true);
    }
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // The log item depends on the running own ship, so a simulator that did not start is reported
    // here and not as a wrong menu state.
    ASSERT_EQ(window.Boat().GetState(), CNavBoat::Running);
    CGPSMenu menu(GetLanguageString(kGPSMenuCaption), &window, window, CGPSMenu::NoModalLoop{});
    EXPECT_FALSE(menu.ItemButton(CGPSMenu::Communication)->Enabled);
    EXPECT_TRUE(menu.ItemButton(CGPSMenu::NMEALog)->Enabled);
    // Whether the simulator has delivered a position by now depends on timing, so the item is
    // compared with the boat and not with a fixed value.
    EXPECT_EQ(menu.ItemButton(CGPSMenu::FindPosition)->Enabled, window.Boat().PositionValid());
    window.StopCommunication(false);
}

// No is tried before Yes because the order matters: No leaves "Open" set, so the second pass again
// finds the item in state 2. After Yes there would be nothing left to stop.
TEST_F(CGPSMenuTest, StopCommunicationAsksAndOnlyYesStops)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // As stored by a run that had the GPS open.
    window.Settings().SetOpen(true);
    for (const int32_t answer : {kModalNo, kModalYes}) {
        std::string question;
        DialogScript script;
        // Each step acts on the window that is active when it runs: the first on the menu, the
        // second on the question that the first step's tap has opened.
        script.Then([&] {
            auto* menu = dynamic_cast<CGPSMenu*>(ActiveWindow);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->ItemButton(CGPSMenu::Communication)->State, 2) << "\"Stop communication\"";
            QueueTap(*menu->ItemButton(CGPSMenu::Communication));
        });
        script.Then([&] {
            auto* dialog = dynamic_cast<CMessageDialog*>(ActiveWindow);
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->Buttons().size(), 2u) << "Yes and No";
            question = dialog->Caption().Text();
            // The buttons are in the order Yes, No, so index 0 answers kModalYes and index 1
            // kModalNo.
            QueueTap(*dialog->Buttons()[answer == kModalYes ? 0 : 1]);
        });
        // The script must be started before the menu is constructed: the constructor blocks until
        // the menu closes, and it is the script's taps that close it.
        script.Start();
        CGPSMenu menu(GetLanguageString(kGPSMenuCaption), &window, window);
        EXPECT_EQ(question, "Stop communication");
        EXPECT_EQ(menu.ModalResult, kModalOK) << "the menu closes whatever the answer";
        // A fresh CSettings reads the registry, so a change made just in the window's own settings
        // object would not pass.
        EXPECT_EQ(CSettings(*m_registry).Open, answer == kModalNo) << "only Yes writes COM \"Open\" = 0";
    }
}

// One message at a time: a setting that cannot be saved while the stop
// question is open is told once the question is answered, not on top of it.
TEST_F(CGPSMenuTest, NothingOpensOnTopOfTheStopQuestion)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    window.Settings().SetOpen(true);
    // Constructed before the menu, so that it is in place for the whole run. Its list is read at
    // the end for the text of each box and the flag telling whether it lay over the question.
    const BoxesOver<CMessageDialog> boxes;
    // Empty at first, so that SetOpen above is saved normally. The second step fills it, and
    // because it lives outside that step the saving keeps failing after the question has closed.
    std::optional<ScopedRegistrySaveFaults> fullCard;
    DialogScript script;
    script.Then([&] {
        auto* menu = dynamic_cast<CGPSMenu*>(ActiveWindow);
        ASSERT_NE(menu, nullptr);
        QueueTap(*menu->ItemButton(CGPSMenu::Communication));
    });
    script.Then([&] {
        auto* question = dynamic_cast<CMessageDialog*>(ActiveWindow);
        ASSERT_NE(question, nullptr);
        fullCard.emplace(platform::kErrorDiskFull);
        // Switching between 0 and 1 gives a value that differs from the current one, so there is
        // something to save whatever was stored.
        window.Settings().SetNavigationType(window.Settings().NavigationType == 0 ? 1 : 0);
        CNavSchedulerChannel tick = OneSecondTick();     // the view channel, inside the question's loop
        // The tick is called by hand while the question is still open. This is the moment at which
        // the window could put its message on top.
        window.OnTickView(&tick);
        QueueTap(*question->Buttons()[1]);               // No
    });
    script.Start();
    {
        // The scope ends the menu before the tick below, so the message is not told while the menu
        // still exists.
        CGPSMenu menu(GetLanguageString(kGPSMenuCaption), &window, window);
    }
    // The scheduler's own timer may tell it as soon as the question is gone.
    CNavSchedulerChannel tick = OneSecondTick();
    // This tick makes the message due even if no timer has fired yet. The count of exactly one
    // also fails if both of them tell it.
    window.OnTickView(&tick);
    ASSERT_EQ(boxes.Boxes().size(), 1U) << "told once the question is answered";
    EXPECT_EQ(boxes.Boxes()[0].text, GetLanguageString(kMainWindowSettingsNotSaved).Text());
    EXPECT_FALSE(boxes.Boxes()[0].over) << "nothing on top of the question";
}

TEST_F(CGPSMenuTest, FindGPSPositionCentresTheOwnShipAndClosesTheMenu)
{
    WriteDemoChartSet();
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    CNavChartView& view = window.View();
    ASSERT_NE(view.ViewCalibration(), nullptr);
    // A position on the demo charts, away from the view's centre.
    CPoint2D offCentre{view.ViewCentrePixel().x + 40.0, view.ViewCentrePixel().y + 40.0};
    CGeoPos there;
    view.ViewCalibration()->PixelToGeo(there, offCentre);
    // Setting the position by hand makes it valid without a simulator or receiver, which enables
    // the item.
    window.Boat().SetPosition(there);
    ASSERT_TRUE(window.Boat().PositionValid());
    DialogScript script;
    script.Then([&] {
        auto* menu = dynamic_cast<CGPSMenu*>(ActiveWindow);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->ItemButton(CGPSMenu::FindPosition)->Enabled);
        QueueTap(*menu->ItemButton(CGPSMenu::FindPosition));
    });
    script.Start();
    CGPSMenu menu(GetLanguageString(kGPSMenuCaption), &window, window);
    EXPECT_EQ(menu.ModalResult, kModalOK);
    CPoint2D pixel;
    // The ship's position is converted again after the menu has closed, because centring moves the
    // view and the pixel computed earlier no longer belongs to it.
    view.ViewCalibration()->GeoToPixel(pixel, window.Boat().Position());
    EXPECT_NEAR(pixel.x, view.ViewCentrePixel().x, 1.0);
    EXPECT_NEAR(pixel.y, view.ViewCentrePixel().y, 1.0);
}

}  // namespace
