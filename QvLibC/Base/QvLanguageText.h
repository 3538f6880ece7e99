// QvLanguageText.h: texts in the program's eight languages.
//
// Every text the program shows is a CLanguageText: one zero-terminated
// Windows-1252 text per language slot, in the fixed order English, Dutch,
// German, French, Spanish, Italian, Danish, Swedish. A slot is never null; an
// untranslated slot is "" and falls back to English, which is always filled.
//
// Languages are numbered from 1 (English) to 8 (Swedish); the set of
// languages the user may choose is a bit mask, bit n - 1 for language n.
#pragma once

#include "QvLibC/Base/QvStr.h"

#include <cstdint>

class CStringList;

constexpr int32_t kLanguageCount = 8;

enum Language : int32_t {
    LanguageEnglish = 1,
    LanguageDutch = 2,
    LanguageGerman = 3,
    LanguageFrench = 4,
    LanguageSpanish = 5,
    LanguageItalian = 6,
    LanguageDanish = 7,
    LanguageSwedish = 8,
};

struct CLanguageText {
    const char* texts[kLanguageCount];
};

// "en", "nl", "de", "fr", "es", "it", "dk", "se": the "-lang" codes.
extern const char* const LanguageCodes[kLanguageCount];
// Native names as the language dialog lists them (Windows-1252).
extern const char* const LanguageNames[kLanguageCount];

// The slot GetLanguageString reads, always 1..8.
int32_t CurrentLanguage();
// Bit n - 1 set when language n may be chosen. Starts as 1 (English only).
uint32_t AvailableLanguages();

// Text of the current language, or English when that slot is empty.
CStr GetLanguageString(const CLanguageText& texts);
// The same as a pointer into the constant record.
const char* GetLanguageText(const CLanguageText& texts);

// True for language 1..32 whose bit is set in mask; false for anything else
// (0, negative, above 32: a value read from outside never indexes past it).
bool IsLanguageAvailable(int32_t language, uint32_t mask);

// Changes the mask; when the current language is not in the new mask, moves
// to the first of the eight that is. A mask without any of the eight keeps
// the current language.
void SetAvailableLanguages(uint32_t mask);

// 0 means English. An unavailable language gives way to the first available
// one of the eight; when none of the eight is available, a language 1..8
// stands and anything else becomes English.
void SetLanguage(int32_t language);

// Each entry's text followed by CR LF (the last one too).
CStr JoinLines(const CStringList& list);
// Empties the list, then adds one entry per line: lines end at CR (an LF
// right after it belongs to the break; a lone LF is part of the line).
void SplitLines(CStringList& list, const CStr& text);
