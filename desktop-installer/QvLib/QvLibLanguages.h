// QvLibLanguages.h: the installer's languages.
//
// Ids 1 English, 2 Dutch, 3 German, 4 French, 5 Spanish, 6 Italian,
// 7 Danish, 8 Swedish; a set holds bit id-1 for each language. The program
// offers the languages its texts are written in: English, Dutch and German.
#pragma once

#include <cstdint>
#include <string>

namespace qvlib {

using LanguageSet = uint8_t;

constexpr int kLanguageEnglish = 1;
constexpr int kLanguageDutch = 2;
constexpr int kLanguageGerman = 3;
constexpr int kLanguageSwedish = 8;
constexpr int kLanguageCount = 8;

constexpr LanguageSet LanguageBit(int id) { return static_cast<LanguageSet>(1u << (id - 1)); }

// 1..8; English until InitApplication or SetCurrentLanguage chose another.
int GetCurrentLanguage();
// Ids outside 1..8 are ignored.
void SetCurrentLanguage(int id);
LanguageSet GetAvailableLanguages();
bool InLanguages(int id, LanguageSet set);
// The language's own name, UTF-8 ("Nederlands", "Deutsch"); empty for an
// id outside 1..8.
std::string LanguageToStrLocal(int id);
// The English name the settings file stores ("Dutch"); empty outside 1..8.
std::string LanguageToStrEnglish(int id);
// The id of an English name (exact), 0 when there is none.
int LanguageFromStrEnglish(const std::string& name);

} // namespace qvlib
