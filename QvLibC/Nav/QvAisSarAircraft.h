// QvAisSarAircraft.h: a search and rescue aircraft (kind 3).
#pragma once

#include "QvLibC/Nav/QvAisTarget.h"

class CAisSarAircraft : public CAisTarget {
public:
    CAisSarAircraft(CAisTargetList* list, uint32_t mmsi);
    void ApplyReport(const CAisSarAircraftReport& r, int64_t t);

    int32_t altitude = 0;                // metres
    int32_t altitudeValidity = 0;
};
