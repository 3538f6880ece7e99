// The main menu on the whole main window: its item table in three
// languages, the sound item's state and what its tap stores, when "Find
// chart" is enabled, the about box and the GPS menu closing the main menu
// with result 1, exit ending the loop through the quit message, and the
// menu button on the chart opening it.
#include "handheld/wnd/MainMenu.h"

#include "handheld/wnd/AboutForm.h"
#include "handheld/wnd/GPSMenu.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvWaveSound.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvImage.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPanel.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using CMainMenuTest = MainWindowFixture;

// The expected captions of one item, found by its identifier as in the menu and not by its
// position in the table.
struct MainMenuRow {
    CMainMenu::Item item;
    const char* english;
    const char* dutch;
    const char* german;
};

// A new menu is built for each language, since the captions are compared with the language set at
// its construction. The menu's own title is checked separately below, through the text table and
// without a menu.
TEST_F(CMainMenuTest, ItemsInTheirOrderWithCaptionsAndPicturesInEachLanguage)
{
    // Letters outside ASCII are written as single bytes in hexadecimal. "\xDC" "ber" is split in
    // two literals because b and e are hexadecimal digits and would be taken into the escape.
    // "L\xE4ndereinstellungen" needs no split, as n is not one.
    const MainMenuRow rows[] = {
        {CMainMenu::View, "View", "Beeld", "Ansicht"},
        {CMainMenu::GPS, "GPS", "GPS", "GPS"},
        {CMainMenu::Regional, "Regional settings", "Land instellingen", "L\xE4ndereinstellungen"},
        {CMainMenu::Sound, "Enable sound", "Zet geluid aan", "Ton einschalten"},
        {CMainMenu::ChartSet, "Select chartset", "Selecteer kaart set", "Kartenset selektieren"},
        {CMainMenu::FindChart, "Find chart", "Zoek kaart", "Karte suchen"},
        {CMainMenu::Exit, "Exit application", "Sluit programma", "Programm beenden"},
        {CMainMenu::About, "About", "Over", "\xDC" "ber"},
    };
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    SetAvailableLanguages(7);
    for (const int32_t language : {LanguageEnglish, LanguageDutch, LanguageGerman}) {
        SetLanguage(language);
        CMainMenu menu(GetLanguageString(kMainMenuCaption), window, CMainMenu::NoModalLoop{});
        // Compared with ItemCount, so an item that the menu never creates is noticed even before
        // the captions are looked at.
        ASSERT_EQ(menu.Items().Count(), CMainMenu::ItemCount);
        for (const MainMenuRow& row : rows) {
            const char* expected = language == LanguageEnglish ? row.english
                                   : language == LanguageDutch ? row.dutch
                                                               : row.german;
            CButton* item = menu.ItemButton(row.item);
            EXPECT_STREQ(item->Caption().Text(), expected) << "language " << language;
            EXPECT_NE(item->Picture(), nullptr) << expected;
            EXPECT_FALSE(item->FillWhenNotPressed) << "flat: the face shows only while pressed";
            EXPECT_EQ(item->FaceColour, menu.BackgroundColour);
        }
    }
    SetLanguage(LanguageGerman);
    EXPECT_STREQ(GetLanguageText(kMainMenuCaption), "Hauptmen\xFC");
    SetLanguage(LanguageDutch);
    EXPECT_STREQ(GetLanguageText(kMainMenuCaption), "Hoofd menu");
}

// The eight items are spread as 6 on the first page and 2 on the second. The tests below depend on
// this split when they turn the page before they tap "About" or "Exit".
TEST_F(CMainMenuTest, EightItemsMakeTwoPagesOnAPortraitScreen)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    CMainMenu menu(GetLanguageString(kMainMenuCaption), window, CMainMenu::NoModalLoop{});
    menu.SetVisible(true);
    // The menu is shown and its messages handled first, so that the pages are laid out for the
    // real size of the screen.
    PumpQueuedMessages();
    EXPECT_EQ(menu.ContentPanel()->PageCount(), 2);
    int32_t shown = 0;
    // Only the items of the current page have the content panel as their parent, so counting them
    // gives the number shown.
    for (const CControl* item : menu.Items()) shown += item->GetParent() == menu.ContentPanel() ? 1 : 0;
    EXPECT_EQ(shown, 6);
}

// Follows one tap through everything that depends on it: the two sounds, the mute icon, the
// registry and the caption of the next menu.
TEST_F(CMainMenuTest, TheSoundItemNamesWhatATapDoesAndTheTapStoresIt)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // The rest of the test describes a change from on to off, so the start state is fixed here.
    ASSERT_TRUE(window.Settings().SoundEnabled) << "sound is on by default";
    EXPECT_FALSE(window.MuteIcon()->Enabled);
    DialogScript script;
    // Kept outside the step so that its address can be compared with the menu afterwards. This
    // proves that the active window was the menu whose constructor was still running.
    CMainMenu* opened = nullptr;
    script.Then([&] {
        opened = dynamic_cast<CMainMenu*>(ActiveWindow);
        ASSERT_NE(opened, nullptr);
        CButton* sound = opened->ItemButton(CMainMenu::Sound);
        EXPECT_EQ(sound->State, 2);
        EXPECT_STREQ(sound->SecondCaption().Text(), "Disable sound");
        QueueTap(*sound);
    });
    script.Start();
    CMainMenu menu(GetLanguageString(kMainMenuCaption), window);
    EXPECT_EQ(opened, &menu);
    EXPECT_EQ(menu.ModalResult, kModalOK);
    EXPECT_FALSE(window.FixLostSound().Enabled);
    EXPECT_FALSE(window.FixRestoredSound().Enabled);
    EXPECT_TRUE(window.MuteIcon()->Enabled) << "the mute icon shows";
    EXPECT_FALSE(CSettings(*m_registry).SoundEnabled) << "Sound \"Enabled\" = 0 is written";

    // The second menu takes its state from the changed setting, so the item goes from 2 to 1 and
    // offers the opposite action.
    CMainMenu again(GetLanguageString(kMainMenuCaption), window, CMainMenu::NoModalLoop{});
    EXPECT_EQ(again.ItemButton(CMainMenu::Sound)->State, 1) << "\"Enable sound\" now";
}

// Three programs are started in turn, because the charts and the stored settings have to be there
// before a program starts. The first lacks charts, the second can pan, and the third has charts
// but follows the ship.
TEST_F(CMainMenuTest, FindChartNeedsAnEnabledChartSetAndAViewThatCanPan)
{
    {
        // The scope ends this program before the charts are written and the next one starts.
        CNavigationProgram noChartsProgram{CStr(kProgramName)};
        CMainWindow& noCharts = noChartsProgram.MainWindow();
        CMainMenu menu(GetLanguageString(kMainMenuCaption), noCharts, CMainMenu::NoModalLoop{});
        EXPECT_FALSE(menu.ItemButton(CMainMenu::FindChart)->Enabled) << "no chart set on the device";
    }
    WriteDemoChartSet();
    {
        CNavigationProgram program{CStr(kProgramName)};
        CMainWindow& window = program.MainWindow();
        window.SetVisible(true);
        PumpQueuedMessages();
        ASSERT_TRUE(window.View().CanPan());
        CMainMenu menu(GetLanguageString(kMainMenuCaption), window, CMainMenu::NoModalLoop{});
        EXPECT_TRUE(menu.ItemButton(CMainMenu::FindChart)->Enabled);
    }
    {
        CSettings stored(*m_registry);
        // Both settings are needed: the simulator gives a ship that runs, and the tracking mode
        // makes the view follow it.
        stored.SetSimulatorOn(true);
        stored.SetTrackingMode(1);
    }
    CNavigationProgram sailingProgram{CStr(kProgramName)};
    CMainWindow& sailing = sailingProgram.MainWindow();
    sailing.SetVisible(true);
    PumpQueuedMessages();
    ASSERT_TRUE(sailing.View().IsTracking()) << "the simulator runs and the view follows the ship";
    CMainMenu menu(GetLanguageString(kMainMenuCaption), sailing, CMainMenu::NoModalLoop{});
    EXPECT_FALSE(menu.ItemButton(CMainMenu::FindChart)->Enabled);
    // Stops the communication begun by the simulator before the program is destroyed.
    sailing.StopCommunication(false);
}

// Here the main window itself creates the menu, after a tap on its button, so the test has no menu
// object of its own and watches the run through the active window.
TEST_F(CMainMenuTest, TheMenuButtonOpensTheMenuWhichClosesWithTheAboutBox)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    DialogScript script;
    // Points to a menu owned by the program's code. The steps use it while the menu is open. After
    // the run it is just compared with null, and the caption is copied into a string for the same
    // reason.
    CMainMenu* opened = nullptr;
    std::string caption;
    bool aboutShown = false;
    script.Then([&] { QueueTap(*window.MenuButton()); });
    script.Then([&] {
        opened = dynamic_cast<CMainMenu*>(ActiveWindow);
        ASSERT_NE(opened, nullptr);
        caption = opened->CaptionLabel()->Text.Text();
        EXPECT_EQ(opened->ContentPanel()->CurrentPage(), 1);
        // "About" is on the second page and cannot be tapped until that page shows. The next step
        // checks that the page has turned.
        QueueTap(*opened->NextButton());
    });
    script.Then([&] {
        ASSERT_EQ(opened->ContentPanel()->CurrentPage(), 2);
        QueueTap(*opened->ItemButton(CMainMenu::About));
    });
    script.Then([&] {
        auto* about = dynamic_cast<CAboutForm*>(ActiveWindow);
        ASSERT_NE(about, nullptr);
        aboutShown = true;
        QueueTap(*about->OKButton());
    });
    script.Start();
    // No dialog constructor blocks here. Pumping the messages runs the first step, and its tap
    // opens the menu from inside this call.
    PumpQueuedMessages();
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(caption, "Main menu");
    EXPECT_TRUE(aboutShown);
    EXPECT_EQ(dynamic_cast<CMainMenu*>(ActiveWindow), nullptr) << "the menu closed when the about box did";
}

// Two runs with a script and a menu each. The scope around the first one ends both before the
// second script starts.
TEST_F(CMainMenuTest, AboutAndTheGPSMenuCloseTheMainMenuWithResultOne)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    {
        DialogScript script;
        script.Then([&] {
            auto* menu = dynamic_cast<CMainMenu*>(ActiveWindow);
            ASSERT_NE(menu, nullptr);
            // The page is set directly, as paging by tap is covered by the test above.
            menu->ContentPanel()->SetPage(2);
            QueueTap(*menu->ItemButton(CMainMenu::About));
        });
        script.Then([&] {
            auto* about = dynamic_cast<CAboutForm*>(ActiveWindow);
            ASSERT_NE(about, nullptr);
            QueueTap(*about->OKButton());
        });
        script.Start();
        CMainMenu menu(GetLanguageString(kMainMenuCaption), window);
        EXPECT_EQ(menu.ModalResult, kModalOK) << "closing the about box closes the main menu";
    }
    DialogScript script;
    bool gpsMenuShown = false;
    script.Then([&] {
        auto* menu = dynamic_cast<CMainMenu*>(ActiveWindow);
        ASSERT_NE(menu, nullptr);
        // The GPS item is on the first page, so this run needs no change of page.
        QueueTap(*menu->ItemButton(CMainMenu::GPS));
    });
    script.Then([&] {
        auto* gpsMenu = dynamic_cast<CGPSMenu*>(ActiveWindow);
        ASSERT_NE(gpsMenu, nullptr);
        gpsMenuShown = true;
        EXPECT_STREQ(gpsMenu->CaptionLabel()->Text.Text(), "GPS menu");
        // The GPS menu is closed without choosing an item, and the main menu still has to end with
        // kModalOK.
        QueueTap(*gpsMenu->CloseButton());
    });
    script.Start();
    CMainMenu menu(GetLanguageString(kMainMenuCaption), window);
    EXPECT_TRUE(gpsMenuShown);
    EXPECT_EQ(menu.ModalResult, kModalOK) << "closing the GPS menu closes the main menu";
}

// Exit differs from the other items: the menu is not closed with kModalOK, but its loop is ended
// from outside by the quit message.
TEST_F(CMainMenuTest, ExitEndsTheMenuThroughTheQuitMessageWithoutWritingSettings)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // Taken before the menu opens, to be compared with the value after it. The sound setting is
    // one that this menu can write.
    const bool soundBefore = CSettings(*m_registry).SoundEnabled;
    DialogScript script;
    script.Then([&] {
        auto* menu = dynamic_cast<CMainMenu*>(ActiveWindow);
        ASSERT_NE(menu, nullptr);
        menu->ContentPanel()->SetPage(2);
        QueueTap(*menu->ItemButton(CMainMenu::Exit));
    });
    script.Start();
    CMainMenu menu(GetLanguageString(kMainMenuCaption), window);
    EXPECT_EQ(menu.ModalResult, kModalCancel) << "the quit message ends the loop";
    // The quit message carries the exit code, and 0 reports a normal end.
    EXPECT_EQ(GlobalApplication->ExitCode, 0);
    EXPECT_EQ(CSettings(*m_registry).SoundEnabled, soundBefore);
}

}  // namespace
