// QvDialogTexts.h: the texts of the toolkit's dialogs (menu-bar captions,
// message-dialog buttons and captions) in the eight language slots,
// Windows-1252. Slots this program has no translation for are "" and show
// the English text.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"

// Menu bar of the dialog forms, shown when a button's picture is missing.
extern const CLanguageText DialogTextCancel;
extern const CLanguageText DialogTextOK;
extern const CLanguageText DialogTextPrev;
extern const CLanguageText DialogTextNext;

// Message dialog buttons.
extern const CLanguageText DialogTextYes;
extern const CLanguageText DialogTextYesToAll;
extern const CLanguageText DialogTextNo;
extern const CLanguageText DialogTextNoToAll;
extern const CLanguageText DialogTextAbort;
extern const CLanguageText DialogTextRetry;
extern const CLanguageText DialogTextIgnore;
extern const CLanguageText DialogTextAll;
// The Help button and the caption of the help text's dialog.
extern const CLanguageText DialogTextHelp;

// The caption of the plain message dialog.
extern const CLanguageText DialogTextWarning;
