/*
 * Stores points in a vector whose size is the capacity, with the count of used points kept apart,
 * so lowering the count keeps the storage.
 */
#include "QvLibC/ChartView/QvPointArray.h"

#include <algorithm>

void CPointArray::SetCapacity(int32_t n)
{
    n = std::max(n, 0);
    if (n == Capacity()) return;
    m_count = std::min(m_count, n);
    m_slots.resize(static_cast<std::size_t>(n));
    if (n == 0) m_slots.shrink_to_fit();
}

void CPointArray::SetCount(int32_t n)
{
    n = std::max(n, 0);
    if (n == m_count) return;
    if (Capacity() < n) m_slots.resize(static_cast<std::size_t>(n));
    // Slots kept from an earlier, larger count may hold old points; for a smaller n the range is
    // empty.
    std::fill(m_slots.begin() + m_count, m_slots.begin() + std::max(n, m_count), CPoint2D{});
    m_count = n;
}

void CPointArray::Free()
{
    m_count = 0;
    std::vector<CPoint2D>().swap(m_slots);
}

void CPointArray::Assign(const CPointArray& source)
{
    SetCount(source.Count());
    std::copy_n(source.m_slots.begin(), source.Count(), m_slots.begin());
}
