/*
 * Answers locale questions from tables compiled into the program. Source rows with named fields
 * are turned at compile time into records whose texts are indexed by LocaleItem, and
 * ReadLocaleItem searches the installed record array, which is the built-in one until
 * SetInstalledLocales changes it. The user's default locale is a separate setting that no lookup
 * here consults. Records hold only pointers, so an installed array and its texts must outlive
 * their use, while ReadLocaleItem hands back a copy.
 */
#include "platform/Locale.h"

#include <array>
#include <atomic>
#include <iterator>

// The built-in table holds what the device reports for the eight locales of
// the program's languages: separators, pictures and names in UTF-16, with the
// 12/24-hour flags as decimal texts. French and Swedish group digits with a
// no-break space (U+00A0), which the program's code page holds as 0xA0.

namespace platform {
namespace {

constexpr int32_t kMonths = 12;
constexpr int32_t kWeekdays = 7;

// One table row, filled by position: the initialisers in kSources must keep the order of these
// fields. Nearly all fields have the same type, so two swapped texts would still compile and give
// wrong answers.
struct LocaleSource {
    LocaleId id;
    const char16_t* thousand;
    const char16_t* decimal;
    const char16_t* list;
    const char16_t* date;
    const char16_t* time;
    const char16_t* shortDate;
    const char16_t* longDate;
    const char16_t* am;
    const char16_t* pm;
    // This field and the next two are flags kept as text. The English row has "0" in all three: no
    // leading zero, a 12-hour clock and the marker after the time.
    const char16_t* leadingZeroHours;
    const char16_t* timeFormat;
    const char16_t* markerPosition;
    const char16_t* months[kMonths];
    const char16_t* abbreviatedMonths[kMonths];
    const char16_t* days[kWeekdays];                // Monday first
    const char16_t* abbreviatedDays[kWeekdays];
};

constexpr std::size_t Index(LocaleItem item)
{
    return static_cast<std::size_t>(item);
}

// Places each text by its item number, so the row's field order need not match LocaleItem. An item
// added to the enum needs a field and an assignment here as well; without them it stays null and
// ReadLocaleItem gives nothing for it.
constexpr LocaleRecord MakeRecord(const LocaleSource& s)
{
    LocaleRecord r;
    r.id = s.id;
    r.items[Index(LocaleItem::ThousandSeparator)] = s.thousand;
    r.items[Index(LocaleItem::DecimalSeparator)] = s.decimal;
    r.items[Index(LocaleItem::ListSeparator)] = s.list;
    r.items[Index(LocaleItem::DateSeparator)] = s.date;
    r.items[Index(LocaleItem::TimeSeparator)] = s.time;
    r.items[Index(LocaleItem::ShortDatePicture)] = s.shortDate;
    r.items[Index(LocaleItem::LongDatePicture)] = s.longDate;
    r.items[Index(LocaleItem::AmDesignator)] = s.am;
    r.items[Index(LocaleItem::PmDesignator)] = s.pm;
    r.items[Index(LocaleItem::LeadingZeroHours)] = s.leadingZeroHours;
    r.items[Index(LocaleItem::TimeFormat)] = s.timeFormat;
    r.items[Index(LocaleItem::TimeMarkerPosition)] = s.markerPosition;
    // The item helpers count months from 1, the row's arrays from 0: m = 3 puts months[2], "March"
    // in the English row, at MonthName1 + 2, and its short form twelve items further on.
    for (int32_t m = 1; m <= kMonths; ++m) {
        r.items[Index(MonthNameItem(m))] = s.months[m - 1];
        r.items[Index(AbbreviatedMonthNameItem(m))] = s.abbreviatedMonths[m - 1];
    }
    for (int32_t d = 1; d <= kWeekdays; ++d) {
        r.items[Index(DayNameItem(d))] = s.days[d - 1];
        r.items[Index(AbbreviatedDayNameItem(d))] = s.abbreviatedDays[d - 1];
    }
    return r;
}

// In the order of the program's languages (English ... Swedish).
constexpr LocaleSource kSources[] = {
    {kLocaleEnglishUS, u",", u".", u",", u"/", u":", u"M/d/yyyy", u"dddd, MMMM dd, yyyy",
     u"AM", u"PM", u"0", u"0", u"0",
     {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August",
      u"September", u"October", u"November", u"December"},
     {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
     {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"},
     {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"}},
    {kLocaleDutch, u".", u",", u";", u"-", u":", u"d-M-yyyy", u"dddd d MMMM yyyy",
     u"", u"", u"0", u"1", u"0",
     {u"januari", u"februari", u"maart", u"april", u"mei", u"juni", u"juli", u"augustus",
      u"september", u"oktober", u"november", u"december"},
     {u"jan", u"feb", u"mrt", u"apr", u"mei", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dec"},
     {u"maandag", u"dinsdag", u"woensdag", u"donderdag", u"vrijdag", u"zaterdag", u"zondag"},
     {u"ma", u"di", u"wo", u"do", u"vr", u"za", u"zo"}},
    {kLocaleGerman, u".", u",", u";", u".", u":", u"dd.MM.yyyy", u"dddd, d. MMMM yyyy",
     u"", u"", u"1", u"1", u"0",
     {u"Januar", u"Februar", u"M\u00E4rz", u"April", u"Mai", u"Juni", u"Juli", u"August",
      u"September", u"Oktober", u"November", u"Dezember"},
     {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"},
     {u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag", u"Sonntag"},
     {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"}},
    {kLocaleFrench, u"\u00A0", u",", u";", u"/", u":", u"dd/MM/yyyy", u"dddd d MMMM yyyy",
     u"", u"", u"1", u"1", u"0",
     {u"janvier", u"f\u00E9vrier", u"mars", u"avril", u"mai", u"juin", u"juillet", u"ao\u00FBt",
      u"septembre", u"octobre", u"novembre", u"d\u00E9cembre"},
     {u"janv.", u"f\u00E9vr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"ao\u00FBt",
      u"sept.", u"oct.", u"nov.", u"d\u00E9c."},
     {u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi", u"dimanche"},
     {u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam.", u"dim."}},
    {kLocaleSpanish, u".", u",", u";", u"/", u":", u"dd/MM/yyyy", u"dddd, d' de 'MMMM' de 'yyyy",
     u"", u"", u"0", u"1", u"0",
     {u"enero", u"febrero", u"marzo", u"abril", u"mayo", u"junio", u"julio", u"agosto",
      u"septiembre", u"octubre", u"noviembre", u"diciembre"},
     {u"ene", u"feb", u"mar", u"abr", u"may", u"jun", u"jul", u"ago", u"sep", u"oct", u"nov", u"dic"},
     {u"lunes", u"martes", u"mi\u00E9rcoles", u"jueves", u"viernes", u"s\u00E1bado", u"domingo"},
     {u"lun", u"mar", u"mi\u00E9", u"jue", u"vie", u"s\u00E1b", u"dom"}},
    {kLocaleItalian, u".", u",", u";", u"/", u":", u"dd/MM/yyyy", u"dddd d MMMM yyyy",
     u"", u"", u"1", u"1", u"0",
     {u"gennaio", u"febbraio", u"marzo", u"aprile", u"maggio", u"giugno", u"luglio", u"agosto",
      u"settembre", u"ottobre", u"novembre", u"dicembre"},
     {u"gen", u"feb", u"mar", u"apr", u"mag", u"giu", u"lug", u"ago", u"set", u"ott", u"nov", u"dic"},
     {u"luned\u00EC", u"marted\u00EC", u"mercoled\u00EC", u"gioved\u00EC", u"venerd\u00EC",
      u"sabato", u"domenica"},
     {u"lun", u"mar", u"mer", u"gio", u"ven", u"sab", u"dom"}},
    {kLocaleDanish, u".", u",", u";", u"-", u":", u"dd-MM-yyyy", u"d. MMMM yyyy",
     u"", u"", u"1", u"1", u"0",
     {u"januar", u"februar", u"marts", u"april", u"maj", u"juni", u"juli", u"august",
      u"september", u"oktober", u"november", u"december"},
     {u"jan", u"feb", u"mar", u"apr", u"maj", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dec"},
     {u"mandag", u"tirsdag", u"onsdag", u"torsdag", u"fredag", u"l\u00F8rdag", u"s\u00F8ndag"},
     {u"ma", u"ti", u"on", u"to", u"fr", u"l\u00F8", u"s\u00F8"}},
    {kLocaleSwedish, u"\u00A0", u",", u";", u"-", u":", u"yyyy-MM-dd", u"'den 'd MMMM yyyy",
     u"", u"", u"1", u"1", u"0",
     {u"januari", u"februari", u"mars", u"april", u"maj", u"juni", u"juli", u"augusti",
      u"september", u"oktober", u"november", u"december"},
     {u"jan", u"feb", u"mar", u"apr", u"maj", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dec"},
     {u"m\u00E5ndag", u"tisdag", u"onsdag", u"torsdag", u"fredag", u"l\u00F6rdag", u"s\u00F6ndag"},
     {u"m\u00E5", u"ti", u"on", u"to", u"fr", u"l\u00F6", u"s\u00F6"}},
};

constexpr std::size_t kBuiltInCount = std::size(kSources);

constexpr auto MakeBuiltIns()
{
    std::array<LocaleRecord, kBuiltInCount> records{};
    for (std::size_t i = 0; i < kBuiltInCount; ++i) records[i] = MakeRecord(kSources[i]);
    return records;
}

// Built at compile time, so g_records can point at finished records before any start-up code runs.
constexpr auto kBuiltIns = MakeBuiltIns();


// Set before start-up or by a test; read by the locale unit while it starts.
std::atomic<const LocaleRecord*> g_records{kBuiltIns.data()};
std::atomic<std::size_t> g_count{kBuiltInCount};
std::atomic<LocaleId> g_userDefault{kLocaleEnglishUS};

// Returns the first record with the id, so the earlier of two duplicates wins. With a count of 0
// the array is not read and the result is null. The pointer leads into the given array and lives
// no longer than it.
const LocaleRecord* FindIn(const LocaleRecord* records, std::size_t count, LocaleId locale)
{
    for (std::size_t i = 0; i < count; ++i)
        if (records[i].id == locale) return &records[i];
    return nullptr;
}

} // namespace

std::optional<std::u16string> ReadLocaleItem(LocaleId locale, LocaleItem item, int32_t capacity)
{
    const auto index = static_cast<std::size_t>(item);
    // A negative item turns into a huge index in the cast, so this one test rejects it together
    // with Count and anything above.
    if (index >= kLocaleItemCount) return std::nullopt;
    const LocaleRecord* record = FindIn(g_records.load(), g_count.load(), locale);
    // A locale that is not installed and an item without a text give the same result: nothing. An
    // empty text is a real answer: the German AM text comes back as an empty string, even with
    // capacity 0.
    if (record == nullptr || record->items[index] == nullptr) return std::nullopt;
    std::u16string text(record->items[index]);
    // "Monday" needs a capacity of 6; with 5 the caller gets nothing, not a shortened text. The
    // sign is tested first because the cast would turn -1 into the largest size_t and every text
    // would seem to fit.
    if (capacity < 0 || text.size() > static_cast<std::size_t>(capacity)) return std::nullopt;
    return text;
}

LocaleId UserDefaultLocale()
{
    return g_userDefault.load();
}

// The id is not checked against the installed records, so it may name a locale for which
// ReadLocaleItem finds nothing.
void SetUserDefaultLocale(LocaleId locale)
{
    g_userDefault.store(locale);
}

// Searches the compiled table directly, so the answer stays the same while other locales are
// installed.
const LocaleRecord* FindBuiltInLocale(LocaleId locale)
{
    return FindIn(kBuiltIns.data(), kBuiltInCount, locale);
}

void SetInstalledLocales(const LocaleRecord* records, std::size_t count)
{
    // A null array selects the built-in records whatever count came with it. A non-null array with
    // count 0 leaves no locale installed.
    if (records == nullptr) {
        records = kBuiltIns.data();
        count = kBuiltInCount;
    }
    g_count.store(0);              // never a count that belongs to another array
    g_records.store(records);
    g_count.store(count);
}

} // namespace platform
