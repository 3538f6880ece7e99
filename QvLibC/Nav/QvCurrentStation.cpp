/*
 * Picks the table entry of the hour and blends its two vectors linearly: neap east 1 and spring
 * east 3 at factor 0.25 give 1.5.
 */
#include "QvLibC/Nav/QvCurrentStation.h"

CCurrentVector CurrentStationTableEntry(const CCurrentStation& station, int32_t hour, float factor)
{
    int32_t index = -1;
    if (hour == CCurrentStation::kSlackHour) index = CCurrentStation::kTableEntries - 1;
    else if (hour >= -6 && hour <= 6) index = hour + 6;
    if (index < 0) return {};
    const CCurrentTableEntry& entry = station.Table[static_cast<std::size_t>(index)];
    return {entry.neapEast + (entry.springEast - entry.neapEast) * factor,
            entry.neapNorth + (entry.springNorth - entry.neapNorth) * factor};
}
