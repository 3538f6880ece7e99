// The number writers of CNMEAFields format in place; their texts must stay
// those of the general conversions (FloatToStrF, IntToStrMinDigits,
// FormatCoordinate with the fixed locale) byte for byte, under a user locale
// that writes decimal commas.
#include "NMEATestSupport.h"

#include "QvLibC/Base/QvAngleTexts.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

// Passed as the last argument of the general conversions, so the expected texts use the fixed
// locale and not the German one that the fixture sets.
constexpr int32_t kFixedLocaleKind = 0;

// Each helper writes field 0 through one of the writers and returns the text read back from
// storage. One CNMEAFields serves a whole test, so a write also has to replace an earlier text of
// another length without leaving parts of it behind.
class CNMEAFieldNumbers : public ::testing::Test {
protected:
    // Declared before the fields, so it is constructed first and destroyed last, and the comma
    // locale is in force for each write.
    ScopedLocaleSettings m_locale{platform::kLocaleGerman};
    // Two fields are needed because the coordinate writers fill the given index with the number
    // and index + 1 with the hemisphere letter.
    CNMEAFields m_fields = MakeFields({"", ""});

    std::string Float(float value, int32_t decimals)
    {
        m_fields.SetFloat(0, value, decimals, true);
        return std::string(m_fields.View(0));
    }
    std::string Int(int32_t value, int32_t width)
    {
        m_fields.SetInt(0, value, width, true);
        return std::string(m_fields.View(0));
    }
    std::string Latitude(double degrees, int32_t decimals)
    {
        m_fields.SetLatitude(0, degrees * kRadPerDeg, decimals, true);
        return std::string(m_fields.View(0)) + "," + std::string(m_fields.View(1));
    }
    std::string Longitude(double degrees, int32_t decimals)
    {
        m_fields.SetLongitude(0, degrees * kRadPerDeg, decimals, true);
        return std::string(m_fields.View(0)) + "," + std::string(m_fields.View(1));
    }
};

// What the general conversion writes for a coordinate field: the degrees
// padded to `degreeDigits`, the minutes, a comma and the letter.
std::string ReferenceCoordinate(double radians, int32_t decimals, int32_t degreeDigits, char positive, char negative)
{
    CStr degrees;
    CStr minutes;
    char letter = 0;
    // The longitude kind is passed for latitudes as well; the caller's letter pair and
    // degreeDigits are what tell the two apart here.
    FormatCoordinate(degrees, minutes, letter, radians, decimals, positive, negative, AngleKindLongitude,
                     kFixedLocaleKind);
    // With degreeDigits 3, degrees "4" get "00" in front. The max keeps the count from going below
    // zero, which as a size_t would become a huge length and make the string constructor throw.
    std::string text(static_cast<size_t>(std::max(0, degreeDigits - degrees.Length())), '0');
    text.append(degrees.View()).append(minutes.View()).append(",").push_back(letter);
    return text;
}

TEST_F(CNMEAFieldNumbers, FixedPointRoundsTheExactValueHalfUp)
{
    struct Row {
        const char* name;
        float value;
        int32_t decimals;
        const char* text;
    };
    // Rounding works on the value the float really holds: 0.125 is exact in binary and goes up to
    // 0.13, while 9.995f is stored slightly lower and stays 9.99. The sign survives rounding to
    // zero, so -0.04f with one decimal gives "-0.0".
    const Row rows[] = {
        {"exact_half_rounds_up", 0.125f, 2, "0.13"},
        {"exact_half_whole", 2.5f, 0, "3"},
        {"below_half_as_stored", 9.995f, 2, "9.99"},          // 9.99499988...
        {"carry_through_nines", 9.9951f, 2, "10.00"},
        {"carry_below_one", 0.996f, 2, "1.00"},
        {"carry_to_one_without_decimals", 0.5f, 0, "1"},
        {"small_rounds_to_zero", 0.0004f, 2, "0.00"},
        {"small_rounds_up", 0.009f, 2, "0.01"},
        {"negative", -12.345678f, 3, "-12.346"},
        {"negative_rounds_to_zero", -0.04f, 1, "-0.0"},
        {"negative_zero", -0.0f, 1, "-0.0"},
        {"zero", 0.0f, 3, "0.000"},
        {"no_decimals", 359.4f, 0, "359"},
        {"nine_decimals", 1.5f, 9, "1.500000000"},
        {"large", 123456784.0f, 1, "123456784.0"},
        {"beyond_the_fast_range", 1e10f, 1, "10000000000.0"},
        {"twelve_decimals", 0.1f, 12, "0.100000001490"},
        {"not_a_number", std::numeric_limits<float>::quiet_NaN(), 2, "NAN"},
        {"infinite", -std::numeric_limits<float>::infinity(), 2, "-INF"},
        {"negative_decimals_as_none", 7.5f, -1, "8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The literal fixes the text itself, and the next line ties the general conversion to it.
        // With the comparison alone, a change made to both conversions alike would go unnoticed.
        EXPECT_EQ(Float(row.value, row.decimals), row.text);
        EXPECT_EQ(Float(row.value, row.decimals), FloatToStrF(row.value, 0, row.decimals, kFixedLocaleKind).View());
    }
}

// Random bit patterns over every magnitude, and values a hair either side of
// the halves where rounding turns.
TEST_F(CNMEAFieldNumbers, FixedPointMatchesTheGeneralConversion)
{
    // The fixed seed gives the same values on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(20261217);
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_int_distribution<int32_t> decimals(0, 10);
    std::uniform_real_distribution<double> magnitude(-3.0, 9.5);
    for (int32_t i = 0; i < 40000; ++i) {
        const int32_t d = decimals(random);
        // Any 32 bits may come up, including NaN, infinities and subnormal values. The test
        // compares texts, so NaN being unequal to itself does no harm.
        const float patterned = std::bit_cast<float>(bits(random));
        const double scale = std::pow(10.0, d);
        // Builds a value halfway between two neighbouring texts: with magnitude 2 and one decimal,
        // (100 + 0.5) / 10 = 10.05 lies between 10.0 and 10.1. The cast to float may move it off
        // the exact half, so the loop below also tries the next float on either side.
        const float half = static_cast<float>((std::floor(std::pow(10.0, magnitude(random))) + 0.5) / scale);
        for (float value : {patterned, half, std::nextafter(half, 0.0f), std::nextafter(half, 1e30f), -half}) {
            const std::string expected(FloatToStrF(value, 0, d, kFixedLocaleKind).View());
            // Stops at the first mismatch instead of reporting thousands; hexfloat prints the
            // float exactly, so the failing value can be typed back in.
            ASSERT_EQ(Float(value, d), expected) << std::hexfloat << value << " decimals " << d;
        }
    }
}

TEST_F(CNMEAFieldNumbers, IntegersPadToTheWidthWithTheSignCounted)
{
    EXPECT_EQ(Int(7, 3), "007");
    // The minus sign takes one of the three places, which leaves two for the digits.
    EXPECT_EQ(Int(-5, 3), "-05");
    EXPECT_EQ(Int(1234, 2), "1234");
    EXPECT_EQ(Int(0, 0), "0");
    // The smallest int32_t is written as a subtraction because the literal 2147483648 does not fit
    // an int; its wider type would break the deduction of the list's element type.
    for (int32_t value : {0, 1, -1, 9, 10, -10, 99, 100, 2147483647, -2147483647 - 1}) {
        for (int32_t width = -1; width <= 12; ++width) {
            SCOPED_TRACE(testing::Message() << value << " width " << width);
            EXPECT_EQ(Int(value, width), IntToStrMinDigits(value, width).View());
        }
    }
}

// Texts longer than the writers' stack buffer (the largest floats with many
// decimals, a wide zero padding) are written whole, as the general
// conversions write them, never cut.
TEST_F(CNMEAFieldNumbers, LongTextsAreWrittenWhole)
{
    // 3.0e38 has 39 digits before the point, so 30 decimals make 39 + 1 + 30 = 70 characters, and
    // 71 with the minus sign.
    for (int32_t decimals : {2, 9, 12, 30}) {
        SCOPED_TRACE(decimals);
        EXPECT_EQ(Float(3.0e38F, decimals), FloatToStrF(3.0e38F, 0, decimals, kFixedLocaleKind).View());
        EXPECT_EQ(Float(-3.0e38F, decimals), FloatToStrF(-3.0e38F, 0, decimals, kFixedLocaleKind).View());
    }
    for (int32_t width : {63, 64, 65, 100}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(Int(-5, width), IntToStrMinDigits(-5, width).View());
    }
}

TEST_F(CNMEAFieldNumbers, CoordinatesCarryMinutesAndKeepTheirLetters)
{
    // 59.99996 minutes round to 60.000 at three decimals, which must not be written as 5260.000:
    // the minutes go back to zero and the degrees rise to 53.
    EXPECT_EQ(Latitude(52 + 59.99996 / 60, 3), "5300.000,N");
    EXPECT_EQ(Latitude(52 + 59.99996 / 60, 0), "5300,N");
    EXPECT_EQ(Latitude(-(8 + 5.5 / 60), 2), "0805.50,S");
    EXPECT_EQ(Latitude(0.0, 4), "0000.0000,N");
    EXPECT_EQ(Latitude(-0.0, 4), "0000.0000,N");
    EXPECT_EQ(Longitude(-(4 + 53.25 / 60), 4), "00453.2500,W");
    EXPECT_EQ(Longitude(179 + 59.99999 / 60, 3), "18000.000,W");   // the date line is west
    EXPECT_EQ(Longitude(-180.0, 1), "18000.0,W");
    EXPECT_EQ(Longitude(190.0, 1), "17000.0,W");                    // wrapped
}

TEST_F(CNMEAFieldNumbers, CoordinatesMatchTheGeneralConversion)
{
    std::mt19937 random(4917);
    // The range goes past a full turn (about 6.283 rad) in both directions, so wrapping is
    // compared too, for latitudes as well as longitudes.
    std::uniform_real_distribution<double> radians(-7.0, 7.0);
    std::uniform_int_distribution<int32_t> wholeDegrees(-180, 180);
    std::uniform_int_distribution<int32_t> decimals(-1, 10);
    for (int32_t i = 0; i < 20000; ++i) {
        const int32_t d = decimals(random);
        // For degrees from zero up, the minutes lie 1e-8 below 60: up to seven decimals they round
        // up and carry into the degrees, from eight on they stay 59.99999999. For negative whole
        // degrees the sum lands just beyond the next whole degree towards zero, with minutes close
        // to 0.
        const double nearCarry = (wholeDegrees(random) + 59.99999999 / 60) * kRadPerDeg;
        for (double value : {radians(random), nearCarry, -nearCarry}) {
            m_fields.SetLatitude(0, value, d, true);
            std::string latitude = std::string(m_fields.View(0)) + "," + std::string(m_fields.View(1));
            ASSERT_EQ(latitude, ReferenceCoordinate(value, d, 2, 'N', 'S')) << value << " decimals " << d;
            m_fields.SetLongitude(0, value, d, true);
            std::string longitude = std::string(m_fields.View(0)) + "," + std::string(m_fields.View(1));
            ASSERT_EQ(longitude, ReferenceCoordinate(value, d, 3, 'E', 'W')) << value << " decimals " << d;
        }
    }
    // NaN has no meaningful coordinate text, so only agreement with the general conversion is
    // asked for.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    m_fields.SetLatitude(0, nan, 2, true);
    EXPECT_EQ(std::string(m_fields.View(0)) + "," + std::string(m_fields.View(1)),
              ReferenceCoordinate(nan, 2, 2, 'N', 'S'));
}

} // namespace
