/*
 * Appends tracks and destroys them from the back, an order vector's clear() would not guarantee.
 */
#include "QvLibC/Nav/QvTrackList.h"

int32_t CTrackList::Add(std::unique_ptr<CNavTrack> track)
{
    m_entries.push_back(std::make_unique<OwnedEntry>(std::move(track)));
    return Count() - 1;
}

void CTrackList::DeleteAll()
{
    while (!m_entries.empty()) m_entries.pop_back();
}
