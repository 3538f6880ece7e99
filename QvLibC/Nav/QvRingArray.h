// QvRingArray.h: a circular array of small trivially copyable items on the
// private heap: append at the newest end, remove at the oldest, index from
// the oldest. When full it grows by the library growth rule (QvGrowableArray.h),
// copying the items oldest first into the new block.
#pragma once

#include "QvLibC/Base/QvGrowableArray.h"

#include <cstdint>
#include <type_traits>

template <typename T>
class CRingArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    CRingArray() = default;
    CRingArray(const CRingArray&) = delete;
    CRingArray& operator=(const CRingArray&) = delete;
    ~CRingArray()
    {
        m_count = 0;
        MemFree(m_items);
    }

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    // Index 0 is the oldest item; 0..Count()-1 is the caller's to keep.
    T& operator[](int32_t index) { return m_items[Slot(index)]; }
    const T& operator[](int32_t index) const { return m_items[Slot(index)]; }
    T& Newest() { return (*this)[m_count - 1]; }
    const T& Newest() const { return (*this)[m_count - 1]; }

    void Add(const T& item)
    {
        if (m_count == m_capacity) Reallocate(NextCapacity(m_capacity));
        m_items[m_write] = item;
        m_write = Advance(m_write);
        ++m_count;
    }

    // Removes the oldest item; nothing when empty.
    void RemoveOldest()
    {
        if (m_count == 0) return;
        m_read = Advance(m_read);
        --m_count;
    }

    // Truncates (dropping the newest) or extends with zero items.
    void SetCount(int32_t count)
    {
        if (count < 0) count = 0;
        if (count > m_capacity) Reallocate(count);
        for (int32_t i = m_count; i < count; ++i) m_items[Slot(i)] = T{};
        m_count = count;
        m_write = m_capacity == 0 ? 0 : (m_read + m_count) % m_capacity;
    }

    // Bytes of the item block, plus the ring object itself when asked.
    int64_t MemorySize(bool includeSelf) const
    {
        return static_cast<int64_t>(m_capacity) * static_cast<int64_t>(sizeof(T)) +
               (includeSelf ? static_cast<int64_t>(sizeof(*this)) : 0);
    }

private:
    int32_t Slot(int32_t index) const { return (m_read + index) % m_capacity; }
    int32_t Advance(int32_t slot) const { return slot + 1 == m_capacity ? 0 : slot + 1; }

    // A new block of `capacity` items holding the current ones oldest first.
    void Reallocate(int32_t capacity)
    {
        T* block = ResizeHeapArray<T>(nullptr, capacity);
        for (int32_t i = 0; i < m_count; ++i) block[i] = (*this)[i];
        MemFree(m_items);
        m_items = block;
        m_capacity = capacity;
        m_read = 0;
        m_write = m_count % capacity;
    }

    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_write = 0;
    int32_t m_read = 0;
    T* m_items = nullptr;
};
