// Checked conversions of doubles to integers: the range edges are exact
// doubles, so each row sits right at or just past an edge.
#include "QvLibC/Geometry/QvDoubleToInteger.h"
#include "tests/Geometry/NonFiniteValues.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {


// Runs a table of doubles through a Try conversion, which reports whether the value fits, and a
// Saturating one, which answers with the nearer limit. A refused value must leave 0 in out, and
// NaN, having no nearer limit, must saturate to 0. Because out starts at 12345, a conversion that
// returns without writing it fails the row.
TEST(DoubleToInteger, Int32)
{
    struct Row { const char* name; double value; bool fits; int32_t expected; int32_t saturated; };
    // The fraction is dropped before the limit counts, so the accepted range is the open interval
    // from -2147483649 to 2147483648: -2147483648.5 becomes -2147483648 and fits.
    const Row rows[] = {
        {"zero", 0.0, true, 0, 0},
        {"truncates_toward_zero", 2.9, true, 2, 2},
        {"truncates_negative_toward_zero", -2.9, true, -2, -2},
        {"largest", 2147483647.0, true, 2147483647, 2147483647},
        {"largest_plus_fraction", 2147483647.75, true, 2147483647, 2147483647},
        {"two_pow_31", 2147483648.0, false, 0, 2147483647},
        {"smallest", -2147483648.0, true, -2147483647 - 1, -2147483647 - 1},
        {"smallest_minus_fraction", -2147483648.5, true, -2147483647 - 1, -2147483647 - 1},
        {"below_smallest", -2147483649.0, false, 0, -2147483647 - 1},
        {"huge", 1e300, false, 0, 2147483647},
        {"minus_infinity", -kInf, false, 0, -2147483647 - 1},
        {"nan", kNaN, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t out = 12345;
        EXPECT_EQ(TryDoubleToInt32(out, row.value), row.fits);
        EXPECT_EQ(out, row.expected);
        EXPECT_EQ(SaturatingDoubleToInt32(row.value), row.saturated);
    }
}

TEST(DoubleToInteger, Int64)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Row { const char* name; double value; bool fits; int64_t expected; int64_t saturated; };
    // Just below 2^63 doubles are 1024 apart, so the largest one that fits is 2^63 - 1024 =
    // 9223372036854774784, and kMax itself has no double. Fractions cannot occur at these edges,
    // and nextafter supplies the neighbouring values.
    const Row rows[] = {
        {"truncates", -7.5, true, -7, -7},
        {"beyond_int32", 1e12, true, 1000000000000, 1000000000000},
        {"largest_double_below_2_pow_63", std::nextafter(9223372036854775808.0, 0.0), true,
         9223372036854774784, 9223372036854774784},
        {"two_pow_63", 9223372036854775808.0, false, 0, kMax},
        {"minus_two_pow_63", -9223372036854775808.0, true, kMin, kMin},
        {"below_minus_two_pow_63", std::nextafter(-9223372036854775808.0, -kInf), false, 0, kMin},
        {"infinity", kInf, false, 0, kMax},
        {"nan", kNaN, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int64_t out = 12345;
        EXPECT_EQ(TryDoubleToInt64(out, row.value), row.fits);
        EXPECT_EQ(out, row.expected);
        EXPECT_EQ(SaturatingDoubleToInt64(row.value), row.saturated);
    }
}

} // namespace
