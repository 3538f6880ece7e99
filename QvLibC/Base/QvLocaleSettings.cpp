#include "QvLibC/Base/QvLocaleSettings.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvNumberConversions.h"

#include <memory>
#include <optional>
#include <string>

using platform::LocaleId;
using platform::LocaleItem;

namespace {

constexpr const char* kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLongMonths[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
// Sunday first, as the program numbers days of the week.
constexpr const char* kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

// The system locale of each language slot 1..8 (English (United States),
// Dutch, German, French, Spanish, Italian, Danish, Swedish).
constexpr LocaleId kLanguageLocales[kLanguageCount] = {
    platform::kLocaleEnglishUS, platform::kLocaleDutch,   platform::kLocaleGerman,
    platform::kLocaleFrench,    platform::kLocaleSpanish, platform::kLocaleItalian,
    platform::kLocaleDanish,    platform::kLocaleSwedish,
};

constexpr int32_t kLocaleStringCapacity = 255;   // 256 units with the terminating zero
constexpr int32_t kSeparatorCapacity = 1;

// The device numbers weekday names from Monday (1) to Sunday (7); the
// program's day 1 is Sunday, the device's seventh.
constexpr int32_t DeviceWeekday(int32_t programDay)
{
    return programDay == 1 ? 7 : programDay - 1;
}

using RecordPtr = std::unique_ptr<CLocaleSettings>;
RecordPtr g_records[2];

// A one-character item: its first character, or the default when the device
// gives nothing (also when the value has more than one character).
char ReadSeparator(LocaleId locale, LocaleItem item, char defaultChar)
{
    const std::optional<std::u16string> text = platform::ReadLocaleItem(locale, item, kSeparatorCapacity);
    if (!text || text->empty()) return defaultChar;
    const CStr converted = CStr::FromWide(text->c_str());
    return converted[0];
}

// A decimal flag item; nothing, or a text that is no number, reads as 0.
int32_t ReadFlag(LocaleId locale, LocaleItem item)
{
    const CStr text = GetLocaleString(locale, item, "0");
    int32_t value = 0;
    return StrToIntTryDec(text.Text(), value) ? value : 0;
}

} // namespace

void* CLocaleSettings::operator new(std::size_t size)
{
    return AllocOrThrow(static_cast<int32_t>(size));
}

void CLocaleSettings::operator delete(void* block) noexcept
{
    MemFree(block);
}

CStr GetLocaleString(LocaleId locale, LocaleItem item, const char* defaultText)
{
    const std::optional<std::u16string> text = platform::ReadLocaleItem(locale, item, kLocaleStringCapacity);
    if (!text || text->empty()) return CStr(defaultText);
    return CStr::FromWide(text->c_str());
}

void CLocaleSettings::ReadFromSystem()
{
    const LocaleId user = platform::UserDefaultLocale();
    ThousandSeparator = ReadSeparator(user, LocaleItem::ThousandSeparator, ',');
    DecimalSeparator = ReadSeparator(user, LocaleItem::DecimalSeparator, '.');
    ListSeparator = ReadSeparator(user, LocaleItem::ListSeparator, ',');
    DateSeparator = ReadSeparator(user, LocaleItem::DateSeparator, '/');
    // The device's pictures are taken as they are: the date formatter reads
    // their letters without regard to case.
    ShortDateFormat = GetLocaleString(user, LocaleItem::ShortDatePicture, "m/d/yy");
    LongDateFormat = GetLocaleString(user, LocaleItem::LongDatePicture, "mmmm d, yyyy");
    TimeSeparator = ReadSeparator(user, LocaleItem::TimeSeparator, ':');
    TimeAMString = GetLocaleString(user, LocaleItem::AmDesignator, "am");
    TimePMString = GetLocaleString(user, LocaleItem::PmDesignator, "pm");

    const char* hourFormat = ReadFlag(user, LocaleItem::LeadingZeroHours) == 0 ? "h" : "hh";
    const char* prefix = "";
    const char* suffix = "";
    if (ReadFlag(user, LocaleItem::TimeFormat) == 0) {          // 12-hour clock
        if (ReadFlag(user, LocaleItem::TimeMarkerPosition) == 0)
            suffix = " AMPM";
        else
            prefix = "AMPM ";
    }
    ShortTimeFormat = CStr(prefix) + hourFormat + ":mm" + suffix;
    LongTimeFormat = CStr(prefix) + hourFormat + ":mm:ss" + suffix;

    // Names follow the program's language, not the device's locale.
    for (int32_t slot = 1; slot <= kLanguageCount; ++slot) {
        const LocaleId locale = kLanguageLocales[slot - 1];
        for (int32_t m = 1; m < kMonthRows; ++m) {
            ShortMonthNames[m][slot] =
                GetLocaleString(locale, platform::AbbreviatedMonthNameItem(m), kShortMonths[m - 1]);
            LongMonthNames[m][slot] = GetLocaleString(locale, platform::MonthNameItem(m), kLongMonths[m - 1]);
        }
        for (int32_t d = 1; d < kDayRows; ++d) {
            const int32_t weekday = DeviceWeekday(d);
            ShortDayNames[d][slot] =
                GetLocaleString(locale, platform::AbbreviatedDayNameItem(weekday), kShortDays[d - 1]);
            LongDayNames[d][slot] = GetLocaleString(locale, platform::DayNameItem(weekday), kLongDays[d - 1]);
        }
    }
}

void CLocaleSettings::SetFixedValues()
{
    ThousandSeparator = ',';
    DecimalSeparator = kFixedDecimalSeparator;
    ListSeparator = ',';
    DateSeparator = '/';
    TimeSeparator = ':';
    ShortDateFormat = "m/d/yyyy";
    LongDateFormat = "mmmm d yyyy";
    TimeAMString = "am";
    TimePMString = "pm";
    ShortTimeFormat = "hh:nn:ss";
    LongTimeFormat = "hh:nn:ss";
    for (int32_t slot = 1; slot <= kLanguageCount; ++slot) {
        for (int32_t m = 1; m < kMonthRows; ++m) {
            ShortMonthNames[m][slot] = kShortMonths[m - 1];
            LongMonthNames[m][slot] = kLongMonths[m - 1];
        }
        for (int32_t d = 1; d < kDayRows; ++d) {
            ShortDayNames[d][slot] = kShortDays[d - 1];
            LongDayNames[d][slot] = kLongDays[d - 1];
        }
    }
}

const CLocaleSettings* GetLocaleSettings(int32_t kind)
{
    if (kind != kLocaleKindFixed && kind != kLocaleKindUser) throw CException("GetLocaleSettings: unhandled case");
    const CLocaleSettings* record = g_records[kind].get();
    // Before start-up or after shut-down: a broken contract, never a null record.
    if (record == nullptr) throw CException("GetLocaleSettings: locale settings not created");
    return record;
}

void InitLocaleSettings()
{
    RegisterExitProcedure(&ReleaseLocaleSettings);
    CreateLocaleSettings();
}

void CreateLocaleSettings()
{
    ReleaseLocaleSettings();
    RecordPtr user(new CLocaleSettings);
    user->ReadFromSystem();
    g_records[kLocaleKindUser] = std::move(user);
    RecordPtr fixed(new CLocaleSettings);
    fixed->SetFixedValues();
    g_records[kLocaleKindFixed] = std::move(fixed);
}

void ReleaseLocaleSettings()
{
    g_records[kLocaleKindUser].reset();
    g_records[kLocaleKindFixed].reset();
}
