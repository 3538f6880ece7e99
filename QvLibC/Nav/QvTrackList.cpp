#include "QvLibC/Nav/QvTrackList.h"

static_assert(sizeof(CTrackSegment) == 24);

int32_t CTrackList::Add(std::unique_ptr<CNavTrack> track)
{
    auto entry = std::make_unique<CTrackSegmentIndex>();
    entry->segmentCount = 0;
    entry->track = std::move(track);
    return Insert(std::move(entry));
}

int32_t CTrackList::Insert(std::unique_ptr<CTrackSegmentIndex> entry)
{
    m_entries.push_back(std::move(entry));
    return Count() - 1;
}

void CTrackList::DeleteAll()
{
    while (!m_entries.empty()) m_entries.pop_back();
}
