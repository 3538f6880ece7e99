// QvClockCalibration.h: one mapping of performance-counter ticks onto UTC,
// as the clock holds it and as a periodic measurement proposes it.
//
// The clock's time at counter value c (CHighResolutionClock::ClockTimeAt):
//     (double)(c - BaseCounter) * Correction * SecondsPerTick / 86400
//         + (Offset + BaseTime)
// in days since 1899-12-30 (DateTime, UTC).
#pragma once

#include "QvLibC/Base/QvDateTime.h"

#include <cstdint>

struct CClockCalibration {
    double Offset = 0.0;             // days, added to BaseTime
    double Correction = 1.0;         // rate factor on counter ticks
    int64_t BaseCounter = 0;         // raw counter at the calibration instant
    DateTime BaseTime = 0.0;         // UTC at the calibration instant
};
