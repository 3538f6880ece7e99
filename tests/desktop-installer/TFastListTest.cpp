/*
 * Checks a list that stores pointers to its caller's items and not copies, first by its growth and
 * then by removal. Two helper functions manage a list held in a unique_ptr, so that it exists only
 * while it has items.
 */
#include "desktop-installer/Installer/TFastList.h"

#include <gtest/gtest.h>

#include <vector>

using setup::TFastList;

TEST(TFastList, CapacitiesFromEmpty)
{
    TFastList<int> list;
    int item = 0;
    std::vector<int32_t> capacities;
    // The same address is added each time, so duplicates are allowed.
    for (int i = 0; i < 95; ++i) {
        const int32_t before = list.Capacity();
        EXPECT_EQ(list.Add(&item), i);
        if (list.Capacity() != before) capacities.push_back(list.Capacity());
    }
    // Growth is by 4 up to 12, then by 16 up to 76, then by a quarter: 76 + 19 = 95. The 95 items
    // just fill the last size.
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95}));
}

TEST(TFastList, DeleteSetCountAndClear)
{
    TFastList<int> list;
    int items[4] = {10, 11, 12, 13};
    for (int& item : items) list.Add(&item);
    list.Delete(1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1), &items[2]);
    EXPECT_EQ(list.Item(2), &items[3]);
    // The count goes beyond the capacity of 4, which becomes exactly 6; the new places are null.
    list.SetCount(6);
    EXPECT_EQ(list.Capacity(), 6);
    EXPECT_EQ(list.Item(0), &items[0]);
    EXPECT_EQ(list.Item(5), nullptr);
    EXPECT_THROW(list.Item(6), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(TFastList, FastListAddAndDeleteOwnTheListLifetime)
{
    std::unique_ptr<TFastList<int>> list;
    int a = 1, b = 2;
    setup::FastListDelete(list, 0);         // no list: nothing happens
    setup::FastListAdd(list, &a);
    setup::FastListAdd(list, &b);
    ASSERT_TRUE(list);
    setup::FastListDelete(list, 0);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Item(0), &b);
    // Removing the last item releases the list itself and leaves the pointer empty.
    setup::FastListDelete(list, 0);
    EXPECT_FALSE(list);
}
