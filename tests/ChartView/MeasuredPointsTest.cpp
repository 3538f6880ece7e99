// CMeasuredPoints: every point gets an id no other point of the list has
// had, also one that the allocator places where a removed point lay.
#include "QvLibC/ChartView/QvMeasuredPoints.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Both tests drive a list through additions and removals and check it from two sides, by index
// through List and by id through Find and IdOf. A removal shifts the indexes of later points but
// must leave their ids alone.
TEST(MeasuredPoints, APointAddedAfterARemovalNeverGetsAnOldId)
{
    CMeasuredPoints points;
    // Outlives Clear, so an id handed out again in a later round fails its insertion here.
    std::set<uint64_t> seen;
    for (int round = 0; round < 3; ++round) {
        const uint64_t first = points.Add({0.1 * round, 0.2});
        const uint64_t second = points.Add({0.3, 0.4 * round});
        // Zero has to stay unused, since IdOf answers it for a null point.
        EXPECT_NE(first, 0u);
        EXPECT_TRUE(seen.insert(first).second);
        EXPECT_TRUE(seen.insert(second).second);
        EXPECT_EQ(points.Find(second), points.List()[1]);
        EXPECT_EQ(points.IdOf(points.List()[0]), first);
        points.Remove(0);
        EXPECT_EQ(points.Find(first), nullptr);
        EXPECT_EQ(points.IdOf(points.List()[0]), second);
        points.Clear();
        EXPECT_EQ(points.Find(second), nullptr);
        EXPECT_EQ(points.Count(), 0);
    }
    EXPECT_EQ(points.Find(0), nullptr);
    EXPECT_EQ(points.IdOf(nullptr), 0u);
}

TEST(MeasuredPoints, RemovingKeepsTheOrderAndTheIdsOfTheOthers)
{
    CMeasuredPoints points;
    const uint64_t a = points.Add({0.0, 0.1});
    const uint64_t b = points.Add({0.0, 0.2});
    const uint64_t c = points.Add({0.0, 0.3});
    points.Remove(1);
    // Stops the test here on a wrong count, before the indexing below.
    ASSERT_EQ(points.Count(), 2);
    EXPECT_EQ(points[0].longitude, 0.1);
    EXPECT_EQ(points[1].longitude, 0.3);
    EXPECT_EQ(points.Find(a), points.List()[0]);
    EXPECT_EQ(points.Find(b), nullptr);
    // The third point moves from index 2 to 1, and its old id still finds it.
    EXPECT_EQ(points.Find(c), points.List()[1]);
}

} // namespace
