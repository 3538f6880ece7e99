// QvAisBaseStation.h: an AIS base station (kind 1): a fixed position.
#pragma once

#include "QvLibC/Nav/QvAisTarget.h"

class CAisBaseStation : public CAisTarget {
public:
    CAisBaseStation(CAisTargetList* list, uint32_t mmsi);
    // The report's date and time are not kept.
    void ApplyReport(const CAisBaseStationReport& r, int64_t t);
};
