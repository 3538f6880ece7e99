/*
 * Checks how the point array keeps count and capacity apart: a count beyond the capacity raises
 * the capacity to exactly that count, a capacity below the count cuts the count, and points gained
 * by a larger count are zero.
 */
#include "QvLibC/ChartView/QvPointArray.h"

#include <gtest/gtest.h>

TEST(CPointArray, CountAndCapacityFollowTheirOwnRules)
{
    CPointArray points;
    points.SetCapacity(4);
    EXPECT_EQ(points.Count(), 0);
    EXPECT_EQ(points.Capacity(), 4);

    points.SetCount(3);
    EXPECT_EQ(points.Capacity(), 4);
    points[0] = {1.0, 2.0};
    points[2] = {5.0, 6.0};

    points.SetCount(6);   // grows the capacity to exactly 6; new points are (0, 0)
    EXPECT_EQ(points.Capacity(), 6);
    EXPECT_EQ(points[0].x, 1.0);
    EXPECT_EQ(points[2].y, 6.0);
    for (int32_t i = 3; i < 6; ++i) EXPECT_TRUE(points[i].x == 0.0 && points[i].y == 0.0) << i;

    points.SetCount(1);
    points.SetCount(3);   // the dropped points come back as (0, 0)
    EXPECT_EQ(points[2].x, 0.0);

    // The points below the new capacity survive the cut, as the first point's y of 2.0 shows.
    points.SetCapacity(2);   // cuts the count
    EXPECT_EQ(points.Count(), 2);
    EXPECT_EQ(points[0].y, 2.0);

    points.Free();
    EXPECT_EQ(points.Count(), 0);
    EXPECT_EQ(points.Capacity(), 0);
    EXPECT_EQ(points.Items(), nullptr);
}

TEST(CPointArray, AssignCopiesThePoints)
{
    CPointArray source;
    source.SetCount(7);
    // The negated y tells the two coordinates apart, so a copy that swapped them would fail.
    for (int32_t i = 0; i < 7; ++i) source[i] = {double(i), -double(i)};
    CPointArray copy;
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 7);
    EXPECT_EQ(copy[6].x, 6.0);
    EXPECT_EQ(copy[6].y, -6.0);
}
