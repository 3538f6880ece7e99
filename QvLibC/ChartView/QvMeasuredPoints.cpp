// QvMeasuredPoints.cpp: the measured points and their ids (see the header).
#include "QvLibC/ChartView/QvMeasuredPoints.h"

#include <iterator>
#include <memory>

uint64_t CMeasuredPoints::Add(const CGeoPos& position)
{
    auto point = std::make_unique<CGeoPos>(position);
    m_ids.reserve(m_ids.size() + 1);   // the list and the ids grow together or not at all
    m_points.Add(point.get());
    point.release();
    m_ids.push_back(++m_lastId);
    return m_lastId;
}

void CMeasuredPoints::Remove(int32_t index)
{
    const std::unique_ptr<CGeoPos> taken(m_points.Extract(index));
    m_ids.erase(std::next(m_ids.begin(), index));
}

void CMeasuredPoints::Clear()
{
    m_points.SetCapacity(0);
    m_ids.clear();
}

CGeoPos* CMeasuredPoints::Find(uint64_t id) const
{
    for (int32_t i = 0; id != 0 && i < m_points.Count(); ++i)
        if (m_ids[size_t(i)] == id) return m_points[i];
    return nullptr;
}

uint64_t CMeasuredPoints::IdOf(const CGeoPos* point) const
{
    const int32_t index = point != nullptr ? m_points.IndexOf(point) : -1;
    return index >= 0 ? m_ids[size_t(index)] : 0;
}
