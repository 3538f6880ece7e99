// QvGrowableArray.h: the growable array behind CPtrArray and CIntArray, and
// the library's growth rule that every container follows.
//
// Growth rule: from capacity c the next capacity is c + 4 while c <= 8,
// c + 16 while c <= 64 and c + c / 4 above, so from empty: 4, 8, 12, 28, 44,
// 60, 76, 95, 118, ... Small lists stay tight, large ones grow by a quarter.
#pragma once

#include "QvLibC/Base/QvHeap.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

constexpr int32_t NextCapacity(int32_t capacity)
{
    if (capacity <= 8) return capacity + 4;
    if (capacity <= 64) return capacity + 16;
    return capacity + capacity / 4;
}

// Resizes a heap array of `T` to `n` elements (n = 0 frees it and gives null).
// Elements must be trivially copyable: they move with the block.
template <typename T>
T* ResizeHeapArray(T* items, int32_t n)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (n > std::numeric_limits<int32_t>::max() / static_cast<int32_t>(sizeof(T))) throw std::bad_alloc();
    return static_cast<T*>(ReAllocOrThrow(items, n * static_cast<int32_t>(sizeof(T))));
}

// A growable array of trivially copyable items on the private heap. It owns
// the item array only, never what pointer items point at. Slots beyond the
// count are uninitialised. Index access is not checked: 0..Count()-1 is the
// caller's responsibility.
template <typename T>
class CGrowableArray {
public:
    CGrowableArray() = default;
    CGrowableArray(const CGrowableArray&) = delete;
    CGrowableArray& operator=(const CGrowableArray&) = delete;
    ~CGrowableArray() { SetCapacity(0); }

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    T& operator[](int32_t index) { return m_items[index]; }
    const T& operator[](int32_t index) const { return m_items[index]; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }

    // n below the count cuts the count to n; n = 0 releases the array.
    void SetCapacity(int32_t n)
    {
        if (n == m_capacity) return;
        m_items = ResizeHeapArray(m_items, n);
        m_capacity = n;
        if (m_count > n) m_count = n;
    }

    void Grow() { SetCapacity(NextCapacity(m_capacity)); }

    // Appends and returns the new item's index.
    int32_t Add(T item)
    {
        if (m_count == m_capacity) Grow();
        m_items[m_count] = item;
        return m_count++;
    }

    // Removes item `index` (0..Count()-1), moving the later ones down; the
    // storage stays.
    void RemoveAt(int32_t index)
    {
        std::memmove(m_items + index, m_items + index + 1, static_cast<std::size_t>(m_count - index - 1) * sizeof(T));
        --m_count;
    }

protected:
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    T* m_items = nullptr;
};
