// QvLocaleSettings.h: separators, date and time formats and names for number
// and date texts.
//
// Exactly two records exist, chosen by a locale kind:
//   kind 0: fixed invariant values ('.' decimal separator, month-day-year,
//           24-hour times, English names); number parsing always reads it.
//   kind 1: the device user's locale as it stood at start-up, with the day
//           and month names of each program language taken from that
//           language's own system locale; display texts use it.
// Both are made once by InitLocaleSettings and only read afterwards, from any
// thread, without a lock. Texts are Windows-1252 bytes.
#pragma once

#include "QvLibC/Base/QvLanguageText.h"
#include "QvLibC/Base/QvStr.h"
#include "platform/Locale.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kLocaleKindFixed = 0;
constexpr int32_t kLocaleKindUser = 1;

// The decimal separator of kind 0, which number parsing uses.
constexpr char kFixedDecimalSeparator = '.';

class CLocaleSettings {
public:
    // Separators 0, every string empty.
    CLocaleSettings() = default;
    CLocaleSettings(const CLocaleSettings&) = delete;
    CLocaleSettings& operator=(const CLocaleSettings&) = delete;

    // Fills the record from the device's user-default locale; every item the
    // device cannot supply takes its default. Never fails.
    void ReadFromSystem();
    // The invariant values of kind 0.
    void SetFixedValues();

    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    // Name tables: [month 1..12 or day of week 1..7 (1 = Sunday)][language
    // slot 1..8]; row 0 and slot 0 stay empty.
    static constexpr int32_t kMonthRows = 13;
    static constexpr int32_t kDayRows = 8;
    static constexpr int32_t kLanguageSlots = kLanguageCount + 1;

    char ThousandSeparator = 0;
    char DecimalSeparator = 0;
    char ListSeparator = 0;
    char DateSeparator = 0;         // output of the '/' date token
    char TimeSeparator = 0;         // output of the ':' time token
    CStr ShortDateFormat;           // tokens C and ddddd
    CStr LongDateFormat;            // token dddddd
    CStr TimeAMString;
    CStr TimePMString;
    CStr ShortTimeFormat;           // token t
    CStr LongTimeFormat;            // token tt and the time part of C
    CStr ShortMonthNames[kMonthRows][kLanguageSlots];
    CStr LongMonthNames[kMonthRows][kLanguageSlots];
    CStr ShortDayNames[kDayRows][kLanguageSlots];
    CStr LongDayNames[kDayRows][kLanguageSlots];
};

// Kind 0 or 1; any other kind throws CException "GetLocaleSettings:
// unhandled case", and asking before the records exist throws
// "GetLocaleSettings: locale settings not created".
const CLocaleSettings* GetLocaleSettings(int32_t kind);

// The device's text for a locale item (room for 256 characters), converted
// to Windows-1252; `defaultText` when the device gives nothing or an empty
// text.
CStr GetLocaleString(platform::LocaleId locale, platform::LocaleItem item, const char* defaultText);

// Start-up step (slot InitLocaleSettings): registers ReleaseLocaleSettings
// as an exit procedure, then CreateLocaleSettings.
void InitLocaleSettings();
// Makes the kind-1 record from the device, then the kind-0 record; made again
// when they exist (tests that install other device locales use it directly).
void CreateLocaleSettings();
// Exit procedure: deletes the kind-1 record, then the kind-0 record.
void ReleaseLocaleSettings();
