// The two locale records: the fixed kind 0, the user's kind 1 read from
// injected device locales (separators that do not fit, 12- and 24-hour
// clocks, a missing language locale), and the names per language slot.
#include "QvLibC/Base/QvLocaleSettings.h"

#include "QvLibC/Base/QvException.h"
#include "tests/support/ScopedLibrary.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

namespace {

using platform::LocaleItem;
using platform::LocaleRecord;

// Feeds made-up or built-in device locales to the locale settings and checks the two records that
// come out. A ScopedLocaleSettings names the user's locale, optionally with the list of installed
// ones, and the records exist while it lives; GetLocaleSettings then hands them out by kind. A
// test that needs odd device values fills a LocaleRecord first and opens the scope afterwards,
// because the settings are made from what the device holds at that moment. Locales and records are
// global state, so a test that sets them without a scope has to undo it itself.
constexpr platform::LocaleId kTestLocale = 9999;

// A user locale with only the items a row sets; everything else missing.
LocaleRecord MakeUserLocale()
{
    LocaleRecord record;
    // The tests pass the same id to ScopedLocaleSettings as the user's locale, which ties this
    // record to the user's settings.
    record.id = kTestLocale;
    return record;
}

void SetItem(LocaleRecord& record, LocaleItem item, const char16_t* text)
{
    // The enum value is the index into items; a null text stands for an item the device does not
    // have.
    record.items[static_cast<std::size_t>(item)] = text;
}

TEST(CLocaleSettings, FixedRecord)
{
    // German has comma and point the other way round, so a user value leaking into the fixed
    // record would show.
    ScopedLocaleSettings scope(platform::kLocaleGerman);
    const CLocaleSettings& fixed = *GetLocaleSettings(kLocaleKindFixed);
    EXPECT_EQ(fixed.DecimalSeparator, '.');
    EXPECT_EQ(fixed.ThousandSeparator, ',');
    EXPECT_EQ(fixed.ShortDateFormat, "m/d/yyyy");
    EXPECT_EQ(fixed.LongDateFormat, "mmmm d yyyy");
    EXPECT_EQ(fixed.LongTimeFormat, "hh:nn:ss");
    // The fixed record has English names in the other languages' slots as well.
    EXPECT_EQ(fixed.LongMonthNames[3][LanguageGerman], "March");
    EXPECT_EQ(fixed.ShortDayNames[1][LanguageSwedish], "Sun");
    // Months, days and languages all count from 1; index 0 exists in each dimension and holds an
    // empty text.
    EXPECT_EQ(fixed.LongDayNames[0][1], "");
    EXPECT_EQ(fixed.LongMonthNames[1][0], "");
}

TEST(CLocaleSettings, UnknownKindThrows)
{
    ScopedLocaleSettings scope;
    // The valid kinds are 0 and 1, so these are the nearest values on either side.
    for (const int32_t kind : {2, -1}) {
        SCOPED_TRACE(kind);
        try {
            GetLocaleSettings(kind);
            FAIL() << "no exception";
        } catch (const CException& e) {
            EXPECT_EQ(e.Message(), "GetLocaleSettings: unhandled case");
        }
    }
}

TEST(CLocaleSettings, NotYetMadeThrowsInsteadOfReturningNull)
{
    // Makes sure that no records exist, whatever ran before.
    ReleaseLocaleSettings();
    try {
        GetLocaleSettings(kLocaleKindUser);
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(e.Message(), "GetLocaleSettings: locale settings not created");
    }
}

TEST(CLocaleSettings, StartUpSlotMakesAndShutDownReleasesTheRecords)
{
    // Has to come before the library starts, because the start-up slot reads the user's locale
    // when it makes the records.
    platform::SetUserDefaultLocale(platform::kLocaleItalian);
    {
        ScopedLibrary library({{StartupSlot::InitLocaleSettings, GetStartupSlot(StartupSlot::InitLocaleSettings)}});
        EXPECT_EQ(GetLocaleSettings(kLocaleKindUser)->DecimalSeparator, ',');
        EXPECT_EQ(GetLocaleSettings(kLocaleKindFixed)->DecimalSeparator, '.');
    }
    // The library has shut down by now; this only puts the default locale back for later tests.
    platform::SetUserDefaultLocale(platform::kLocaleEnglishUS);
    EXPECT_THROW(GetLocaleSettings(kLocaleKindUser), CException);
    EXPECT_THROW(GetLocaleSettings(kLocaleKindFixed), CException);
}

TEST(CLocaleSettings, UserRecordFromBuiltInGermanLocale)
{
    ScopedLocaleSettings scope(platform::kLocaleGerman);
    const CLocaleSettings& user = *GetLocaleSettings(kLocaleKindUser);
    EXPECT_EQ(user.DecimalSeparator, ',');
    EXPECT_EQ(user.ThousandSeparator, '.');
    EXPECT_EQ(user.DateSeparator, '.');
    // The pattern keeps the capital MM of Windows date formats, whereas the built-in defaults are
    // written in lower case.
    EXPECT_EQ(user.ShortDateFormat, "dd.MM.yyyy");
    EXPECT_EQ(user.ShortTimeFormat, "hh:mm");
    EXPECT_EQ(user.LongTimeFormat, "hh:mm:ss");
    EXPECT_EQ(user.TimeAMString, "am");          // German gives an empty text: the default
}

TEST(CLocaleSettings, NamesFollowTheLanguageSlot)
{
    // The user's locale is English, yet the German slot below holds German names: the slot decides
    // the language, not the user's locale.
    ScopedLocaleSettings scope(platform::kLocaleEnglishUS);
    const CLocaleSettings& user = *GetLocaleSettings(kLocaleKindUser);
    EXPECT_EQ(user.LongMonthNames[3][LanguageGerman], "M\xE4rz");     // Windows-1252 ä
    EXPECT_EQ(user.LongMonthNames[3][LanguageEnglish], "March");
    EXPECT_EQ(user.ShortMonthNames[3][LanguageDutch], "mrt");
    // The literal is split because the c after \xE9 would be read as a hex digit.
    EXPECT_EQ(user.LongMonthNames[12][LanguageFrench], "d\xE9" "cembre");
    // Day 1 is Sunday, the device's seventh weekday name.
    EXPECT_EQ(user.LongDayNames[1][LanguageDutch], "zondag");
    // From day 2 on, day n is the device's name n - 1: Monday is its first name, and day 7,
    // Saturday, its sixth.
    EXPECT_EQ(user.LongDayNames[2][LanguageDutch], "maandag");
    EXPECT_EQ(user.ShortDayNames[7][LanguageSwedish], "l\xF6");
    EXPECT_EQ(user.LongDayNames[7][LanguageDanish], "l\xF8rdag");
}

TEST(CLocaleSettings, MissingLanguageLocaleFallsBackToEnglishNames)
{
    // Only English (United States) installed: no Dutch locale on the device.
    const LocaleRecord installed[] = {*platform::FindBuiltInLocale(platform::kLocaleEnglishUS)};
    // The list replaces the built-in locales, so a lookup for Dutch finds nothing.
    ScopedLocaleSettings scope(platform::kLocaleEnglishUS, installed, 1);
    const CLocaleSettings& user = *GetLocaleSettings(kLocaleKindUser);
    EXPECT_EQ(user.LongMonthNames[1][LanguageDutch], "January");
    EXPECT_EQ(user.ShortMonthNames[5][LanguageDutch], "May");
    // The English names are shifted to Sunday first as well, so the fall-back keeps the day
    // numbering.
    EXPECT_EQ(user.LongDayNames[1][LanguageDutch], "Sunday");
    EXPECT_EQ(user.ShortDayNames[7][LanguageDutch], "Sat");
}

struct SeparatorRow {
    const char* name;
    const char16_t* thousand;      // nullptr: the device has no value
    char expected;
};

TEST(CLocaleSettings, SeparatorsTakeOneCharacterOrTheDefault)
{
    // A separator is a single char, so two characters give the default, not the first of them.
    // U+00A0 has a byte in Windows-1252 and is kept; U+202F has none and becomes '?', which still
    // counts as one character and does not bring the default.
    const SeparatorRow rows[] = {
        {"single", u"'", '\''},
        {"two_characters_do_not_fit", u"''", ','},
        {"empty", u"", ','},
        {"missing", nullptr, ','},
        {"no_break_space", u"\u00A0", '\xA0'},
        {"outside_code_page", u"\u202F", '?'},
    };
    for (const SeparatorRow& row : rows) {
        SCOPED_TRACE(row.name);
        LocaleRecord user = MakeUserLocale();
        SetItem(user, LocaleItem::ThousandSeparator, row.thousand);
        // Made inside the loop so that each row gets records built from its own locale.
        ScopedLocaleSettings scope(kTestLocale, &user, 1);
        EXPECT_EQ(GetLocaleSettings(kLocaleKindUser)->ThousandSeparator, row.expected);
    }
}

TEST(CLocaleSettings, EmptyDeviceGivesEveryDefault)
{
    LocaleRecord user = MakeUserLocale();
    ScopedLocaleSettings scope(kTestLocale, &user, 1);
    const CLocaleSettings& s = *GetLocaleSettings(kLocaleKindUser);
    EXPECT_EQ(s.ThousandSeparator, ',');
    EXPECT_EQ(s.DecimalSeparator, '.');
    EXPECT_EQ(s.ListSeparator, ',');
    EXPECT_EQ(s.DateSeparator, '/');
    EXPECT_EQ(s.TimeSeparator, ':');
    // The user's defaults are a set of their own: the fixed record has a four-digit year here.
    EXPECT_EQ(s.ShortDateFormat, "m/d/yy");
    EXPECT_EQ(s.LongDateFormat, "mmmm d, yyyy");
    EXPECT_EQ(s.TimeAMString, "am");
    EXPECT_EQ(s.TimePMString, "pm");
    // No flags: hours without zero, 12-hour clock, marker after the time.
    EXPECT_EQ(s.ShortTimeFormat, "h:mm AMPM");
    EXPECT_EQ(s.LongTimeFormat, "h:mm:ss AMPM");
}

// The three flags arrive as text. Leading zero "1" gives hh instead of h, time format "1" the
// 24-hour clock, and marker position "1" puts AMPM before the time.
struct ClockRow {
    const char* name;
    const char16_t* leadingZero;
    const char16_t* timeFormat;
    const char16_t* markerPosition;
    const char* shortFormat;
    const char* longFormat;
};

TEST(CLocaleSettings, TimeFormatsFromClockFlags)
{
    // The third row asks for the marker in front but has a 24-hour clock, which shows none. In the
    // last row "24h" is not read as 24: text that is not wholly a number counts as 0, hence the
    // 12-hour clock.
    const ClockRow rows[] = {
        {"12_hour_zero_marker_after", u"1", u"0", u"0", "hh:mm AMPM", "hh:mm:ss AMPM"},
        {"12_hour_marker_before", u"1", u"0", u"1", "AMPM hh:mm", "AMPM hh:mm:ss"},
        {"24_hour_no_zero", u"0", u"1", u"1", "h:mm", "h:mm:ss"},
        {"24_hour_zero", u"1", u"1", u"0", "hh:mm", "hh:mm:ss"},
        {"flag_not_a_number_is_0", u"x", u"24h", u"z", "h:mm AMPM", "h:mm:ss AMPM"},
    };
    for (const ClockRow& row : rows) {
        SCOPED_TRACE(row.name);
        LocaleRecord user = MakeUserLocale();
        SetItem(user, LocaleItem::LeadingZeroHours, row.leadingZero);
        SetItem(user, LocaleItem::TimeFormat, row.timeFormat);
        SetItem(user, LocaleItem::TimeMarkerPosition, row.markerPosition);
        ScopedLocaleSettings scope(kTestLocale, &user, 1);
        EXPECT_EQ(GetLocaleSettings(kLocaleKindUser)->ShortTimeFormat, row.shortFormat);
        EXPECT_EQ(GetLocaleSettings(kLocaleKindUser)->LongTimeFormat, row.longFormat);
    }
}

TEST(CLocaleSettings, GetLocaleStringConvertsAndFallsBack)
{
    // Without a list the built-in locales apply again, which is why Spanish is found on the next
    // line.
    platform::SetInstalledLocales(nullptr, 0);
    // The device counts weekdays from Monday, so 6 is Saturday; "x" would show that the fall-back
    // was taken.
    EXPECT_EQ(GetLocaleString(platform::kLocaleSpanish, platform::DayNameItem(6), "x"), "s\xE1" "bado");
    // No locale has this id, so the caller's default comes back.
    EXPECT_EQ(GetLocaleString(12345, LocaleItem::AmDesignator, "am"), "am");
}

} // namespace
