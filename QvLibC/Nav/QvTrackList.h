// QvTrackList.h: the tracks shown on the chart besides the one being
// recorded, in the order they were added. Each entry owns its track and
// carries the track's segment index (QvTrackSegmentIndex.h), which the track
// layer fills when it paints and the track hit test reads.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvTrackSegmentIndex.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTrackList : public CObject {
public:
    CTrackList() = default;
    CTrackList(const CTrackList&) = delete;
    CTrackList& operator=(const CTrackList&) = delete;
    ~CTrackList() override { DeleteAll(); }

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    // The entry's segment index; Entry(i).Track() is its track. An entry
    // keeps its address while the list changes.
    CTrackSegmentIndex& Entry(int32_t index) { return m_entries[static_cast<size_t>(index)]->index; }
    const CTrackSegmentIndex& Entry(int32_t index) const { return m_entries[static_cast<size_t>(index)]->index; }
    CNavTrack* Track(int32_t index) const { return m_entries[static_cast<size_t>(index)]->track.get(); }

    // A new entry for `track` (taken over) with an empty index, at the end;
    // its index.
    int32_t Add(std::unique_ptr<CNavTrack> track);
    // Destroys every entry and its track, last first.
    void DeleteAll();

private:
    struct OwnedEntry {
        explicit OwnedEntry(std::unique_ptr<CNavTrack> owned) : track(std::move(owned)), index(track.get()) {}
        std::unique_ptr<CNavTrack> track;
        CTrackSegmentIndex index;   // refers to `track`
    };
    std::vector<std::unique_ptr<OwnedEntry>> m_entries;
};
