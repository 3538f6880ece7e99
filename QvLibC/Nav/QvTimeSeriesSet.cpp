/*
 * Holds each series by pointer, so references from Add survive growth of the vector; lookup is a
 * linear scan comparing GUIDs.
 */
#include "QvLibC/Nav/QvTimeSeriesSet.h"

#include "QvLibC/Nav/QvWaypointGuids.h"

CTimeSeries& CTimeSeriesSet::Add(std::unique_ptr<CTimeSeries> series)
{
    m_series.push_back(std::move(series));
    return *m_series.back();
}

CTimeSeries* FindTimeSeriesByGuid(const CTimeSeriesSet& set, const GUID& guid)
{
    for (int32_t i = 0; i < set.Count(); ++i)
        if (CompareGuids(set.Series(i).Guid(), guid) == 0) return &set.Series(i);
    return nullptr;
}
