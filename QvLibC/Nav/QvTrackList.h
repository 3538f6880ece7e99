// QvTrackList.h: the tracks shown on the chart besides the one being
// recorded, in the order they were added. Each entry owns its track and
// carries the segment index with which the track layer finds the part of a
// track around a given time.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Nav/QvNavTrack.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One segment of the track layer's index (24 bytes): its first and last
// point and what the layer keeps beside them (its bounds, say).
struct CTrackSegment {
    int32_t firstPoint = 0;
    int32_t lastPoint = 0;
    float layerData[4] = {};
};

struct CTrackSegmentIndex {
    static constexpr int32_t kSegments = 200;
    std::array<CTrackSegment, kSegments> segments{};
    int32_t segmentCount = 0;
    std::unique_ptr<CNavTrack> track;   // the shown track; may be null
};

class CTrackList : public CObject {
public:
    CTrackList() = default;
    CTrackList(const CTrackList&) = delete;
    CTrackList& operator=(const CTrackList&) = delete;
    ~CTrackList() override { DeleteAll(); }

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    CTrackSegmentIndex& Entry(int32_t index) { return *m_entries[static_cast<size_t>(index)]; }
    const CTrackSegmentIndex& Entry(int32_t index) const { return *m_entries[static_cast<size_t>(index)]; }

    // A new entry for `track` (taken over), at the end; its index.
    int32_t Add(std::unique_ptr<CNavTrack> track);
    // Appends an entry made by the caller; its index.
    int32_t Insert(std::unique_ptr<CTrackSegmentIndex> entry);
    // Destroys every entry and its track, last first.
    void DeleteAll();

private:
    std::vector<std::unique_ptr<CTrackSegmentIndex>> m_entries;
};
