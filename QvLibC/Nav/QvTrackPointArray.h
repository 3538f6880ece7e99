// QvTrackPointArray.h: the point storage of a track: a growable array of
// CTrackPoint (library growth rule), whose count can be cut or extended
// with zero points.
#pragma once

#include "QvLibC/Base/QvGrowableArray.h"
#include "QvLibC/Nav/QvTrackPoint.h"

class CTrackPointArray : public CGrowableArray<CTrackPoint> {
public:
    // Below the count: cut; above: extended with zero points (growing the
    // capacity to exactly the count when needed).
    void SetCount(int32_t count)
    {
        if (count < 0) count = 0;
        if (count > m_capacity) SetCapacity(count);
        for (int32_t i = m_count; i < count; ++i) m_items[i] = CTrackPoint{};
        m_count = count;
    }
    CTrackPoint& Last() { return m_items[m_count - 1]; }
    const CTrackPoint& Last() const { return m_items[m_count - 1]; }
};
