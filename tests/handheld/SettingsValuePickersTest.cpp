// The pickers of the regional and view settings forms: the UTC offset
// picker's 30 items in order and paged for the screen, which item is marked
// for a stored offset, the unit pickers' items and what a tap sets, the
// language picker's available languages and its immediate switch, the
// tracking mode picker's two modes and the value it hands back.
#include "handheld/wnd/UnitPicker.h"
#include "handheld/wnd/LanguagePicker.h"
#include "handheld/wnd/RegionalSettingsForm.h"
#include "handheld/wnd/TrackingModePicker.h"
#include "handheld/wnd/UTCOffsetPicker.h"

#include "handheld/wnd/MainWindow.h"

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvPanel.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/MainWindowFixture.h"
#include "tests/handheld/ProgramWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises value pickers against a real settings form that belongs to a complete program. A
// picker built with the NoModalLoop tag stays under the test's control, so its items, marks and
// pages can be inspected. A picker built without it runs until it is closed, so the tap that ends
// it has to be scripted beforehand. The outcome is then read from the form, the current language
// or the caller's mode variable, not just from the modal result.
class SettingsValuePickersTest : public MainWindowFixture {
protected:
    // The shape is a parameter so that a derived fixture can run the same pickers on another
    // screen, which changes how many items fit on a page.
    explicit SettingsValuePickersTest(ScreenShape shape = {240, 320, 96}) : MainWindowFixture(shape)
    {
        m_window = ProgramWindow(CStr(kProgramName));
        // The form takes the main window by pointer and by reference, so the program must exist
        // first. The tag lets construction return with the form still usable as the pickers'
        // owner.
        m_form = std::make_unique<CRegionalSettingsForm>(CStr("Regional settings"), m_window.get(), *m_window,
                                                         CRegionalSettingsForm::NoModalLoop{});
    }
    ~SettingsValuePickersTest() override
    {
        // The form goes first because it was built on the main window, which ends with the
        // program.
        m_form.reset();
        m_window.reset();
    }

    static std::vector<std::string> Captions(const CValuePicker& picker)
    {
        std::vector<std::string> captions;
        // The cast is unchecked: it relies on each picker item being a CButton, as do the other
        // helpers here.
        for (const CControl* item : picker.Items()) captions.emplace_back(static_cast<const CButton*>(item)->Caption().View());
        return captions;
    }
    // The captions of the marked items (the current value's).
    static std::vector<std::string> Marked(const CValuePicker& picker)
    {
        std::vector<std::string> marked;
        for (const CControl* item : picker.Items()) {
            const auto* button = static_cast<const CButton*>(item);
            // Both conditions count: the marking colour on a button that is not filled while
            // unpressed is not taken as a mark.
            if (button->FillWhenNotPressed && button->FaceColour == CValuePicker::kCurrentItemColour)
                marked.emplace_back(button->Caption().View());
        }
        return marked;
    }
    static CButton* ItemCaptioned(const CValuePicker& picker, const char* caption)
    {
        // Returns the first item whose caption matches, or null if none does, which the caller has
        // to check.
        for (CControl* item : picker.Items())
            if (static_cast<CButton*>(item)->Caption() == caption) return static_cast<CButton*>(item);
        return nullptr;
    }

    // Runs `open` (a picker constructor that shows itself) while a script
    // taps the item with `caption` (on whatever page it is), or the close
    // button when caption is null. The picker's result.
    template <typename Picker>
    int32_t RunPicker(const std::function<int32_t()>& open, const char* caption)
    {
        // The script has to be started before open() is called, because open() returns only once
        // the picker has closed. It captures caption by reference and lives on this stack frame,
        // which stays alive until then.
        DialogScript script;
        script.Then([&] {
            // Picker may also be a base class: the dynamic cast then accepts whichever derived
            // picker is active, and gives null if some other window is.
            auto* picker = dynamic_cast<Picker*>(ActiveWindow);
            ASSERT_NE(picker, nullptr);
            if (caption == nullptr) {
                QueueTap(*picker->CloseButton());
                return;
            }
            CButton* item = ItemCaptioned(*picker, caption);
            ASSERT_NE(item, nullptr) << caption;
            const int32_t index = picker->Items().IndexOf(item);
            // Pages count from 1. With six items a page, "-3:30" at index 9 gives 9 / 6 + 1 = page
            // 2, and "+9:30" at index 26 gives page 5. The page is turned before the tap is
            // queued, so that the item is on the page shown.
            picker->ContentPanel()->SetPage(index / CPopupPanel::ItemsPerPage() + 1);
            QueueTap(*item);
        });
        script.Start();
        return open();
    }

    ProgramWindow m_window;
    std::unique_ptr<CRegionalSettingsForm> m_form;
};

// The order matters, since an item's value is its index here. The half-hour entries make the steps
// uneven, so minutes cannot be computed from an index: index 9 is -210 minutes, index 10 is -180
// and index 11 is -120.
const std::vector<std::string> kPickerUTCCaptions = {
    "-12:00", "-11:00", "-10:00", "-9:00", "-8:00", "-7:00", "-6:00", "-5:00", "-4:00", "-3:30",
    "-3:00",  "-2:00",  "-1:00",  "0:00",  "+1:00", "+2:00", "+3:00", "+3:30", "+4:00", "+4:30",
    "+5:00",  "+5:30",  "+6:00",  "+7:00", "+8:00", "+9:00", "+9:30", "+10:00", "+11:00", "+12:00",
};

TEST_F(SettingsValuePickersTest, UTCOffsetPickerOffersThirtyOffsetsOnFivePages)
{
    CUTCOffsetPicker picker(CStr("UTC offset"), m_form.get(), *m_form, CUTCOffsetPicker::NoModalLoop{});
    EXPECT_EQ(Captions(picker), kPickerUTCCaptions);
    // The value an item carries is its position in the table, not its offset in minutes.
    for (int32_t i = 0; i < picker.Items().Count(); ++i) EXPECT_EQ(CValuePicker::ValueOf(picker.Items()[i]), i);
    picker.SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(picker.ContentPanel()->PageCount(), 5);
    EXPECT_EQ(picker.Caption(), "UTC offset");
}

// Same fixture on a screen 240 pixels high instead of 320, leaving room for fewer items a page.
class SquareScreenPickersTest : public SettingsValuePickersTest {
protected:
    SquareScreenPickersTest() : SettingsValuePickersTest({240, 240, 96}) {}
};

// Thirty items at four a page fill seven pages with 28, and the last two need an eighth.
TEST_F(SquareScreenPickersTest, UTCOffsetPickerTakesEightPagesOfFour)
{
    CUTCOffsetPicker picker(CStr("UTC offset"), m_form.get(), *m_form, CUTCOffsetPicker::NoModalLoop{});
    picker.SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(picker.ContentPanel()->PageCount(), 8);
}

TEST_F(SettingsValuePickersTest, UTCOffsetPickerMarksOnlyAnOffsetOfTheTable)
{
    struct Row {
        int32_t minutes;
        std::vector<std::string> marked;
    };
    // Only an exact match is marked. -200 lies between the entries for -210 and -180 and is not
    // rounded to either, and 780 lies beyond the last entry, 720.
    const Row rows[] = {
        {-210, {"-3:30"}}, {-200, {}}, {0, {"0:00"}}, {330, {"+5:30"}}, {720, {"+12:00"}}, {780, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.minutes);
        // The offset is set before the picker is built, and each row builds a new one, because the
        // marks are checked straight after construction.
        m_form->SetUTCOffset(row.minutes);
        CUTCOffsetPicker picker(CStr("UTC offset"), m_form.get(), *m_form, CUTCOffsetPicker::NoModalLoop{});
        EXPECT_EQ(Marked(picker), row.marked);
    }
}

// The picker opens where the current offset is, not always on "-12:00".
TEST_F(SettingsValuePickersTest, UTCOffsetPickerOpensOnThePageOfTheCurrentOffset)
{
    struct Row {
        int32_t minutes;
        int32_t page;           // six a page
    };
    // The page follows from the index: -300 is "-5:00" at index 7, so 7 / 6 + 1 = 2, and 330 is
    // "+5:30" at index 21, so page 4. -200 is not in the table and falls back to page 1.
    const Row rows[] = {{-720, 1}, {-300, 2}, {60, 3}, {330, 4}, {720, 5}, {-200, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.minutes);
        m_form->SetUTCOffset(row.minutes);
        CUTCOffsetPicker picker(CStr("UTC offset"), m_form.get(), *m_form, CUTCOffsetPicker::NoModalLoop{});
        picker.SetVisible(true);
        PumpQueuedMessages();
        EXPECT_EQ(picker.ContentPanel()->CurrentPage(), row.page);
        picker.SetVisible(false);
    }
}

TEST_F(SettingsValuePickersTest, UTCOffsetPickSetsMinutesAndCloseKeepsThem)
{
    m_form->SetUTCOffset(60);
    // The picker is a temporary: its constructor runs the whole dialog, and ModalResult is read
    // before the temporary is destroyed at the end of the return statement.
    int32_t result = RunPicker<CUTCOffsetPicker>(
        [&] { return CUTCOffsetPicker(CStr("UTC offset"), m_form.get(), *m_form).ModalResult; }, "-3:30");
    EXPECT_EQ(result, kModalOK);
    // "-3:30" is -(3 * 60 + 30) = -210, so the sign covers the half hour too. Likewise "+9:30"
    // becomes 570.
    EXPECT_EQ(m_form->UTCOffset(), -210);
    result = RunPicker<CUTCOffsetPicker>(
        [&] { return CUTCOffsetPicker(CStr("UTC offset"), m_form.get(), *m_form).ModalResult; }, "+9:30");
    EXPECT_EQ(m_form->UTCOffset(), 570);
    result = RunPicker<CUTCOffsetPicker>(
        [&] { return CUTCOffsetPicker(CStr("UTC offset"), m_form.get(), *m_form).ModalResult; }, nullptr);
    EXPECT_EQ(result, kModalCancel);
    EXPECT_EQ(m_form->UTCOffset(), 570);
}

TEST_F(SettingsValuePickersTest, UnitPickersOfferTheirUnitsAndATapSetsTheFormsUnit)
{
    // Each row carries two factories for the same picker: build gives one to inspect without a
    // loop, run shows one and returns its modal result. The member pointers name the form's setter
    // and getter for the unit concerned. A null marked expects no mark, and a null tapped closes
    // the picker without a choice.
    struct Row {
        const char* name;
        std::function<std::unique_ptr<CValuePicker>(CRegionalSettingsForm&)> build;
        std::function<int32_t(CRegionalSettingsForm&)> run;
        void (CRegionalSettingsForm::*set)(UnitId);
        UnitId (CRegionalSettingsForm::*get)() const;
        std::vector<std::string> captions;
        UnitId current;
        const char* marked;
        const char* tapped;
        UnitId picked;
    };
    const Row rows[] = {
        {"large_distance",
         [&](CRegionalSettingsForm& f) {
             return std::make_unique<CDistanceUnitPicker>(CStr("Large distance"), &f, f,
                                                          CDistanceUnitPicker::NoModalLoop{});
         },
         [&](CRegionalSettingsForm& f) { return CDistanceUnitPicker(CStr("Large distance"), &f, f).ModalResult; },
         &CRegionalSettingsForm::SetDistanceUnit, &CRegionalSettingsForm::DistanceUnit,
         {"km", "mile", "nmile"}, kUnitStatuteMile, "mile", "nmile", kUnitNauticalMile},
        {"small_distance",
         [&](CRegionalSettingsForm& f) {
             return std::make_unique<CSmallDistanceUnitPicker>(CStr("Small distance"), &f, f,
                                                               CSmallDistanceUnitPicker::NoModalLoop{});
         },
         [&](CRegionalSettingsForm& f) {
             return CSmallDistanceUnitPicker(CStr("Small distance"), &f, f).ModalResult;
         },
         &CRegionalSettingsForm::SetSmallDistanceUnit, &CRegionalSettingsForm::SmallDistanceUnit,
         {"m", "ft", "yd"}, kUnitMetre, "m", "yd", kUnitYard},
        {"speed",
         [&](CRegionalSettingsForm& f) {
             return std::make_unique<CSpeedUnitPicker>(CStr("Speed"), &f, f, CSpeedUnitPicker::NoModalLoop{});
         },
         [&](CRegionalSettingsForm& f) { return CSpeedUnitPicker(CStr("Speed"), &f, f).ModalResult; },
         &CRegionalSettingsForm::SetSpeedUnit, &CRegionalSettingsForm::SpeedUnit,
         {"km/h", "kn", "mph", "m/s"}, kUnitKnot, "kn", "km/h", kUnitKilometrePerHour},
        // A unit the picker does not offer marks nothing and stays until a pick.
        {"speed_not_offered",
         [&](CRegionalSettingsForm& f) {
             return std::make_unique<CSpeedUnitPicker>(CStr("Speed"), &f, f, CSpeedUnitPicker::NoModalLoop{});
         },
         [&](CRegionalSettingsForm& f) { return CSpeedUnitPicker(CStr("Speed"), &f, f).ModalResult; },
         &CRegionalSettingsForm::SetSpeedUnit, &CRegionalSettingsForm::SpeedUnit,
         {"km/h", "kn", "mph", "m/s"}, kUnitBeaufort, nullptr, nullptr, kUnitBeaufort},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRegionalSettingsForm& form = *m_form;
        (form.*row.set)(row.current);
        {
            // The inspected picker lives in its own block, so it is gone before the modal one
            // opens on the same form.
            const std::unique_ptr<CValuePicker> picker = row.build(form);
            EXPECT_EQ(Captions(*picker), row.captions);
            EXPECT_EQ(Marked(*picker),
                      row.marked != nullptr ? std::vector<std::string>{row.marked} : std::vector<std::string>{});
        }
        // The rows use different picker classes, so the common base is given as the type to look
        // for.
        const int32_t result = RunPicker<CValuePicker>([&] { return row.run(form); }, row.tapped);
        EXPECT_EQ(result, row.tapped != nullptr ? kModalOK : kModalCancel);
        EXPECT_EQ((form.*row.get)(), row.picked);
    }
}

TEST_F(SettingsValuePickersTest, LanguagePickerOffersTheAvailableLanguagesAndSwitchesAtOnce)
{
    struct Row {
        uint32_t mask;
        std::vector<std::string> captions;
    };
    // Each mask bit makes one language available, starting at the lowest: 7 sets three bits and
    // gives three items, 0xFF gives eight. The literal for French is split because the hex escape
    // would otherwise take the following "a" as another digit.
    const Row rows[] = {
        {1, {"English"}},
        {7, {"English", "Nederlands", "Deutsch"}},
        {0xFF, {"English", "Nederlands", "Deutsch", "Fran\xE7" "ais", "Espa\xF1" "ol", "Italiano", "Dansk",
                "Svenska"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        SetAvailableLanguages(row.mask);
        CLanguagePicker picker(CStr("Choose language"), m_form.get(), *m_form, CLanguagePicker::NoModalLoop{});
        EXPECT_EQ(Captions(picker), row.captions);
        // English stays the current language for all the masks, as offering more languages does
        // not switch to one.
        EXPECT_EQ(Marked(picker), std::vector<std::string>{"English"});
        for (int32_t i = 0; i < picker.Items().Count(); ++i) {
            const auto* item = static_cast<const CButton*>(picker.Items()[i]);
            // Language values start at 1, unlike the UTC offset picker's, which start at 0.
            EXPECT_EQ(CValuePicker::ValueOf(item), i + 1);
            EXPECT_EQ(item->Picture() != nullptr, i < 3) << "flags for English, Dutch and German only";
        }
    }
    SetAvailableLanguages(7);
    const int32_t result = RunPicker<CLanguagePicker>(
        [&] { return CLanguagePicker(CStr("Choose language"), m_form.get(), *m_form).ModalResult; }, "Nederlands");
    EXPECT_EQ(result, kModalOK);
    EXPECT_EQ(CurrentLanguage(), LanguageDutch) << "before the form is closed";
    // This run closes the picker with Dutch already current, so a reset to English on closing
    // would show up.
    RunPicker<CLanguagePicker>(
        [&] { return CLanguagePicker(CStr("Kies taal"), m_form.get(), *m_form).ModalResult; }, nullptr);
    EXPECT_EQ(CurrentLanguage(), LanguageDutch) << "closing the picker changes nothing";
}

TEST_F(SettingsValuePickersTest, TrackingModePickerOffersTwoModesAndHandsTheValueBack)
{
    struct Row {
        int32_t mode;
        std::vector<std::string> marked;
        const char* tapped;
        int32_t after;
    };
    // Only 0 and 2 have an item. Starting from 6, a tap on "Chart Up tracking" still gives 2, so
    // an unoffered mode does not block a pick.
    const Row rows[] = {
        {0, {"No tracking"}, "Chart Up tracking", 2},
        {2, {"Chart Up tracking"}, "No tracking", 0},
        {2, {"Chart Up tracking"}, nullptr, 2},
        // Course Up, Leg Up, North Up: nothing marked, a close hands the mode back.
        {3, {}, nullptr, 3},
        {5, {}, nullptr, 5},
        {6, {}, "Chart Up tracking", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // A mutable copy is needed because the picker writes its result into the caller's
        // variable, and the row itself is const.
        int32_t mode = row.mode;
        {
            CTrackingModePicker picker(CStr("GPS tracking menu"), m_form.get(), mode,
                                       CTrackingModePicker::NoModalLoop{});
            EXPECT_EQ(Captions(picker), (std::vector<std::string>{"No tracking", "Chart Up tracking"}));
            EXPECT_EQ(Marked(picker), row.marked);
            for (const CControl* item : picker.Items())
                EXPECT_NE(static_cast<const CButton*>(item)->Picture(), nullptr);
        }
        // The modal result is ignored here: what counts is the value left in mode, which after a
        // close must equal the one passed in.
        RunPicker<CTrackingModePicker>(
            [&] { return CTrackingModePicker(CStr("GPS tracking menu"), m_form.get(), mode).ModalResult; },
            row.tapped);
        EXPECT_EQ(mode, row.after);
    }
}

}  // namespace
