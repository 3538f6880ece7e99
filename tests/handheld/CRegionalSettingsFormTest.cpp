// The regional settings form on the whole main window: the UTC offset's
// text, the form's texts in three languages, the presets (with the hidden
// depth unit), what OK stores and refreshes (and what it leaves alone when
// nothing changed), the pickers' picks shown at once and stored with OK, a
// language picked and then cancelled switched back with nothing stored, the
// main menu opening it, and its picture.
#include "handheld/wnd/RegionalSettingsForm.h"

#include "handheld/wnd/MainMenu.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"
#include "handheld/wnd/NavInfoPanel.h"
#include "handheld/wnd/ValuePicker.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPanel.h"
#include "platform/Screen.h"
#include "tests/UI/DialogBench.h"
#include "tests/UI/GoldenScreen.h"
#include "tests/handheld/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Marks a registry value that was never written.
constexpr int32_t kRegionalNotWritten = -0x7654321;

// Drives the form by scripted taps on a real main window and then reads the registry directly, so
// that a test sees what was written and not just what the program holds in memory.
class CRegionalSettingsFormTest : public MainWindowFixture {
protected:
    // A value that is absent comes back as kRegionalNotWritten. A default of 0 would not do,
    // because 0 is also a valid UTC offset.
    int32_t StoredLocale(const char* name) const
    {
        return m_registry->ReadInteger(RegistryKeyKind::User, CStr("Locale"), CStr(name), kRegionalNotWritten);
    }
    // Gives "(none)" when no language has been stored, which keeps that case apart from a stored
    // empty text.
    CStr StoredLanguage() const
    {
        return m_registry->ReadStringDef(RegistryKeyKind::User, CStr("International"), CStr("Language"), CStr("(none)"));
    }

    // Runs the form on the window: `inForm` acts on the open form (its taps
    // are played before the next step), then `end` (the OK or the close
    // button) is tapped.
    void RunRegionalForm(CMainWindow& window, const std::function<void(CRegionalSettingsForm&)>& inForm,
                         CButton* (CDialogForm::*end)() const)
    {
        // Form() is called inside the steps and not here, because m_open is still null until the
        // script's first step has run. The member pointer is likewise applied only when its step
        // is played, to the form open by then.
        RunRegionalSteps(window, {[&] { inForm(Form()); }, [&] { QueueTap(*(Form().*end)()); }});
    }

    // Runs the form on the window with one step after another, each after
    // the taps the one before queued were played; the last must end the form.
    void RunRegionalSteps(CMainWindow& window, std::initializer_list<std::function<void()>> steps)
    {
        DialogScript script;
        // Has to be the first step: it records the open form that Form() hands to the later ones.
        // A window of another type fails the assertion here.
        script.Then([&] {
            m_open = dynamic_cast<CRegionalSettingsForm*>(ActiveWindow);
            ASSERT_NE(m_open, nullptr);
        });
        // Then is given each step before the caller's initializer list ends. The steps capture by
        // reference, which works because the script is played before this method returns.
        for (const std::function<void()>& step : steps) script.Then(step);
        script.Start();
        // Without the NoModalLoop argument the constructor runs the modal loop itself. The script
        // is therefore played during this line, and the form has already ended when the next line
        // compares the pointers.
        CRegionalSettingsForm form(GetLanguageString(kRegionalSettingsCaption), &window, window);
        EXPECT_EQ(m_open, &form);
        // The form is destroyed on return, so the pointer is cleared rather than left dangling for
        // a second run.
        m_open = nullptr;
    }
    // Usable only from steps that follow the recording one; at other times m_open is null.
    CRegionalSettingsForm& Form() const { return *m_open; }

    // A tap on the item of the open picker with that caption, on its page.
    void QueueTapOnPickerItem(const char* caption)
    {
        auto* picker = dynamic_cast<CValuePicker*>(ActiveWindow);
        ASSERT_NE(picker, nullptr) << caption;
        for (int32_t i = 0; i < picker->Items().Count(); ++i) {
            auto* item = static_cast<CButton*>(picker->Items()[i]);
            if (!(item->Caption() == caption)) continue;
            // Pages count from 1 and items from 0. With 8 items to a page, for instance, index 9
            // gives 9 / 8 + 1 = 2. The page is turned first so that the item is on screen when the
            // tap is played.
            picker->ContentPanel()->SetPage(i / CPopupPanel::ItemsPerPage() + 1);
            QueueTap(*item);
            return;
        }
        // Not fatal and queues no tap, so the picker stays open when the caption is not found.
        ADD_FAILURE() << "no item " << caption;
    }

    // Not owned: it points to the local form in RunRegionalSteps and is set only while that form
    // is open.
    CRegionalSettingsForm* m_open = nullptr;
};

TEST_F(CRegionalSettingsFormTest, UTCOffsetTextHasSignHoursAndTwoDigitMinutes)
{
    struct Row {
        const char* name;
        int32_t minutes;
        const char* text;
    };
    // The sign belongs to the whole offset, not to the hours: -1 must give "-0:01", although its
    // hour part is 0. Likewise -210 is 3 hours and 30 minutes below zero, "-3:30", and 0 itself
    // has no sign.
    const Row rows[] = {
        {"newfoundland", -210, "-3:30"}, {"india", 330, "+5:30"},   {"utc", 0, "0:00"},
        {"west_end", -720, "-12:00"},    {"east_end", 720, "+12:00"}, {"one_minute", 1, "+0:01"},
        {"minus_one_minute", -1, "-0:01"}, {"nepal", 345, "+5:45"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatUTCOffset(row.minutes), row.text);
    }
}

TEST_F(CRegionalSettingsFormTest, TextsAndValuesInEachLanguage)
{
    struct Row {
        int32_t language;
        const char* caption;
        const char* labels[5];       // language, UTC offset, small distance, large distance, speed
        const char* presets[3];      // nautical, US, metric
        const char* languageName;
    };
    // The accented letters are single bytes written as hex escapes. "Gro\xDF" is split from "e
    // Abstand" because a hex escape takes in every hex digit that follows, and the e would become
    // part of it.
    const Row rows[] = {
        {LanguageEnglish, "Regional settings",
         {"Language", "UTC Offset", "Small distance", "Large distance", "Speed"}, {"Nautical", "US", "Metric"},
         "English"},
        {LanguageDutch, "Landinstellingen", {"Taal", "UTC-verschil", "Kleine afstand", "Grote afstand", "Snelheid"},
         {"Nautisch", "US", "Metrisch"}, "Nederlands"},
        {LanguageGerman, "L\xE4ndereinstellungen",
         {"Sprache", "UTC Differenz", "Kleine Abstand", "Gro\xDF" "e Abstand", "Geschwindigkeit"},
         {"Nautisch", "US", "Metrisch"}, "Deutsch"},
    };
    {
        // Stored before the program is built, so that the window starts with this offset.
        CSettings stored(*m_registry);
        stored.SetUTCOffset(-210);
    }
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    SetAvailableLanguages(7);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.languageName);
        // The language has to be set before the form is constructed; the texts checked below are
        // those it has straight after construction.
        SetLanguage(row.language);
        // The opener's caption is replaced by the form's own.
        CRegionalSettingsForm form(CStr("Anything"), &window, window, CRegionalSettingsForm::NoModalLoop{});
        EXPECT_EQ(form.Caption(), row.caption);
        const CLabel* labels[] = {form.LanguageLabel(), form.UTCOffsetLabel(), form.SmallDistanceLabel(),
                                  form.LargeDistanceLabel(), form.SpeedLabel()};
        // The array above follows the order of Row::labels, so index i means the same label in
        // both.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(labels[i]->Text, row.labels[i]);
            EXPECT_TRUE(labels[i]->Transparent);
            EXPECT_NE(labels[i]->WordWrap, 0);
        }
        EXPECT_EQ(form.NauticalButton()->Caption(), row.presets[0]);
        EXPECT_EQ(form.USButton()->Caption(), row.presets[1]);
        EXPECT_EQ(form.MetricButton()->Caption(), row.presets[2]);
        EXPECT_EQ(form.LanguageButton()->Caption(), row.languageName);
        // The offset and the unit names below are expected to be the same in all three languages,
        // which is why they are not part of the rows.
        EXPECT_EQ(form.UTCOffsetButton()->Caption(), "-3:30");
        EXPECT_EQ(form.SmallDistanceButton()->Caption(), "m");
        EXPECT_EQ(form.LargeDistanceButton()->Caption(), "km");
        EXPECT_EQ(form.SpeedButton()->Caption(), "m/s");
        // The form notes the language in force when it was built, here the row's and not the one
        // the program started with.
        EXPECT_EQ(form.OpeningLanguage(), row.language);
    }
}

TEST_F(CRegionalSettingsFormTest, ThirteenControlsOnOnePortraitPageAndPagedInLandscape)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    CRegionalSettingsForm form(CStr("Regional settings"), &window, window, CRegionalSettingsForm::NoModalLoop{});
    // There is no modal loop here, so the form is shown by hand and the queued messages are pumped
    // before positions and pages are read.
    form.SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(form.ContentPanel()->PageCount(), 1);
    EXPECT_EQ(form.LanguageButton()->Height(), 30);
    EXPECT_EQ(form.SpeedLabel()->Height(), 30);
    // Label and button share their row.
    EXPECT_EQ(form.LanguageLabel()->Top(), form.LanguageButton()->Top());
    EXPECT_LT(form.LanguageLabel()->Left(), form.LanguageButton()->Left());
    // The presets take two rows: US and Metric side by side, Nautical below them.
    EXPECT_EQ(form.USButton()->Top(), form.MetricButton()->Top());
    EXPECT_LT(form.MetricButton()->Top(), form.NauticalButton()->Top());

    // Turning leaves 240 pixels of height, too little for the rows of 30 that filled one portrait
    // page. The messages must be pumped again before the new layout can be checked.
    platform::RotateScreen();                                             // 320 x 240
    PumpQueuedMessages();
    EXPECT_GT(form.ContentPanel()->PageCount(), 1);
    // A control's parent tells whether it is on the page being shown: those on other pages have no
    // parent, yet still exist and can be reached through the form.
    EXPECT_EQ(form.LanguageButton()->GetParent(), form.ContentPanel());
    EXPECT_EQ(form.SpeedButton()->GetParent(), nullptr) << "the units begin a page of their own";
}

TEST_F(CRegionalSettingsFormTest, PresetsSetAllFourUnitsAndOKStoresThem)
{
    struct Row {
        const char* name;
        // A pointer to the getter, since the form it is called on does not exist until the row is
        // run.
        CButton* (CRegionalSettingsForm::*button)() const;
        UnitId depth, smallDistance, distance, speed;
        const char* captions[3];     // small distance, large distance, speed
    };
    const Row rows[] = {
        // The depth unit is not shown, yet the preset sets it.
        {"nautical", &CRegionalSettingsForm::NauticalButton, kUnitFoot, kUnitFoot, kUnitNauticalMile, kUnitKnot,
         {"ft", "nmile", "kn"}},
        {"us", &CRegionalSettingsForm::USButton, kUnitFoot, kUnitFoot, kUnitStatuteMile, kUnitMilePerHour,
         {"ft", "mile", "mph"}},
        // Metres per second, not kilometres per hour.
        {"metric", &CRegionalSettingsForm::MetricButton, kUnitMetre, kUnitMetre, kUnitKilometre,
         kUnitMetrePerSecond, {"m", "km", "m/s"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // Start from units that no preset has, so every preset changes all four.
            CSettings stored(*m_registry);
            stored.SetUnitDepth(kUnitYard);
            stored.SetUnitDistanceSmall(kUnitYard);
            stored.SetUnitDistance(kUnitMetre);
            stored.SetUnitSpeed(kUnitKilometrePerHour);
        }
        // Built inside the loop, after the units are stored, so that each preset meets a program
        // that started with the four units above.
        CNavigationProgram program{CStr(kProgramName)};
        CMainWindow& window = program.MainWindow();
        std::vector<std::string> captions;
        RunRegionalForm(
            window,
            [&](CRegionalSettingsForm& form) { QueueTap(*(form.*row.button)()); },
            &CDialogForm::OKButton);
        // The registry holds the unit's number, hence the cast from UnitId.
        EXPECT_EQ(StoredLocale("Unit depth"), static_cast<int32_t>(row.depth));
        EXPECT_EQ(StoredLocale("Unit distance small"), static_cast<int32_t>(row.smallDistance));
        EXPECT_EQ(StoredLocale("Unit distance"), static_cast<int32_t>(row.distance));
        EXPECT_EQ(StoredLocale("Unit speed"), static_cast<int32_t>(row.speed));
        // The window's settings in memory must agree with the registry, without a restart.
        EXPECT_EQ(window.Settings().UnitSpeed, row.speed);
        EXPECT_EQ(window.View().Units().SmallDistanceUnit, row.smallDistance) << "the chart view at once";
        EXPECT_EQ(window.View().Units().DistanceUnit, row.distance);

        // A second form, opened under an empty caption, shows that the stored units are what it
        // starts from. The depth unit has no button, so it is asked for directly.
        CRegionalSettingsForm again(CStr(""), &window, window, CRegionalSettingsForm::NoModalLoop{});
        EXPECT_EQ(again.SmallDistanceButton()->Caption(), row.captions[0]);
        EXPECT_EQ(again.LargeDistanceButton()->Caption(), row.captions[1]);
        EXPECT_EQ(again.SpeedButton()->Caption(), row.captions[2]);
        EXPECT_EQ(again.DepthUnit(), row.depth);
    }
}

TEST_F(CRegionalSettingsFormTest, OKWithoutChangesStoresLanguageAndOffsetOnly)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // Probes: UpdateTexts would put the stored distance unit back into the
    // chart view; the language refresh puts the position caption back.
    window.View().EditUnits([&](auto& units) { units.DistanceUnit = kUnitYard; });
    window.InfoPanel().PositionCaption()->Text = CStr("stale");
    int32_t error = 0;
    // Overwrites the stored language, so that finding "English" afterwards can only mean that OK
    // wrote it.
    m_registry->WriteString(RegistryKeyKind::User, CStr("International"), CStr("Language"), CStr("cleared"), error);
    ASSERT_EQ(error, 0);

    // The empty function changes nothing; the form is opened and OK is tapped.
    RunRegionalForm(window, [](CRegionalSettingsForm&) {}, &CDialogForm::OKButton);

    EXPECT_EQ(StoredLanguage(), "English");
    // A stored 0 differs from kRegionalNotWritten, so this proves a write even though the offset
    // has its starting value.
    EXPECT_EQ(StoredLocale("UTC offset"), 0) << "written although unchanged";
    for (const char* unit : {"Unit depth", "Unit distance small", "Unit distance", "Unit speed"})
        EXPECT_EQ(StoredLocale(unit), kRegionalNotWritten) << unit;
    EXPECT_EQ(window.View().Units().DistanceUnit, kUnitYard) << "no UpdateTexts without a unit change";
    EXPECT_EQ(window.InfoPanel().PositionCaption()->Text, "Position") << "the language refresh ran";
}

TEST_F(CRegionalSettingsFormTest, OneChangedUnitReachesTheChartViewAndThePanels)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // UpdateTexts puts "Unit distance" back.
    window.View().EditUnits([&](auto& units) { units.DistanceUnit = kUnitYard; });
    std::string smallCaption, offsetCaption;
    // Every tap that opens or ends a picker needs a step of its own: the next step looks at
    // ActiveWindow, which changes only once the tap has been played.
    RunRegionalSteps(window, {
        [&] { QueueTap(*Form().SmallDistanceButton()); },
        [&] { QueueTapOnPickerItem("ft"); },
        [&] {
            // Copied while the form is open, after the pick and before OK; the form is gone by the
            // time the checks run.
            smallCaption = Form().SmallDistanceButton()->Caption().View();
            QueueTap(*Form().UTCOffsetButton());
        },
        [&] { QueueTapOnPickerItem("-3:30"); },
        [&] {
            offsetCaption = Form().UTCOffsetButton()->Caption().View();
            QueueTap(*Form().OKButton());
        },
    });
    EXPECT_EQ(smallCaption, "ft") << "the button shows the pick at once";
    EXPECT_EQ(offsetCaption, "-3:30");
    EXPECT_EQ(StoredLocale("Unit distance small"), static_cast<int32_t>(kUnitFoot));
    // Only the unit that was changed is written; the large distance stays unwritten although the
    // chart view is refreshed with it.
    EXPECT_EQ(StoredLocale("Unit distance"), kRegionalNotWritten);
    EXPECT_EQ(window.View().Units().SmallDistanceUnit, kUnitFoot);
    // The yard put in above is replaced by the kilometre the settings hold, even though the
    // registry has no value for it.
    EXPECT_EQ(window.View().Units().DistanceUnit, kUnitKilometre) << "UpdateTexts ran";
    EXPECT_EQ(StoredLocale("UTC offset"), -210);
    ASSERT_NE(GPSClock, nullptr);
    EXPECT_EQ(GPSClock->GetTimeOffset(), -210) << "displayed times follow at once";
}

TEST_F(CRegionalSettingsFormTest, DutchRelabelsTheFormAtOnceAndCloseSwitchesBack)
{
    SetAvailableLanguages(7);
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // Remembered rather than assumed, so that the check after closing holds whatever the program
    // had stored at its start, "(none)" included.
    const CStr languageBefore = StoredLanguage();
    const int32_t clockBefore = GPSClock->GetTimeOffset();
    std::string caption, languageLabel, languageButton, pickerCaption;
    RunRegionalSteps(window, {
        [&] { QueueTap(*Form().LanguageButton()); },
        [&] {
            pickerCaption = ActiveWindow->Caption().View();
            QueueTapOnPickerItem("Nederlands");
        },
        [&] {
            caption = Form().Caption().View();
            languageLabel = Form().LanguageLabel()->Text.View();
            languageButton = Form().LanguageButton()->Caption().View();
            // The offset and the preset are changed as well, so that closing has more than the
            // language to discard. The offset is set directly, without its picker.
            Form().SetUTCOffset(60);
            QueueTap(*Form().NauticalButton());
        },
        [&] { QueueTap(*Form().CloseButton()); },
    });
    EXPECT_EQ(pickerCaption, "Choose language");
    EXPECT_EQ(caption, "Landinstellingen");
    EXPECT_EQ(languageLabel, "Taal");
    EXPECT_EQ(languageButton, "Nederlands");
    // The form had already switched the language at the pick, so English here shows that closing
    // switched it back.
    EXPECT_EQ(CurrentLanguage(), LanguageEnglish);
    EXPECT_EQ(StoredLanguage(), languageBefore);
    for (const char* value : {"Unit depth", "Unit distance small", "Unit distance", "Unit speed", "UTC offset"})
        EXPECT_EQ(StoredLocale(value), kRegionalNotWritten) << value;
    EXPECT_EQ(GPSClock->GetTimeOffset(), clockBefore);
    // The nautical preset would have made this feet; the chart view must not have seen it.
    EXPECT_EQ(window.View().Units().SmallDistanceUnit, kUnitMetre);
}

TEST_F(CRegionalSettingsFormTest, DutchKeptWithOKIsSaved)
{
    SetAvailableLanguages(7);
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    RunRegionalSteps(window, {
        [&] { QueueTap(*Form().LanguageButton()); },
        [&] { QueueTapOnPickerItem("Nederlands"); },
        [&] { QueueTap(*Form().OKButton()); },
    });
    EXPECT_EQ(CurrentLanguage(), LanguageDutch);
    // The registry keeps the language's English name, while the button and the picker show
    // "Nederlands".
    EXPECT_EQ(StoredLanguage(), "Dutch");
    // The expected text is looked up after the run, with Dutch in force, so a caption left in
    // English would not match.
    EXPECT_EQ(window.InfoPanel().PositionCaption()->Text, GetLanguageString(kInfoPanelPositionCaption))
        << "the main window's texts follow";
}

TEST_F(CRegionalSettingsFormTest, TheMainMenuOpensItAndClosesWithIt)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    DialogScript script;
    std::string caption;
    // The first step meets the menu and the second the form opened from it; both find their window
    // through ActiveWindow.
    script.Then([&] {
        auto* menu = dynamic_cast<CMainMenu*>(ActiveWindow);
        ASSERT_NE(menu, nullptr);
        QueueTap(*menu->ItemButton(CMainMenu::Regional));
    });
    script.Then([&] {
        auto* form = dynamic_cast<CRegionalSettingsForm*>(ActiveWindow);
        ASSERT_NE(form, nullptr);
        caption = form->Caption().Text();
        QueueTap(*form->CloseButton());
    });
    script.Start();
    // The constructor runs the menu's modal loop, so the script must have been started before it,
    // and the result can be read right after.
    CMainMenu menu(GetLanguageString(kMainMenuCaption), window);
    EXPECT_EQ(caption, "Regional settings");
    // The menu ends with OK although the form opened from it was left by its close button.
    EXPECT_EQ(menu.ModalResult, kModalOK);
}

TEST_F(CRegionalSettingsFormTest, Picture)
{
    {
        // Values other than the starting ones, so that the picture shows "+5:30" and "kn".
        CSettings stored(*m_registry);
        stored.SetUTCOffset(330);
        stored.SetUnitSpeed(kUnitKnot);
    }
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    CRegionalSettingsForm form(CStr(""), &window, window, CRegionalSettingsForm::NoModalLoop{});
    form.SetVisible(true);
    PumpQueuedMessages();
    std::vector<platform::PixelRect> text;
    // Collects the rectangle of every control on the shown page, right and bottom being origin
    // plus size: a control at (10, 40) of 100 x 30 gives {10, 40, 110, 70}.
    for (const CControl* control : form.ContentPanel()->Children()) {
        const platform::PixelPoint o = control->GetOrigin();
        text.push_back({o.x, o.y, o.x + control->Width(), o.y + control->Height()});
    }
    // The caption label is not a child of the content panel, so the loop misses it and it is added
    // by hand.
    const platform::PixelPoint o = form.CaptionLabel()->GetOrigin();
    text.push_back({o.x, o.y, o.x + form.CaptionLabel()->Width(), o.y + form.CaptionLabel()->Height()});
    ExpectScreenMatchesGolden(platform::ScreenSurface(), "regional-settings-form-portrait-96", text);
}

}  // namespace
