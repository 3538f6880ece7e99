// MessageBox.h: the system's modal message box.
//
// The device shows a box with a caption, a text and an OK button and returns
// when the user closes it. Which box is shown depends on the display backend:
// until a backend with a real window installs its own presenter, the headless
// presenter writes the box to standard error (UTF-8), one record per box:
//
//     MessageBox "<caption>" style 0x00000010
//     <text, each line as it is>
//     EndMessageBox
//
// and answers as if the user had pressed OK. Tests read boxes there.
#pragma once

#include "platform/WindowHandle.h"

#include <cstdint>
#include <string_view>

namespace platform {

// Styles of the device's message box (bits of `style`).
constexpr uint32_t kMessageBoxOk = 0x00000000;
constexpr uint32_t kMessageBoxIconError = 0x00000010;

// Answers.
constexpr int32_t kMessageBoxAnswerOk = 1;

// text and caption: Windows-1252 bytes. owner: the window the box belongs to,
// or None. Returns the button the user chose.
int32_t ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption,
                       uint32_t style);

// The display backend's box. Set by a backend at its start-up, reset (null)
// when it ends; null selects the headless presenter.
using MessageBoxPresenter = int32_t (*)(void* context, WindowHandle owner, std::string_view text,
                                        std::string_view caption, uint32_t style);
void SetMessageBoxPresenter(MessageBoxPresenter presenter, void* context);

} // namespace platform
