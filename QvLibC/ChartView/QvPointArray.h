// QvPointArray.h: a growable array of plane points (CPoint2D) with a
// capacity of its own, as the boat symbol and the hull outline keep them.
//
// Points are whatever the owner says (reference pixels for the boat symbol,
// metres for the hull outline). Capacity and count are separate: slots
// between the count and the capacity exist but are not points of the array.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geometry/QvPoint2D.h"

#include <cstdint>
#include <vector>

class CPointArray : public CObject {
public:
    CPointArray() = default;

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return static_cast<int32_t>(m_slots.size()); }
    // The first Count() points; null while the capacity is 0.
    const CPoint2D* Items() const { return m_slots.empty() ? nullptr : m_slots.data(); }
    CPoint2D* Items() { return m_slots.empty() ? nullptr : m_slots.data(); }
    const CPoint2D& operator[](int32_t index) const { return m_slots[static_cast<std::size_t>(index)]; }
    CPoint2D& operator[](int32_t index) { return m_slots[static_cast<std::size_t>(index)]; }

    // Room for n points (below 0: 0); a count above n is cut to n. The same
    // capacity changes nothing.
    void SetCapacity(int32_t n);
    // n points (below 0: 0); the capacity grows to exactly n when smaller,
    // points from the old count up are (0, 0).
    void SetCount(int32_t n);
    // Count and capacity 0, storage released.
    void Free();
    // The other array's points, count first; the capacity becomes at least
    // the count.
    void Assign(const CPointArray& source);

private:
    std::vector<CPoint2D> m_slots;   // size() is the capacity
    int32_t m_count = 0;
};
