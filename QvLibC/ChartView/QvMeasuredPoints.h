// QvMeasuredPoints.h: the points of the chart view's distance measurement
// in their order. The list owns its points and gives each an id that no
// other point of the list has had: a point taken out is freed, and one
// added later may get its memory, never its id. Owners lay out or clear a
// measurement through CNavChartView::EditMeasurement, which hands them this
// list.
//
// Positions WGS 84 latitude, longitude in radians. User-interface thread
// only.
#pragma once

#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Geodesy/QvGeoPos.h"

#include <cstdint>
#include <vector>

class CMeasuredPoints {
public:
    CMeasuredPoints() = default;
    CMeasuredPoints(const CMeasuredPoints&) = delete;
    CMeasuredPoints& operator=(const CMeasuredPoints&) = delete;

    int32_t Count() const { return m_points.Count(); }
    const CGeoPos& operator[](int32_t index) const { return *m_points[index]; }
    // The points as the painter and the hit test read them.
    const CPtrList<CGeoPos>& List() const { return m_points; }

    // A new point at the end; its id (never 0).
    uint64_t Add(const CGeoPos& position);
    // Takes the point at the index out and frees it.
    void Remove(int32_t index);
    // Takes every point out and frees them.
    void Clear();

    // The point with this id, or null once it was taken out (0: none).
    CGeoPos* Find(uint64_t id) const;
    // The id of this very point, or 0 when the list does not hold it.
    uint64_t IdOf(const CGeoPos* point) const;

private:
    CPtrList<CGeoPos> m_points{ListOrder::Unsorted, nullptr, 1, ListOwnership::Owns, ListDuplicates::Allow};
    std::vector<uint64_t> m_ids;   // m_ids[i] belongs to m_points[i]
    uint64_t m_lastId = 0;
};
