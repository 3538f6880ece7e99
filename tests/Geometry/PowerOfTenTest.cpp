// PowerOfTen against the quotients of decimal literals, computed by Python
// (A[n % 32] / B[n / 32] with A = 1e0 .. 1e31, B = 1e0, 1e-32 .. 1e-288, 0).
#include "QvLibC/Geometry/QvPowerOfTen.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Compares PowerOfTen exactly with tabled results, rounding errors included, from ordinary
// exponents to the int32_t limits. Too large an exponent must give infinity and too small a one 0.
TEST(PowerOfTen, TableQuotients)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Row { const char* name; int32_t n; double expected; };
    // For 309 = 9 * 32 + 21 the quotient 1e21 / 1e-288 overflows; 320 selects the 0 divisor and
    // reaches infinity that way. The smallest int32_t has no positive counterpart, so it cannot
    // simply be negated.
    const Row rows[] = {
        {"zero", 0, 1.0},
        {"five", 5, 100000.0},
        {"minus_three", -3, 0.001},
        {"largest_exact", 22, 1e22},
        {"thirty_one", 31, 1e31},
        {"thirty_two_one_ulp_low", 32, 9.999999999999999e31},
        {"hundred", 100, 1e100},
        {"minus_hundred", -100, 9.999999999999999e-101},
        {"minus_twenty_three", -23, 1.0000000000000001e-23},
        {"three_hundred_eight", 308, 1e308},
        {"overflow_from_309", 309, kInf},
        {"zero_table_entry_from_320", 320, kInf},
        {"largest_tabled", 511, kInf},
        {"beyond_table", 512, kInf},
        {"int_max", std::numeric_limits<int32_t>::max(), kInf},
        {"minus_308", -308, 1e-308},
        {"subnormal", -319, 1e-319},
        {"zero_from_minus_320", -320, 0.0},
        {"minus_511", -511, 0.0},
        {"below_table", -512, 0.0},
        {"int_min", std::numeric_limits<int32_t>::min(), 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PowerOfTen(row.n), row.expected);
    }
    // The quotient 1 / 1e-32 lands one double below 1e32.
    EXPECT_EQ(PowerOfTen(32), std::nextafter(1e32, 0.0));
}

} // namespace
