// Locale.h: the handheld's locale information, by locale id.
//
// The device answers GetLocaleInfo for the locales it has installed: one
// UTF-16 text per item (separators, date and time pictures, AM/PM texts, the
// 12/24-hour flags, month and day names). Here the answers come from our own
// table of the eight locales the program's languages use, never from the
// host's C locale, so that no result depends on the machine the program runs
// on. Tests install locales of their own (a two-character separator, a
// 12-hour clock, a missing language) through SetInstalledLocales.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using LocaleId = uint32_t;

// The system locales of the program's eight languages, in language order.
constexpr LocaleId kLocaleEnglishUS = 1033;
constexpr LocaleId kLocaleDutch = 1043;
constexpr LocaleId kLocaleGerman = 1031;
constexpr LocaleId kLocaleFrench = 1036;
constexpr LocaleId kLocaleSpanish = 1034;
constexpr LocaleId kLocaleItalian = 1040;
constexpr LocaleId kLocaleDanish = 1030;
constexpr LocaleId kLocaleSwedish = 1053;

// What can be asked of a locale. The flag items are decimal texts as the
// device gives them: LeadingZeroHours "1" = hours with a leading zero;
// TimeFormat "0" = 12-hour clock, "1" = 24-hour clock; TimeMarkerPosition
// "0" = the AM/PM marker after the time, "1" = before it.
// Day names are numbered from Monday (DayName1) to Sunday (DayName7), as the
// device numbers them.
enum class LocaleItem : int32_t {
    ThousandSeparator,
    DecimalSeparator,
    ListSeparator,
    DateSeparator,
    TimeSeparator,
    ShortDatePicture,
    LongDatePicture,
    AmDesignator,
    PmDesignator,
    LeadingZeroHours,
    TimeFormat,
    TimeMarkerPosition,
    MonthName1,                                 // ... MonthName1 + 11
    AbbreviatedMonthName1 = MonthName1 + 12,    // ... + 11
    DayName1 = AbbreviatedMonthName1 + 12,      // Monday ... DayName1 + 6 Sunday
    AbbreviatedDayName1 = DayName1 + 7,         // ... + 6
    Count = AbbreviatedDayName1 + 7,
};

constexpr std::size_t kLocaleItemCount = static_cast<std::size_t>(LocaleItem::Count);

// month 1..12; weekday 1 = Monday ... 7 = Sunday. Callers pass only those.
constexpr LocaleItem MonthNameItem(int32_t month)
{
    return static_cast<LocaleItem>(static_cast<int32_t>(LocaleItem::MonthName1) + month - 1);
}
constexpr LocaleItem AbbreviatedMonthNameItem(int32_t month)
{
    return static_cast<LocaleItem>(static_cast<int32_t>(LocaleItem::AbbreviatedMonthName1) + month - 1);
}
constexpr LocaleItem DayNameItem(int32_t weekday)
{
    return static_cast<LocaleItem>(static_cast<int32_t>(LocaleItem::DayName1) + weekday - 1);
}
constexpr LocaleItem AbbreviatedDayNameItem(int32_t weekday)
{
    return static_cast<LocaleItem>(static_cast<int32_t>(LocaleItem::AbbreviatedDayName1) + weekday - 1);
}

// A locale as the device describes it: one UTF-16 text per item, indexed by
// LocaleItem; nullptr where the device has no value for the item.
struct LocaleRecord {
    LocaleId id = 0;
    const char16_t* items[kLocaleItemCount] = {};
};

// The item's text when the locale is installed, has the item and the text
// fits in `capacity` characters (the terminating zero not counted); nothing
// otherwise, as the device's call fails for a buffer that is too small.
std::optional<std::u16string> ReadLocaleItem(LocaleId locale, LocaleItem item, int32_t capacity);

// The locale the device's user has chosen. 1033 until something sets it.
LocaleId UserDefaultLocale();
void SetUserDefaultLocale(LocaleId locale);

// The built-in record of one of the eight locales above, or nullptr.
const LocaleRecord* FindBuiltInLocale(LocaleId locale);

// Test seam: replaces the installed locales by `count` records that the
// caller keeps alive; (nullptr, 0) restores the built-in eight.
void SetInstalledLocales(const LocaleRecord* records, std::size_t count);

} // namespace platform
