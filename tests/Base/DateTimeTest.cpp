// DateTime arithmetic: day numbers against Python's datetime (generated
// table), the rule for dates before 1899-12-30, the limits of the calendar
// fields and values from outside that are no dates at all.
#include "QvLibC/Base/QvDateTime.h"

#include "QvLibC/Base/QvException.h"
#include "tests/Base/DateOracleTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Checks date and time arithmetic on values that count days from 1899-12-30, with the time of day
// as the fraction. Encoding and decoding are run against a generated table first, and later tests
// cover the edges by hand. Before day 0 the fraction is subtracted, so the whole part still names
// the day. Output variables start with values that can't be a correct result, which shows whether
// a function wrote them or left them alone.
std::string Describe(const DateOracleRow& row)
{
    return std::to_string(row.year) + "-" + std::to_string(row.month) + "-" + std::to_string(row.day);
}

TEST(DateTime, EncodesAndDecodesLikePythonDatetime)
{
    for (const DateOracleRow& row : kDateOracleRows) {
        SCOPED_TRACE(Describe(row));
        DateTime value = -1e9;
        ASSERT_TRUE(TryEncodeDate(row.year, row.month, row.day, value));
        EXPECT_EQ(value, row.dayNumber);
        // 18:00 that day: before day 0 the time of day is subtracted.
        const DateTime evening = value >= 0 ? value + 0.75 : value - 0.75;
        uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0;
        // The return value of DecodeDate is the leap year flag, not a sign of success.
        EXPECT_EQ(DecodeDate(evening, year, month, day, dayOfWeek), row.leap);
        EXPECT_EQ(year, row.year);
        EXPECT_EQ(month, row.month);
        EXPECT_EQ(day, row.day);
        EXPECT_EQ(dayOfWeek, row.dayOfWeek);
        EXPECT_EQ(DayOfWeek(value), row.dayOfWeek);
        EXPECT_EQ(IsLeapYear(row.year), row.leap);
    }
}

struct EncodeRow {
    const char* name;
    uint16_t year, month, day;
    bool ok;
    double value;
};

TEST(DateTime, TryEncodeDate)
{
    // 1900 is no leap year but 2000 is, as the rule for centuries demands. The accepted years run
    // from 1 to 9999. The row with 65535 in each field makes sure that a month far out of range is
    // refused before it can serve as an index.
    const EncodeRow rows[] = {
        {"day_zero", 1899, 12, 30, true, 0},
        {"1900_01_01", 1900, 1, 1, true, 2},
        {"leap_2000", 2000, 2, 29, true, 36585},
        {"last_day", 9999, 12, 31, true, 2958465},
        {"no_leap_1900", 1900, 2, 29, false, 0},
        {"year_0", 0, 1, 1, false, 0},
        {"year_10000", 10000, 1, 1, false, 0},
        {"month_0", 2000, 0, 1, false, 0},
        {"month_13", 2000, 13, 1, false, 0},
        {"day_0", 2000, 1, 0, false, 0},
        {"april_31", 2001, 4, 31, false, 0},
        {"max_fields", 65535, 65535, 65535, false, 0},
    };
    for (const EncodeRow& row : rows) {
        SCOPED_TRACE(row.name);
        DateTime value = 123.0;
        EXPECT_EQ(TryEncodeDate(row.year, row.month, row.day, value), row.ok);
        EXPECT_EQ(value, row.ok ? row.value : 123.0);       // untouched on failure
    }
}

TEST(DateTime, EncodeDateAndTimeThrowOnInvalidFields)
{
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569);
    try {
        EncodeDate(2001, 2, 29);
        FAIL() << "no exception";
    } catch (const CException& e) {
        EXPECT_EQ(e.Message(), "EncodeDate: error encoding date");
    }
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(23, 59, 59, 999), 86399999 / 86400000.0);
    // Each set puts one field just past its limit and leaves the others at 0. Hour 24 is refused
    // here although DecodeTime can return it, so a decoded time can't be passed back without a
    // check.
    for (const auto& [h, m, s, ms] : {std::array<uint16_t, 4>{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0},
                                      {0, 0, 0, 1000}}) {
        try {
            EncodeTime(h, m, s, ms);
            ADD_FAILURE() << "no exception for " << h << ":" << m << ":" << s << "." << ms;
        } catch (const CException& e) {
            EXPECT_EQ(e.Message(), "EncodeTime: error encoding time");
        }
    }
}

TEST(DateTime, DatesBeforeDayZeroSubtractTheTime)
{
    DateTime value = 0;
    ASSERT_TRUE(TryEncodeDateTime(1899, 12, 29, 6, 0, 0, 0, value));
    // Day -1 and a quarter of a day: -1 - 0.25. Decoding must give back 6:00 and the 29th, not
    // 18:00 on the day before.
    EXPECT_EQ(value, -1.25);
    uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0, hour = 0, minute = 0, second = 0, ms = 0;
    DecodeDate(value, year, month, day, dayOfWeek);
    DecodeTime(value, hour, minute, second, ms);
    EXPECT_EQ(year, 1899);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 29);
    EXPECT_EQ(hour, 6);
    EXPECT_EQ(minute, 0);

    // An invalid time leaves the date alone in the output.
    EXPECT_FALSE(TryEncodeDateTime(2000, 1, 1, 24, 0, 0, 0, value));
    EXPECT_EQ(value, 36526);
    EXPECT_TRUE(TryEncodeDateTime(2000, 1, 1, 18, 0, 0, 0, value));
    EXPECT_EQ(value, 36526.75);
}

TEST(DateTime, SystemTimeToDateTime)
{
    platform::SystemTime time;
    time.year = 1899;
    time.month = 12;
    time.day = 29;
    time.hour = 18;
    // The same rule as for TryEncodeDateTime: -1 for the day and 0.75 subtracted for 18:00.
    EXPECT_EQ(SystemTimeToDateTime(time), -1.75);
    time.year = 2007;
    time.month = 6;
    time.day = 15;
    time.hour = 12;
    time.milliseconds = 500;
    EXPECT_EQ(SystemTimeToDateTime(time), 39248 + (43200000 + 500) / 86400000.0);
    // Only the month is changed, so the exception comes from the date part. Unlike
    // TryEncodeDateTime, this function has no other way to report bad fields.
    time.month = 13;
    EXPECT_THROW(SystemTimeToDateTime(time), CException);
}

struct DecodeRow {
    const char* name;
    double value;
    uint16_t year, month, day, dayOfWeek;
    bool leap;
};

TEST(DateTime, DecodeDateLimits)
{
    // Values with no date that fits the fields give zeros and false: NaN, infinity, days before
    // 0001-01-01, day counts beyond 32 bits and years beyond 65535. Decoding reaches further than
    // encoding: 2958466 is 10000-01-01, a date that TryEncodeDate refuses. Weekdays run from 1 for
    // Sunday to 7 for Saturday, so a weekday of 0 marks a value that is no date.
    const DecodeRow rows[] = {
        {"day_zero", 0, 1899, 12, 30, 7, false},
        {"first_day", -693593, 1, 1, 1, 2, false},
        {"day_before_first", -693594, 0, 0, 0, 0, false},
        {"far_before", -1e9, 0, 0, 0, 0, false},
        {"nan", NAN, 0, 0, 0, 0, false},
        {"infinity", INFINITY, 0, 0, 0, 0, false},
        {"beyond_32_bit_days", 3e9, 0, 0, 0, 0, false},
        {"year_beyond_16_bits", 23936167.0 - 693594, 0, 0, 0, 0, false},
        // Weekdays repeat every 400 years: 65535-12-31 falls as 2335-12-31 (Python: Tuesday).
        {"year_65535_last_day", 23936166.0 - 693594, 65535, 12, 31, 3, false},
        {"year_10000_is_decoded", 2958466, 10000, 1, 1, 7, true},
    };
    for (const DecodeRow& row : rows) {
        SCOPED_TRACE(row.name);
        uint16_t year = 9, month = 9, day = 9, dayOfWeek = 9;
        EXPECT_EQ(DecodeDate(row.value, year, month, day, dayOfWeek), row.leap);
        EXPECT_EQ(year, row.year);
        EXPECT_EQ(month, row.month);
        EXPECT_EQ(day, row.day);
        EXPECT_EQ(dayOfWeek, row.dayOfWeek);
    }
}

struct TimeRow {
    const char* name;
    double value;
    uint16_t hour, minute, second, millisecond;
};

TEST(DateTime, DecodeTime)
{
    // The value is rounded to whole milliseconds: 0.999999999 of a day is 86399999.9 ms and
    // becomes 86400000, reported as hour 24. Nothing is carried into the date, so a caller that
    // decodes both parts must expect that hour.
    const TimeRow rows[] = {
        {"rounds_to_whole_day", 0.999999999, 24, 0, 0, 0},
        {"noon", 0.5, 12, 0, 0, 0},
        {"negative_uses_magnitude", -3.5 / 24, 3, 30, 0, 0},
        {"millisecond", 1.0 / 86400000, 0, 0, 0, 1},
        {"last_millisecond", 86399999.0 / 86400000, 23, 59, 59, 999},
        {"nan", NAN, 0, 0, 0, 0},
    };
    for (const TimeRow& row : rows) {
        SCOPED_TRACE(row.name);
        uint16_t hour = 9, minute = 9, second = 9, ms = 9;
        DecodeTime(row.value, hour, minute, second, ms);
        EXPECT_EQ(hour, row.hour);
        EXPECT_EQ(minute, row.minute);
        EXPECT_EQ(second, row.second);
        EXPECT_EQ(ms, row.millisecond);
    }
}

TEST(DateTime, AddSecondsAndMinutes)
{
    EXPECT_EQ(AddSeconds(39248.0, 43200), 39248.5);
    EXPECT_EQ(AddSeconds(39248.5, -86400), 39247.5);
    // Adding 0 still goes through seconds and back, so the expected value repeats that calculation
    // instead of assuming exactly 0.1.
    EXPECT_EQ(AddSeconds(0.1, 0), (0.1 * 86400.0) / 86400.0);
    EXPECT_EQ(AddMinutes(39248.0, 90), 39248.0 + 90 / 1440.0);
    EXPECT_EQ(AddMinutes(39248.0, -1440), 39247.0);
}

struct RoundRow {
    const char* name;
    double reference, value, result;
};

TEST(DateTime, RoundToWhole)
{
    // The result is the whole day on which the reference, taken as a time of day, lies nearest to
    // the value. For 0.9 and 10.2 the candidates are 9.9 and 10.9, and 9.9 is nearer, so the day
    // is 9. For -10.2 it is -11, since -11 + 0.9 = -10.1. Cutting off the fraction would give -10
    // there.
    const RoundRow rows[] = {
        {"previous_day", 0.9, 10.2, 9},
        {"next_day", 0.1, 10.8, 11},
        {"same_day_low", 0.3, 10.2, 10},
        {"same_day_high", 0.7, 10.8, 10},
        {"negative_value", 0.9, -10.2, -11},
    };
    for (const RoundRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RoundToWhole(row.reference, row.value), row.result);
    }
}

} // namespace
