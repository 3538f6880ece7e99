// QvMsgBox.h: the installer's own message box.
//
// A form built at run time in the desktop's message font: a 32 x 32 icon of
// the program's own, the text (wrapped at half the screen width) and a
// centred row of buttons captioned in the current language. Sizes follow
// the form font's average character (the 52 letters A-Z a-z): margins,
// spacings and the button size are fixed multiples of it, and a button is
// at least as wide as its widest caption + 8 pixels (measured once per
// language and kept for the run).
#pragma once

#include "desktop-installer/Installer/TMessageForm.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace setup {

enum TMessageType : uint8_t {
    kMessageWarning = 0,
    kMessageError = 1,
    kMessageInformation = 2,
    kMessageConfirmation = 3,
    kMessageCustom = 4,
};

enum TMessageButton : uint8_t {
    kButtonYes = 0, kButtonNo, kButtonOK, kButtonCancel, kButtonAbort, kButtonRetry,
    kButtonIgnore, kButtonAll, kButtonNoToAll, kButtonYesToAll, kButtonHelp,
};
constexpr int kMessageButtonKinds = 11;

// Bit n for button kind n.
using TMessageButtons = uint16_t;
constexpr TMessageButtons ButtonBit(TMessageButton kind) { return static_cast<TMessageButtons>(1u << kind); }
constexpr TMessageButtons kButtonsOK = ButtonBit(kButtonOK);                              // 4
constexpr TMessageButtons kButtonsYesNo = ButtonBit(kButtonYes) | ButtonBit(kButtonNo);   // 3
// Not a button: with Yes and No, No is the default (Enter), for a question
// whose Yes is the risky answer.
constexpr TMessageButtons kButtonsDefaultNo = 0x8000;

// Modal results.
constexpr int kResultOK = 1, kResultCancel = 2, kResultYes = 6, kResultNo = 7;

// In the current language; an unknown value gives empty text.
QString MessageTypeCaption(uint8_t messageType);
QString MessageButtonCaption(uint8_t kind);
int MessageButtonResult(uint8_t kind);

std::unique_ptr<TMessageForm> BuildMessageForm(const QString& caption, const QString& text,
                                               const QString& iconName, uint8_t messageType,
                                               TMessageButtons buttons, bool shield);

// Left and top at 0 or more place the form there; both negative centre it.
int MessageBoxShow(const QString& caption, const QString& text, const QString& iconName,
                   uint8_t messageType, TMessageButtons buttons, int helpContext, int left, int top,
                   const QString& helpFile, bool shield);

int ShowMessageBox(const QString& text, uint8_t messageType, TMessageButtons buttons,
                   bool shield = false, int helpContext = 0);

// The measured caption widths (+ 8) of language 1..8 and a button kind;
// 0 = not measured yet.
int CachedButtonWidth(int languageId, uint8_t kind);

} // namespace setup
