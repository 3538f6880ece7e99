// CScreenItemArrayTest.cpp: the AIS layer's growable array of screen items:
// its growth steps, count changes and release.
#include "QvLibC/ChartView/QvScreenItemArray.h"

#include <gtest/gtest.h>

TEST(CScreenItemArray, StartsWithRoomForOneHundredAndTheHundredFirstRecordGrowsItToOneHundredTwentyFive)
{
    CScreenItemArray items;
    EXPECT_EQ(items.Capacity(), 100);
    EXPECT_EQ(items.Count(), 0);
    for (int32_t i = 0; i < 100; ++i) items.Append({i, -i, uint32_t(1000 + i)});
    EXPECT_EQ(items.Capacity(), 100);
    items.Append({7, 8, 244000000});
    EXPECT_EQ(items.Capacity(), 125);
    EXPECT_EQ(items.Count(), 101);
    EXPECT_EQ(items[99].identifier, 1099u);
    EXPECT_EQ(items[100].x, 7);
    EXPECT_EQ(items[100].identifier, 244000000u);
    EXPECT_EQ(items[124].identifier, 0u);   // gained by the growth: zero
}

TEST(CScreenItemArray, GrowthStepsFollowTheLibraryRule)
{
    struct Row {
        const char* name;
        int32_t from;
        int32_t to;
    };
    const Row rows[] = {{"empty", 0, 4},       {"below nine", 8, 12},    {"nine", 9, 25},
                        {"sixty-four", 64, 80}, {"sixty-five", 65, 81}, {"hundred", 100, 125}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScreenItemArray items;
        items.SetCapacity(row.from);
        items.Grow();
        EXPECT_EQ(items.Capacity(), row.to);
    }
}

TEST(CScreenItemArray, CountChangesCutOrZeroRecordsAndFreeReleasesEverything)
{
    CScreenItemArray items;
    for (int32_t i = 0; i < 10; ++i) items.Append({i, i, uint32_t(i + 1)});
    items.SetCapacity(4);                  // below the count: the count follows
    EXPECT_EQ(items.Capacity(), 4);
    EXPECT_EQ(items.Count(), 4);
    EXPECT_EQ(items[3].identifier, 4u);

    items.SetCount(2);
    items.SetCount(3);                     // the record between is zeroed again
    EXPECT_EQ(items[2].identifier, 0u);
    EXPECT_EQ(items[2].x, 0);

    items.SetCount(9);                     // beyond the capacity: the capacity follows
    EXPECT_EQ(items.Capacity(), 9);
    EXPECT_EQ(items.Count(), 9);
    EXPECT_EQ(items[8].identifier, 0u);

    items.Free();
    EXPECT_EQ(items.Capacity(), 0);
    EXPECT_EQ(items.Count(), 0);
    items.Append({1, 2, 3});               // a freed array grows from nothing
    EXPECT_EQ(items.Capacity(), 4);
    EXPECT_EQ(items[0].identifier, 3u);
}
