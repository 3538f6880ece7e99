/*
 * Converts between calendar fields and DateTime values. Encoding checks the fields, counts days
 * from 0001-01-01, shifts that count so that 1899-12-30 becomes 0, and joins the time of day by
 * the sign of the day. Decoding runs the other way: DateTimeToTimeStamp splits the double into a
 * day number and milliseconds, and the weekday, date and time decoders each take the half they
 * need. The remaining functions do plain arithmetic on the double. Nothing here keeps state, so
 * calls may come in any order.
 */
#include "QvLibC/Base/QvDateTime.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Geometry/QvDoubleToInteger.h"

#include <cmath>

namespace {

constexpr uint16_t kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

constexpr uint16_t kMaxYear = 9999;
// 400 * 365 + 97 leap days; the shorter cycles are 100 * 365 + 24 and 4 * 365 + 1.
constexpr int32_t kDaysPer400Years = 146097;
constexpr int32_t kDaysPer100Years = 36524;
constexpr int32_t kDaysPer4Years = 1461;
constexpr int32_t kDaysPerYear = 365;
constexpr int32_t kMillisecondsPerSecond = 1000;
constexpr int32_t kMillisecondsPerMinute = 60000;
constexpr int32_t kMillisecondsPerHour = 3600000;
// TimeStamp Date of 65536-01-01: from there on the year overflows 16 bits.
constexpr int32_t kFirstDateBeyondYearField = 23936167;

const uint16_t* MonthDays(uint16_t year)
{
    return kMonthDays[IsLeapYear(year) ? 1 : 0];
}

bool IsValidTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond)
{
    return hour <= 23 && minute <= 59 && second <= 59 && millisecond <= 999;
}

double TimeFraction(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond)
{
    // The largest valid time, 23:59:59.999, gives 86399999, so the sum fits 32 bits and the
    // fraction stays below 1.
    const int32_t ms = millisecond + minute * kMillisecondsPerMinute + hour * kMillisecondsPerHour +
                       second * kMillisecondsPerSecond;
    return ms / static_cast<double>(kMillisecondsPerDay);
}

// Dates from 1899-12-30 on add the time of day; earlier ones subtract it.
DateTime CombineDateAndTime(DateTime date, double time)
{
    return date >= 0 ? date + time : date - time;
}

} // namespace

bool IsLeapYear(uint16_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, DateTime& out)
{
    // The month must be checked before it indexes the table below.
    if (year < 1 || year > kMaxYear || month < 1 || month > 12 || day < 1) return false;
    const uint16_t* days = MonthDays(year);
    if (day > days[month - 1]) return false;
    int32_t d = day;
    for (int32_t m = 0; m < month - 1; ++m) d += days[m];
    const int32_t y = year - 1;
    // Leap days are counted over the completed years only. 1899-12-30: y = 1898, so 692770 + 474 -
    // 18 + 4 + 364 - 693594 = 0.
    out = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + d - kDateDelta);
    return true;
}

DateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day)
{
    DateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) throw CException("EncodeDate: error encoding date");
    return date;
}

double EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond)
{
    if (!IsValidTime(hour, minute, second, millisecond))
        throw CException("EncodeTime: error encoding time");
    return TimeFraction(hour, minute, second, millisecond);
}

bool TryEncodeDateTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                       uint16_t minute, uint16_t second, uint16_t millisecond, DateTime& out)
{
    if (!TryEncodeDate(year, month, day, out)) return false;
    if (!IsValidTime(hour, minute, second, millisecond)) return false;
    out = CombineDateAndTime(out, TimeFraction(hour, minute, second, millisecond));
    return true;
}

DateTime SystemTimeToDateTime(const platform::SystemTime& time)
{
    const DateTime date = EncodeDate(time.year, time.month, time.day);
    return CombineDateAndTime(date, EncodeTime(time.hour, time.minute, time.second, time.milliseconds));
}

TimeStamp DateTimeToTimeStamp(DateTime value)
{
    TimeStamp stamp;
    int32_t whole = 0;
    // Whole days whose Date would not fit 32 bits count as "no date".
    if (!TryDoubleToInt32(whole, value) || whole > INT32_MAX - kDateDelta) return stamp;
    stamp.Date = whole + kDateDelta;
    // The sign belongs to the day, so the time comes from the magnitude: -1.25 gives 0.25, or
    // 21600000 ms (06:00).
    const double magnitude = std::fabs(value);
    const double fraction = magnitude - std::floor(magnitude);
    // Rounds to the nearest millisecond. A fraction just below 1 can reach 86400000; Date is not
    // raised then.
    stamp.Time = static_cast<int32_t>(std::floor(fraction * kMillisecondsPerDay + 0.5));
    return stamp;
}

uint16_t DayOfWeek(DateTime value)
{
    const int32_t date = DateTimeToTimeStamp(value).Date;
    // The remainder of a negative date is zero or negative; adding 7 to a negative one keeps the
    // result in 1..7. Day 693594 leaves 6, hence 7.
    return static_cast<uint16_t>(date % 7 + 1 + (date % 7 < 0 ? 7 : 0));
}

// Gregorian calendar by cycles of 400, 100, 4 and 1 years from 0001-01-01.
bool DecodeDate(DateTime value, uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek)
{
    int32_t t = DateTimeToTimeStamp(value).Date;
    if (t <= 0 || t >= kFirstDateBeyondYearField) {
        year = month = day = dayOfWeek = 0;
        return false;
    }
    dayOfWeek = static_cast<uint16_t>(t % 7 + 1);
    // From here t counts from zero, so the divisions below yield completed cycles.
    t -= 1;
    int32_t y = 1;
    while (t >= kDaysPer400Years) {
        t -= kDaysPer400Years;
        y += 400;
    }
    int32_t c = t / kDaysPer100Years;
    int32_t d = t % kDaysPer100Years;
    // Four centuries hold 146096 days, one short of the cycle, so day 146096 would otherwise open
    // a fifth century.
    if (c == 4) {                         // the last day of a 400-year cycle
        c = 3;
        d += kDaysPer100Years;
    }
    y += c * 100;
    c = d / kDaysPer4Years;
    d = d % kDaysPer4Years;
    y += c * 4;
    c = d / kDaysPerYear;
    d = d % kDaysPerYear;
    // 2000-12-31 arrives with d = 1460, which divides to 4; it becomes year index 3, day 365.
    if (c == 4) {                         // the last day of a leap year
        c = 3;
        d += kDaysPerYear;
    }
    y += c;
    year = static_cast<uint16_t>(y);
    const bool leap = IsLeapYear(year);
    const uint16_t* days = kMonthDays[leap ? 1 : 0];
    int32_t m = 0;
    // Ends by December, since d is at most 364, or 365 in a leap year.
    while (d >= days[m]) {
        d -= days[m];
        ++m;
    }
    month = static_cast<uint16_t>(m + 1);
    day = static_cast<uint16_t>(d + 1);
    return leap;
}

void DecodeTime(DateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second,
                uint16_t& millisecond)
{
    const int32_t t = DateTimeToTimeStamp(value).Time;
    const int32_t minutes = t / kMillisecondsPerMinute;
    hour = static_cast<uint16_t>(minutes / 60);
    minute = static_cast<uint16_t>(minutes % 60);
    second = static_cast<uint16_t>(t % kMillisecondsPerMinute / kMillisecondsPerSecond);
    millisecond = static_cast<uint16_t>(t % kMillisecondsPerSecond);
}

DateTime AddSeconds(DateTime value, int64_t seconds)
{
    return (value * kSecondsPerDay + static_cast<double>(seconds)) / kSecondsPerDay;
}

DateTime AddMinutes(DateTime value, int64_t minutes)
{
    return value + static_cast<double>(minutes) / kMinutesPerDay;
}

// value = w + f, both parts with the sign of value (-10.2: -10 and -0.2).
// A fraction below one half moves to the day before when the reference lies
// more than half a day above it, one at or above one half to the day after
// when the reference lies more than half a day below it.
double RoundToWhole(double reference, double value)
{
    const double whole = std::trunc(value);
    const double fraction = value - whole;
    // Both tests are strict, so a gap of exactly half a day keeps the day. Reference 0.9 with
    // value 10.1 gives 9; reference 0.1 with value 10.8 gives 11.
    if (fraction < 0.5) return reference > fraction + 0.5 ? whole - 1.0 : whole;
    return reference < fraction - 0.5 ? whole + 1.0 : whole;
}
