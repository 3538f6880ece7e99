/*
 * Keeps the vector's size as capacity and m_count as records in use, so Append reallocates only
 * when the slots run out.
 */
#include "QvLibC/ChartView/QvScreenItemArray.h"

#include <algorithm>

int32_t CScreenItemArray::NextCapacity(int32_t capacity)
{
    // From empty, the steps run 0, 4, 8, 12, 28.
    if (capacity < 9) return capacity + 4;
    if (capacity <= 64) return capacity + 16;
    return capacity + capacity / 4;
}

void CScreenItemArray::SetCapacity(int32_t n)
{
    n = std::max(n, 0);
    if (n == Capacity()) return;
    m_count = std::min(m_count, n);
    m_items.resize(size_t(n));   // records gained are value-initialised: zero
    m_items.shrink_to_fit();
}

void CScreenItemArray::Grow()
{
    SetCapacity(NextCapacity(Capacity()));
}

void CScreenItemArray::SetCount(int32_t n)
{
    n = std::max(n, 0);
    if (n > Capacity()) SetCapacity(n);
    // Slots past the count can still hold old records after Clear or a lower count.
    if (n > m_count) std::fill(m_items.begin() + m_count, m_items.begin() + n, CScreenItem{});
    m_count = n;
}

void CScreenItemArray::Append(const CScreenItem& item)
{
    if (m_count == Capacity()) Grow();
    m_items[size_t(m_count)] = item;
    ++m_count;
}

void CScreenItemArray::Free()
{
    m_count = 0;
    // The swap gives up the storage, which clear() would keep.
    std::vector<CScreenItem>().swap(m_items);
}
