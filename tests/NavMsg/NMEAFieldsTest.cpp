/*
 * Checks how CNMEAFields reads field texts as radians, day fractions, dates and numbers, and how
 * it writes such values back into fields. The readers are driven by row tables; where an out value
 * starts at 1, a rejected text must also be seen to reset it to 0. The writer tests share a
 * fixture that holds a German locale; they write into fields that already exist and compare the
 * stored texts. The last test drives the storage to its limits, where adding is refused and
 * setting cuts the text.
 */
#include "NMEATestSupport.h"

#include "QvLibC/Base/QvDateTime.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {


// One row of position input, used for latitudes and longitudes alike. The expected degrees are
// negative for S and W, and 0 in rejected rows because a failed read must leave 0 in the out
// value.
struct PositionRow {
    const char* name;
    const char* value;
    const char* hemisphere;
    bool valid;
    double degrees;
};

const PositionRow kLatitudes[] = {
    {"decimal_minutes", "4917.2400", "N", true, 49 + 17.24 / 60},
    {"south", "4917.24", "S", true, -(49 + 17.24 / 60)},
    {"four_digits", "4917", "N", true, 49 + 17 / 60.0},
    {"five_without_dot", "49172", "N", false, 0},
    {"dot_without_digits", "4917.", "N", false, 0},
    {"beyond_90", "9100.0000", "N", false, 0},
    {"exactly_90", "9000.0000", "N", true, 90},
    {"minutes_60", "4960.0000", "N", false, 0},
    {"minutes_just_below_60", "4959.9999", "N", true, 49 + 59.9999 / 60},
    {"empty_hemisphere", "4917.24", "", false, 0},
    {"wrong_hemisphere", "4917.24", "E", false, 0},
    {"sign_in_degrees", "-917.24", "N", false, 0},
    {"blank_in_minutes", "49 7.24", "N", false, 0},
    {"letter_in_fraction", "4917.2X", "N", false, 0},
};

// Longitudes have three digits of degrees, so 00453.250 is 4 + 53.25 / 60 = 4.8875 degrees and the
// shortest whole form has five digits.
const PositionRow kLongitudes[] = {
    {"east", "00453.250", "E", true, 4 + 53.25 / 60},
    {"west", "12311.12", "W", true, -(123 + 11.12 / 60)},
    {"five_digits", "12311", "E", true, 123 + 11 / 60.0},
    {"six_without_dot", "123111", "E", false, 0},
    {"beyond_180", "18100.000", "E", false, 0},
    {"exactly_180", "18000.000", "W", true, -180},
    {"north_letter", "12311.12", "N", false, 0},
};

TEST(CNMEAFields, Latitude)
{
    for (const PositionRow& row : kLatitudes) {
        SCOPED_TRACE(row.name);
        // Starts away from 0, so that a rejected row which left the out value untouched would fail
        // the comparison below.
        double radians = 1;
        const CNMEAFields fields = MakeFields({row.value, row.hemisphere});
        EXPECT_EQ(fields.GetLatitude(0, radians), row.valid);
        EXPECT_NEAR(radians, row.degrees * kRadPerDeg, 1e-12);      // 1e-12 rad ~ 6 um
    }
}

TEST(CNMEAFields, Longitude)
{
    for (const PositionRow& row : kLongitudes) {
        SCOPED_TRACE(row.name);
        double radians = 1;
        const CNMEAFields fields = MakeFields({row.value, row.hemisphere});
        EXPECT_EQ(fields.GetLongitude(0, radians), row.valid);
        EXPECT_NEAR(radians, row.degrees * kRadPerDeg, 1e-12);
    }
}

TEST(CNMEAFields, PositionNeedsBothFields)
{
    double radians = 0;
    // The letter is read from index + 1, which does not exist here; the read has to fail instead
    // of taking the number without its hemisphere.
    EXPECT_FALSE(MakeFields({"4917.24"}).GetLatitude(0, radians));
    EXPECT_FALSE(MakeFields({}).GetLongitude(0, radians));
}

// The expected parts are zero in rejected rows, which makes the expected day fraction 0, the value
// a failed read must leave.
struct TimeRow {
    const char* name;
    const char* text;
    bool valid;
    int hours, minutes;
    double seconds;
};

// Two digits each for hours, minutes and seconds, then an optional dot and fraction. 123519.50 is
// 45319.5 seconds, and divided by 86400 that is the day fraction 0.52453125.
const TimeRow kTimes[] = {
    {"whole_seconds", "123519", true, 12, 35, 19},
    {"half_second", "123519.50", true, 12, 35, 19.5},
    {"dot_alone", "123519.", true, 12, 35, 19},
    {"comma_instead_of_dot", "123519,50", false, 0, 0, 0},
    {"hour_24", "246000", false, 0, 0, 0},
    {"minute_61", "256100", false, 0, 0, 0},
    {"second_60", "235960", false, 0, 0, 0},
    {"too_short", "1235", false, 0, 0, 0},
    {"signed_hour", "-12519", false, 0, 0, 0},
    {"blank_in_digits", "12 519", false, 0, 0, 0},
    {"bad_fraction", "123519.5x", false, 0, 0, 0},
    {"midnight", "000000", true, 0, 0, 0},
};

TEST(CNMEAFields, Time)
{
    for (const TimeRow& row : kTimes) {
        SCOPED_TRACE(row.name);
        DateTime value = 1;
        EXPECT_EQ(MakeFields({row.text}).GetTime(0, value), row.valid);
        const double expected = (row.hours * 3600 + row.minutes * 60 + row.seconds) / 86400.0;
        EXPECT_NEAR(value, expected, 1e-8);                          // 1e-8 day ~ 1 ms
    }
}

struct DateRow {
    const char* name;
    const char* text;
    bool valid;
    uint16_t year, month, day;
};

// Day, month and a two-digit year, placed in the hundred years from 49 before the reference year
// to 50 after it. With 2009 that is 1960 to 2059, so 59 becomes 2059 and 60 becomes 1960, and each
// two-digit year has just one reading.
const DateRow kDates[] = {
    {"last_century", "311299", true, 1999, 12, 31},
    {"forward_50", "010159", true, 2059, 1, 1},
    {"back_49", "010160", true, 1960, 1, 1},
    {"june_2009", "150609", true, 2009, 6, 15},
    {"february_30", "300209", false, 0, 0, 0},
    {"month_13", "011309", false, 0, 0, 0},
    {"five_digits", "15069", false, 0, 0, 0},
    {"seven_digits", "1506090", false, 0, 0, 0},
    {"blank_inside", "15 609", false, 0, 0, 0},
    {"sign_inside", "15-609", false, 0, 0, 0},
};

TEST(CNMEAFields, DateAroundTheReferenceYear)
{
    // The reference year belongs to the class and not to one object, so the old value is kept to
    // be put back for later tests in the same process.
    const int32_t saved = CNMEAFields::ReferenceYear();
    CNMEAFields::SetReferenceYear(2009);
    for (const DateRow& row : kDates) {
        SCOPED_TRACE(row.name);
        DateTime value = 1;
        EXPECT_EQ(MakeFields({row.text}).GetDate(0, value), row.valid);
        // Stays 0 for rejected rows, so the comparison at the end of the loop also checks that a
        // failed read resets the date.
        DateTime expected = 0;
        if (row.valid) {
            ASSERT_TRUE(TryEncodeDate(row.year, row.month, row.day, expected));
        }
        EXPECT_EQ(value, expected);
    }
    CNMEAFields::SetReferenceYear(saved);
}

TEST(CNMEAFields, AngleEastWestAndSpeedWithUnit)
{
    float radians = 0;
    EXPECT_TRUE(MakeFields({"3.1", "W"}).GetAngleEW(0, radians));
    // West is negative: 3.1 degrees W is -3.1 * pi / 180 = -0.0541052 rad.
    EXPECT_NEAR(radians, -0.0541052f, 1e-7f);
    EXPECT_FALSE(MakeFields({"181.0", "E"}).GetAngleEW(0, radians));
    EXPECT_FALSE(MakeFields({"3.1", ""}).GetAngleEW(0, radians));

    struct SpeedRow { const char* name; const char* unit; bool valid; float metresPerSecond; };
    // Speeds come out in metres per second whatever the unit: 10 knots give 5.144445. With an
    // unknown or empty unit the number cannot be scaled, so both speed and unit must come back as
    // 0.
    const SpeedRow rows[] = {
        {"knots", "N", true, 10 * 0.5144445f}, {"kmh", "K", true, 10 * 0.2777778f},
        {"mps", "M", true, 10.0f},            {"mph", "S", true, 10 * 0.44704f},
        {"unknown", "X", false, 0},           {"missing", "", false, 0},
    };
    for (const SpeedRow& row : rows) {
        SCOPED_TRACE(row.name);
        float speed = 1;
        char unit = 1;
        EXPECT_EQ(MakeFields({"10", row.unit}).GetSpeedWithUnit(0, speed, unit), row.valid);
        EXPECT_FLOAT_EQ(speed, row.metresPerSecond);
        EXPECT_EQ(unit, row.valid ? row.unit[0] : 0);
    }
}

TEST(CNMEAFields, NumbersIgnoreTheHostLocaleAndRejectJunk)
{
    float value = 0;
    // Blanks around a float are accepted, whereas GetInt below refuses "12 " with its trailing
    // blank.
    EXPECT_TRUE(MakeFields({" -12.5 "}).GetFloat(0, value));
    EXPECT_EQ(value, -12.5f);
    // The value still holds -12.5 when the first of these texts is read, so that row shows the
    // reset to 0. Exponents are refused along with plain junk.
    for (const char* text : {"12,5", ".", "1e3", "1.2.3", "", "+"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(MakeFields({text}).GetFloat(0, value));
        EXPECT_EQ(value, 0.0f);
    }
    int32_t number = 0;
    // The smallest int32_t is still accepted; the next line is one above the largest and must be
    // refused, not wrapped.
    EXPECT_TRUE(MakeFields({"-2147483648"}).GetInt(0, number));
    EXPECT_FALSE(MakeFields({"2147483648"}).GetInt(0, number));
    EXPECT_FALSE(MakeFields({"12 "}).GetInt(0, number));
    // An escaped 0 byte inside a number field does not cut the field short.
    CNMEAFields fields;
    // The literal is split because "\05" would be read as a single octal escape. The length 4 is
    // given explicitly, since a view made from the bare literal would end at the 0 byte.
    fields.Add(std::string_view("12\0" "5", 4));
    EXPECT_FALSE(fields.GetFloat(0, value));
}

// Writers format numbers; the user's locale writes decimal commas, the
// sentences never do.
class CNMEAFieldWriters : public ::testing::Test {
    ScopedLocaleSettings m_locale{platform::kLocaleGerman};
};

TEST_F(CNMEAFieldWriters, AzimuthElevationAndCoordinates)
{
    // The writers fill fields that exist already, so the list is made with seven empty ones first.
    CNMEAFields f = MakeFields({"", "", "", "", "", "", ""});
    // 359.6 degrees round to 360, which is written as 000. The elevations of 91 and -1 degrees in
    // the next lines lie outside 0 to 90 and leave their fields empty.
    f.SetAzimuth(0, static_cast<float>(359.6 * kRadPerDeg), true);
    f.SetElevation(1, static_cast<float>(91 * kRadPerDeg), true);
    f.SetElevation(2, static_cast<float>(-1 * kRadPerDeg), true);
    f.SetElevation(3, static_cast<float>(7 * kRadPerDeg), true);
    f.SetLatitude(4, (52 + 59.99996 / 60) * kRadPerDeg, 3, true);
    EXPECT_EQ(FieldsText(f), "000|||07|5300.000|N|");
    f.SetLatitude(4, (52 + 59.99996 / 60) * kRadPerDeg, 0, true);
    EXPECT_EQ(f.View(4), "5300");
    f.SetLatitude(4, (52 + 22.5 / 60) * kRadPerDeg, 3, true);
    EXPECT_EQ(f.View(4), "5222.500");
    f.SetLongitude(4, -(4 + 53.25 / 60) * kRadPerDeg, 4, true);
    EXPECT_EQ(FieldsText(f), "000|||07|00453.2500|W|");
    f.SetLongitude(6, 0.1, 4, true);              // needs index + 1 below the count: no change
    EXPECT_EQ(f.View(5), "W");
    // An invalid value empties the number and its letter, so no hemisphere is left standing alone.
    f.SetLongitude(4, 0.1, 4, false);
    EXPECT_EQ(FieldsText(f), "000|||07|||");
}

TEST_F(CNMEAFieldWriters, AnglesJustUnderAFullCircleAreWrittenAsZero)
{
    struct Row {
        const char* name;
        double degrees;
        int32_t decimals;
        const char* text;
    };
    // The full circle has to be checked after rounding: 359.96 at one decimal would read 360.0 and
    // is written 0.0, while 359.94 stays 359.9. Negative angles are wrapped first, so -0.01
    // becomes 359.99 and then also 0.0.
    const Row rows[] = {
        {"rounds_up_one_decimal", 359.96, 1, "0.0"},
        {"rounds_up_no_decimals", 359.6, 0, "0"},
        {"just_below_zero", -0.01, 1, "0.0"},
        {"stays_below", 359.94, 1, "359.9"},
        {"half_circle", 180.0, 1, "180.0"},
        {"negative_wraps", -90.0, 2, "270.00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CNMEAFields f = MakeFields({""});
        f.SetAngle(0, static_cast<float>(row.degrees * kRadPerDeg), row.decimals, true);
        EXPECT_EQ(f.View(0), row.text);
    }
}

TEST_F(CNMEAFieldWriters, AzimuthWritesOnlyFiniteAngles)
{
    struct Row {
        const char* name;
        float radians;
        // A null text means that no exact digits are expected, only three of them with a value
        // below 360.
        const char* text;
    };
    const Row rows[] = {
        {"nan", std::numeric_limits<float>::quiet_NaN(), ""},
        {"plus_infinity", std::numeric_limits<float>::infinity(), ""},
        {"minus_infinity", -std::numeric_limits<float>::infinity(), ""},
        {"largest_float", std::numeric_limits<float>::max(), nullptr},
        {"west", static_cast<float>(-90 * kRadPerDeg), "270"},
        {"north_by_rounding", static_cast<float>(359.6 * kRadPerDeg), "000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The field starts with a text, so an empty result shows that the writer cleared it and
        // did not simply leave it alone.
        CNMEAFields f = MakeFields({"123"});
        f.SetAzimuth(0, row.radians, true);
        if (row.text != nullptr) {
            EXPECT_EQ(f.View(0), row.text);
            continue;
        }
        // A huge but finite angle still gives three digits below 360.
        ASSERT_EQ(f.View(0).size(), 3u);
        EXPECT_LT(std::stoi(std::string(f.View(0))), 360);
    }
}

TEST_F(CNMEAFieldWriters, TimeDateAndNumbers)
{
    CNMEAFields f = MakeFields({"", "", "", "", ""});
    const DateTime time = EncodeTime(8, 18, 36, 250);
    f.SetTime(0, time, 0, true);
    f.SetTime(1, time, 4, true);
    f.SetDate(2, EncodeDate(2009, 6, 15), true);
    f.SetFloat(3, -0.25f, 2, true);
    f.SetInt(4, 7, 3, true);
    EXPECT_EQ(FieldsText(f), "081836|081836.2500|150609|-0.25|007");
    // 10 m/s divided by 0.5144445 is 19.44 knots, written with one decimal; the unit letter goes
    // into the field after it.
    f.SetSpeedWithUnit(3, 10.0f, 'N', 1, true);
    EXPECT_EQ(FieldsText(f), "081836|081836.2500|150609|19.4|N");
    // For a unit it does not know, the writer empties both fields and drops the earlier 19.4 and
    // N.
    f.SetSpeedWithUnit(3, 10.0f, 'Q', 1, true);
    EXPECT_EQ(FieldsText(f), "081836|081836.2500|150609||");
}

TEST_F(CNMEAFieldWriters, Texts)
{
    CNMEAFields f = MakeFields({"", "", "", ""});
    // Characters with a meaning in a sentence, here the dollar sign and the comma, are dropped,
    // and the four left are filled up with blanks to six. The next call passes width 0 and shows
    // the limit of 15 characters.
    f.SetShortText(0, "WP$1,A", true, 6, ' ');
    f.SetShortText(1, "ABCDEFGHIJKLMNOPQRST", true, 0, 0);
    f.SetText(2, "HOME,1*", true);
    f.SetString(3, CStr("ABCDEF"), true, 3);
    EXPECT_EQ(FieldsText(f), "WP1A  |ABCDEFGHIJKLMNO|HOME1|ABC");
    const std::string longText(100, 'x');
    // A text is cut to 71 characters; with a header such as $GPTXT, one comma and the line end
    // that makes a sentence of 80.
    f.SetText(2, longText.c_str(), true);
    EXPECT_EQ(f.Length(2), 71);
    EXPECT_EQ(f.View(3), "ABC");                 // the fields after a grown one keep their texts
}

TEST(CNMEAFields, StorageStaysBounded)
{
    CNMEAFields f;
    // As long as the whole storage, so Add has to refuse it even on an empty list, and the count
    // must stay 0.
    const std::string big(CNMEAFields::kTextCapacity, 'x');
    EXPECT_FALSE(f.Add(big));
    EXPECT_EQ(f.Count(), 0);
    f.SetCount(CNMEAFields::kMaxFields + 10);
    EXPECT_EQ(f.Count(), CNMEAFields::kMaxFields);
    EXPECT_FALSE(f.Add("x"));
    f.Set(0, big);                               // cut to the room left, never beyond
    // The expected length leaves one character of storage for each of the kMaxFields fields; those
    // places stay reserved even while the other fields are empty.
    EXPECT_EQ(f.Length(0), CNMEAFields::kTextCapacity - CNMEAFields::kMaxFields);
    EXPECT_EQ(f.View(1), "");
    // An index outside the list gives an empty text and not a null pointer, on which this
    // comparison would fail.
    EXPECT_STREQ(f.Text(-1), "");
    EXPECT_STREQ(f.Text(CNMEAFields::kMaxFields), "");
}

} // namespace
