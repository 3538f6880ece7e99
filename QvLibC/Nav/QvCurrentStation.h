// QvCurrentStation.h: one tidal-stream station: its current for each hour of
// the tide relative to a high or low water event at its reference port,
// once for spring and once for neap tides.
//
// Current vectors: (east, north) floats in the speed unit of the navigation
// vectors. Table entries 0..12 are the hours -6..+6 around the reference
// event (hour h at entry h + 6); entry 13 is the slack entry (hour 99).
#pragma once

#include "QvLibC/Base/QvGuid.h"
#include "QvLibC/Geodesy/QvGeoPos.h"

#include <array>
#include <cstdint>

class CCurrentStationSet;

struct CCurrentTableEntry {
    float springEast = 0.0f;
    float springNorth = 0.0f;
    float neapEast = 0.0f;
    float neapNorth = 0.0f;
};

struct CCurrentVector {
    float east = 0.0f;
    float north = 0.0f;
};

class CCurrentStation {
public:
    static constexpr int32_t kSlackHour = 99;
    static constexpr int32_t kTableEntries = 14;

    CCurrentStation(const std::array<CCurrentTableEntry, kTableEntries>& table, const CGeoPos& position,
                    const GUID& referencePort)
        : Table(table), Position(position), ReferencePort(referencePort)
    {
    }

    std::array<CCurrentTableEntry, kTableEntries> Table;
    CGeoPos Position;            // WGS 84, radians
    double LocalX = 0.0;         // metres north in the set's local frame (set by the set)
    double LocalY = 0.0;         // metres east
    GUID ReferencePort;
    CCurrentStationSet* Set = nullptr;   // the owner
};

// Entry vector of an hour (-6..6, or 99 for slack) at a spring/neap factor
// (1 spring, 0 neap): neap + (spring - neap) x factor. Another hour breaks
// the caller's contract (the zero vector).
CCurrentVector CurrentStationTableEntry(const CCurrentStation& station, int32_t hour, float factor);
