// QvConsts.h: captions shared by the installer's forms (eight-language
// texts; the installer's texts are written in English, Dutch and German,
// the other languages fall back to English).
#pragma once

#include "desktop-installer/Installer/QvLanguage.h"

namespace setup {

inline constexpr TLanguageText kCaptionCancel = {"Cancel", "Annuleren", "Abbrechen"};
inline constexpr TLanguageText kCaptionClose = {"&Close", "&Sluiten", "&Schlie\xC3\x9F" "en"};
inline constexpr TLanguageText kCaptionOK = {"OK", "OK", "OK"};

} // namespace setup
