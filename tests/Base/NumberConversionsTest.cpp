// Number texts: integer and fixed-point formatting (against Python's decimal
// module as oracle), SplitDouble's carry, and the parsers with their limits,
// including inputs from outside that must fail cleanly.
#include "QvLibC/Base/QvNumberConversions.h"

#include "tests/Base/FixedPointOracleTable.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// ---- Integers to text ------------------------------------------------------------

struct IntTextRow {
    const char* name;
    int32_t value;
    int32_t radix;
    const char* text;
};

TEST(NumberConversions, IntToStr)
{
    // Radix 10 writes a sign, while radix 16 shows the 32-bit pattern, so -1 is "ffffffff". The
    // smallest int32_t is the hard decimal case, as its magnitude 2147483648 does not fit in the
    // type. A radix outside 2 to 36 gives an empty text, since digits and letters run out after z.
    const IntTextRow rows[] = {
        {"zero", 0, 10, "0"},
        {"negative_decimal", -42, 10, "-42"},
        {"int_min_decimal", std::numeric_limits<int32_t>::min(), 10, "-2147483648"},
        {"hex_lower_case", 0xBEEF, 16, "beef"},
        {"negative_hex_is_the_bit_pattern", -1, 16, "ffffffff"},
        {"binary", 5, 2, "101"},
        {"radix_36", 35, 36, "z"},
        {"radix_1_refused", 5, 1, ""},
        {"radix_37_refused", 5, 37, ""},
    };
    for (const IntTextRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IntToStr(row.value, row.radix), row.text);
    }
    EXPECT_EQ(UIntToStr(4294967295u, 10), "4294967295");
    EXPECT_EQ(UIntToStr(255u, 16), "ff");
}

TEST(NumberConversions, IntToStrMinDigitsAndInt64)
{
    // The minimum counts the minus sign too: -5 with 3 becomes "-05", with one zero and not two. A
    // longer number such as 1234 is left whole.
    EXPECT_EQ(IntToStrMinDigits(7, 1), "7");
    EXPECT_EQ(IntToStrMinDigits(7, 3), "007");
    EXPECT_EQ(IntToStrMinDigits(1234, 3), "1234");
    EXPECT_EQ(IntToStrMinDigits(-5, 3), "-05");            // zeros after the sign
    EXPECT_EQ(Int64ToStr(0), "0");
    EXPECT_EQ(Int64ToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Int64ToStr(std::numeric_limits<int64_t>::max()), "9223372036854775807");
}

// ---- FloatToStrF ------------------------------------------------------------------

class FloatTexts : public ::testing::Test {
protected:
    ScopedLocaleSettings m_locale{platform::kLocaleGerman};     // user separator ','
};

TEST_F(FloatTexts, MatchesDecimalOracleRoundingHalfUp)
{
    // The largest double has 309 digits before the point, so with 400 allowed the exponent form is
    // never chosen.
    constexpr int32_t kAllWholeDigits = 400;
    for (const FixedPointOracleRow& row : kFixedPointOracleRows) {
        SCOPED_TRACE(std::to_string(row.value) + " decimals " + std::to_string(row.decimals));
        EXPECT_EQ(FloatToStrF(row.value, kAllWholeDigits, row.decimals, kLocaleKindFixed), row.text);
    }
}

struct FloatRow {
    const char* name;
    double value;
    // More digits than this before the separator switch the text to exponent form; 0 stands for
    // 20.
    int32_t wholeDigits;
    int32_t decimals;
    int32_t localeKind;
    const char* text;
};

TEST_F(FloatTexts, Forms)
{
    // Exponent form shows wholeDigits + decimals digits: 123456.78 with 3 and 2 gives five,
    // 1.2345, where rounding would give 1.2346. The form is chosen after rounding: 999.96 with one
    // decimal becomes 1000.0, four whole digits against three allowed, hence "1.000E+3".
    const FloatRow rows[] = {
        {"pi_two_decimals", 3.14159, 20, 2, 0, "3.14"},
        {"below_one", 0.05, 20, 2, 0, "0.05"},
        {"exponent_form_is_cut_not_rounded", 123456.78, 3, 2, 0, "1.2345E+5"},
        {"zero_whole_digits_means_20", 123456.78, 0, 2, 0, "123456.78"},
        {"exactly_max_whole_digits", 999.0, 3, 1, 0, "999.0"},
        {"carry_makes_exponent_form", 999.96, 3, 1, 0, "1.000E+3"},
        {"no_decimals_no_separator", 12.5, 20, 0, 0, "13"},
        {"user_separator", 1.5, 20, 2, 1, "1,50"},
        {"user_separator_below_one", -0.25, 20, 1, 1, "-0,3"},
        {"decimals_above_20_are_20", 0.5, 20, 25, 0, "0.50000000000000000000"},
        {"negative_decimals_are_0", 7.6, 20, -3, 0, "8"},
        {"rounds_to_one", 0.96, 20, 1, 0, "1.0"},
        {"far_below_last_decimal", 1e-30, 20, 2, 0, "0.00"},
        {"infinity", INFINITY, 20, 2, 0, "INF"},
        {"negative_infinity", -INFINITY, 20, 2, 0, "-INF"},
        {"nan", NAN, 20, 2, 0, "NAN"},
    };
    for (const FloatRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FloatToStrF(row.value, row.wholeDigits, row.decimals, row.localeKind), row.text);
    }
}

TEST_F(FloatTexts, UnknownLocaleKindThrows)
{
    EXPECT_ANY_THROW(FloatToStrF(1.0, 20, 2, 2));
}

// ---- SplitDouble and FloatToStrParts ------------------------------------------------

struct SplitRow {
    const char* name;
    double value;
    int32_t decimals;
    // The sign is 1 or -1 and the other two are not negative. The fraction is a whole number
    // scaled by the decimals, so 0.5 with nine decimals is 500000000.
    int32_t sign, whole, fraction;
};

TEST(NumberConversions, SplitDouble)
{
    // 9.96 with one decimal rounds to 10.0, so the carry must reach the whole part instead of
    // leaving a fraction of 10. Nine decimals still fit, as 999999999 is within int32_t, while ten
    // digits may not be. -0.01 rounds to zero and takes sign 1, which avoids a "-0.0".
    const SplitRow rows[] = {
        {"carry_into_whole", 9.96, 1, 1, 10, 0},
        {"negative_rounding_to_zero_is_positive", -0.01, 1, 1, 0, 0},
        {"negative", -2.345, 2, -1, 2, 35},
        {"no_decimals_half_up", 2.5, 0, 1, 3, 0},
        {"nine_decimals", 0.123456789, 9, 1, 0, 123456789},
        {"decimals_above_nine_clamped", 0.5, 12, 1, 0, 500000000},
        {"negative_decimals_clamped", 1.6, -1, 1, 2, 0},
        {"huge_saturates", 1e300, 1, 1, std::numeric_limits<int32_t>::max(), 0},
        {"nan_gives_zero", NAN, 2, 1, 0, 0},
    };
    for (const SplitRow& row : rows) {
        SCOPED_TRACE(row.name);
        // No row expects sign 0, so a sign left unwritten is noticed.
        int32_t sign = 0, whole = 0, fraction = 0;
        SplitDouble(sign, whole, fraction, row.value, row.decimals);
        EXPECT_EQ(sign, row.sign);
        EXPECT_EQ(whole, row.whole);
        EXPECT_EQ(fraction, row.fraction);
    }
}

TEST(NumberConversions, FloatToStrParts)
{
    int32_t sign = 0;
    CStr whole, fraction;
    // Without a decimals argument one decimal is kept, so 12.34 gives "3".
    FloatToStrParts(sign, whole, fraction, -12.34);
    EXPECT_EQ(sign, -1);
    EXPECT_EQ(whole, "12");
    EXPECT_EQ(fraction, "3");
    FloatToStrParts(sign, whole, fraction, 3.05, 2);
    EXPECT_EQ(whole, "3");
    EXPECT_EQ(fraction, "05");                 // padded to the decimals asked for
    FloatToStrParts(sign, whole, fraction, 7.7, 0);
    EXPECT_EQ(whole, "8");
    EXPECT_EQ(fraction, "");
}

// ---- Text to integers ----------------------------------------------------------------

struct DecRow {
    const char* name;
    const char* text;
    bool ok;
    int32_t value;
};

TEST(NumberConversions, StrToIntTryDec)
{
    // Leading spaces are skipped but trailing ones are refused. The range is exact: -2147483648
    // passes and 2147483648 fails. 4294967296 is 2 to the 32nd and would wrap to 0 in 32 bits, so
    // it tests that overflow is noticed and not computed through.
    const DecRow rows[] = {
        {"leading_space", " 42", true, 42},
        {"plus", "+7", true, 7},
        {"int_min", "-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"int_max", "2147483647", true, std::numeric_limits<int32_t>::max()},
        {"int_max_plus_one", "2147483648", false, 0},
        {"two_to_32", "4294967296", false, 0},
        {"eleven_digits", "99999999999", false, 0},
        {"very_long", "123456789012345678901234567890", false, 0},
        {"trailing_space", "12 ", false, 0},
        {"empty", "", false, 0},
        {"lone_minus", "-", false, 0},
        {"sign_then_space", "- 1", false, 0},
        {"letter", "1a", false, 0},
        {"tab_is_not_a_space", "\t1", false, 0},
    };
    for (const DecRow& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t value = 0;
        EXPECT_EQ(StrToIntTryDec(row.text, value), row.ok);
        if (row.ok) { EXPECT_EQ(value, row.value); }
    }
    int32_t value = 0;
    EXPECT_FALSE(StrToIntTryDec(nullptr, value));
}

struct HexRow {
    const char* name;
    const char* text;
    bool ok;
    uint32_t value;
};

TEST(NumberConversions, StrToIntTryHex)
{
    // Eight hex digits fill 32 bits, so a ninth significant digit is refused: "123456789" fails,
    // while the nine characters of "000000001" hold just one.
    const HexRow rows[] = {
        {"lower_case", "ff", true, 255},
        {"upper_case", "  DEADBEEF", true, 0xDEADBEEF},
        {"leading_zeros_do_not_count", "000000001", true, 1},
        {"zero", "0", true, 0},
        {"nine_digits", "123456789", false, 0},
        {"prefix_0x", "0x10", false, 0},
        {"trailing_space", "1f ", false, 0},
        {"empty", "", false, 0},
        {"not_hex", "g", false, 0},
    };
    for (const HexRow& row : rows) {
        SCOPED_TRACE(row.name);
        uint32_t value = 0;
        EXPECT_EQ(StrToIntTryHex(row.text, value), row.ok);
        if (row.ok) { EXPECT_EQ(value, row.value); }
    }
}

// ---- Text to floating point --------------------------------------------------------

struct FloatParseRow {
    const char* name;
    const char* text;
    // 1 allows a sign, and 3 allows a sign and an exponent; with 0 a minus sign is refused.
    int32_t flags;
    bool ok;
    double value;
    bool separator;
};

TEST(NumberConversions, StrToFloatTry)
{
    // An "E" without digits counts as exponent 0, so "1E" is 1. The two ends of the range differ:
    // 1e400 would become infinity and fails, but 1e-400 is too small for a double and succeeds as
    // 0.
    const FloatParseRow rows[] = {
        {"decimal", "1.5", 1, true, 1.5, true},
        {"trailing_point", "5.", 1, true, 5, true},
        {"leading_point", ".5", 1, true, 0.5, true},
        {"point_alone", ".", 1, false, 0, false},
        {"minus_alone", "-", 1, false, 0, false},
        {"comma_is_not_the_separator", "1,5", 1, false, 0, false},
        {"spaces_around", "  -2.25  ", 1, true, -2.25, true},
        {"sign_not_allowed", "-1", 0, false, 0, false},
        {"exponent", "1e3", 3, true, 1000, false},
        {"exponent_without_digits", "1E", 3, true, 1, false},
        {"negative_exponent", "25E-1", 3, true, 2.5, false},
        {"exponent_not_allowed", "1e3", 1, false, 0, false},
        {"exponent_too_long_fails", "1e2147483650", 3, false, 0, false},
        {"overflow_to_infinity_fails", "1e400", 3, false, 0, false},
        {"underflow_is_zero", "1e-400", 3, true, 0, false},
        // Thirty whole digits raise the exponent by 11 or 12; with the largest
        // exponent text the sum would overflow 32 bits without saturation.
        {"exponent_sum_saturates", "123456789012345678901234567890e2147483639", 3, false, 0, false},
        {"negative_exponent_sum_saturates", "0.000000000000000000000000000001e-2147483639", 3, true, 0, true},
        {"many_fraction_digits_ignored", "0.12345678901234567890123456789", 1, true, 0.12345678901234568, true},
        {"empty", "", 1, false, 0, false},
    };
    for (const FloatParseRow& row : rows) {
        SCOPED_TRACE(row.name);
        // No row expects -99, so a success with 0, as for 1e-400, proves that the value was
        // written.
        double value = -99;
        bool separator = false;
        EXPECT_EQ(StrToFloatTry(value, separator, row.text, row.flags), row.ok);
        if (row.ok) {
            EXPECT_EQ(value, row.value);
            EXPECT_EQ(separator, row.separator);
        }
    }
}

TEST(NumberConversions, ValueIsWrittenBeforeTrailingCharactersFail)
{
    double value = 0;
    bool separator = false;
    // The number is stored before the rest of the text is checked, so after a false result the
    // output may have changed and a caller must not take it as untouched.
    EXPECT_FALSE(StrToFloatTry(value, separator, "12.5x", 1));
    EXPECT_EQ(value, 12.5);
}

// With at most 15 digits and an exponent of 0..22 mantissa and power of ten
// are both exact, so the one multiplication is correctly rounded and must
// equal glibc's from_chars bit for bit. Negative exponents multiply by an
// inexact 10^-n (as the device does): within 2 units in the last place.
TEST(NumberConversions, AgreesWithFromChars)
{
    // A fixed start value makes the 2000 texts the same on every run, so a failure can be
    // repeated. The shift drops the low bits, which repeat soonest in a generator that wraps at a
    // power of two.
    uint64_t state = 12345;
    auto next = [&state] { state = state * 6364136223846793005ULL + 1442695040888963407ULL; return state >> 33; };
    for (int i = 0; i < 2000; ++i) {
        const uint64_t mantissa = next() % 1000000000000000ULL;
        // Gives -22 to 22. 10^22 is the largest power of ten that a double holds exactly, since
        // 5^22 is below 2^53 and 5^23 is not.
        const int exponent = static_cast<int>(next() % 45) - 22;
        const std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent);
        SCOPED_TRACE(text);
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        double value = 0;
        bool separator = false;
        ASSERT_TRUE(StrToFloatTry(value, separator, text.c_str(), kScanAllowSign | kScanAllowExponent));
        if (exponent >= 0) {
            EXPECT_EQ(value, expected);
        } else {
            // The gap to the next larger double, so the tolerance grows with the result. For a
            // mantissa of 0 it is the smallest subnormal, not zero.
            const double ulp = std::nextafter(expected, INFINITY) - expected;
            EXPECT_LE(std::fabs(value - expected), 2 * ulp);
        }
    }
}

TEST(NumberConversions, StrToFloatTryBuffer)
{
    float value = 0;
    bool separator = false;
    EXPECT_TRUE(StrToFloatTryBuffer(value, separator, "4807.038"));
    // The literal is a float as well: 4807.038 has no exact binary form, so a comparison with the
    // double would fail.
    EXPECT_EQ(value, 4807.038f);
    EXPECT_TRUE(separator);
    EXPECT_FALSE(StrToFloatTryBuffer(value, separator, "1e3"));        // no exponent in NMEA fields
    // 40 digits: finite as a double, beyond the float range.
    EXPECT_FALSE(StrToFloatTryBuffer(value, separator, "9999999999999999999999999999999999999999"));
}

TEST(NumberConversions, ScanAdvancesPastTheNumberOnly)
{
    const char* text = "-12.5e2,N";
    DecimalNumber number;
    ASSERT_TRUE(ScanDecimalNumber(number, text, kScanAllowSign | kScanAllowExponent));
    // The point is dropped from the digits and its one decimal is taken off the exponent: 2 - 1 =
    // 1, and -125 * 10^1 is -1250, the same as -12.5e2.
    EXPECT_EQ(number.mantissa, -125);
    EXPECT_EQ(number.exponent, 1);
    EXPECT_TRUE(number.separatorSeen);
    EXPECT_STREQ(text, ",N");
    // A failed scan must leave the pointer where it was, so that the text can still be read from
    // the same place.
    const char* bad = "x1";
    EXPECT_FALSE(ScanDecimalNumber(number, bad, kScanAllowSign));
    EXPECT_STREQ(bad, "x1");
}

TEST(NumberConversions, WholeDigitsBeyondTheMantissaRaiseTheExponent)
{
    // The mantissa stops at 18 digits, 922337203685477579. A nineteenth would give
    // 9223372036854775799, just under the int64_t limit, yet it is not taken. The last two digits,
    // 90, are dropped without rounding and raise the exponent by one each.
    const char* text = "92233720368547757990";
    DecimalNumber number;
    ASSERT_TRUE(ScanDecimalNumber(number, text, 0));
    EXPECT_EQ(number.mantissa, 922337203685477579);
    EXPECT_EQ(number.exponent, 2);
}

} // namespace
