// Angle and position texts: normalisation per angle kind, rounding on the
// smallest unit with carry, the date-line and full-circle rules, letters and
// decimal separators.
#include "QvLibC/Base/QvAngleTexts.h"

#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the texts made from angles in radians, mostly through tables of rows that each hold an
// input and the exact text expected. The first tests cover the full formatters, the last ones the
// helpers for padding, letters and normalisation. Decimal separators depend on the locale
// settings, so the formatting tests put a known locale in force before they format anything. The
// expected texts are Windows-1252, where the byte B0 is the degree sign.
constexpr double kPiValue = 3.141592653589793;

// Lets the tables state angles in degrees, while the functions under test take radians.
double Radians(double degrees)
{
    return degrees / kDegreesPerRadian;
}

// Holds US English settings during each test, so the expected decimal point does not depend on the
// machine.
class AngleTexts : public ::testing::Test {
protected:
    ScopedLocaleSettings m_locale{platform::kLocaleEnglishUS};
};

struct DegreesMinutesRow {
    const char* name;
    double angle;
    char positive, negative;
    int32_t kind;
    const char* text;
};

TEST_F(AngleTexts, FormatDegreesMinutes)
{
    // Some rows traced: 33.125 degrees has 0.125 * 60 = 7.5 minutes, padded to 07.500. 59.9996
    // minutes round to 60.000, which becomes 00.000 and one more degree. 0.0001 rad is about 0.344
    // minutes, so the course just below the full circle shows 59.656. Both +180 and -180 degrees
    // are written with W. A minus sign goes in front of the text, a plus sign behind it.
    const DegreesMinutesRow rows[] = {
        {"north", Radians(52.5), 'N', 'S', AngleKindLatitude, "52\xB0 30.000' N"},
        {"south", Radians(-33.125), 'N', 'S', AngleKindLatitude, "33\xB0 07.500' S"},
        {"latitude_clamped", kPiValue / 2 + 0.1, 'N', 'S', AngleKindLatitude, "90\xB0 00.000' N"},
        {"date_line_from_east", kPiValue, 'E', 'W', AngleKindLongitude, "180\xB0 00.000' W"},
        {"date_line_from_west", -kPiValue, 'E', 'W', AngleKindLongitude, "180\xB0 00.000' W"},
        {"rounds_to_date_line", kPiValue - 1e-9, 'E', 'W', AngleKindLongitude, "180\xB0 00.000' W"},
        {"longitude_wrapped", Radians(370), 'E', 'W', AngleKindLongitude, "10\xB0 00.000' E"},
        {"minute_carry", Radians(4 + 59.9996 / 60), 'E', 'W', AngleKindLongitude, "5\xB0 00.000' E"},
        {"course_no_letter", 2 * kPiValue - 0.0001, 'N', 'S', AngleKindCourse, "359\xB0 59.656'"},
        {"course_full_circle", 2 * kPiValue - 1e-9, 'N', 'S', AngleKindCourse, "0\xB0 00.000'"},
        {"signed_letters", Radians(-1.5), '+', '-', AngleKindNone, "-1\xB0 30.000'"},
        {"signed_positive", Radians(1.5), '+', '-', AngleKindNone, "1\xB0 30.000' +"},
    };
    for (const DegreesMinutesRow& row : rows) {
        SCOPED_TRACE(row.name);
        // All three calls must agree: FormatAngle without a style gives the same text as with
        // AngleStyleDegreesMinutes.
        EXPECT_EQ(FormatDegreesMinutes(row.angle, row.positive, row.negative, row.kind), row.text);
        EXPECT_EQ(FormatAngle(row.angle, row.positive, row.negative, row.kind), row.text);
        EXPECT_EQ(FormatAngle(row.angle, AngleStyleDegreesMinutes, row.positive, row.negative, row.kind),
                  row.text);
    }
}

TEST_F(AngleTexts, LetterBySignBeforeOrAfterRounding)
{
    // FormatDegrees decides on the rounded value, FormatCoordinate on the angle.
    CStr text;
    char letter = 0;
    // -0.0000001 rad is about -0.0000057 degrees. It rounds to 0.000, which is no longer negative,
    // so the letter is N.
    FormatDegrees(text, letter, -0.0000001, 3, 'N', 'S', AngleKindLatitude);
    EXPECT_EQ(text, "0.000");
    EXPECT_EQ(letter, 'N');
    CStr degrees, minutes;
    // The same angle keeps its S here, although the degrees and minutes shown are zero.
    FormatCoordinate(degrees, minutes, letter, -0.0000001, 3, 'N', 'S', AngleKindLatitude, kLocaleKindFixed);
    EXPECT_EQ(degrees, "0");
    EXPECT_EQ(minutes, "00.000");
    EXPECT_EQ(letter, 'S');
}

struct CoordinateRow {
    const char* name;
    double degrees;
    int32_t decimals;
    const char* degreesText;
    const char* minutesText;
};

TEST_F(AngleTexts, FormatCoordinateFields)
{
    // Minutes have two digits before the separator, and with no decimals the separator goes too.
    // 59.6 minutes without decimals round to 60, so 48 degrees become 49 and 00. A request for 12
    // decimals yields 9.
    const CoordinateRow rows[] = {
        {"minutes_below_ten", 48 + 9.5 / 60, 3, "48", "09.500"},
        {"no_decimals_no_separator", 48 + 9.4 / 60, 0, "48", "09"},
        {"no_decimals_carry", 48 + 59.6 / 60, 0, "49", "00"},
        {"four_decimals", 4 + 7.03812 / 60, 4, "4", "07.0381"},
        {"decimals_clamped_to_9", 1 + 0.5 / 60, 12, "1", "00.500000000"},
    };
    for (const CoordinateRow& row : rows) {
        SCOPED_TRACE(row.name);
        CStr degrees, minutes;
        char letter = 0;
        FormatCoordinate(degrees, minutes, letter, Radians(row.degrees), row.decimals, 'N', 'S',
                         AngleKindLatitude, kLocaleKindFixed);
        EXPECT_EQ(degrees, row.degreesText);
        EXPECT_EQ(minutes, row.minutesText);
    }
}

// Does not use the fixture, because it needs German settings with their decimal comma.
TEST(AngleTextsLocale, SeparatorByLocaleKind)
{
    ScopedLocaleSettings locale(platform::kLocaleGerman);
    EXPECT_EQ(FormatDegreesMinutes(Radians(52.5), 'N', 'S', AngleKindLatitude), "52\xB0 30,000' N");
    CStr degrees, minutes;
    char letter = 0;
    FormatCoordinate(degrees, minutes, letter, Radians(52.5), 3, 'N', 'S', AngleKindLatitude, kLocaleKindFixed);
    EXPECT_EQ(minutes, "30.000");                      // NMEA fields: always the point
    EXPECT_EQ(FormatSignedAngle(Radians(12.25), 1, AngleKindCourse), "12,3");
}

struct SignedRow {
    const char* name;
    double degrees;
    int32_t decimals;
    int32_t kind;
    const char* text;
};

TEST_F(AngleTexts, FormatSignedAngle)
{
    // Rounding comes before the sign and the full-circle rule: -0.4 becomes 0 and loses its minus,
    // and 359.96 becomes 360.0 and is shown as 0.0. A course of -90 is first brought into the
    // circle as 270.
    const SignedRow rows[] = {
        {"half_rounds_away_from_zero", -0.5, 0, AngleKindNone, "-1"},
        {"small_negative_has_no_sign", -0.4, 0, AngleKindNone, "0"},
        {"course_full_circle", 359.96, 1, AngleKindCourse, "0.0"},
        {"course_from_negative", -90, 1, AngleKindCourse, "270.0"},
        {"no_plus_sign", 45.25, 2, AngleKindNone, "45.25"},
    };
    for (const SignedRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatSignedAngle(Radians(row.degrees), row.decimals, row.kind), row.text);
    }
    // 2 pi - 0.0001 rad is 359.9943 degrees: 360.0 after rounding, so 0.0.
    EXPECT_EQ(FormatSignedAngle(2 * kPiValue - 0.0001, 1, AngleKindCourse), "0.0");
}

// The texts are not compared, since it is enough that the calls return. 1e300 is finite, but far
// beyond what a whole degree in an int32 can hold.
TEST_F(AngleTexts, NonFiniteAnglesDoNotCrash)
{
    EXPECT_NO_FATAL_FAILURE(FormatDegreesMinutes(NAN, 'N', 'S', AngleKindLatitude));
    EXPECT_NO_FATAL_FAILURE(FormatSignedAngle(INFINITY, 1, AngleKindCourse));
    EXPECT_NO_FATAL_FAILURE(FormatSignedAngle(1e300, 1, AngleKindNone));
}

TEST_F(AngleTexts, MinuteCarryAtTheLargestWholeDegreeSaturates)
{
    // 2147483647.9999995 degrees, not normalised: the minutes round up to 60
    // and carry into a whole degree that is already the largest int32.
    CStr degrees, minutes;
    char letter = 0;
    // 0.9999995 of a degree is 59.99997 minutes, which three decimals turn into 60.000.
    // AngleKindNone matters here, as it leaves the large angle unwrapped.
    FormatCoordinate(degrees, minutes, letter, 37480660.29033893, 3, 'E', 'W', AngleKindNone, kLocaleKindFixed);
    EXPECT_EQ(degrees, "2147483647");
    EXPECT_EQ(minutes, "00.000");
}

// The width is a minimum: 1234 is not cut to three digits. A width of zero or less gives an empty
// text even for a number other than 0.
TEST(AngleTextsHelpers, IntToStrZeroPadded)
{
    EXPECT_EQ(IntToStrZeroPadded(7, 3), "007");
    EXPECT_EQ(IntToStrZeroPadded(1234, 3), "1234");
    EXPECT_EQ(IntToStrZeroPadded(5, 0), "");
    EXPECT_EQ(IntToStrZeroPadded(5, -2), "");
}

// A course drops the letter, a minus goes in front without a space, and a hemisphere letter
// follows after a space.
TEST(AngleTextsHelpers, AppendHemisphereLetter)
{
    EXPECT_EQ(AppendHemisphereLetter(CStr("12"), 'N', 'N', 'S', AngleKindCourse), "12");
    EXPECT_EQ(AppendHemisphereLetter(CStr("12"), '-', '+', '-', AngleKindNone), "-12");
    EXPECT_EQ(AppendHemisphereLetter(CStr("12"), 'S', 'N', 'S', AngleKindLatitude), "12 S");
}

// Latitudes are clamped to a quarter turn, so 2.0 rad becomes pi / 2, while a negative course
// gains a full turn. An unknown kind such as 17 leaves the angle alone, just as AngleKindNone
// does.
TEST(AngleTextsHelpers, NormalizeAngleForKind)
{
    EXPECT_EQ(NormalizeAngleForKind(2.0, AngleKindLatitude), kPiValue / 2);
    EXPECT_EQ(NormalizeAngleForKind(-2.0, AngleKindLatitude), -kPiValue / 2);
    EXPECT_NEAR(NormalizeAngleForKind(-kPiValue / 2, AngleKindCourse), 1.5 * kPiValue, 1e-15);
    EXPECT_EQ(NormalizeAngleForKind(10.0, AngleKindNone), 10.0);
    EXPECT_EQ(NormalizeAngleForKind(10.0, 17), 10.0);
}

} // namespace
