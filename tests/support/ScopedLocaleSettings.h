// ScopedLocaleSettings.h: builds the two locale records for a test and
// releases them afterwards. By default from the built-in locales with the
// given user locale; a test can install locale records of its own first.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "platform/Locale.h"

#include <cstddef>

class ScopedLocaleSettings {
public:
    explicit ScopedLocaleSettings(platform::LocaleId user = platform::kLocaleEnglishUS,
                                  const platform::LocaleRecord* installed = nullptr, std::size_t count = 0)
    {
        platform::SetInstalledLocales(installed, count);
        platform::SetUserDefaultLocale(user);
        CreateLocaleSettings();
    }
    ~ScopedLocaleSettings()
    {
        ReleaseLocaleSettings();
        platform::SetInstalledLocales(nullptr, 0);
        platform::SetUserDefaultLocale(platform::kLocaleEnglishUS);
        SetAvailableLanguages(1);
        SetLanguage(LanguageEnglish);
    }
    ScopedLocaleSettings(const ScopedLocaleSettings&) = delete;
    ScopedLocaleSettings& operator=(const ScopedLocaleSettings&) = delete;
};
