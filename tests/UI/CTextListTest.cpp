// CTextList and CTextDialog: following the end as lines come, deleting the
// oldest line, word wrap and single-line measuring, resizing, what an empty
// list paints, sizes too small for the scroll bars, and the help text's
// dialog on a turning screen.
#include "QvLibC/UI/QvTextList.h"

#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvFont.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvPanel.h"
#include "QvLibC/UI/QvScrollBar.h"
#include "QvLibC/UI/QvTextDialog.h"
#include "tests/UI/DialogBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A visible form on a 240 x 320 screen at 96 dpi holding one list at
// (10, 30), 200 x 120; Arial 8 bold: 11 px lines.
class TextListTest : public ::testing::Test {
protected:
    // Shows the form, adds the list and empties the message queue, so each test starts from a form
    // that is already laid out and painted. The list gets the form as its parent and is not
    // deleted by the fixture.
    TextListTest()
    {
        m_form.TitleLabel()->SetVisible(false);
        m_form.SetVisible(true);
        m_list = new CTextList(&m_form, &m_font);
        m_list->SetBounds(10, 30, 200, 120);
        PumpQueuedMessages();
    }
    // The number at the end of each line runs on over several calls, since m_added is not reset: 8
    // lines and then 4 give 0 to 7 and 8 to 11.
    void AddLines(int32_t count, const std::string& prefix = "NMEA line ")
    {
        for (int32_t i = 0; i < count; ++i) {
            std::string line = prefix;
            line += std::to_string(m_added++);
            m_list->AddLine(CStr(line.c_str()));
        }
    }

    // Declared first, so the screen exists before the form is built and is torn down after it.
    DialogBench m_bench{{240, 320, 96}};
    CWindow m_form{CStr("Log"), nullptr};
    CFont m_font{CStr("Arial"), 8, kFontBold};
    CTextList* m_list = nullptr;
    int32_t m_added = 0;
};

TEST_F(TextListTest, AViewAtTheEndFollowsNewLinesAnotherStays)
{
    // Single line: the client is 120 - 25 = 95 px high, 8 lines of 11 px.
    AddLines(8);
    // 8 lines of 11 px make 88 px, which fits into the 95 px client, so there is nothing to scroll
    // yet.
    EXPECT_EQ(m_list->TotalHeight(), 88);
    EXPECT_EQ(m_list->VerticalBar()->Maximum(), 0);
    AddLines(4);
    // 12 lines make 132 px, 37 more than the client shows. The view was at its end before the
    // lines came, so its offset moves to 37 as well.
    EXPECT_EQ(m_list->VerticalBar()->Maximum(), 12 * 11 - 95);
    EXPECT_EQ(m_list->VerticalOffset(), 12 * 11 - 95);                // followed
    // 10 of 37 is not the end, so the three lines added next raise the maximum to 70 but leave the
    // offset alone.
    m_list->VerticalBar()->SetPosition(10);
    AddLines(3);
    EXPECT_EQ(m_list->VerticalOffset(), 10);                          // scrolled elsewhere: stays
    // Back at the end, at 70, the view follows again: the sixteenth line takes it to 176 - 95 =
    // 81.
    m_list->VerticalBar()->SetPosition(m_list->VerticalBar()->Maximum());
    AddLines(1);
    EXPECT_EQ(m_list->VerticalOffset(), 16 * 11 - 95);
}

TEST_F(TextListTest, DeletingTheFirstLineShrinksHeightAndWidth)
{
    // The long line goes in first, so it is the one DeleteFirstLine removes. The width then has to
    // be taken from the short lines that remain.
    m_list->AddLine(CStr("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A and more"));
    AddLines(5);
    const int32_t wide = m_list->TextWidth();
    EXPECT_GT(wide, m_list->ClientWidth());
    EXPECT_GT(m_list->HorizontalBar()->Maximum(), 0);
    const int32_t total = m_list->TotalHeight();
    m_list->DeleteFirstLine();
    EXPECT_EQ(m_list->LineCount(), 5);
    EXPECT_EQ(m_list->TotalHeight(), total - 11);
    EXPECT_LT(m_list->TextWidth(), wide);
    EXPECT_EQ(m_list->HorizontalBar()->Maximum(), 0);
    // Five lines are left, so the last two of the seven calls meet an empty list.
    for (int i = 0; i < 7; ++i) m_list->DeleteFirstLine();          // past empty: nothing happens
    EXPECT_EQ(m_list->LineCount(), 0);
    EXPECT_EQ(m_list->TotalHeight(), 0);
}

TEST_F(TextListTest, WordWrapBreaksAtTheTextWidthAndResizingMeasuresAgain)
{
    m_list->TextMargin = 4;
    m_list->WordWrap = true;
    // The wrap mode decides which bars show, and the bar takes its width from the text, so the
    // bars are brought up to date before the lines are measured.
    m_list->UpdateScrollBars();
    m_list->RecalcLines();
    EXPECT_FALSE(m_list->HorizontalBar()->Visible());
    EXPECT_TRUE(m_list->VerticalBar()->Visible());
    // The margin of 4 counts on both sides and the vertical bar takes 25, which leaves 167 px for
    // text.
    EXPECT_EQ(m_list->ClientWidth(), 200 - 8 - 25);
    // There is no blank to break at, so a height of more than one line shows that the word itself
    // is split.
    m_list->AddLine(CStr(std::string(120, 'W').c_str()));            // one word, wider than the list
    m_list->AddLine(CStr(""));
    const int32_t wrapped = m_list->LineHeightOf(0);
    EXPECT_GT(wrapped, 11);
    EXPECT_EQ(wrapped % 11, 0);
    EXPECT_EQ(m_list->LineHeightOf(1), 0);                            // an empty line takes no room
    PumpQueuedMessages();
    // Nothing is drawn right of the text width (the client ends at x 4 + 167).
    for (int32_t y = 31; y < 149; ++y)
        for (int32_t x = 10 + 4 + 167; x < 10 + 200 - 25; ++x) ASSERT_EQ(DialogBench::ScreenPixel(x, y), 0xFFFFFFu) << x << "," << y;
    // At width 120 only 120 - 8 - 25 = 87 px remain for text, so the same word needs more lines
    // than at 167.
    m_list->SetBounds(10, 30, 120, 120);
    EXPECT_GT(m_list->LineHeightOf(0), wrapped);
    // The second line is empty and adds nothing, so the total is the height of the first alone.
    EXPECT_EQ(m_list->TotalHeight(), m_list->LineHeightOf(0));
}

TEST_F(TextListTest, AnEmptyListPaintsOnlyItsFrame)
{
    PumpQueuedMessages();
    EXPECT_EQ(DialogBench::ScreenPixel(10, 80), 0x000000u);           // the frame
    EXPECT_EQ(DialogBench::ScreenPixel(100, 30), 0x000000u);
    for (int32_t y = 32; y < 30 + 120 - 25; ++y)
        for (int32_t x = 12; x < 10 + 200 - 25; ++x) ASSERT_EQ(DialogBench::ScreenPixel(x, y), 0xFFFFFFu) << x << "," << y;
}

TEST_F(TextListTest, SizesBelowTheScrollBarsNeitherHangNorDrawOutside)
{
    // Both passes use the same list, so the second starts from a list of size 0 x 0 that already
    // holds the first pass's sentence.
    for (const bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "word_wrap" : "single_line");
        m_list->WordWrap = wrap;
        m_list->TextMargin = 4;
        // Smaller than a 25 px scroll bar both ways: the width sum used for wrapping would give 12
        // - 8 - 25 = -21.
        m_list->SetBounds(10, 30, 12, 9);
        m_list->AddLine(CStr("A sentence of several words that cannot fit anywhere"));
        EXPECT_GE(m_list->TotalHeight(), 0);
        PumpQueuedMessages();
        // The list covers rows 30 to 38, so column 15 has to stay white below it.
        for (int32_t y = 40; y < 200; ++y) ASSERT_EQ(DialogBench::ScreenPixel(15, y), 0xFFFFFFu) << y;
        m_list->SetBounds(10, 30, 0, 0);
        PumpQueuedMessages();
    }
}

TEST(CTextDialog, LongHelpScrollsFromTheTopAndWrapsAgainOnRotation)
{
    DialogBench bench({240, 320, 96});
    CTextDialog dialog(CStr("Help"), nullptr);
    std::string help;
    // All forty sentences form one line of the list, so its whole height comes from wrapping.
    for (int i = 0; i < 40; ++i) help += "The simulator replaces the instruments by a boat on the chart. ";
    dialog.TextList()->AddLine(CStr(help.c_str()));
    dialog.SetVisible(true);
    PumpQueuedMessages();
    CTextList* list = dialog.TextList();
    EXPECT_EQ(list->GetParent(), dialog.ContentPanel());
    // Its frame just outside the panel.
    EXPECT_EQ(list->Left(), -1);
    EXPECT_EQ(list->Top(), -1);
    EXPECT_EQ(list->Width(), dialog.ContentPanel()->Width() + 2);
    EXPECT_EQ(list->Height(), dialog.ContentPanel()->Height() + 2);
    EXPECT_TRUE(list->WordWrap);
    EXPECT_EQ(list->TextMargin, 4);
    EXPECT_GT(list->VerticalBar()->Maximum(), 0);
    EXPECT_TRUE(list->VerticalBar()->Enabled);
    // The text opens at its beginning, although a list whose view is at the end follows lines as
    // they are added.
    EXPECT_EQ(list->VerticalOffset(), 0);
    // The list scrolls by itself, so the dialog stays at one page and both paging buttons are
    // disabled.
    EXPECT_STREQ(dialog.PageLabel()->Text.Text(), "1/1");
    EXPECT_FALSE(dialog.PrevButton()->Enabled || dialog.NextButton()->Enabled);
    EXPECT_EQ(dialog.OKButton(), nullptr);
    const int32_t portraitHeight = list->TotalHeight();
    platform::RotateScreen();
    PumpQueuedMessages();
    // In landscape the panel is 320 - 45 - 1 = 274 px wide, and the list is 2 px wider because its
    // frame lies outside the panel.
    EXPECT_EQ(list->Width(), 320 - 45 - 1 + 2);
    EXPECT_LT(list->TotalHeight(), portraitHeight);                   // wider lines: fewer of them
    EXPECT_STREQ(dialog.PageLabel()->Text.Text(), "1/1");
}

TEST(CTextDialog, OnlyTheCloseButtonEndsIt)
{
    DialogBench bench({240, 320, 96});
    CTextDialog dialog(CStr("Help"), nullptr);
    dialog.TextList()->AddLine(CStr("Short help."));
    DialogScript script;
    script.Then([&] {
        // Both taps are only queued here; the next step checks that they left the dialog without a
        // result.
        bench.QueueTap(DialogBench::CentreOf(*dialog.NextButton()));   // disabled: nothing
        bench.QueueTap(DialogBench::CentreOf(*dialog.TextList()));
    });
    script.Then([&] {
        EXPECT_EQ(dialog.ModalResult, kModalNone);
        bench.QueueTap(DialogBench::CentreOf(*dialog.CloseButton()));
    });
    // Ends the loop with -1 if the Close button did not, so the test fails instead of hanging.
    script.Then([&] {
        if (dialog.ModalResult == kModalNone) dialog.ModalResult = -1;
    });
    script.Start();
    EXPECT_EQ(dialog.ShowModal(), kModalCancel);
}

} // namespace
