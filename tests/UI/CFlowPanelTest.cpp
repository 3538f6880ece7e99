// CPanel and CFlowPanel: pagination with sections and spacers, flexible
// widths, page clamping.
#include "QvLibC/UI/QvFlowPanel.h"

#include "tests/UI/ControlsFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fills flow panels with plain controls of known size and checks how the rows are split into pages
// and where the controls land. Rows are added first, then SetBounds gives the panel the size its
// pages depend on, and the results are read after that. PagesOf turns the pages into pairs that
// compare directly.
CControl* Sized(int32_t width, int32_t height)
{
    auto* control = new CControl(nullptr);
    control->SetBounds(0, 0, width, height);
    return control;
}

using Pages = std::vector<std::pair<int32_t, int32_t>>;

// A pair is the first row and the row after the last, counted from 0: {1, 3} means rows 1 and 2.
Pages PagesOf(const CFlowPanel& panel)
{
    Pages pages;
    for (const CFlowPanel::Page& page : panel.Pages()) pages.emplace_back(page.first, page.end);
    return pages;
}

class CFlowPanelTest : public ControlsTest {};

// In the first case row 0 ends at 2 + 52 = 54 and row 1 would end at 76, past 60, so a page breaks
// there. Rows 1 and 2 together end at 46 and share the next page.
TEST_F(CFlowPanelTest, PaginationExamples)
{
    struct Row {
        int32_t priority;
        int32_t height;
        bool spacer;
    };
    // Rows of equal priority form a section. With height 100, rows 0 and 1 end at 56; row 2 alone
    // would fit at 78, but its section would end at 110, so both its rows move.
    struct Case {
        const char* name;
        int32_t panelHeight;
        std::vector<Row> rows;
        // A spacer at a break belongs to no page, which leaves a hole in the indices: {0, 1} is
        // followed by {2, 3}.
        Pages pages;
    };
    // g = 2: a row takes its height + 2, the page starts at 2.
    const std::vector<Case> cases = {
        {"rows_0_1_do_not_fit_but_1_2_do", 60, {{0, 50, false}, {0, 20, false}, {0, 20, false}}, {{0, 1}, {1, 3}}},
        {"a_section_moves_whole", 100,
         {{0, 30, false}, {0, 20, false}, {1, 20, false}, {1, 30, false}}, {{0, 2}, {2, 4}}},
        {"spacer_at_the_break_is_left_out", 60,
         {{0, 40, false}, {0, 10, true}, {0, 40, false}}, {{0, 1}, {2, 3}}},
        {"all_fit", 300, {{0, 40, false}, {1, 10, true}, {1, 40, false}}, {{0, 3}}},
        {"no_rows", 100, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFlowPanel panel(&m_form);
        for (const Row& row : c.rows) {
            if (row.spacer) panel.AddItem(row.priority, row.height, true);
            else panel.AddGroup(row.priority, Sized(50, row.height), nullptr);
        }
        panel.SetBounds(0, 0, 240, c.panelHeight);
        EXPECT_EQ(PagesOf(panel), c.pages);
        EXPECT_EQ(panel.PageCount(), static_cast<int32_t>(c.pages.size()));
        // The current page is 1 even when there are no rows and the page count is 0.
        EXPECT_EQ(panel.CurrentPage(), 1);
    }
}

TEST_F(CFlowPanelTest, FlexibleAndFixedWidthsShareTheRow)
{
    CFlowPanel panel(&m_form);
    CControl* a = Sized(10, 20);
    CControl* b = Sized(10, 30);
    CControl* c = Sized(10, 20);
    panel.AddGroup(0, a, b, c, nullptr);
    panel.SetBounds(0, 0, 240, 200);
    // Three widths share 240 less four gaps of 2, which is 232: 77, 77 and, with the remainder,
    // 78. The controls' own width of 10 plays no part.
    EXPECT_EQ(a->Left(), 2);
    EXPECT_EQ(b->Left(), 81);
    EXPECT_EQ(c->Left(), 160);
    EXPECT_EQ(a->Width(), 77);
    EXPECT_EQ(b->Width(), 77);
    EXPECT_EQ(c->Width(), 78);
    EXPECT_EQ(a->Top(), 2 + (30 - 20) / 2);          // centred in the 30-pixel row
    EXPECT_EQ(b->Top(), 2);
    CFlowPanel fixed(&m_form);
    CControl* label = Sized(10, 20);
    CControl* field = Sized(10, 20);
    // The returned widths are indexed by position in the group; the entry must be set before
    // SetBounds lays out the row.
    fixed.AddGroup(0, label, field, nullptr)[0] = 100;
    fixed.SetBounds(0, 0, 240, 200);
    EXPECT_EQ(label->Left(), 2);
    EXPECT_EQ(label->Width(), 100);
    EXPECT_EQ(field->Left(), 104);
    EXPECT_EQ(field->Width(), 240 - 104 - 2);
}

TEST_F(CFlowPanelTest, SetPageClampsAndPlacesOnlyThatPage)
{
    CFlowPanel panel(&m_form);
    std::vector<CControl*> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back(Sized(10, 40));
        panel.AddGroup(0, rows.back(), nullptr);
    }
    panel.SetBounds(0, 0, 240, 100);                   // two rows a page
    ASSERT_EQ(panel.PageCount(), 3);
    panel.SetPage(0);
    EXPECT_EQ(panel.CurrentPage(), 1);
    panel.SetPage(9);
    EXPECT_EQ(panel.CurrentPage(), 3);
    // Page 3 holds rows 4 and 5, since 2 + 42 + 42 = 86 fits in 100 and a third row would not.
    EXPECT_EQ(rows[4]->GetParent(), &panel);
    EXPECT_EQ(rows[0]->GetParent(), nullptr);          // detached, still owned by the panel
    EXPECT_EQ(panel.Children().Count(), 2);
}

TEST_F(CFlowPanelTest, ARowTallerThanThePageGetsAPageOfItsOwn)
{
    CFlowPanel panel(&m_form);
    panel.AddGroup(0, Sized(10, 20), nullptr);
    panel.AddGroup(0, Sized(10, 200), nullptr);
    panel.AddGroup(0, Sized(10, 20), nullptr);
    panel.SetBounds(0, 0, 240, 100);
    // The tall row needs 202 of 100 pixels; breaking before it must not produce an empty page.
    for (const CFlowPanel::Page& page : panel.Pages()) EXPECT_LT(page.first, page.end);
    EXPECT_EQ(panel.Pages().back().end, 3);
}

} // namespace
