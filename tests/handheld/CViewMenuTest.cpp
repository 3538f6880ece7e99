// The chart menu and the front-chart list on the whole main window with the
// demo chart set: which items a tap-and-hold offers with and without a chart
// under the cursor, the border switch, the chart order (back, front, reset)
// and what it stores, and placing the own ship at the cursor on a first
// start; every item closes the menu with result 1.
#include "handheld/wnd/ViewMenu.h"

#include "handheld/wnd/FrontChartMenu.h"
#include "handheld/wnd/MainWindow.h"
#include "handheld/wnd/NavigationProgram.h"

#include "QvLibC/ChartView/QvNavChartView.h"
#include "QvLibC/ChartView/QvNavChartViewerControl.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/MXJ2/QvMXJ2Chart.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvCheckList.h"
#include "QvLibC/UI/QvCheckListRow.h"
#include "QvLibC/UI/QvLabel.h"
#include "tests/MXJ2/MXJ2TestCharts.h"
#include "tests/UI/DialogBench.h"
#include "tests/handheld/MainWindowFixture.h"
#include "tests/handheld/ProgramWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the chart menu in a whole main window with scripted pen taps. ShowWithCharts brings up a
// window whose cursor lies on a demo chart, and TapItem opens the menu in its modal loop, taps one
// item and returns the modal result. Tests that only look at the items build the menu with the
// NoModalLoop tag instead, so no loop runs. Effects are checked twice where they are stored: in
// the live view or boat, and through a fresh CSettings on the fixture's registry.
class CViewMenuTest : public MainWindowFixture {
protected:
    // The main window shown with the demo charts and the cursor at the
    // view's centre, on the charts.
    ProgramWindow ShowWithCharts()
    {
        // The charts are written before the window is built, because nothing later in this helper
        // asks for them to be loaded.
        WriteDemoChartSet();
        auto window = ProgramWindow(CStr(kProgramName));
        window->SetVisible(true);
        PumpQueuedMessages();
        CNavChartView& view = window->View();
        // The centre is read only after the window has been shown and its queued messages handled;
        // the casts drop a fraction of a pixel.
        view.SetCursorPos(int32_t(view.ViewCentrePixel().x), int32_t(view.ViewCentrePixel().y));
        return window;
    }
    // Runs the chart menu and taps one item.
    int32_t TapItem(CMainWindow& window, CViewMenu::Item item)
    {
        // The script has to be started before the menu is built: the constructor without the tag
        // runs the modal loop and returns only when the menu has closed.
        DialogScript script;
        script.Then([&] {
            auto* menu = dynamic_cast<CViewMenu*>(ActiveWindow);
            ASSERT_NE(menu, nullptr);
            // Pages count from 1 and items from 0. With four items on a page, for example, item 5
            // gives 5 / 4 + 1 = page 2.
            if (menu->ContentPanel()->CurrentPage() != item / CPopupPanel::ItemsPerPage() + 1)
                menu->ContentPanel()->SetPage(item / CPopupPanel::ItemsPerPage() + 1);
            QueueTap(*menu->ItemButton(item));
        });
        script.Start();
        CViewMenu menu(GetLanguageString(kViewMenuCaption), window);
        return menu.ModalResult;
    }
};

TEST_F(CViewMenuTest, WithoutAChartAtTheCursorOnlyTheChartOrderResetCanBeOffered)
{
    CNavigationProgram program{CStr(kProgramName)};
    CMainWindow& window = program.MainWindow();
    window.SetVisible(true);
    PumpQueuedMessages();
    // The tag keeps the constructor from entering the modal loop, so the buttons can be examined
    // without a script.
    CViewMenu menu(GetLanguageString(kViewMenuCaption), window, CViewMenu::NoModalLoop{});
    ASSERT_EQ(menu.Items().Count(), CViewMenu::ItemCount);
    for (const CControl* item : menu.Items()) EXPECT_FALSE(item->Enabled);
    EXPECT_EQ(menu.ItemButton(CViewMenu::Border)->State, 2) << "\"Hide chart border\" without a chart";
    EXPECT_STREQ(menu.ItemButton(CViewMenu::Border)->SecondCaption().Text(), "Hide chart border");
    EXPECT_STREQ(menu.CaptionLabel()->Text.Text(), "Chart menu");
}

TEST_F(CViewMenuTest, WithAChartAtTheCursorItsItemsAreOffered)
{
    const auto window = ShowWithCharts();
    ASSERT_NE(CViewMenu::EntryAtCursor(window->View()), nullptr);
    CViewMenu menu(GetLanguageString(kViewMenuCaption), *window, CViewMenu::NoModalLoop{});
    // The order must follow CViewMenu::Item, because the loop below uses the index as the item.
    const char* const captions[] = {"Show chart border", "Bring to front", "Send to back", "Reset chart order",
                                    "Put chart upright", "Zoom to 100%",   "Set GPS position"};
    for (int32_t i = 0; i < CViewMenu::ItemCount; ++i) {
        const CButton* item = menu.ItemButton(CViewMenu::Item(i));
        EXPECT_STREQ(item->Caption().Text(), captions[i]);
        EXPECT_NE(item->Picture(), nullptr) << captions[i];
        // No chart has been put in front or at the back yet, so the reset is the one item that is
        // off. The chart order test sees it come on once a front chart is set.
        EXPECT_EQ(item->Enabled, i != CViewMenu::ResetOrder) << captions[i];
    }
    const CChartViewEntry* atCursor = CViewMenu::EntryAtCursor(window->View());
    // State 1 goes with a set ClipToBorder and state 2, the second caption, with a cleared one.
    EXPECT_EQ(menu.ItemButton(CViewMenu::Border)->State, atCursor->ClipToBorder ? 1 : 2);
}

TEST_F(CViewMenuTest, TheBorderItemSwitchesTheFlagOfTheChartAtTheCursor)
{
    const auto window = ShowWithCharts();
    CChartViewEntry* entry = CViewMenu::EntryAtCursor(window->View());
    ASSERT_NE(entry, nullptr);
    // Read first, since the test expects a change from whatever value the chart came with.
    const bool before = entry->ClipToBorder;
    EXPECT_EQ(TapItem(*window, CViewMenu::Border), kModalOK);
    EXPECT_EQ(entry->ClipToBorder, !before);
}

TEST_F(CViewMenuTest, ChartOrderBackFrontAndResetAreStored)
{
    const auto window = ShowWithCharts();
    CNavChartView& view = window->View();
    // The chart itself is kept, so the later checks do not depend on which entry is found at the
    // cursor after the order has changed.
    CMXJ2Chart* chart = CViewMenu::EntryAtCursor(window->View())->Chart;
    EXPECT_EQ(TapItem(*window, CViewMenu::SendToBack), kModalOK);
    EXPECT_EQ(view.BackChart, chart);
    // A fresh CSettings reads the registry, so this sees the stored value and not only the
    // window's own state. Charts are stored by file name.
    EXPECT_STREQ(CSettings(*m_registry).Backchart.Text(), chart->Info().FileName().Text());

    // The present back chart chosen as the front chart leaves the back.
    bool listed = false;
    // TapItem cannot be used here: the item opens a second dialog over the menu, which needs a
    // script step of its own.
    DialogScript script;
    script.Then([&] {
        QueueTap(*static_cast<CViewMenu*>(ActiveWindow)->ItemButton(CViewMenu::BringToFront));
    });
    script.Then([&] {
        auto* front = dynamic_cast<CFrontChartMenu*>(ActiveWindow);
        ASSERT_NE(front, nullptr);
        EXPECT_STREQ(front->CaptionLabel()->Text.Text(), "Set front chart menu");
        // The list has one row for each chart entry under the cursor, and a row's UserValue is the
        // index to pass to the view's Entry.
        ASSERT_EQ(front->List()->RowCount(), int32_t(view.EntriesUnderCursor().size()));
        ASSERT_GT(front->List()->RowCount(), 0);
        listed = true;
        CCheckListRow* first = front->List()->Row(0);
        EXPECT_EQ(view.Entry(first->UserValue)->Chart, chart);
        EXPECT_NE(first->BackgroundColour, kFrontChartRowColour) << "not the front chart yet";
        QueueTap(*first);
    });
    script.Start();
    {
        // The constructor returns after both steps have played, with the list and the menu closed.
        CViewMenu menu(GetLanguageString(kViewMenuCaption), *window);
        EXPECT_EQ(menu.ModalResult, kModalOK) << "the chart menu closes with the list";
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(view.FrontChart, chart);
    // Choosing the back chart as front chart clears the back, in the view and, as an empty name,
    // in the registry.
    EXPECT_EQ(view.BackChart, nullptr);
    {
        CSettings stored(*m_registry);
        EXPECT_STREQ(stored.Frontchart.Text(), chart->Info().FileName().Text());
        EXPECT_STREQ(stored.Backchart.Text(), "");
    }
    {
        CFrontChartMenu front(GetLanguageString(kFrontChartMenuCaption), window.get(), *window,
                              CFrontChartMenu::NoModalLoop{});
        EXPECT_EQ(front.List()->Row(0)->BackgroundColour, kFrontChartRowColour);
    }

    CViewMenu offered(GetLanguageString(kViewMenuCaption), *window, CViewMenu::NoModalLoop{});
    EXPECT_TRUE(offered.ItemButton(CViewMenu::ResetOrder)->Enabled) << "a front chart is set";
    EXPECT_EQ(TapItem(*window, CViewMenu::ResetOrder), kModalOK);
    EXPECT_EQ(view.FrontChart, nullptr);
    EXPECT_STREQ(CSettings(*m_registry).Frontchart.Text(), "");
}

TEST_F(CViewMenuTest, SetGPSPositionGivesTheOwnShipTheCursorPositionOnAFirstStart)
{
    const auto window = ShowWithCharts();
    // A valid position here would make the later check pass without the item doing anything.
    ASSERT_FALSE(window->Boat().PositionValid());
    const CGeoPos cursor = window->View().CursorPosition();
    EXPECT_EQ(TapItem(*window, CViewMenu::SetGPSPosition), kModalOK);
    EXPECT_TRUE(window->Boat().PositionValid());
    EXPECT_DOUBLE_EQ(window->Boat().Position().latitude, cursor.latitude);
    EXPECT_DOUBLE_EQ(window->Boat().Position().longitude, cursor.longitude);
    CSettings stored(*m_registry);
    EXPECT_TRUE(stored.HasUsableLastPosition()) << "GPS \"Lat\" and \"Long\" are written";
    // The stored value has been through the registry, so it is compared with a tolerance, unlike
    // the boat's own position above.
    EXPECT_NEAR(stored.LastPosition.latitude, cursor.latitude, 1e-6);
}

TEST_F(CViewMenuTest, SetGPSPositionIsNotOfferedWhileTheSimulatorRuns)
{
    {
        // Stored before the window is built, since the simulator is started from this switch
        // during the window's start.
        CSettings stored(*m_registry);
        stored.SetSimulatorOn(true);
    }
    const auto window = ShowWithCharts();
    ASSERT_EQ(window->Boat().GetState(), CNavBoat::Running);
    CViewMenu menu(GetLanguageString(kViewMenuCaption), *window, CViewMenu::NoModalLoop{});
    EXPECT_FALSE(menu.ItemButton(CViewMenu::SetGPSPosition)->Enabled);
    window->StopCommunication(false);
}

TEST_F(CViewMenuTest, ATapAndHoldOnTheChartOpensTheChartMenuForTheHeldPoint)
{
    const auto window = ShowWithCharts();
    CNavChartView& view = window->View();
    std::string caption;
    DialogScript script;
    script.Then([&] {
        auto* menu = dynamic_cast<CViewMenu*>(ActiveWindow);
        ASSERT_NE(menu, nullptr);
        caption = menu->CaptionLabel()->Text.Text();
        QueueTap(*menu->CloseButton());
    });
    script.Start();
    // The call runs the menu's modal loop itself and returns once the script has tapped the close
    // button, so the caption is copied out while the menu exists.
    window->ChartControl().TapAndHold(10, 20);
    EXPECT_EQ(caption, "Chart menu");
    CPoint2D held;
    // Turning the cursor's position back into a pixel gives (10, 20) only if the cursor moved
    // there from the centre.
    view.ViewCalibration()->GeoToPixel(held, view.CursorPosition());
    EXPECT_NEAR(held.x, 10.0, 1e-6) << "the cursor moved to the held point first";
    EXPECT_NEAR(held.y, 20.0, 1e-6);
}

}  // namespace
