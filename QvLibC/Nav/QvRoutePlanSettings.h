// QvRoutePlanSettings.h: what a route plan and its points share: the speed
// to plan with, the level limit and the sources of environment data.
//
// Speeds in metres per second through the water; levels in the unit of the
// time series (a depth, a height of tide), compared as numbers. The data
// sets are borrowed: whoever made the plan keeps them alive while it lives.
#pragma once

#include <cstdint>

class CCurrentStationSet;
class CGridDataSet;
class CTimeSeriesSet;

struct CRoutePlanSettings {
    float minimumLevel = 0.0f;                     // a point whose level falls below it is flagged
    bool usePlanSpeed = false;                     // every leg at the plan speed, else at its end point's leg speed
    CGridDataSet* gridData = nullptr;              // current (kind 3) and wind (kind 2)
    CCurrentStationSet* currentStations = nullptr;
    float planSpeed = 0.0f;                        // m/s through the water
    CTimeSeriesSet* timeSeries = nullptr;          // level changes
    float baseLevel = 0.0f;                        // added to every point's level offset
};
