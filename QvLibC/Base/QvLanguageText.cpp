/*
 * Keeps the current language and the mask of permitted ones, picks texts by that language, and
 * converts string lists to and from text with CR LF line ends. Languages count from 1, so language
 * n uses array slot n - 1 and mask bit n - 1. Both setters fall back to the lowest permitted
 * language.
 */
#include "QvLibC/Base/QvLanguageText.h"

#include "QvLibC/Base/QvStringList.h"

#include <atomic>

const char* const LanguageCodes[kLanguageCount] = {"en", "nl", "de", "fr", "es", "it", "dk", "se"};

// \xE7 ends its literal because the hex escape would otherwise swallow the "a" of "ais" too.
const char* const LanguageNames[kLanguageCount] = {
    "English", "Nederlands", "Deutsch", "Fran\xE7" "ais", "Espa\xF1" "ol", "Italiano", "Dansk", "Svenska",
};

namespace {

constexpr uint32_t kEnglishOnly = 1;
constexpr int32_t kMaskBits = 32;

// Written on the UI thread during start-up and in the language dialog; read
// from any thread (the crash report).
std::atomic<int32_t> g_currentLanguage{LanguageEnglish};
std::atomic<uint32_t> g_availableLanguages{kEnglishOnly};

bool IsProgramLanguage(int32_t language)
{
    return language >= 1 && language <= kLanguageCount;
}

// The lowest of the eight languages the mask allows, or 0.
int32_t FirstAvailable(uint32_t mask)
{
    for (int32_t language = 1; language <= kLanguageCount; ++language)
        if (IsLanguageAvailable(language, mask)) return language;
    return 0;
}

} // namespace

int32_t CurrentLanguage()
{
    return g_currentLanguage.load(std::memory_order_relaxed);
}

uint32_t AvailableLanguages()
{
    return g_availableLanguages.load(std::memory_order_relaxed);
}

const char* GetLanguageText(const CLanguageText& texts)
{
    const char* text = texts.texts[CurrentLanguage() - 1];
    return *text != '\0' ? text : texts.texts[LanguageEnglish - 1];
}

CStr GetLanguageString(const CLanguageText& texts)
{
    return CStr(GetLanguageText(texts));
}

bool IsLanguageAvailable(int32_t language, uint32_t mask)
{
    // Checked before the shift, since shifting a 32-bit value by 32 or more is undefined.
    if (language < 1 || language > kMaskBits) return false;
    return (mask >> (language - 1) & 1u) != 0;
}

void SetAvailableLanguages(uint32_t mask)
{
    if (mask == AvailableLanguages()) return;
    // Stored first because SetLanguage reads the mask back: with language 1 current, mask 6 then
    // selects language 2.
    g_availableLanguages.store(mask, std::memory_order_relaxed);
    if (IsLanguageAvailable(CurrentLanguage(), mask)) return;
    const int32_t first = FirstAvailable(mask);
    if (first != 0) SetLanguage(first);
}

void SetLanguage(int32_t language)
{
    if (language == 0) language = LanguageEnglish;
    const uint32_t mask = AvailableLanguages();
    // Both tests are needed, as the mask can have bits above the eighth. If it permits none of the
    // eight, a request within 1..8 stands.
    if (!IsLanguageAvailable(language, mask) || !IsProgramLanguage(language)) {
        const int32_t first = FirstAvailable(mask);
        if (first != 0) language = first;
        else if (!IsProgramLanguage(language)) language = LanguageEnglish;
    }
    g_currentLanguage.store(language, std::memory_order_relaxed);
}

CStr JoinLines(const CStringList& list)
{
    CStr text;
    for (int32_t i = 0; i < list.Count(); ++i) {
        text.Append(list.String(i));
        text.AppendText("\r\n");
    }
    return text;
}

void SplitLines(CStringList& list, const CStr& text)
{
    list.Clear();
    const char* data = text.Text();
    const int32_t length = text.Length();
    int32_t lineStart = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (data[i] != '\r') continue;
        list.AddText(data + lineStart, i - lineStart, nullptr);
        if (i + 1 < length && data[i + 1] == '\n') ++i;
        lineStart = i + 1;
    }
    // Text after the last line end counts as a line only when not empty: "a\r\n\r\nb\r\n" gives
    // "a", "" and "b". A lone LF stays inside its line.
    if (lineStart < length) list.AddText(data + lineStart, length - lineStart, nullptr);
}
