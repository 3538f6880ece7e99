// The platform's message box shown as the toolkit's message dialog: the
// buttons and icon a box's style chooses and the answer through taps, and
// the record on standard error where no person could answer (no display
// running, another thread, a program that is ending).
#include "QvLibC/UI/QvMessageBoxDialog.h"

#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/UI/QvButton.h"
#include "QvLibC/UI/QvMessageDialog.h"
#include "platform/MessageBox.h"
#include "tests/UI/DialogBench.h"
#include "tests/support/CapturedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Calls the platform's message box with the dialog presenter installed and checks whether a
// toolkit dialog answers it or a record is kept. The guard installs the presenter and switches
// back to records when its scope ends, so no row or block affects the next. ShowMessageBox does
// not return until the dialog is answered, so the checks and the tap are scripted beforehand and
// run inside the call. In the record cases the captured boxes are counted and the answer is 1.
struct BoxPresenterInstalled {
    explicit BoxPresenterInstalled(MessageBoxWindows windows) { ShowMessageBoxesAsDialogs(windows); }
    ~BoxPresenterInstalled() { ShowMessageBoxesAsRecords(); }
};

// Walks the window registry from its end and skips windows of other types; gives null when no
// message dialog is registered.
CMessageDialog* NewestMessageDialog()
{
    for (int32_t i = WindowRegistry->Count() - 1; i >= 0; --i)
        if (auto* dialog = dynamic_cast<CMessageDialog*>((*WindowRegistry)[i])) return dialog;
    return nullptr;
}

TEST(MessageBoxDialog, TheStyleChoosesButtonsAndIconAndTheTapTheAnswer)
{
    struct Row {
        const char* name;
        // The low digit selects the buttons and the next one the icon: 0x24 is 0x04, Yes and No,
        // plus 0x20, the question icon. Tapping index 1, No, must then answer 7.
        uint32_t style;
        std::vector<std::string> captions;
        int32_t iconWidth;                 // 32: a picture of resources/GUI; 0: none
        size_t tap;
        int32_t answer;
    };
    const Row rows[] = {
        {"ok_error", 0x10, {"OK"}, 32, 0, 1},
        {"yes_no_question", 0x24, {"Yes", "No"}, 32, 1, 7},
        {"yes_no_cancel_warning", 0x33, {"Yes", "No", "Cancel"}, 32, 2, 2},
        {"abort_retry_ignore_plain", 0x02, {"Abort", "Retry", "Ignore"}, 0, 1, 4},
        {"retry_cancel_information", 0x45, {"Retry", "Cancel"}, 32, 0, 4},
        {"ok_cancel", 0x01, {"OK", "Cancel"}, 0, 0, 1},
        {"unknown_buttons_show_ok", 0x0E, {"OK"}, 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DialogBench bench({240, 320, 96});
        BoxPresenterInstalled installed(MessageBoxWindows::AnyDisplay);
        DialogScript script;
        script.Then([&] {
            CMessageDialog* dialog = NewestMessageDialog();
            // A failed ASSERT leaves only this step, not the test; the next step still ends the
            // dialog.
            ASSERT_NE(dialog, nullptr);
            EXPECT_STREQ(dialog->Caption().Text(), "Vaerlo 4R Mobile");
            EXPECT_STREQ(dialog->Text().Text(), "Caf\xE9 closed");
            EXPECT_EQ(dialog->Icon().Width(), row.iconWidth);
            std::vector<std::string> captions;
            for (const CButton* button : dialog->Buttons()) captions.emplace_back(button->Caption().Text());
            EXPECT_EQ(captions, row.captions);
            ASSERT_LT(row.tap, dialog->Buttons().size());
            bench.QueueTap(DialogBench::CentreOf(*dialog->Buttons()[row.tap]));
        });
        // The -1 matches no expected answer, so a missed tap shows up as a failed comparison. The
        // null check covers a dialog that has already gone.
        script.Then([&] {
            if (CMessageDialog* dialog = NewestMessageDialog()) dialog->ModalResult = -1;   // not answered: no hang
        });
        script.Start();
        CapturedMessageBoxes captured;
        EXPECT_EQ(platform::ShowMessageBox(platform::WindowHandle::None, "Caf\xE9 closed", "Vaerlo 4R Mobile", row.style),
                  row.answer);
        EXPECT_TRUE(captured.Take().empty());
        EXPECT_EQ(NewestMessageDialog(), nullptr);      // gone with the answer
    }
}

TEST(MessageBoxDialog, WhereNobodyCouldAnswerItStaysARecord)
{
    DialogBench bench({240, 320, 96});
    {
        SCOPED_TRACE("no_display_runs");
        // A host without a display (also where the tests run on a desktop).
        const char* chosen = std::getenv("VAERLO_DISPLAY");
        // The value is copied because setenv may invalidate the pointer that getenv returned.
        const std::string before = chosen != nullptr ? chosen : "";
        setenv("VAERLO_DISPLAY", "headless", 1);
        BoxPresenterInstalled installed(MessageBoxWindows::StartDisplay);
        CapturedMessageBoxes captured;
        EXPECT_EQ(platform::ShowMessageBox(platform::WindowHandle::None, "No program folder", "Error", 0x10), 1);
        const auto boxes = captured.Take();
        // Must stop the test on any other count, since the first element is read next.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "No program folder");
        if (chosen != nullptr) setenv("VAERLO_DISPLAY", before.c_str(), 1);
        else unsetenv("VAERLO_DISPLAY");
    }
    {
        SCOPED_TRACE("another_thread");
        BoxPresenterInstalled installed(MessageBoxWindows::AnyDisplay);
        CapturedMessageBoxes captured;
        int32_t answer = 0;
        std::thread worker([&] { answer = platform::ShowMessageBox(platform::WindowHandle::None, "From a worker", "W", 0); });
        // The join makes the worker's write to answer complete before it is read.
        worker.join();
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(captured.Take().size(), 1u);
    }
    {
        SCOPED_TRACE("program_ending");
        BoxPresenterInstalled installed(MessageBoxWindows::AnyDisplay);
        GlobalApplication->Terminate(0);
        CapturedMessageBoxes captured;
        EXPECT_EQ(platform::ShowMessageBox(platform::WindowHandle::None, "Exception", "Exception", 0x10), 1);
        EXPECT_EQ(captured.Take().size(), 1u);
        // The application object is shared, so the request to exit is withdrawn or the next block
        // would also run in an ending program.
        GlobalApplication->ExitRequested = false;
    }
    {
        SCOPED_TRACE("uninstalled");
        { BoxPresenterInstalled installed(MessageBoxWindows::AnyDisplay); }
        // The guard above has already been destroyed, so this call checks that its destructor
        // brought the records back.
        CapturedMessageBoxes captured;
        EXPECT_EQ(platform::ShowMessageBox(platform::WindowHandle::None, "Plain", "P", 0), 1);
        EXPECT_EQ(captured.Take().size(), 1u);
    }
}

} // namespace
