// The containers: the growth rule, sorted insertion by binary search,
// duplicates, ownership and the order in which owned items are deleted.
#include "QvLibC/Base/QvIntArray.h"
#include "QvLibC/Base/QvKeyValueList.h"
#include "QvLibC/Base/QvPtrArray.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Base/QvStringList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises the pointer, integer, string and key-value containers through their public methods.
// Capacity is watched while items are added, and sorted lists are checked through the index an
// item gets. Ownership is made visible by Item, whose destructor writes its key to a vector, so a
// test can compare both which items were deleted and in what order. Such a vector has to outlive
// the items that point to it.
TEST(GrowthRule, CapacitiesFromEmpty)
{
    // The steps are +4 up to 8, +16 from 12 to 60, and then a quarter of the capacity rounded
    // down: 76 + 19 = 95 and 95 + 23 = 118.
    const std::vector<int32_t> expected = {4, 8, 12, 28, 44, 60, 76, 95, 118};
    std::vector<int32_t> seen;
    CPtrArray array;
    int payload = 0;
    while (seen.size() < expected.size()) {
        array.Add(&payload);
        if (seen.empty() || seen.back() != array.Capacity()) seen.push_back(array.Capacity());
    }
    EXPECT_EQ(seen, expected);
}

TEST(CPtrArray, ThirteenItemsPassThroughFourCapacities)
{
    CPtrArray array;
    std::vector<int32_t> capacities;
    int payload[13] = {};
    for (int& item : payload) {
        array.Add(&item);
        if (capacities.empty() || capacities.back() != array.Capacity()) capacities.push_back(array.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28}));
    EXPECT_EQ(array.Count(), 13);
    EXPECT_EQ(array[12], &payload[12]);
    // Capacity limits the count: shrinking below the 13 items in use cuts the array to the first
    // five.
    array.SetCapacity(5);
    EXPECT_EQ(array.Count(), 5);
    array.SetCapacity(0);
    EXPECT_EQ(array.Count(), 0);
}

TEST(CIntArray, FreeReleasesEverything)
{
    CIntArray ports;
    for (uint32_t port : {1u, 3u, 10u}) ports.Add(port);
    EXPECT_EQ(ports[2], 10u);
    ports.Free();
    EXPECT_EQ(ports.Count(), 0);
    EXPECT_EQ(ports.Capacity(), 0);
}

// An item that records the order in which it is deleted.
class Item : public CObject {
public:
    Item(int key, std::vector<int>* deleted) : m_key(key), m_deleted(deleted) {}
    // Tests that don't look at deletions pass null for the vector.
    ~Item() override { if (m_deleted) m_deleted->push_back(m_key); }
    int Key() const { return m_key; }

private:
    int m_key;
    std::vector<int>* m_deleted;
};

// The untyped key must point to an Item, because it is cast without a check. Only the sign of the
// result and zero matter for the order, and the keys must be small enough for the difference not
// to overflow.
int32_t CompareItem(const Item* item, const void* key)
{
    return item->Key() - static_cast<const Item*>(key)->Key();
}

using CItemList = CPtrList<Item>;

std::vector<int> Keys(const CItemList& list)
{
    std::vector<int> keys;
    for (const Item* item : list) keys.push_back(item->Key());
    return keys;
}

TEST(CPtrList, SortedWithoutDuplicatesRefusesAnEqualItem)
{
    CItemList list(ListOrder::Sorted, &CompareItem, 1, ListOwnership::Owns, ListDuplicates::Refuse);
    for (int key : {5, 1, 3}) EXPECT_GE(list.Add(new Item(key, nullptr)), 0);
    // On the stack on purpose: a refused item stays with the caller, so the owning list must not
    // delete it, neither in Add nor in its destructor.
    Item duplicate(3, nullptr);
    EXPECT_EQ(list.Add(&duplicate), -1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(Keys(list), (std::vector<int>{1, 3, 5}));
}

TEST(CPtrList, EqualItemGoesBeforeTheOneTheSearchMet)
{
    CItemList list(ListOrder::Sorted, &CompareItem, 1, ListOwnership::Owns, ListDuplicates::Allow);
    Item* first = new Item(3, nullptr);
    list.Add(new Item(1, nullptr));
    list.Add(first);
    list.Add(new Item(5, nullptr));
    Item* second = new Item(3, nullptr);
    // With 1, 3, 5 in the list the search meets the old 3 at index 1. The new item takes that
    // index and moves the old one to 2, so equal items don't keep the order in which they were
    // added.
    const int32_t index = list.Add(second);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(list[1], second);
    EXPECT_EQ(list[2], first);
}

TEST(CPtrList, DescendingDirection)
{
    // The direction -1 turns the comparison around, so the same CompareItem serves both orders.
    CItemList list(ListOrder::Sorted, &CompareItem, -1, ListOwnership::Owns, ListDuplicates::Allow);
    for (int key : {2, 9, 4, 7}) list.Add(new Item(key, nullptr));
    EXPECT_EQ(Keys(list), (std::vector<int>{9, 7, 4, 2}));
}

TEST(CPtrList, FindReportsInsertionPoints)
{
    CItemList list(ListOrder::Sorted, &CompareItem, 1, ListOwnership::Owns, ListDuplicates::Refuse);
    int32_t position = -1;
    Item key(4, nullptr);
    EXPECT_FALSE(list.Find(&key, position));
    EXPECT_EQ(position, 0);
    for (int k : {2, 4, 6}) list.Add(new Item(k, nullptr));
    struct Row { int key; bool found; int32_t position; };
    // On a match the position is the item's index, otherwise the index where the key would have to
    // be inserted. For 2, 4, 6 the key 5 gives 2, and 9 gives 3, which equals the count and means
    // the end.
    for (const Row& row : {Row{4, true, 1}, Row{1, false, 0}, Row{5, false, 2}, Row{9, false, 3}}) {
        Item probe(row.key, nullptr);
        EXPECT_EQ(list.Find(&probe, position), row.found) << row.key;
        EXPECT_EQ(position, row.position) << row.key;
    }
}

TEST(CPtrList, ShrinkingAnOwningListDeletesTheDroppedItemsLastFirst)
{
    std::vector<int> deleted;
    {
        CItemList list(ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow);
        for (int key = 0; key < 6; ++key) list.Add(new Item(key, &deleted));
        list.SetCount(list.Count() + 1);       // a null slot, skipped when dropped
        // Slots 6 down to 3 are dropped. Slot 6 is the null one, so the recorded keys are 5, 4, 3.
        list.SetCapacity(3);
        EXPECT_EQ(deleted, (std::vector<int>{5, 4, 3}));
        EXPECT_EQ(list.Count(), 3);
        // Cleared so that the check after the block sees only what the list's destructor deletes.
        deleted.clear();
    }
    EXPECT_EQ(deleted, (std::vector<int>{2, 1, 0}));
}

// A negative count or capacity (a count computed from bad data) empties an
// owning list like 0 does, instead of dropping slots before the array.
TEST(CPtrList, NegativeCountOrCapacityEmptiesTheList)
{
    std::vector<int> deleted;
    CItemList list(ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow);
    for (int key = 0; key < 3; ++key) list.Add(new Item(key, &deleted));
    list.SetCount(-1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(deleted, (std::vector<int>{2, 1, 0}));
    // The emptied list must still be usable. This item is then deleted by the negative capacity,
    // which also releases the storage.
    list.Add(new Item(3, &deleted));
    list.SetCapacity(-5);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(deleted, (std::vector<int>{2, 1, 0, 3}));
}

TEST(CPtrList, BorrowingListDeletesNothing)
{
    std::vector<int> deleted;
    Item a(1, &deleted);
    {
        // A list built without arguments borrows its items. The second Add leaves the item in the
        // list when it is destroyed, which covers the destructor as well as Extract.
        CItemList list;
        list.Add(&a);
        EXPECT_EQ(list.Extract(0), &a);
        list.Add(&a);
    }
    // Checked while the item is still alive, since its own destructor will add an entry to the
    // vector.
    EXPECT_TRUE(deleted.empty());
}

TEST(CStringList, SetCountAddsEmptyEntriesAndFreesDroppedOnes)
{
    CStringList list(ObjectOwnership::Owns);
    list.SetCount(3);
    ASSERT_EQ(list.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(list.String(i).IsEmpty());
        EXPECT_EQ(list.Object(i), nullptr);
    }
    list.SetObject(1, CHeap::Alloc(GlobalHeap, 16));   // freed by the list: LeakSanitizer checks
    list.SetCount(0);
    EXPECT_EQ(list.Count(), 0);
}

TEST(CStringList, MemorySize)
{
    CStringList list;
    list.Grow();                                // 4 entries allocated, none used
    // 4 entries at 8 bytes each. Unused entries count too, because the size follows the capacity.
    EXPECT_EQ(list.GetMemorySize(false), 32);
    EXPECT_EQ(list.GetMemorySize(true), 56);
    list.AddText("abcdef", 3, nullptr);         // "abc"
    // The length 3 cuts the text to "abc". It adds 12 fixed bytes and 4 for the characters with
    // their terminator.
    EXPECT_EQ(list.GetMemorySize(false), 32 + 12 + 4);
    list.String(0).WideText();
    // Asking for the wide text enlarges the string: its text part goes from 4 to 12 bytes, while
    // the narrow text still reads the same.
    EXPECT_EQ(list.GetMemorySize(false), 32 + 12 + 3 * 4);
    EXPECT_EQ(list.String(0), "abc");
}

TEST(CKeyValueList, SetCountAboveLeavesNullRecordsAndRefusedRecordsDoNotLeak)
{
    CKeyValueList links(ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow);
    CKeyValueRecord* record = links.Add(7, "name", "value");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value, "value");
    links.SetCount(4);
    EXPECT_EQ(links.Count(), 4);
    EXPECT_EQ(links[3], nullptr);
    // Deletes the one real record and has to step over the three null ones. The record pointer
    // from above is invalid from here on.
    links.SetCount(0);

    auto compareKeys = [](const CKeyValueRecord* item, const void* key) -> int32_t {
        return item->key - static_cast<const CKeyValueRecord*>(key)->key;
    };
    CKeyValueList sorted(ListOrder::Sorted, compareKeys, 1, ListOwnership::Owns, ListDuplicates::Refuse);
    EXPECT_NE(sorted.Add(1, "a", "b"), nullptr);
    // Add builds the record itself, so after a refusal the caller gets only null and can't free
    // anything. Releasing the record is up to the list.
    EXPECT_EQ(sorted.Add(1, "c", "d"), nullptr);
    EXPECT_EQ(sorted.Count(), 1);
}

} // namespace
