// The view settings form on the whole main window: the tracking button's
// text for each tracking mode, the check boxes from the stored switches,
// OK applying and writing every value (changed or not, a mode without a
// name kept), a mode picked with the tracking mode picker shown at once and
// applied only by OK, unticking the north arrow, the close button leaving the
// registry and the chart view alone, and the main menu opening it.
#include "handheld/wnd/ViewSettingsForm.h"

#include "handheld/wnd/MainMenu.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"
#include "handheld/wnd/ValuePicker.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvCheckBox.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPanel.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Runs the view settings form over a whole main window and compares three places: what the form
// shows, what the registry holds and what the chart view uses. RunViewForm opens the form modally,
// lets a test tap in it and then ends it with OK or the close button; StoredView reads back one
// value of the "View" key. Stored settings must be written before the program object is built,
// because the window takes them over at its start. This constant is the default for reading, so a
// missing value can be told from a stored 0 or 1.
constexpr int32_t kViewNotWritten = -0x7654321;

// Adds the reading of stored view values, a tap that hits the box of a check box and a modal run
// of the form to the main window fixture. The pen clock is the fixture's, so taps from here and
// from QueueTap keep one rising time.
class CViewSettingsFormTest : public MainWindowFixture {
protected:
    // Gives kViewNotWritten when the value does not exist, so a test can show that nothing was
    // written as well as what was.
    int32_t StoredView(const char* name) const
    {
        return m_registry->ReadInteger(RegistryKeyKind::User, CStr("View"), CStr(name), kViewNotWritten);
    }

    // A tap on the box of a check box (its centre is on the caption, where a
    // tap changes nothing).
    void QueueTapOnBox(const CCheckBox& box)
    {
        const platform::PixelPoint o = box.GetOrigin();
        const platform::PixelRect window = platform::GetWindowRect(const_cast<CCheckBox&>(box).GetWindowHandle());
        // Aims at the middle of the box at the left end of the control. With a margin of 2 and a
        // box 16 wide, for example, the tap lands 2 + 8 = 10 pixels from the control's left edge,
        // at half its height.
        const platform::PixelPoint at{window.left + o.x + box.Margin + box.BoxWidth() / 2,
                                      window.top + o.y + box.Height() / 2};
        // Each pen event is 1000 later than the one before, so two taps on the same box count as
        // two single taps.
        platform::InjectPen(platform::PenAction::Down, at, m_penTime += 1000);
        platform::InjectPen(platform::PenAction::Up, at, m_penTime += 1000);
    }

    // The end is a pointer to the member function that gives the button, OKButton or CloseButton,
    // and is called on the open form. Its tap is queued in a second step, after those that inForm
    // has queued.
    void RunViewForm(CMainWindow& window, const std::function<void(CViewSettingsForm&)>& inForm,
                     CButton* (CDialogForm::*end)() const)
    {
        DialogScript script;
        CViewSettingsForm* open = nullptr;
        script.Then([&] {
            open = dynamic_cast<CViewSettingsForm*>(ActiveWindow);
            ASSERT_NE(open, nullptr);
            inForm(*open);
        });
        script.Then([&] { QueueTap(*(open->*end)()); });
        script.Start();
        // The constructor runs the modal loop, so both steps have played when it returns; the
        // check after it shows that they worked on this very form.
        CViewSettingsForm form(GetLanguageString(kViewSettingsCaption), &window, window);
        EXPECT_EQ(open, &form);
    }
};

TEST_F(CViewSettingsFormTest, TrackingButtonNamesTheModeAndBoxesShowTheSwitches)
{
    struct Row {
        int32_t mode;
        const char* english;
        const char* dutch;
    };
    // Modes 1, 4 and 7 have no name. The form must still report them through TrackingMode, with an
    // empty button.
    const Row rows[] = {
        {0, "No tracking", "Niet volgen"},
        {1, "", ""},                                   // follow: no name, the button stays empty
        {2, "Chart Up tracking", "Chart Up volgen"},
        {3, "Course Up tracking", "Course Up volgen"},
        {4, "", ""},
        {5, "Leg Up tracking", "Leg Up volgen"},
        {6, "North Up tracking", "North Up volgen"},
        {7, "", ""},
    };
    // The fixture's destructor sets the language and the available languages back, so this does
    // not reach the next test.
    SetAvailableLanguages(7);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        {
            CSettings stored(*m_registry);
            stored.SetTrackingMode(row.mode);
            // The scale and the track get opposite values, so that mixing up the two boxes shows:
            // mode 2 stores scale on and track off, mode 3 the other way round.
            stored.SetDrawScale(row.mode % 2 == 0);
            stored.SetDrawTrack(row.mode % 2 != 0);
        }
        // A new program in each round reads the values just stored.
        CNavigationProgram program{CStr(kProgramName)};
        CMainWindow& window = program.MainWindow();
        for (const int32_t language : {LanguageEnglish, LanguageDutch}) {
            // The form is built after the switch, so its button text is made in the language under
            // test.
            SetLanguage(language);
            CViewSettingsForm form(CStr("View"), &window, window, CViewSettingsForm::NoModalLoop{});
            EXPECT_EQ(form.TrackingButton()->Caption(), language == LanguageEnglish ? row.english : row.dutch);
            EXPECT_EQ(form.TrackingMode(), row.mode);
            EXPECT_EQ(form.ScaleBox()->Value, row.mode % 2 == 0 ? 1 : 0);
            EXPECT_EQ(form.TrackBox()->Value, row.mode % 2 != 0 ? 1 : 0);
            // This test never stores the north arrow and zoom switches, so the boxes show their
            // defaults.
            EXPECT_EQ(form.NorthArrowBox()->Value, 1) << "on by default";
            EXPECT_EQ(form.ZoomBox()->Value, 0) << "off by default";
        }
        SetLanguage(LanguageEnglish);
    }
    // The fixed captions are checked once, in English; the settings are still those of the last
    // row, mode 7.
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    CViewSettingsForm form(CStr("View"), &window, window, CViewSettingsForm::NoModalLoop{});
    EXPECT_EQ(form.TrackingLabel()->Text, "GPS tracking");
    EXPECT_EQ(form.ZoomBox()->Caption, "Enable 100% zoom");
    EXPECT_EQ(form.TrackBox()->Caption, "Show track");
    EXPECT_EQ(form.ScaleBox()->Caption, "Show scale");
    EXPECT_EQ(form.NorthArrowBox()->Caption, "Show north arrow");
    EXPECT_NE(form.NorthArrowBox()->Pictures[0], nullptr);
    EXPECT_EQ(form.TrackingButton()->Height(), 30);
    EXPECT_EQ(form.ZoomBox()->Height(), 25);
}

TEST_F(CViewSettingsFormTest, OKKeepsAModeWithoutNameAndWritesEveryValue)
{
    for (const int32_t mode : {1, 4, 7}) {
        SCOPED_TRACE(mode);
        {
            // The settings object is gone before the program starts, and the mode it wrote stays
            // in the registry.
            CSettings stored(*m_registry);
            stored.SetTrackingMode(mode);
        }
        // Only the tracking mode is stored: the other four must be written by OK.
        for (const char* name : {"TrackingZoom100", "Draw scale", "Draw compass needle", "Draw track"})
            ASSERT_EQ(StoredView(name), kViewNotWritten) << name;
        CNavigationProgram program{CStr(kProgramName)};
        CMainWindow& window = program.MainWindow();
        window.SetVisible(true);
        PumpQueuedMessages();
        // ApplyViewSettings puts the setting back
        window.View().EditTracking([](auto& tracking) { tracking.TrackingMode = CNavChartView::Tracking::tmNone; });
        // Nothing in the form is changed, so the values checked next are the stored mode and four
        // defaults: zoom off, and scale, compass needle and track on.
        RunViewForm(
            window, [](CViewSettingsForm& form) { EXPECT_EQ(form.TrackingButton()->Caption(), ""); },
            &CDialogForm::OKButton);
        EXPECT_EQ(StoredView("TrackingMode"), mode);
        EXPECT_EQ(int32_t(window.View().TrackingSettings().TrackingMode), mode);
        EXPECT_EQ(StoredView("TrackingZoom100"), 0);
        EXPECT_EQ(StoredView("Draw scale"), 1);
        EXPECT_EQ(StoredView("Draw compass needle"), 1);
        EXPECT_EQ(StoredView("Draw track"), 1);
        // The registry object is the same in every round. Without this the next round would find
        // the four values already there and stop at its ASSERT.
        for (const char* name : {"TrackingZoom100", "Draw scale", "Draw compass needle", "Draw track"}) {
            int32_t error = 0;
            m_registry->DeleteValue(RegistryKeyKind::User, CStr("View"), CStr(name), error);
        }
    }
}

TEST_F(CViewSettingsFormTest, UntickingTheNorthArrowRemovesTheCompassNeedle)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // The needle has to be on at first, otherwise one tap on the box would switch it on.
    ASSERT_TRUE(window.View().Annotations().DrawCompassNeedle);
    RunViewForm(
        window,
        [&](CViewSettingsForm& form) {
            // One tap on the box turns 1 into 0, while the tap on the zoom box's centre falls on
            // its caption and leaves it at 0.
            QueueTapOnBox(*form.NorthArrowBox());
            QueueTap(*form.ZoomBox());               // on the caption: no change
        },
        &CDialogForm::OKButton);
    EXPECT_EQ(StoredView("Draw compass needle"), 0);
    EXPECT_FALSE(window.Settings().DrawCompassNeedle);
    EXPECT_FALSE(window.View().Annotations().DrawCompassNeedle);
    EXPECT_EQ(StoredView("TrackingZoom100"), 0);
    EXPECT_TRUE(window.View().Annotations().DrawScaleBar);
}

TEST_F(CViewSettingsFormTest, TickingTwiceStoresTheOpeningValue)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    RunViewForm(
        window,
        [&](CViewSettingsForm& form) {
            // Two taps take the scale from 1 to 0 and back to 1, and one tap takes the zoom from 0
            // to 1. OK stores where the boxes ended, not that they were touched.
            QueueTapOnBox(*form.ScaleBox());
            QueueTapOnBox(*form.ScaleBox());
            QueueTapOnBox(*form.ZoomBox());
        },
        &CDialogForm::OKButton);
    EXPECT_EQ(StoredView("Draw scale"), 1);
    EXPECT_EQ(StoredView("TrackingZoom100"), 1);
    EXPECT_TRUE(window.View().TrackingSettings().ZoomFlag);
}

TEST_F(CViewSettingsFormTest, APickedModeShowsAtOnceAndIsAppliedOnlyByOK)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // The default mode has to differ from the picked one, or the check that nothing changes before
    // OK would show nothing.
    ASSERT_EQ(window.View().TrackingSettings().TrackingMode, CNavChartView::Tracking::tmNone);
    DialogScript script;
    // Set in the first step and used in the third; it stays valid because the form remains open
    // under the picker.
    CViewSettingsForm* form = nullptr;
    std::string pickerCaption, buttonCaption;
    // Starts as a value that is no listed mode, so the check fails if the third step never ran.
    auto viewModeMeanwhile = CNavChartView::Tracking(-1);
    script.Then([&] {
        form = dynamic_cast<CViewSettingsForm*>(ActiveWindow);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->TrackingButton()->Caption(), "No tracking");
        QueueTap(*form->TrackingButton());
    });
    script.Then([&] {
        auto* picker = dynamic_cast<CValuePicker*>(ActiveWindow);
        ASSERT_NE(picker, nullptr);
        pickerCaption = picker->Caption().View();
        // The item's place in the picker is not the mode number: item 1 is stored as mode 2.
        QueueTap(*picker->Items()[1]);                   // "Chart Up tracking"
    });
    // Runs with the picker closed and the form still open, the one moment at which the button
    // already shows the new name while the view must keep the old mode.
    script.Then([&] {
        buttonCaption = form->TrackingButton()->Caption().View();
        viewModeMeanwhile = window.View().TrackingSettings().TrackingMode;
        QueueTap(*form->OKButton());
    });
    script.Start();
    {
        CViewSettingsForm view(GetLanguageString(kViewSettingsCaption), &window, window);
    }
    EXPECT_EQ(pickerCaption, "GPS tracking menu");
    EXPECT_EQ(buttonCaption, "Chart Up tracking");
    EXPECT_EQ(viewModeMeanwhile, CNavChartView::Tracking::tmNone) << "nothing is applied before OK";
    EXPECT_EQ(window.View().TrackingSettings().TrackingMode, CNavChartView::Tracking::tmChartUp);
    EXPECT_EQ(StoredView("TrackingMode"), 2);
}

TEST_F(CViewSettingsFormTest, CloseLeavesRegistryAndChartViewUntouched)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    const CNavChartView& view = window.View();
    // The opening values are kept because every box is tapped afterwards; an unchanged view then
    // means that the close button dropped real changes.
    const bool needle = view.Annotations().DrawCompassNeedle, scale = view.Annotations().DrawScaleBar;
    const bool track = view.Tracks().DrawBoatTrack;
    const bool zoom = view.TrackingSettings().ZoomFlag;
    const CNavChartView::Tracking mode = view.TrackingSettings().TrackingMode;
    RunViewForm(
        window,
        [&](CViewSettingsForm& form) {
            for (const CCheckBox* box : {form.NorthArrowBox(), form.ScaleBox(), form.TrackBox(), form.ZoomBox()})
                QueueTapOnBox(*box);
        },
        &CDialogForm::CloseButton);
    // No value has been stored by this test, so each name must still give the default, even the
    // tracking mode that was not touched.
    for (const char* name : {"TrackingMode", "TrackingZoom100", "Draw scale", "Draw compass needle", "Draw track"})
        EXPECT_EQ(StoredView(name), kViewNotWritten) << name;
    EXPECT_EQ(view.Annotations().DrawCompassNeedle, needle);
    EXPECT_EQ(view.Annotations().DrawScaleBar, scale);
    EXPECT_EQ(view.Tracks().DrawBoatTrack, track);
    EXPECT_EQ(view.TrackingSettings().ZoomFlag, zoom);
    EXPECT_EQ(view.TrackingSettings().TrackingMode, mode);
}

TEST_F(CViewSettingsFormTest, TheMainMenuOpensItAndClosesWithIt)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    DialogScript script;
    std::string caption;
    script.Then([&] {
        auto* menu = dynamic_cast<CMainMenu*>(ActiveWindow);
        ASSERT_NE(menu, nullptr);
        QueueTap(*menu->ItemButton(CMainMenu::View));
    });
    script.Then([&] {
        auto* form = dynamic_cast<CViewSettingsForm*>(ActiveWindow);
        ASSERT_NE(form, nullptr);
        caption = form->Caption().Text();
        QueueTap(*form->CloseButton());
    });
    script.Start();
    // The main menu's loop runs inside this constructor and the form's loop inside that one. The
    // form is left by its close button, yet the menu ends with kModalOK.
    CMainMenu menu(GetLanguageString(kMainMenuCaption), window);
    EXPECT_EQ(caption, "View");
    EXPECT_EQ(menu.ModalResult, kModalOK);
}

}  // namespace
