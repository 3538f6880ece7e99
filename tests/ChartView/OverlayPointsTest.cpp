/*
 * Checks with a table how fractional points become whole pixels, including ties, overflow and NaN,
 * and that points add by coordinate.
 */
#include "QvLibC/ChartView/QvOverlayPoints.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct RoundPointRow {
    const char* name;
    CPoint2D in;
    CPoint2I out;
};

constexpr double kOverlayPointsNaN = std::numeric_limits<double>::quiet_NaN();

// Ties go towards positive infinity, not away from zero: 2.5 gives 3, but -2.5 gives -2.
const RoundPointRow kRoundPointRows[] = {
    {"centres_stay", {3.0, -7.0}, {3, -7}},
    {"half_rounds_up", {2.5, -2.5}, {3, -2}},
    {"left_edge_of_the_view", {-0.5, -0.5}, {0, 0}},
    {"just_left_of_the_view", {-0.5000001, -0.51}, {-1, -1}},
    {"far_off_screen_saturates", {1e12, -1e12}, {INT32_MAX, INT32_MIN}},
    {"nan_gives_zero", {kOverlayPointsNaN, 4.49}, {0, 4}},
};

} // namespace

TEST(OverlayPoints, RoundPointTakesTheNearestPixelCentre)
{
    for (const RoundPointRow& row : kRoundPointRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RoundPoint(row.in), row.out);
    }
}

TEST(OverlayPoints, AddPointsAddsEachCoordinate)
{
    // These values and their sums are exact in binary, so no tolerance is needed.
    const CPoint2D sum = AddPoints({1.25, -3.0}, {-0.25, 10.5});
    EXPECT_EQ(sum.x, 1.0);
    EXPECT_EQ(sum.y, 7.5);
}
