// CCheckList: the layout example, paging, row clicks through the pen,
// update brackets and a list shorter than a row.
#include "QvLibC/UI/QvCheckList.h"

#include "QvLibC/UI/QvCheckListRow.h"
#include "QvLibC/UI/QvScrollBar.h"
#include "tests/UI/ControlsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a list divides its rows into pages, reacts to the pen and limits its layout work. The
// tests build their list through one helper, which fills and sizes it inside an update bracket and
// pumps messages, so each starts from a finished layout. Expected values follow from the list
// height and the row height of 22.
class CCheckListTest : public ControlsTest {
protected:
    CCheckList* MakeList(int32_t rows, int32_t height)
    {
        auto* list = new CCheckList(&m_form, 22, &m_font);
        list->DividerLine = false;
        list->FocusFrame = false;
        list->BeginUpdate();
        for (int32_t i = 0; i < rows; ++i) {
            auto* row = new CCheckListRow(list);
            row->Text = CStr(("Row " + std::to_string(i)).c_str());
            // The index travels with the row, so a click handler can tell which row it was given.
            row->UserValue = i;
            list->AddRow(row);
        }
        list->SetBounds(0, 40, 240, height);
        list->EndUpdate();
        PumpQueuedMessages();
        return list;
    }
};

TEST_F(CCheckListTest, LayoutExampleAndPaging)
{
    CCheckList* list = MakeList(10, 198);
    // c = 198 + y(1) = 199, n = 199 / 22 = 9, p = 199 / 10 = 19, r = 199 - 171 = 28.
    EXPECT_EQ(list->RowsPerPage(), 9);
    // The height is divided by one more than the rows per page, which leaves room below the 9 rows
    // for the scroll strip.
    EXPECT_EQ(list->RowPitch(), 19);
    EXPECT_EQ(list->ScrollStrip(), 28);
    EXPECT_EQ(list->PageCount(), 2);
    list->SetPage(2);
    int32_t rowsShown = 0;
    // The scroll bar is a child too and is left out; rows of other pages are not among the
    // children.
    for (CControl* child : list->Children()) rowsShown += child != list->ScrollBar();
    EXPECT_EQ(rowsShown, 1);
    CCheckList* empty = MakeList(0, 198);
    EXPECT_EQ(empty->PageCount(), 1);
}

TEST_F(CCheckListTest, LiftingThePenOnAnotherRowCallsNothing)
{
    CCheckList* list = MakeList(5, 198);
    static std::vector<int32_t> clicked;
    clicked.clear();
    list->OnRowClick = [](CControl*, CCheckList*, CCheckListRow* row, int32_t) { clicked.push_back(row->UserValue); };
    Tap({50, 40 + 19 * 2 + 5});                              // row 2
    // Starts 5 pixels into row 0 and ends at 102, which is 62 below the list's top and so in row 3
    // at a pitch of 19.
    Drag({50, 40 + 5}, {50, 40 + 19 * 3 + 5});               // pressed on row 0, lifted on row 3
    EXPECT_EQ(clicked, (std::vector<int32_t>{2}));
    EXPECT_EQ(list->PressedRow(), -1);
}

TEST_F(CCheckListTest, OneLayoutPerUpdateBracket)
{
    CCheckList* list = MakeList(0, 198);
    // Building the list may already have counted layouts, so only the difference matters.
    const int32_t before = list->Layouts();
    list->BeginUpdate();
    for (int32_t i = 0; i < 20; ++i) {
        list->AddRow(new CCheckListRow(list));
        list->Arrange();                                      // inside the bracket: nothing
    }
    EXPECT_EQ(list->Layouts(), before);
    list->EndUpdate();
    EXPECT_EQ(list->Layouts(), before + 1);
    // 20 rows at 9 a page make 9, 9 and 2.
    EXPECT_EQ(list->PageCount(), 3);
}

TEST_F(CCheckListTest, ShorterThanARowStillHasOneRowAPage)
{
    CCheckList* list = MakeList(3, 5);
    // (5 + 1) / 22 is 0 and is raised to 1; otherwise the page count would divide by zero.
    EXPECT_EQ(list->RowsPerPage(), 1);
    EXPECT_EQ(list->PageCount(), 3);
    Tap({50, 42});
}

TEST_F(CCheckListTest, WideRowsScrollAndPagingResetsTheScroll)
{
    CCheckList* list = MakeList(12, 198);
    auto* wide = new CCheckListRow(list);
    wide->Text = CStr("A row far wider than the list itself, with much more text than fits in it");
    list->AddRow(wide);
    // The wide row is the thirteenth, so it lies on page 2, and only there does the bar get a
    // range.
    list->SetPage(2);
    list->Arrange();
    EXPECT_GT(list->ScrollBar()->Maximum(), 0);
    list->ScrollBar()->SetPosition(30);
    list->SetPage(1);
    EXPECT_EQ(list->ScrollBar()->Position(), 0);
}

} // namespace
