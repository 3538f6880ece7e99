// QvDrawnObjectList.h: the waypoints the chart view has drawn in one pass,
// with the rectangles and flags it drew them with, for hit tests.
//
// The list has its own bit, which it sets in the DrawnMarks of every waypoint
// it holds: a waypoint carries the bit exactly while the list holds it (so
// the manager can skip lists that cannot hold a removed waypoint). The list
// borrows its waypoints; once registered with the manager, the manager owns
// the list.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Geometry/QvRectI.h"

#include <array>
#include <cstdint>
#include <vector>

class CWaypoint;
class CWaypointManager;

struct CDrawnObjectEntry {
    CRectI rect1;                       // as the waypoint layer passes them
    CRectI rect2;
    std::array<uint8_t, 8> flags{};
    CWaypoint* waypoint = nullptr;
};

class CDrawnObjectList : public CObject {
public:
    static constexpr int32_t kDefaultCapacity = 50;   // the most waypoints one pass draws

    CDrawnObjectList(int32_t capacity, uint16_t mark, CWaypointManager& manager);
    ~CDrawnObjectList() override;
    CDrawnObjectList(const CDrawnObjectList&) = delete;
    CDrawnObjectList& operator=(const CDrawnObjectList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    const CDrawnObjectEntry& Entry(int32_t index) const { return m_entries[static_cast<std::size_t>(index)]; }
    uint16_t Mark() const { return m_mark; }
    CWaypointManager& Manager() const { return *m_manager; }

    void Add(CWaypoint& waypoint, const CRectI& rect1, const CRectI& rect2, const std::array<uint8_t, 8>& flags);
    // Clears the bit in every held waypoint, then empties the list (the
    // storage stays).
    void Clear();
    // -1 at once when the waypoint lacks the bit; else its last entry is
    // removed (searched from the end) and its former index returned. The bit
    // stays while another entry still holds the waypoint.
    int32_t Remove(CWaypoint& waypoint);

private:
    std::vector<CDrawnObjectEntry> m_entries;
    CWaypointManager* m_manager;   // borrowed
    uint16_t m_mark;
};
