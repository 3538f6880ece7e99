// QvTimeSeriesSet.h: the time series shown together, found by GUID.
#pragma once

#include "QvLibC/Nav/QvTimeSeries.h"

#include <memory>
#include <vector>

class CTimeSeriesSet {
public:
    CTimeSeries& Add(std::unique_ptr<CTimeSeries> series);
    int32_t Count() const { return static_cast<int32_t>(m_series.size()); }
    CTimeSeries& Series(int32_t index) const { return *m_series[static_cast<std::size_t>(index)]; }

private:
    std::vector<std::unique_ptr<CTimeSeries>> m_series;
};

// The first series (in set order) with the GUID, or null.
CTimeSeries* FindTimeSeriesByGuid(const CTimeSeriesSet& set, const GUID& guid);
