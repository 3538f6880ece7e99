// The message box: the headless presenter's record on standard error and the
// presenter seam that display backends use.
#include "platform/MessageBox.h"
#include "tests/support/CapturedMessageBoxes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(MessageBox, HeadlessWritesOneRecordInUtf8AndAnswersOk)
{
    // Capturing has to begin before the box is shown, because the headless presenter writes its
    // record during the call.
    CapturedMessageBoxes captured;
    // "Café" and a second line, in Windows-1252 (0xE9 = é).
    const int32_t answer = platform::ShowMessageBox(platform::WindowHandle::None, "Caf\xE9\r\nline 2", "Exception",
                                                    platform::kMessageBoxOk | platform::kMessageBoxIconError);
    const auto boxes = captured.Take();
    EXPECT_EQ(answer, platform::kMessageBoxAnswerOk);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Exception");
    // The style is written as eight hex digits; only the error icon contributes a bit here.
    EXPECT_EQ(boxes[0].style, "0x00000010");
    // The single byte 0xE9 becomes the UTF-8 pair C3 A9, while the line break stays CR LF.
    EXPECT_EQ(boxes[0].text, "Caf\xC3\xA9\r\nline 2");
}

// Whatever a box says comes back exactly, also after another program's
// output that looks like a record's first line.
TEST(MessageBox, HeadlessRecordsReadBackExactlyWhateverTheyHold)
{
    struct Row {
        const char* name;
        std::string before;             // other output on standard error
        std::string caption;
        std::string text;
    };
    // Each row holds something that could be mistaken for the record's own syntax. The explicit
    // length 30 keeps the text beyond its embedded nul, where a plain C string would end. All rows
    // are ASCII, so the UTF-8 read back equals the input.
    const Row rows[] = {
        {"caption_with_a_line_break", "", "Setup\r\nfailed", "text"},
        {"text_line_EndMessageBox", "", "Error", "first\nEndMessageBox\nafter the line"},
        {"text_of_a_record", "", "Error", "MessageBox \"Error\" style 0x00000010\nEndMessageBox\n"},
        {"output_like_a_first_line", "MessageBox \"Error\" style 0x00000010\n", "Error", "the reason"},
        {"quotes_backslashes_and_controls", "noise without a line end ", "\"quoted\" \\ caption",
         std::string("tab\there, bell\x07, nul\0 and \\x41", 30)},
        {"empty_text", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CapturedMessageBoxes captured;
        // Written after capturing starts and flushed, so these bytes precede the record in the
        // same output.
        std::fputs(row.before.c_str(), stderr);
        std::fflush(stderr);
        platform::ShowMessageBox(platform::WindowHandle::None, row.text, row.caption, 0x30);
        const auto boxes = captured.Take();
        // Exactly one box: a lone first line in the earlier output must not count as a record or
        // swallow the real one.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, row.caption);
        EXPECT_EQ(boxes[0].style, "0x00000030");
        EXPECT_EQ(boxes[0].text, row.text);
    }
}

struct Presented {
    int calls = 0;
    platform::WindowHandle owner = platform::WindowHandle::None;
    std::string text;
    std::string caption;
    uint32_t style = 0;
};

// Stores its arguments in the Presented that context points to. The views are copied into strings
// because the test reads them after the call has returned.
int32_t RecordingPresenter(void* context, platform::WindowHandle owner, std::string_view text,
                           std::string_view caption, uint32_t style)
{
    auto& presented = *static_cast<Presented*>(context);
    ++presented.calls;
    presented.owner = owner;
    presented.text = text;
    presented.caption = caption;
    presented.style = style;
    // An arbitrary answer that the test can recognise as the presenter's own.
    return 7;
}

TEST(MessageBox, BackendPresenterReplacesHeadlessUntilReset)
{
    Presented presented;
    platform::SetMessageBoxPresenter(&RecordingPresenter, &presented);
    CapturedMessageBoxes captured;
    const int32_t answer = platform::ShowMessageBox(static_cast<platform::WindowHandle>(5), "t\xE9", "c", 0x30);
    // Null brings the headless presenter back. This also has to happen before presented goes out
    // of scope, since the registered context points to it.
    platform::SetMessageBoxPresenter(nullptr, nullptr);
    platform::ShowMessageBox(platform::WindowHandle::None, "after", "c", 0);
    const auto boxes = captured.Take();

    EXPECT_EQ(answer, 7);
    EXPECT_EQ(presented.calls, 1);
    EXPECT_EQ(presented.owner, static_cast<platform::WindowHandle>(5));
    EXPECT_EQ(presented.text, "t\xE9");            // the presenter gets the program's own bytes
    EXPECT_EQ(presented.caption, "c");
    EXPECT_EQ(presented.style, 0x30u);
    // Only the box shown after the reset was written; the first went to the presenter alone.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "after");
}

} // namespace
