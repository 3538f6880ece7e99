// QvPtrList.h: the library's list of pointers to T, optionally sorted (found
// by binary search), optionally owning its items, optionally refusing
// duplicates.
//
// A sorted list stays sorted only while every insertion goes through Add.
// compare(item, key) is negative when the item sorts before the key, 0 when
// equal, positive after; `direction` (+1 ascending, -1 descending) multiplies
// every result. An owning list deletes the items it drops through `Deleter`
// (by default `delete`, i.e. the item's virtual destructor), last first.
#pragma once

#include "QvLibC/Base/QvGrowableArray.h"
#include "QvLibC/Base/QvHeap.h"

#include <cstdint>
#include <cstring>

// Deletes an item through its virtual destructor.
struct CObjectDeleter {
    template <typename T>
    void operator()(T* item) const { delete item; }
};

// Frees an item that is a plain memory block of the private heap.
struct CMemFreeDeleter {
    void operator()(void* item) const { MemFree(item); }
};

enum class ListOrder { Unsorted, Sorted };
enum class ListOwnership { Borrows, Owns };
enum class ListDuplicates { Refuse, Allow };

template <typename T, typename Deleter = CObjectDeleter>
class CPtrList {
public:
    using CompareFunction = int32_t (*)(const T* item, const void* key);

    CPtrList() = default;
    CPtrList(ListOrder order, CompareFunction compare, int32_t direction, ListOwnership ownership,
             ListDuplicates duplicates)
        : m_compare(compare), m_direction(direction), m_ownsItems(ownership == ListOwnership::Owns),
          m_allowDuplicates(duplicates == ListDuplicates::Allow), m_sorted(order == ListOrder::Sorted)
    {
    }
    CPtrList(const CPtrList&) = delete;
    CPtrList& operator=(const CPtrList&) = delete;
    ~CPtrList() { SetCapacity(0); }

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    T* operator[](int32_t index) const { return m_items[index]; }
    T* const* begin() const { return m_items; }
    T* const* end() const { return m_items + m_count; }
    bool OwnsItems() const { return m_ownsItems; }

    // The index where the item was stored, or -1 when a sorted list without
    // duplicates already holds an equal item (nothing is stored then; the
    // caller still owns the item). For an equal key the new item goes before
    // the equal item the search met.
    int32_t Add(T* item)
    {
        int32_t position = m_count;
        if (m_sorted) {
            if (Find(item, position) && !m_allowDuplicates) return -1;
        }
        if (m_count == m_capacity) Grow();
        std::memmove(m_items + position + 1, m_items + position,
                     static_cast<std::size_t>(m_count - position) * sizeof(T*));
        m_items[position] = item;
        ++m_count;
        return position;
    }

    // Binary search; true with the index of an equal item, else false with
    // the insertion point.
    bool Find(const void* key, int32_t& position) const
    {
        int32_t low = 0;
        int32_t high = m_count - 1;
        while (low <= high) {
            const int32_t mid = (low + high) >> 1;
            const int32_t r = m_compare(m_items[mid], key) * m_direction;
            if (r < 0) low = mid + 1;
            else if (r > 0) high = mid - 1;
            else { position = mid; return true; }
        }
        position = low;
        return false;
    }

    // Index of this very pointer (not of an equal item), or -1.
    int32_t IndexOf(const T* item) const
    {
        for (int32_t i = 0; i < m_count; ++i)
            if (m_items[i] == item) return i;
        return -1;
    }

    // Takes the item out of the list without deleting it; the caller owns it.
    T* Extract(int32_t index)
    {
        T* item = m_items[index];
        std::memmove(m_items + index, m_items + index + 1,
                     static_cast<std::size_t>(m_count - index - 1) * sizeof(T*));
        --m_count;
        return item;
    }

    // Below the count an owning list deletes the dropped items, last first
    // (null items are skipped). n = 0 (or below) releases the array.
    void SetCapacity(int32_t n)
    {
        if (n < 0) n = 0;
        if (n == m_capacity) return;
        DropFrom(n);
        m_items = ResizeHeapArray(m_items, n);
        m_capacity = n;
    }

    void Grow() { SetCapacity(NextCapacity(m_capacity)); }

    // Count n (below 0: 0): new slots are null; dropped items are deleted
    // when owned.
    void SetCount(int32_t n)
    {
        if (n < 0) n = 0;
        if (n == m_count) return;
        if (n > m_capacity) SetCapacity(n);
        for (int32_t i = m_count; i < n; ++i) m_items[i] = nullptr;
        DropFrom(n);
        m_count = n;
    }

private:
    void DropFrom(int32_t n)
    {
        while (m_count > n) {
            T* item = m_items[--m_count];
            if (m_ownsItems && item != nullptr) Deleter()(item);
        }
    }

    int32_t m_capacity = 0;
    CompareFunction m_compare = nullptr;
    int32_t m_direction = 1;
    int32_t m_count = 0;
    bool m_ownsItems = false;
    bool m_allowDuplicates = true;
    bool m_sorted = false;
    T** m_items = nullptr;
};
