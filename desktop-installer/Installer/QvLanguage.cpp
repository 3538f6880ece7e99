/*
 * Picks one text out of an eight-entry table by language id and returns it decoded from UTF-8.
 */
#include "desktop-installer/Installer/QvLanguage.h"

#include "desktop-installer/QvLib/QvLibLanguages.h"

namespace setup {

QString GetLanguageText(const TLanguageText& text)
{
    return GetLanguageTextFor(text, qvlib::GetCurrentLanguage());
}

QString GetLanguageTextFor(const TLanguageText& text, int languageId)
{
    // Ids count from 1, so id 3 reads entry 2, while 0 or 9 falls back to entry 0.
    const bool valid = languageId >= 1 && languageId <= static_cast<int>(text.size());
    const char* entry = valid ? text[static_cast<std::size_t>(languageId - 1)] : nullptr;
    if (entry == nullptr || *entry == '\0') entry = text[0];
    return QString::fromUtf8(entry != nullptr ? entry : "");
}

QString LanguageLocalName(int languageId)
{
    return QString::fromStdString(qvlib::LanguageToStrLocal(languageId));
}

} // namespace setup
