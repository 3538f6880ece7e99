// The chart set and chart find lists on the whole main window with small
// chart sets on the device's storage card: which sets a list highlights and
// which charts it switches off before it shows, the choice by a tap (at
// start-up and from the main menu) and what it loads and stores, when the
// main window asks for a chart set (also when a storage card comes or
// goes), and the chart find list's rows and the chart its tap shows.
#include "handheld/wnd/ChartFindForm.h"
#include "handheld/wnd/ChartSetForm.h"
#include "handheld/wnd/MainMenu.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"

#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvStringList.h"
#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/MXJ2/QvMXJ2PDACharts.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvCheckList.h"
#include "QvLibC/UI/QvCheckListRow.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPanel.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/UI/DialogBench.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/handheld/LeftOpenBox.h"
#include "tests/handheld/MainWindowFixture.h"
#include "tests/handheld/ProgramWindow.h"
#include "tests/support/ScopedRegistrySaveFaults.h"
#include "platform/DeviceRoot.h"
#include "platform/MessageQueue.h"
#include "platform/StorageCards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr RegistryKeyKind kPerUserKey = RegistryKeyKind::User;

// West edge of chart `index` of a set (degrees): every chart lies apart.
double ChartSetTestWest(int32_t setNumber, int32_t index)
{
    return 2.0 + setNumber * 3.0 + index * 0.25;
}

class CChartSetFormTest : public MainWindowFixture {
protected:
    // Charts "<set>0" .. of the set `set` in the folder "Test", 0.2 degrees
    // wide each, on the storage card.
    static void WriteSet(const char* set, int32_t setNumber, int32_t charts)
    {
        for (int32_t i = 0; i < charts; ++i) {
            TestChartPlace place;
            place.setName = set;
            place.setNumber = setNumber;
            const double west = ChartSetTestWest(setNumber, i);
            const std::string name = std::string(set).append(std::to_string(i));
            WriteTestChart(name.c_str(), 64, 48, {west, west + 0.2, 52.9, 53.1}, {}, place);
        }
    }
    // One chart "<set>0" of the set at `path` ("\\..." on the device itself).
    static void WriteOneChartSet(const char* set, int32_t setNumber, const char* path, double west)
    {
        TestChartPlace place;
        place.setName = set;
        place.setNumber = setNumber;
        place.path = path;
        WriteTestChart((std::string(set) + "0").c_str(), 64, 48, {west, west + 0.2, 52.9, 53.1}, {}, place);
    }
    static void WriteSetAOnTheDevice() { WriteOneChartSet("A", 1, "\\MXJ2 Charts\\Test\\A\\A0.mxj2", 2.0); }
    // In the folder "incoming", which becomes a card.
    static void WriteSetBAsIncoming()
    {
        WriteOneChartSet("B", 2, "\\incoming\\MXJ2 Charts\\Test\\B\\B0.mxj2", 5.0);
    }
    // Stored as switched off before the main window loads the collection.
    void StoreSwitchedOff(const char* set, int32_t charts)
    {
        for (int32_t i = 0; i < charts; ++i) {
            std::string key = "Test\\";
            key.append(set).append("\\").append(set).append(std::to_string(i)).append(".mxj2");
            int32_t error = 0;
            m_registry->WriteString(kPerUserKey, CStr("DeSelectedCharts"), CStr(std::string_view(key)), CStr(""),
                                    error);
            ASSERT_EQ(error, 0);
        }
    }
    std::vector<std::string> StoredSwitchedOff() const
    {
        CStringList names;
        int32_t error = 0;
        m_registry->ReadValueNames(kPerUserKey, CStr("DeSelectedCharts"), names, error);
        std::vector<std::string> result;
        for (int32_t i = 0; error == 0 && i < names.Count(); ++i) result.emplace_back(names.String(i).View());
        std::sort(result.begin(), result.end());
        return result;
    }
    static CChartSet& SetNamed(const CMainWindow& window, const char* name)
    {
        for (const auto& folder : window.Collection().Folders())
            for (const auto& set : folder->Sets)
                if (set->Name == CStr(name)) return *set;
        ADD_FAILURE() << "no set " << name;
        return *window.Collection().Folders().front()->Sets.front();
    }
    // "1" for a chart switched on, "0" for one switched off, in the set's order.
    static std::string Switched(const CChartSet& set)
    {
        std::string switched;
        for (const auto& entry : set.Entries) switched += entry->Enabled ? '1' : '0';
        return switched;
    }
    static void Switch(CChartSet& set, const std::string& switched)
    {
        ASSERT_EQ(switched.size(), set.Entries.size());
        for (size_t i = 0; i < switched.size(); ++i) set.Entries[i]->SetEnabled(switched[i] == '1');
    }
    // The rows' texts, "*" before a highlighted one.
    static std::vector<std::string> Rows(const CCheckList& list)
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < list.RowCount(); ++i) {
            const CCheckListRow& row = *list.Row(i);
            std::string text = row.BackgroundColour == kChartSetInUseColour ? "*" : "";
            rows.push_back(text.append(row.Text.View()));
        }
        return rows;
    }
    static CChartSetForm* OpenChartSetForm()
    {
        for (int32_t i = WindowRegistry->Count() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<CChartSetForm*>((*WindowRegistry)[i]); form != nullptr && form->Visible())
                return form;
        return nullptr;
    }
    // The row of a set in the open chart set form.
    static CCheckListRow* RowOf(const CChartSetForm& form, const CChartSet& set)
    {
        for (int32_t i = 0; i < form.List()->RowCount(); ++i)
            if (form.SetOfRow(*form.List()->Row(i)) == &set) return form.List()->Row(i);
        return nullptr;
    }
    // Taps a main menu item, then runs `inForm` in the form it opened.
    int32_t RunMainMenuItem(CMainWindow& window, CMainMenu::Item item, std::function<void()> inForm)
    {
        DialogScript script;
        script.Then([&] {
            auto* menu = dynamic_cast<CMainMenu*>(ActiveWindow);
            ASSERT_NE(menu, nullptr);
            const int32_t page = item / CPopupPanel::ItemsPerPage() + 1;
            if (menu->ContentPanel()->CurrentPage() != page) menu->ContentPanel()->SetPage(page);
            QueueTap(*menu->ItemButton(item));
        });
        script.Then(inForm);
        script.Start();
        CMainMenu menu(GetLanguageString(kMainMenuCaption), window);
        return menu.ModalResult;
    }
    // Waits for the storage-card watch's notification (it comes in
    // milliseconds; the bound only keeps a broken watch from hanging) and
    // hands it to the main window, with `script` answering what opens.
    static void DispatchCardChange(DialogScript& script)
    {
        platform::Message message;
        for (int32_t taken = 0; taken < 100; ++taken) {
            ASSERT_TRUE(platform::TakePostedMessage(message, 10000)) << "no card notification";
            if (message.message == platform::kMessageFileChange) break;
            platform::DispatchMessage(message);
        }
        ASSERT_EQ(message.message, platform::kMessageFileChange);
        script.Start();
        platform::DispatchMessage(message);
        PumpQueuedMessages();    // the script's step when nothing opened
    }
    ProgramWindow ShowMainWindow()
    {
        auto window = ProgramWindow(CStr(kProgramName));
        window->SetVisible(true);
        PumpQueuedMessages();
        return window;
    }
};

TEST_F(CChartSetFormTest, TwoSetsInUseAtStartAreSwitchedOffAndATapSwitchesOnExactlyOne)
{
    WriteSet("A", 1, 3);
    WriteSet("B", 2, 2);
    std::vector<std::string> listed;
    std::string caption;
    std::string whileListed;
    DialogScript script;
    script.Then([&] {
        CChartSetForm* form = OpenChartSetForm();
        ASSERT_NE(form, nullptr) << "two sets in use: the main window asks";
        caption = form->CaptionLabel()->Text.Text();
        listed = Rows(*form->List());
        whileListed = Switched(SetNamed(*GlobalMainWindow, "A"));
        whileListed.append("|").append(Switched(SetNamed(*GlobalMainWindow, "B")));
        QueueTap(*RowOf(*form, SetNamed(*GlobalMainWindow, "B")));
    });
    script.Start();
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    EXPECT_EQ(caption, "Select chartset");
    EXPECT_EQ(listed, (std::vector<std::string>{"A", "B"})) << "no row highlighted once all are off";
    EXPECT_EQ(whileListed, "000|00") << "every chart off before the list shows";
    EXPECT_EQ(Switched(SetNamed(window, "A")), "000");
    EXPECT_EQ(Switched(SetNamed(window, "B")), "11");
    EXPECT_EQ(window.View().ChartCount(), 2) << "only the chosen set's charts are loaded";
    EXPECT_NE(window.View().ViewCalibration(), nullptr) << "the initial chart is shown";
    EXPECT_EQ(StoredSwitchedOff(),
              (std::vector<std::string>{"Test\\A\\A0.mxj2", "Test\\A\\A1.mxj2", "Test\\A\\A2.mxj2"}));
}

// Closing the list is no choice: with several sets in use every chart was
// switched off for the list, and each comes back as it was, loaded, with
// the stored switched-off list as it was (not a blank chart saved).
TEST_F(CChartSetFormTest, ClosingTheListWithSeveralSetsInUseKeepsTheSelectionAndTheStoredValues)
{
    struct Row {
        const char* name;
        int32_t storedOffOfA;    // the first charts of A stored as switched off
        const char* a;
        std::vector<std::string> stored;
        int32_t loaded;
    };
    const Row rows[] = {
        {"every_chart_on", 0, "111", {}, 5},
        {"two_charts_of_a_off", 2, "001", {"Test\\A\\A0.mxj2", "Test\\A\\A1.mxj2"}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t ignored = 0;
        m_registry->DeleteKey(kPerUserKey, CStr("DeSelectedCharts"), ignored);
        WriteSet("A", 1, 3);
        WriteSet("B", 2, 2);
        StoreSwitchedOff("A", row.storedOffOfA);
        std::string whileListed;
        DialogScript script;
        script.Then([&] {
            CChartSetForm* form = OpenChartSetForm();
            ASSERT_NE(form, nullptr) << "two sets in use: the main window asks";
            whileListed = Switched(SetNamed(*GlobalMainWindow, "A")) + "|" + Switched(SetNamed(*GlobalMainWindow, "B"));
            QueueTap(*form->CloseButton());
        });
        script.Start();
        CNavigationProgram program{CStr(kProgramName)};
        CMainWindow& window = program.MainWindow();
        EXPECT_EQ(whileListed, "000|00") << "the list shows no choice";
        EXPECT_EQ(Switched(SetNamed(window, "A")), row.a);
        EXPECT_EQ(Switched(SetNamed(window, "B")), "11");
        EXPECT_EQ(window.View().ChartCount(), row.loaded);
        EXPECT_NE(window.View().ViewCalibration(), nullptr) << "a chart, not a blank screen";
        EXPECT_EQ(StoredSwitchedOff(), row.stored);
    }
}

TEST_F(CChartSetFormTest, TheListHighlightsSetsInUseAndSwitchesAllOffOnlyWhenSeveralAre)
{
    WriteSet("A", 1, 3);
    WriteSet("B", 2, 2);
    StoreSwitchedOff("B", 2);    // one set in use: nothing asked at start
    const auto window = ShowMainWindow();
    CChartFolder& folder = *window->Collection().Folders().front();
    folder.Sets.push_back(std::make_unique<CChartSet>(&folder, CStr("Empty"), CStr("Empty"), 3));
    struct Row {
        const char* name;
        const char* a;
        const char* b;
        std::vector<std::string> rows;
        const char* aAfter;
        const char* bAfter;
    };
    const Row rows[] = {
        // The set without charts is always in use: with another one that makes two.
        {"one_chart_of_a_set_on_and_the_empty_set", "010", "00", {"A", "B", "*Empty"}, "000", "00"},
        {"two_sets_with_charts_on", "111", "01", {"A", "B", "*Empty"}, "000", "00"},
        {"only_the_empty_set", "000", "00", {"A", "B", "*Empty"}, "000", "00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Switch(SetNamed(*window, "A"), row.a);
        Switch(SetNamed(*window, "B"), row.b);
        CChartSetForm form(CStr("Select chartset"), window.get(), *window, CChartSetForm::NoModalLoop{});
        EXPECT_EQ(Rows(*form.List()), row.rows);
        EXPECT_EQ(Switched(SetNamed(*window, "A")), row.aAfter);
        EXPECT_EQ(Switched(SetNamed(*window, "B")), row.bAfter);
    }
    folder.Sets.pop_back();

    // Exactly one set in use: highlighted, and its charts keep their state.
    Switch(SetNamed(*window, "A"), "010");
    Switch(SetNamed(*window, "B"), "00");
    CChartSetForm form(CStr("Select chartset"), window.get(), *window, CChartSetForm::NoModalLoop{});
    EXPECT_EQ(Rows(*form.List()), (std::vector<std::string>{"*A", "B"}));
    EXPECT_EQ(Switched(SetNamed(*window, "A")), "010");
}

TEST_F(CChartSetFormTest, TheMainMenuChoiceLoadsTheTappedSetAndClosingLeavesTheChoiceAsItWas)
{
    WriteSet("A", 1, 3);
    WriteSet("B", 2, 2);
    StoreSwitchedOff("B", 2);
    const auto window = ShowMainWindow();
    ASSERT_EQ(window->View().ChartCount(), 3);
    CMXJ2Chart* front = window->View().Entry(0)->Chart;
    window->SelectFrontchart(front);
    std::string caption;
    EXPECT_EQ(RunMainMenuItem(*window, CMainMenu::ChartSet,
                              [&] {
                                  CChartSetForm* form = OpenChartSetForm();
                                  ASSERT_NE(form, nullptr);
                                  caption = form->CaptionLabel()->Text.Text();
                                  QueueTap(*RowOf(*form, SetNamed(*window, "B")));
                              }),
              kModalOK)
        << "the main menu closes with the list";
    EXPECT_EQ(caption, "Select chartset");
    EXPECT_EQ(Switched(SetNamed(*window, "A")), "000");
    EXPECT_EQ(Switched(SetNamed(*window, "B")), "11");
    EXPECT_EQ(window->View().ChartCount(), 2);
    for (int32_t i = 0; i < window->View().ChartCount(); ++i)
        EXPECT_EQ(window->View().Entry(i)->Chart->Info().Header().SetName, CStr("B"));
    // The front chart was unloaded with its set: the viewer forgets it (a
    // chart loaded later may get its address), the stored choice stays.
    EXPECT_EQ(window->View().FrontChart, nullptr);
    EXPECT_FALSE(CSettings(*m_registry).Frontchart.IsEmpty());

    // The close button: one set in use, so nothing was switched and nothing changes.
    EXPECT_EQ(RunMainMenuItem(*window, CMainMenu::ChartSet,
                              [&] {
                                  CChartSetForm* form = OpenChartSetForm();
                                  ASSERT_NE(form, nullptr);
                                  QueueTap(*form->CloseButton());
                              }),
              kModalOK);
    EXPECT_EQ(Switched(SetNamed(*window, "B")), "11");
    EXPECT_EQ(window->View().ChartCount(), 2);
}

TEST_F(CChartSetFormTest, TheMainWindowAsksWhenSeveralSetsAreInUseOrOneAppearedOrNoneIsInUse)
{
    WriteSet("A", 1, 2);
    WriteSet("B", 2, 2);
    StoreSwitchedOff("B", 2);
    const auto window = ShowMainWindow();
    struct Row {
        const char* name;
        const char* a;
        const char* b;
        int32_t setsBefore;
        bool asks;
    };
    const Row rows[] = {
        {"one_in_use_none_new", "11", "00", 2, false},
        {"one_in_use_and_a_new_set", "11", "00", 1, true},
        {"two_in_use", "11", "10", 2, true},
        {"none_in_use_of_two", "00", "00", 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Switch(SetNamed(*window, "A"), row.a);
        Switch(SetNamed(*window, "B"), row.b);
        bool asked = false;
        DialogScript script;
        script.Then([&] {
            CChartSetForm* form = OpenChartSetForm();
            asked = form != nullptr;
            if (form != nullptr) QueueTap(*form->CloseButton());
        });
        script.Start();
        window->ChooseChartSet(row.setsBefore);
        PumpQueuedMessages();    // the script's step when no list opened
        EXPECT_EQ(asked, row.asks);
    }
}

TEST_F(CChartSetFormTest, ACardWithANewSetBringsTheListAndACardWithoutChartsDoesNot)
{
    WriteSetAOnTheDevice();
    // The card's set was switched off on an earlier run: in use stays one.
    StoreSwitchedOff("B", 1);
    const auto window = ShowMainWindow();
    ASSERT_EQ(window->Collection().GetChartSetCount(), 1);
    const TempDeviceRoot& device = m_toolkit.Device();
    bool asked = false;
    const auto answer = [&] {
        CChartSetForm* form = OpenChartSetForm();
        asked = form != nullptr;
        if (form != nullptr) QueueTap(*RowOf(*form, SetNamed(*window, "B")));
    };

    // A card whose folder appears whole, as a card does when it is inserted.
    device.MakeFolder("empty card/MXJ2 Charts");
    std::filesystem::rename(device.Host("empty card"), device.Host("Storage Card"));
    DialogScript emptyCard;
    emptyCard.Then(answer);
    DispatchCardChange(emptyCard);
    EXPECT_FALSE(asked) << "no new set, one in use";
    std::filesystem::rename(device.Host("Storage Card"), device.Host("pulled"));
    DialogScript pulled;
    pulled.Then(answer);
    DispatchCardChange(pulled);
    EXPECT_FALSE(asked) << "a set is still in use";

    WriteSetBAsIncoming();
    std::filesystem::rename(device.Host("incoming"), device.Host("Storage Card"));
    DialogScript newSet;
    newSet.Then(answer);
    DispatchCardChange(newSet);
    EXPECT_TRUE(asked) << "a new set: the user chooses though only one is in use";
    EXPECT_EQ(Switched(SetNamed(*window, "A")), "0");
    EXPECT_EQ(Switched(SetNamed(*window, "B")), "1");
    ASSERT_EQ(window->View().ChartCount(), 1);
    EXPECT_EQ(window->View().Entry(0)->Chart->Info().Header().SetName, CStr("B"));
}

// The card with the device's only chart set pulled while the program runs
// and put back: there is nothing to choose, so no list covers the chart;
// the set's charts come back as they were switched and the chart shows.
// One message at a time: a setting that cannot be saved while the list a
// card opened is shown is told once the list is closed, not on top of it.
TEST_F(CChartSetFormTest, NothingOpensOnTopOfTheListACardOpened)
{
    WriteSetAOnTheDevice();
    const auto window = ShowMainWindow();
    const BoxesOver<CChartSetForm> boxes;
    std::optional<ScopedRegistrySaveFaults> fullCard;
    bool asked = false;
    DialogScript newSet;
    newSet.Then([&] {
        CChartSetForm* form = OpenChartSetForm();
        asked = form != nullptr;
        if (form == nullptr) return;
        fullCard.emplace(platform::kErrorDiskFull);
        window->Settings().SetNavigationType(window->Settings().NavigationType == 0 ? 1 : 0);
        CNavSchedulerChannel tick = OneSecondTick();     // the view channel, inside the list's loop
        window->OnTickView(&tick);
        QueueTap(*RowOf(*form, SetNamed(*window, "B")));
    });
    WriteSetBAsIncoming();
    std::filesystem::rename(m_toolkit.Device().Host("incoming"), m_toolkit.Device().Host("Storage Card"));
    DispatchCardChange(newSet);
    ASSERT_TRUE(asked) << "a new set: the list opens";
    // The scheduler's own timer may tell it as soon as the list is gone.
    CNavSchedulerChannel tick = OneSecondTick();
    window->OnTickView(&tick);
    ASSERT_EQ(boxes.Boxes().size(), 1U) << "told once the list is closed";
    EXPECT_EQ(boxes.Boxes()[0].text, GetLanguageString(kMainWindowSettingsNotSaved).Text());
    EXPECT_FALSE(boxes.Boxes()[0].over) << "nothing on top of the list";
}

TEST_F(CChartSetFormTest, TheCardWithTheOnlySetPutBackBringsItsChartsWithoutTheList)
{
    struct Row {
        const char* name;
        int32_t storedOff;    // the first charts of the set stored as switched off
        const char* switched;
        int32_t loaded;
    };
    const Row rows[] = {
        {"every_chart_on", 0, "111", 3},
        {"the_first_chart_off", 1, "011", 2},
    };
    const TempDeviceRoot& device = m_toolkit.Device();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t ignored = 0;
        m_registry->DeleteKey(kPerUserKey, CStr("DeSelectedCharts"), ignored);
        std::filesystem::remove_all(device.Host("Storage Card"));
        // Removed from outside: the program is told, so that the set written
        // next does not go to the folders it still knows (within the few
        // milliseconds an outside change may go unnoticed, which a fast
        // build of the suite can fall into).
        platform::NoticeOutsideDeviceChange();
        WriteSet("A", 1, 3);
        StoreSwitchedOff("A", row.storedOff);
        const auto window = ShowMainWindow();
        ASSERT_EQ(window->View().ChartCount(), row.loaded);
        int32_t lists = 0;
        const auto answer = [&] {
            CChartSetForm* form = OpenChartSetForm();
            lists += form != nullptr ? 1 : 0;
            if (form != nullptr) QueueTap(*form->CloseButton());
        };

        std::filesystem::rename(device.Host("Storage Card"), device.Host("pulled"));
        DialogScript pulled;
        pulled.Then(answer);
        DispatchCardChange(pulled);
        ASSERT_EQ(window->Collection().GetChartSetCount(), 0);
        ASSERT_EQ(window->View().ChartCount(), 0);

        std::filesystem::rename(device.Host("pulled"), device.Host("Storage Card"));
        DialogScript putBack;
        putBack.Then(answer);
        DispatchCardChange(putBack);
        EXPECT_EQ(lists, 0) << "one set, nothing to choose";
        EXPECT_EQ(Switched(SetNamed(*window, "A")), row.switched);
        EXPECT_EQ(window->View().ChartCount(), row.loaded);
        EXPECT_NE(window->View().ViewCalibration(), nullptr) << "a chart is shown";
    }
}

TEST_F(CChartSetFormTest, TheFindListShowsTheChartsOnInTheSetInUseAndATapShowsTheChart)
{
    WriteSet("Ten", 1, 10);
    const auto window = ShowMainWindow();
    CChartSet& set = SetNamed(*window, "Ten");
    ASSERT_EQ(set.Entries.size(), 10U);
    Switch(set, "0010100100");
    {
        CChartFindForm form(CStr("Find chart"), window.get(), window->Collection(), window->View(),
                            CChartFindForm::NoModalLoop{});
        EXPECT_EQ(form.FoundSet(), &set);
        EXPECT_EQ(Rows(*form.List()), (std::vector<std::string>{"Ten2", "Ten4", "Ten7"}));
    }
    // Tracking would move the view back to the own ship; the menu offers find only without it.
    ASSERT_FALSE(window->View().IsTracking());

    std::string caption;
    EXPECT_EQ(RunMainMenuItem(*window, CMainMenu::FindChart,
                              [&] {
                                  auto* form = dynamic_cast<CChartFindForm*>(ActiveWindow);
                                  ASSERT_NE(form, nullptr);
                                  caption = form->CaptionLabel()->Text.Text();
                                  ASSERT_EQ(form->List()->RowCount(), 3);
                                  QueueTap(*form->List()->Row(1));
                              }),
              kModalOK);
    EXPECT_EQ(caption, "Find chart");
    // The fifth chart of the set, its centre in the middle of the view.
    const CGeodeticCalibration* shown = window->View().ViewCalibration();
    ASSERT_NE(shown, nullptr);
    CGeoPos centre;
    shown->PixelToGeo(centre, window->View().ViewCentrePixel());
    const double west = ChartSetTestWest(1, 4);
    EXPECT_NEAR(centre.longitude, (west + 0.1) * kDeg, 1e-6);

    // No set in use: no rows.
    Switch(set, "0000000000");
    CChartFindForm none(CStr("Find chart"), window.get(), window->Collection(), window->View(),
                        CChartFindForm::NoModalLoop{});
    EXPECT_EQ(none.FoundSet(), nullptr);
    EXPECT_EQ(none.List()->RowCount(), 0);
}

}  // namespace
