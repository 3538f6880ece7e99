// SystemTime.h: the handheld's system time in UTC (GetSystemTime).
#pragma once

#include <cstdint>

namespace platform {

struct SystemTime {
    uint16_t year = 0;            // e.g. 2024
    uint16_t month = 0;           // 1..12
    uint16_t dayOfWeek = 0;       // 0 = Sunday
    uint16_t day = 0;             // 1..31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// The host's real-time clock, in UTC (never the host's time zone).
SystemTime GetSystemTimeUtc();

} // namespace platform
