// CPopupPanel: items paged six (or on square screens four) to a page in a
// grid of two columns, paging again when the screen turns, an empty popup,
// an item's click ending the run, and the items deleted with the popup.
#include "QvLibC/UI/QvPopupPanel.h"

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPanel.h"
#include "tests/UI/DialogBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Number of CountedItem objects alive. It is global to the file, so an item leaked by one test
// would also upset the counts read by later ones.
int g_itemsAlive = 0;

// A button that counts itself in and out of g_itemsAlive. It is built with a null parent, so until
// the popup attaches it to the content panel, Shown() leaves it out.
class CountedItem : public CButton {
public:
    CountedItem(const CStr& caption, CFont* font) : CButton(nullptr, caption, font) { ++g_itemsAlive; }
    ~CountedItem() override { --g_itemsAlive; }
};

// One shown item and its bounds. The defaulted comparison covers all five fields, so the right
// rectangle with the wrong item index still counts as a difference.
struct Cell {
    int32_t item, left, top, width, height;
    bool operator==(const Cell&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Cell; otherwise a failed comparison prints raw bytes instead of the bounds.
void PrintTo(const Cell& c, std::ostream* os)
{
    *os << "item " << c.item << " (" << c.left << ", " << c.top << ", " << c.width << ", " << c.height << ")";
}

// The items attached to the panel, in item order, with their bounds.
std::vector<Cell> Shown(const CPopupPanel& popup)
{
    std::vector<Cell> cells;
    // Walks the whole item list, because an item on another page is still in Items() but does not
    // have the content panel as its parent. On page 2 of seven items the result is a single cell
    // with index 6, not 0.
    for (int32_t i = 0; i < popup.Items().Count(); ++i) {
        const CControl* item = popup.Items()[i];
        if (item->GetParent() == popup.ContentPanel())
            cells.push_back({i, item->Left(), item->Top(), item->Width(), item->Height()});
    }
    return cells;
}

class Popup {
public:
    explicit Popup(int32_t items) : popup(CStr("Menu"), nullptr)
    {
        for (int32_t i = 0; i < items; ++i) {
            std::string caption = "Item ";
            caption += std::to_string(i);
            // The popup takes over the new item: nothing here deletes it, and the tests check
            // through g_itemsAlive that it goes with the popup.
            popup.AddItem(new CountedItem(CStr(caption.c_str()), &font));
        }
    }
    // Must stay above the popup. Members are destroyed in reverse order, so the font outlives the
    // popup and the items that were given its address.
    CFont font{CStr("Arial"), 8, kFontBold};
    CPopupPanel popup;
};

TEST(CPopupPanel, ItemsArePagedIntoAGridForTheScreen)
{
    // One screen and item count, with the page to open (counted from 1) and the cells expected on
    // it. Cells fill row by row: in portrait, item 5 is in column 5 % 2 = 1 and row 5 / 2 = 2, so
    // at (120, 174).
    struct Row {
        const char* name;
        ScreenShape shape;
        int32_t items;
        int32_t pages;
        int32_t page;
        std::vector<Cell> shown;
    };
    // Portrait 240 x 320: the panel is 240 x 261, cells 120 x 87.
    // Square 240 x 240: 240 x 181, cells 120 x 90. Landscape 320 x 240:
    // 274 x 222, cells 137 x 74.
    const Row rows[] = {
        {"seven_portrait_page1", {240, 320, 96}, 7, 2, 1,
         {{0, 0, 0, 120, 87}, {1, 120, 0, 120, 87}, {2, 0, 87, 120, 87},
          {3, 120, 87, 120, 87}, {4, 0, 174, 120, 87}, {5, 120, 174, 120, 87}}},
        {"seven_portrait_page2", {240, 320, 96}, 7, 2, 2, {{6, 0, 0, 120, 87}}},
        {"six_portrait_one_page", {240, 320, 96}, 6, 1, 1,
         {{0, 0, 0, 120, 87}, {1, 120, 0, 120, 87}, {2, 0, 87, 120, 87},
          {3, 120, 87, 120, 87}, {4, 0, 174, 120, 87}, {5, 120, 174, 120, 87}}},
        {"five_square_page1", {240, 240, 96}, 5, 2, 1,
         {{0, 0, 0, 120, 90}, {1, 120, 0, 120, 90}, {2, 0, 90, 120, 90}, {3, 120, 90, 120, 90}}},
        {"five_square_page2", {240, 240, 96}, 5, 2, 2, {{4, 0, 0, 120, 90}}},
        {"seven_landscape_page2", {320, 240, 96}, 7, 2, 2, {{6, 0, 0, 137, 74}}},
        {"empty_portrait", {240, 320, 96}, 0, 1, 1, {}},
        {"thirteen_portrait_192_page3", {480, 640, 192}, 13, 3, 3, {{12, 0, 0, 240, 174}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own screen. The popup lives in the inner block, so it is gone before
        // the item count is checked and before the bench is torn down.
        DialogBench bench(row.shape);
        {
            Popup p(row.items);
            p.popup.SetVisible(true);
            p.popup.ContentPanel()->SetPage(row.page);
            PumpQueuedMessages();
            EXPECT_EQ(p.popup.ContentPanel()->PageCount(), row.pages);
            EXPECT_EQ(Shown(p.popup), row.shown);
            std::string indicator = std::to_string(row.page);
            indicator += '/';
            indicator += std::to_string(row.pages);
            EXPECT_EQ(std::string(p.popup.PageLabel()->Text.Text()), indicator);
            // Next is enabled on the last page too, as long as there are several pages, because it
            // leads from there back to the first.
            EXPECT_EQ(p.popup.NextButton()->Enabled, row.pages > 1);
            EXPECT_EQ(p.popup.OKButton(), nullptr);
            // The radius follows the resolution: 8 at 96 dpi, twice that at 192. Only the items on
            // the open page are looked at.
            for (const Cell& cell : row.shown)
                EXPECT_EQ(static_cast<CButton*>(p.popup.Items()[cell.item])->CornerRadius, row.shape.dpi == 192 ? 16 : 8);
        }
        EXPECT_EQ(g_itemsAlive, 0);                  // shown or not, every item went with the popup
    }
}

TEST(CPopupPanel, NextPagesThroughTheItems)
{
    DialogBench bench({240, 320, 96});
    Popup p(7);
    p.popup.SetVisible(true);
    PumpQueuedMessages();
    bench.Tap(DialogBench::CentreOf(*p.popup.NextButton()));
    EXPECT_EQ(Shown(p.popup), (std::vector<Cell>{{6, 0, 0, 120, 87}}));
    EXPECT_STREQ(p.popup.PageLabel()->Text.Text(), "2/2");
    // A second tap on the last page wraps round to page 1 instead of stopping at 2.
    bench.Tap(DialogBench::CentreOf(*p.popup.NextButton()));
    EXPECT_EQ(Shown(p.popup).size(), 6u);
    EXPECT_STREQ(p.popup.PageLabel()->Text.Text(), "1/2");
}

TEST(CPopupPanel, RotationPagesAgainAndClampsThePage)
{
    DialogBench bench({240, 320, 96});
    Popup p(7);
    p.popup.SetVisible(true);
    p.popup.ContentPanel()->SetPage(2);
    PumpQueuedMessages();
    platform::RotateScreen();
    PumpQueuedMessages();
    // The turn keeps the chosen page and lays item 6 out again, now in a 137 x 74 landscape cell
    // instead of 120 x 87.
    EXPECT_EQ(p.popup.ContentPanel()->CurrentPage(), 2);
    EXPECT_EQ(Shown(p.popup), (std::vector<Cell>{{6, 0, 0, 137, 74}}));
    // With the seventh item gone the next layout has one page: page 2 is
    // clamped to 1 and the first six show in the landscape grid.
    p.popup.Items().SetCount(6);
    // Shrinking the list deletes the dropped item at once, before the next layout: seven alive
    // become six.
    EXPECT_EQ(g_itemsAlive, 6);
    platform::RotateScreen();
    PumpQueuedMessages();
    EXPECT_EQ(p.popup.ContentPanel()->PageCount(), 1);
    EXPECT_EQ(p.popup.ContentPanel()->CurrentPage(), 1);
    EXPECT_EQ(Shown(p.popup).size(), 6u);
    EXPECT_STREQ(p.popup.PageLabel()->Text.Text(), "1/1");
}

TEST(CPopupPanel, AnItemsClickEndsTheRun)
{
    DialogBench bench({240, 320, 96});
    Popup p(3);
    // Static so that the click handler, a lambda without captures, can write to it. The start
    // value -1 matches none of the items' values.
    static int32_t clicked = -1;
    for (int32_t i = 0; i < 3; ++i) {
        CControl* item = p.popup.Items()[i];
        // Values 10, 11 and 12 differ from the indexes 0 to 2, so the 12 expected below can only
        // come from the UserValue of the third item.
        item->UserValue = 10 + i;
        item->OnClick = [](CControl* form, CControl* control, int32_t, int32_t) {
            clicked = control->UserValue;
            static_cast<CWindow*>(form)->ModalResult = kModalOK;
        };
    }
    DialogScript script;
    // The centre is worked out when the step runs, not when it is written down, so it uses the
    // bounds the item has by then.
    script.Then([&] { bench.QueueTap(DialogBench::CentreOf(*p.popup.Items()[2])); });
    // A way out if the tap did not end the run: -1 ends the loop, and the test fails on the result
    // instead of hanging.
    script.Then([&] {
        if (p.popup.ModalResult == kModalNone) p.popup.ModalResult = -1;
    });
    // Has to come before ShowModal, which does not return until the form has a result.
    script.Start();
    EXPECT_EQ(p.popup.ShowModal(), kModalOK);
    EXPECT_EQ(clicked, 12);
}

} // namespace
