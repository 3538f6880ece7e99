// QvDateTime.h: the program's time value and its calendar arithmetic.
//
// A DateTime is a double: the whole part counts days since 1899-12-30 (day
// 0), the fraction is the time of day (0.5 = 12:00). Before 1899-12-30 the
// fraction is subtracted from the negative whole day: 1899-12-29 06:00 is
// -1.25. Every conversion here follows that rule. Calendar fields are 16-bit
// (year 1..9999, proleptic Gregorian: the leap rule applies before 1582 too).
// Times are UTC unless a caller has moved them (AddMinutes with the display
// offset).
#pragma once

#include "platform/SystemTime.h"

#include <cstdint>

using DateTime = double;

// The day count of calendar arithmetic: Date = whole days of the DateTime
// (truncated towards zero) + 693594, so 0001-01-01 is day 1; Time =
// milliseconds of the day.
struct TimeStamp {
    int32_t Date = 0;
    int32_t Time = 0;
};

constexpr int32_t kDateDelta = 693594;              // TimeStamp Date of 1899-12-30
constexpr int32_t kMillisecondsPerDay = 86400000;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kMinutesPerDay = 1440.0;

// Gregorian rule: divisible by 4 and not by 100, or divisible by 400.
bool IsLeapYear(uint16_t year);

// Encoding. The Try forms return false for invalid fields and then leave
// `out` untouched (TryEncodeDateTime: holding the date alone when only the
// time was invalid). The others throw CException.
bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, DateTime& out);
DateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);
double EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond);
bool TryEncodeDateTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                       uint16_t minute, uint16_t second, uint16_t millisecond, DateTime& out);
DateTime SystemTimeToDateTime(const platform::SystemTime& time);

// Decoding. A value that is not a number or lies beyond the 32-bit day count
// gives Date 0 (before 0001-01-01) and Time 0: DateTime values also come from
// outside (registry values, files).
TimeStamp DateTimeToTimeStamp(DateTime value);
// 1 = Sunday ... 7 = Saturday (day 0, 1899-12-30, was a Saturday).
uint16_t DayOfWeek(DateTime value);
// Returns whether the year is a leap year. Days before 0001-01-01 (and days
// whose year no longer fits the 16-bit field) give zeros and false.
bool DecodeDate(DateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek);
// A fraction that rounds to a whole day gives hour 24, minute 0.
void DecodeTime(DateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second,
                uint16_t& millisecond);

// Arithmetic in double precision, in the order written:
// (value * 86400.0 + seconds) / 86400.0.
DateTime AddSeconds(DateTime value, int64_t seconds);
// value + minutes / 1440.0 (time-zone offsets).
DateTime AddMinutes(DateTime value, int64_t minutes);

// The whole number (of days) near `value` that puts its fraction closest to
// `reference`: the instrument link puts a received time of day on the right
// day with it. See the .cpp for the rule.
double RoundToWhole(double reference, double value);
