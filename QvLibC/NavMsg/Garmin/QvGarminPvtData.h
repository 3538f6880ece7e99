// QvGarminPvtData.h: the decoded D800 position-velocity-time record that the
// Garmin protocol hands to the GPS device.
#pragma once

#include "QvLibC/Base/QvDateTime.h"

#include <cstdint>

// Fix values as the unit sends them.
constexpr int32_t kGarminFixUnusable = 0;
constexpr int32_t kGarminFixInvalid = 1;
constexpr int32_t kGarminFix2D = 2;
constexpr int32_t kGarminFix3D = 3;
constexpr int32_t kGarminFix2DDifferential = 4;
constexpr int32_t kGarminFix3DDifferential = 5;

struct CGarminPvtData {
    int64_t timeStamp = 0;                 // receive stamp of the packet, counter ticks
    DateTime time = 0.0;                   // UTC
    double latitude = 0.0;                 // radians, WGS 84, as sent (no range check)
    double longitude = 0.0;                // radians
    double altitude = 0.0;                 // metres above the WGS 84 ellipsoid
    float mslHeight = 0.0F;                // metres: the ellipsoid above mean sea level
    float estimatedPositionError = 0.0F;   // metres
    float horizontalPositionError = 0.0F;  // metres
    float verticalPositionError = 0.0F;    // metres
    float east = 0.0F;                     // velocity, m/s
    float north = 0.0F;
    float up = 0.0F;
    int32_t fix = kGarminFixUnusable;      // 0 .. 5 above
};
