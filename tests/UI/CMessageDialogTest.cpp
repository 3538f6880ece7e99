// CMessageDialog: buttons by flags and their results through taps, the
// Help button's text dialog, the placement on the screen, icons (missing,
// none), messages of any length, and a dialog shown without a modal loop.
#include "QvLibC/UI/QvMessageDialog.h"

#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvLabel.h"
#include "QvLibC/UI/QvTextDialog.h"
#include "QvLibC/UI/QvTextList.h"
#include "tests/UI/DialogBench.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Captions(const CMessageDialog& dialog)
{
    std::vector<std::string> captions;
    for (const CButton* button : dialog.Buttons()) captions.emplace_back(button->Caption().Text());
    return captions;
}

// Captions row by row from the top, left to right as placed.
std::vector<std::vector<std::string>> Rows(const CMessageDialog& dialog)
{
    std::vector<std::vector<std::string>> rows;
    const CButton* previous = nullptr;
    for (const CButton* button : dialog.Buttons()) {
        if (previous == nullptr || button->Top() != previous->Top()) {
            if (previous != nullptr) {
                EXPECT_LT(previous->Top(), button->Top());
            }
            rows.emplace_back();
        } else {
            EXPECT_LT(previous->Left(), button->Left());
        }
        previous = button;
        rows.back().emplace_back(button->Caption().Text());
    }
    return rows;
}

TEST(CMessageDialog, FlagsChooseTheButtonsInTheirOrder)
{
    struct Row {
        const char* name;
        uint32_t flags;
        std::vector<std::vector<std::string>> rows;
    };
    // 240 x 320 at 96 dpi: buttons as wide as "Yes to All" fit four a row.
    const Row rows[] = {
        {"yes_no_help", 0x403, {{"Yes", "No", "Help"}}},
        {"ok", 0x004, {{"OK"}}},
        {"cancel_is_last_but_help", 0x00C | 0x400, {{"OK", "Cancel", "Help"}}},
        {"none", 0x000, {}},
        {"all_eleven_bottom_rows_full",
         0x7FF,
         {{"Yes", "Yes to All", "No"},
          {"No to All", "OK", "Abort", "Retry"},
          {"Ignore", "All", "Cancel", "Help"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DialogBench bench({240, 320, 96});
        CMessageDialog dialog(nullptr, CStr("Question"), CStr("Go on?"), kMessageIconWarning, row.flags, CStr(""));
        dialog.SetVisible(true);
        PumpQueuedMessages();
        EXPECT_EQ(Rows(dialog), row.rows);
        EXPECT_EQ(dialog.ButtonRows(), static_cast<int32_t>(row.rows.size()));
        for (const CButton* button : dialog.Buttons()) {
            EXPECT_TRUE(button->Transparent);
            EXPECT_EQ(button->Height(), 32);
            EXPECT_GE(button->Left(), 1);
            EXPECT_LE(button->Left() + button->Width(), dialog.Width() - 1);
        }
    }
}

TEST(CMessageDialog, YesNoHelpOnAPortraitScreen)
{
    DialogBench bench({240, 320, 96});
    CMessageDialog dialog(nullptr, CStr("Delete the track?"), CStr("The track is deleted from the card."));
    EXPECT_STREQ(dialog.Caption().Text(), "Warning");
    EXPECT_EQ(Captions(dialog), (std::vector<std::string>{"Yes", "No", "Help"}));
    dialog.SetVisible(true);
    PumpQueuedMessages();
    // 230 wide at x = 5, centred vertically; the buttons share 230 - 4 in
    // thirds from the right: 75, 75 and the rest.
    EXPECT_EQ(dialog.Left(), 5);
    EXPECT_EQ(dialog.Width(), 230);
    EXPECT_EQ(dialog.Top(), (320 - dialog.Height()) / 2);
    const std::vector<CButton*>& b = dialog.Buttons();
    EXPECT_EQ(b[2]->Left(), 154);
    EXPECT_EQ(b[2]->Width(), 75);
    EXPECT_EQ(b[1]->Left(), 78);
    EXPECT_EQ(b[1]->Width(), 75);
    EXPECT_EQ(b[0]->Left(), 1);
    EXPECT_EQ(b[0]->Width(), 76);
    EXPECT_EQ(b[0]->Top(), dialog.Height() - 33);
    // Title 17, margins 2 x 4, the 32 px warning picture (taller than the
    // one line of text), one row of 33 and 1.
    EXPECT_EQ(dialog.Height(), 17 + 8 + 32 + 33 + 1);
    // The button area's grey and the grey line between Yes and No.
    const int32_t top = dialog.Top();
    EXPECT_EQ(DialogBench::ScreenPixel(5 + 40, top + dialog.Height() - 20), 0xE0E0E0u);
    EXPECT_EQ(DialogBench::ScreenPixel(5 + 77, top + dialog.Height() - 20), 0x808080u);
    EXPECT_EQ(DialogBench::ScreenPixel(5 + 40, top + dialog.Height() - 34), 0x000000u);   // the line above the row
}

TEST(CMessageDialog, AnswersThroughTapsAndHelpLeavesItOpen)
{
    struct Row {
        const char* name;
        std::vector<int32_t> taps;       // button indices of 0x403: 0 Yes, 1 No, 2 Help
        int32_t result;
        int32_t helpShown;
    };
    const Row rows[] = {{"yes", {0}, kModalYes, 0},
                        {"no", {1}, kModalNo, 0},
                        {"help_then_no", {2, 1}, kModalNo, 1},
                        {"help_twice_then_yes", {2, 2, 0}, kModalYes, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DialogBench bench({240, 320, 96});
        CMessageDialog dialog(nullptr, CStr("Start communication?"), CStr("The GPS is read on COM1."));
        DialogScript script;
        int32_t helpShown = 0;
        for (const int32_t tap : row.taps) {
            script.Then([&, tap] {
                bench.QueueTap(DialogBench::CentreOf(*dialog.Buttons()[static_cast<size_t>(tap)]));
            });
            if (tap != 2) continue;
            // Inside the help's own modal run: its text, then its close button.
            script.Then([&] {
                auto* help = dynamic_cast<CTextDialog*>(ActiveWindow);
                ASSERT_NE(help, nullptr);
                ++helpShown;
                EXPECT_STREQ(help->Caption().Text(), "Help");
                EXPECT_EQ(help->Owner, &dialog);
                ASSERT_EQ(help->TextList()->LineCount(), 1);
                EXPECT_STREQ(help->TextList()->Line(0).Text(), "The GPS is read on COM1.");
                EXPECT_TRUE(dialog.Visible());
                EXPECT_EQ(dialog.ModalResult, kModalNone);
                bench.QueueTap(DialogBench::CentreOf(*help->CloseButton()));
            });
        }
        script.Then([&] {
            if (dialog.ModalResult == kModalNone) dialog.ModalResult = -1;      // the script ended: no hang
        });
        script.Start();
        EXPECT_EQ(dialog.ShowModal(), row.result);
        EXPECT_EQ(helpShown, row.helpShown);
    }
}

TEST(CMessageDialog, WithoutButtonsThereIsNoButtonArea)
{
    DialogBench bench({240, 320, 96});
    CMessageDialog dialog(nullptr, CStr("Busy"), CStr("Reading charts"), kMessageIconInformation, 0, CStr(""));
    dialog.SetVisible(true);
    PumpQueuedMessages();
    EXPECT_TRUE(dialog.Buttons().empty());
    EXPECT_EQ(dialog.ButtonRows(), 0);
    EXPECT_EQ(dialog.Height(), 17 + 8 + 32 + 1);
    const int32_t bottom = dialog.Top() + dialog.Height();
    for (int32_t x = 7; x < 233; ++x) ASSERT_EQ(DialogBench::ScreenPixel(x, bottom - 2), 0xFFFFFFu) << x;
}

// Without its picture (a box shown before the program folder is known: the
// report of an earlier crash, "Could not retrieve the program folder") an
// icon is a disc in the type's colour, never a blank square.
TEST(CMessageDialog, IconsMissingAndNone)
{
    struct Row {
        const char* what;
        int32_t type;
        uint32_t colour;        // 0xRRGGBB on the screen
    };
    const Row rows[] = {
        {"warning", kMessageIconWarning, 0xF0C000},
        {"error", kMessageIconError, 0xD02020},
        {"information", kMessageIconInformation, 0x2060D0},
        {"confirmation", kMessageIconConfirmation, 0x20A040},
    };
    // Each channel within the anti-aliasing's quantisation (57 levels).
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 6) return false;
        return true;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DialogBench bench({240, 320, 96}, GUIPictures::Missing);
        CMessageDialog dialog(nullptr, CStr("Error"), CStr("No chart"), row.type, kMessageButtonOK, CStr(""));
        ASSERT_EQ(dialog.Icon().Width(), 48);
        ASSERT_EQ(dialog.Icon().Height(), 48);
        EXPECT_PRED2(near, dialog.Icon().Row(24)[24], row.colour) << "the disc";
        EXPECT_EQ(dialog.Icon().Row(24)[24] >> 24, 0xFFu);
        EXPECT_EQ(dialog.Icon().Row(0)[0], 0xFFFFFFFFu) << "the dialog's white in the corners";
        dialog.SetVisible(true);
        PumpQueuedMessages();
        EXPECT_EQ(dialog.TextRect().left, 48 + 8);
        EXPECT_EQ(dialog.Height(), 17 + 8 + 48 + 33 + 1);          // the icon's height is the minimum
        // The disc's colour inside it, the dialog's white in its corner.
        EXPECT_PRED2(near, DialogBench::ScreenPixel(5 + 24, dialog.Top() + 21 + 24), row.colour);
        EXPECT_PRED2(near, DialogBench::ScreenPixel(5 + 3, dialog.Top() + 21 + 3), 0xFFFFFFu);
    }
    DialogBench bench({240, 320, 96});
    CMessageDialog dialog(nullptr, CStr("Note"), CStr("No icon"), 4, kMessageButtonOK, CStr(""));
    EXPECT_EQ(dialog.Icon().Width(), 0);
    EXPECT_EQ(dialog.Icon().Height(), 0);
    dialog.SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(dialog.TextRect().left, 8);                          // x(2m)
}

TEST(CMessageDialog, MessagesOfAnyLengthStayOnTheScreen)
{
    struct Row {
        const char* name;
        std::string text;
    };
    std::string paragraphs = "The chart set is out of date.\r\n\r\nA newer one can be installed from the card.";
    std::string longWord(600, 'M');
    std::string manyLines;
    for (int i = 0; i < 80; ++i) {
        manyLines += "Line ";
        manyLines += std::to_string(i);
        manyLines += " of the long message\r\n";
    }
    const Row rows[] = {{"empty", ""}, {"one_line", "Go on?"}, {"paragraphs", paragraphs},
                        {"one_long_word", longWord}, {"more_than_the_screen", manyLines}};
    int32_t oneLineHeight = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const ScreenShape shape : {ScreenShape{240, 320, 96}, ScreenShape{320, 240, 96}, ScreenShape{480, 640, 192}}) {
            DialogBench bench(shape);
            // The empty message comes with an empty caption: both are valid.
            CMessageDialog dialog(nullptr, CStr(row.text.empty() ? "" : row.name), CStr(row.text.c_str()),
                                  kMessageIconWarning, 0x403, CStr(""));
            dialog.SetVisible(true);
            PumpQueuedMessages();
            EXPECT_GE(dialog.Top(), 0);
            EXPECT_LE(dialog.Top() + dialog.Height(), shape.height);
            const platform::PixelRect& r = dialog.TextRect();
            EXPECT_LE(r.right, dialog.Width());
            EXPECT_LE(r.bottom, dialog.Buttons()[0]->Top());           // never over the buttons
            if (shape.width == 240 && row.text == "Go on?") oneLineHeight = dialog.Height();
            if (shape.width == 240 && row.text == manyLines) {
                EXPECT_EQ(dialog.Height(), 320);
            }
            // The whole screen outside the dialog is untouched (black).
            for (int32_t y = 0; y < shape.height; y += 3)
                for (int32_t x = 0; x < shape.width; x += 3) {
                    const bool inside = x >= dialog.Left() && x < dialog.Left() + dialog.Width() &&
                                        y >= dialog.Top() && y < dialog.Top() + dialog.Height();
                    if (!inside) {
                        ASSERT_EQ(DialogBench::ScreenPixel(x, y), 0u) << x << "," << y;
                    }
                }
        }
    }
    EXPECT_EQ(oneLineHeight, 17 + 8 + 32 + 33 + 1);
}

TEST(CMessageDialog, SeveralParagraphsGrowTheDialog)
{
    DialogBench bench({240, 320, 96});
    auto heightFor = [](const char* text) {
        CMessageDialog dialog(nullptr, CStr("Note"), CStr(text), kMessageIconWarning, kMessageButtonOK, CStr(""));
        dialog.Relayout(kOrientationPortrait);
        return dialog.Height();
    };
    const int32_t one = heightFor("One");
    const int32_t two = heightFor("One\r\nTwo");
    const int32_t six = heightFor("One\r\nTwo\r\n\r\nThree\r\nFour\r\nFive");
    EXPECT_EQ(one, 17 + 8 + 32 + 33 + 1);
    EXPECT_EQ(two, one);                  // two lines of 11 px still fit beside the 32 px icon
    EXPECT_EQ(six - one, 6 * 11 - 32);    // beyond it each line adds its height
}

TEST(CMessageDialog, AnsweredWithoutAModalLoopItHides)
{
    DialogBench bench({240, 320, 96});
    CMessageDialog dialog(nullptr, CStr("Disclaimer"), CStr(""));
    dialog.SetVisible(true);
    PumpQueuedMessages();
    bench.Tap(DialogBench::CentreOf(*dialog.Buttons()[1]));
    EXPECT_EQ(dialog.ModalResult, kModalNo);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_EQ(CapturedControl, nullptr);
}

TEST(CMessageDialog, ScaledOnA192DpiScreen)
{
    DialogBench bench({480, 640, 192});
    CMessageDialog dialog(nullptr, CStr("Go on?"), CStr(""));
    dialog.SetVisible(true);
    PumpQueuedMessages();
    EXPECT_EQ(dialog.Left(), 10);
    EXPECT_EQ(dialog.Width(), 460);
    EXPECT_EQ(dialog.Buttons()[0]->Height(), 64);
    EXPECT_EQ(dialog.Height(), 34 + 16 + 64 + 66 + 2);
}

} // namespace
