// TFastList.h: a growable list of borrowed pointers with the installer's
// growth steps (capacities from empty: 4, 8, 12, 28, 44, 60, 76, 95, ...).
// The list owns only its array, never the items; the array is one of the
// installer's own blocks (QvMemory.h: checked in a debug build).
#pragma once

#include "desktop-installer/Installer/QvMemory.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>

namespace setup {

template <typename T>
class TFastList {
public:
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    T* Item(int32_t index) const { CheckIndex(index); return m_items.get()[index]; }

    int32_t Add(T* item)
    {
        if (m_count == m_capacity) Grow();
        m_items.get()[m_count] = item;
        return m_count++;
    }

    void Delete(int32_t index)
    {
        CheckIndex(index);
        std::copy(m_items.get() + index + 1, m_items.get() + m_count, m_items.get() + index);
        --m_count;
    }

    // capacity + capacity / 4 above 64, + 16 from 9 to 64, + 4 for 8 or fewer.
    void Grow()
    {
        const int32_t step = m_capacity > 64 ? m_capacity / 4 : (m_capacity > 8 ? 16 : 4);
        SetCapacity(m_capacity + step);
    }

    // Items beyond a smaller capacity are dropped.
    void SetCapacity(int32_t capacity)
    {
        if (capacity < 0) throw std::out_of_range("TFastList: negative capacity");
        if (capacity == m_capacity) return;
        m_count = std::min(m_count, capacity);
        if (capacity == 0) {
            m_items.reset();
        } else {
            void* grown = QvReallocMem(m_items.get(), static_cast<std::size_t>(capacity) * sizeof(T*));
            if (grown == nullptr) throw std::bad_alloc();
            (void)m_items.release();      // realloc freed or kept it as the new block
            m_items.reset(static_cast<T**>(grown));
        }
        m_capacity = capacity;
    }

    // New entries are null.
    void SetCount(int32_t count)
    {
        if (count < 0) throw std::out_of_range("TFastList: negative count");
        if (count > m_capacity) SetCapacity(count);
        std::fill(m_items.get() + std::min(m_count, count), m_items.get() + count, nullptr);
        m_count = count;
    }

    void Clear()
    {
        m_items.reset();
        m_count = 0;
        m_capacity = 0;
    }

private:
    void CheckIndex(int32_t index) const
    {
        if (index < 0 || index >= m_count) throw std::out_of_range("TFastList: index out of range");
    }

    std::unique_ptr<T*, QvMemDeleter> m_items;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

// Creates the list on first use, then adds.
template <typename T>
int32_t FastListAdd(std::unique_ptr<TFastList<T>>& list, T* item)
{
    if (!list) list = std::make_unique<TFastList<T>>();
    return list->Add(item);
}

// Nothing without a list; the list is freed when it becomes empty.
template <typename T>
void FastListDelete(std::unique_ptr<TFastList<T>>& list, int32_t index)
{
    if (!list) return;
    list->Delete(index);
    if (list->Count() == 0) list.reset();
}

} // namespace setup
