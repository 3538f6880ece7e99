/*
 * Maps language ids to names through one fixed table and keeps the process's current language in
 * an atomic, so it can be read and set from different threads. Ids are checked before they index
 * the table or shift a bit.
 */
#include "desktop-installer/QvLib/QvLibLanguages.h"

#include <array>
#include <atomic>
#include <string_view>

namespace qvlib {
namespace {

struct LanguageRow {
    std::string_view englishName;
    std::string_view localName;     // UTF-8
};
// Row order is the id order: id 1 is row 0. The French literal is split because the "a" after \xA7
// would otherwise be read as another hex digit.
constexpr std::array<LanguageRow, kLanguageCount> kLanguages = {{
    {"English", "English"},
    {"Dutch", "Nederlands"},
    {"German", "Deutsch"},
    {"French", "Fran\xC3\xA7" "ais"},
    {"Spanish", "Espa\xC3\xB1ol"},
    {"Italian", "Italiano"},
    {"Danish", "Dansk"},
    {"Swedish", "Svenska"},
}};

constexpr LanguageSet kOfferedLanguages =
    LanguageBit(kLanguageEnglish) | LanguageBit(kLanguageDutch) | LanguageBit(kLanguageGerman);

std::atomic<int> g_currentLanguage{kLanguageEnglish};

bool ValidId(int id) { return id >= 1 && id <= kLanguageCount; }

} // namespace

int GetCurrentLanguage() { return g_currentLanguage.load(); }

// Checks the id's range only, so French (4) is accepted although it is not in kOfferedLanguages.
void SetCurrentLanguage(int id)
{
    if (ValidId(id)) g_currentLanguage.store(id);
}

LanguageSet GetAvailableLanguages() { return kOfferedLanguages; }

bool InLanguages(int id, LanguageSet set) { return ValidId(id) && (set & LanguageBit(id)) != 0; }

std::string LanguageToStrLocal(int id)
{
    return ValidId(id) ? std::string(kLanguages[id - 1].localName) : std::string();
}

std::string LanguageToStrEnglish(int id)
{
    return ValidId(id) ? std::string(kLanguages[id - 1].englishName) : std::string();
}

int LanguageFromStrEnglish(const std::string& name)
{
    for (int id = 1; id <= kLanguageCount; ++id) {
        if (kLanguages[id - 1].englishName == name) return id;
    }
    return 0;
}

} // namespace qvlib
