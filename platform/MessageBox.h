// MessageBox.h: the system's modal message box.
//
// The device shows a box with a caption, a text and an OK button and returns
// when the user closes it. Which box is shown depends on the display backend:
// until a backend with a real window installs its own presenter, the headless
// presenter writes the box to standard error (UTF-8), one record per box:
//
//     MessageBox "<caption>" style 0x00000010
//     <text>
//     EndMessageBox
//
// Caption and text are escaped, so that each stays on its line and no text
// can end the record or pass for a record's first line: a backslash, a
// double quote, a line feed, a carriage return and a tab are written as
// \\, \", \n, \r and \t, other bytes below 0x20 and 0x7F as \xHH; all other
// bytes (UTF-8) as they are. The record is read back exactly.
//
// The headless presenter answers as if the user had pressed OK. Tests read
// boxes there. The window toolkit installs a presenter that shows a message
// dialog on a display a person can see (QvLibC/UI/QvMessageBoxDialog.h).
#pragma once

#include "platform/WindowHandle.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Styles of the device's message box (bits of `style`).
constexpr uint32_t kMessageBoxOk = 0x00000000;
constexpr uint32_t kMessageBoxIconError = 0x00000010;
constexpr uint32_t kMessageBoxButtonsMask = 0x0000000F;   // 0 OK, 1 OK Cancel, 2 Abort Retry Ignore,
                                                          // 3 Yes No Cancel, 4 Yes No, 5 Retry Cancel
constexpr uint32_t kMessageBoxIconMask = 0x000000F0;      // 0x10 error, 0x20 question, 0x30 warning,
                                                          // 0x40 information

// Answers.
constexpr int32_t kMessageBoxAnswerOk = 1;

// text and caption: Windows-1252 bytes. owner: the window the box belongs to,
// or None. Returns the button the user chose.
int32_t ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                       uint32_t style);

// The record above for one box (text and caption Windows-1252).
std::string FormatMessageBoxRecord(std::string_view text, std::string_view caption, uint32_t style);
// The headless presenter itself: writes the record above and answers OK.
// For presenters that cannot show a box at the moment.
int32_t WriteMessageBoxRecord(WindowHandle owner, std::string_view text, std::string_view caption,
                              uint32_t style);

// A record of the headless presenter, read back: the handheld installer
// reads what the setup library it calls showed.
struct MessageBoxRecord {
    std::string caption;     // UTF-8
    std::string style;       // "0x00000010"
    std::string text;        // UTF-8, exactly as shown (line breaks included)
};
// The records in `output` (what the headless presenter wrote, among other
// output: whatever is no whole record is passed over, an unfinished record
// at the end too).
std::vector<MessageBoxRecord> ParseMessageBoxRecords(std::string_view output);

// The box of a display that can show one (the window toolkit's message
// dialog). Set when it is installed, reset (null) when it goes; null
// selects the headless presenter.
using MessageBoxPresenter = int32_t (*)(void* context, WindowHandle owner, std::string_view text,
                                        std::string_view caption, uint32_t style);
void SetMessageBoxPresenter(MessageBoxPresenter presenter, void* context);

} // namespace platform
