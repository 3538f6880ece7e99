// QvLanguage.h: eight-language texts of the installer.
//
// TLanguageText holds one UTF-8 text per language in the fixed order
// English, Dutch, German, French, Spanish, Italian, Danish, Swedish
// (language ids 1 to 8); an empty (or null) entry falls back to English.
#pragma once

#include <QString>

#include <array>

namespace setup {

using TLanguageText = std::array<const char*, 8>;

// The entry of the current language (qvlib::GetCurrentLanguage), English
// when that entry is empty.
QString GetLanguageText(const TLanguageText& text);
QString GetLanguageTextFor(const TLanguageText& text, int languageId);
// The language's own name ("Nederlands").
QString LanguageLocalName(int languageId);

} // namespace setup
