// QvNavSchedulerChannel.h: what one scheduler channel hands to its callback.
#pragma once

#include <cstdint>

struct CNavSchedulerChannel {
    int64_t tick = 0;            // performance counter (with the clock's offset) of the last run
    double time = 0.0;           // UTC of the last run, days since 1899-12-30
    float elapsed[3] = {};       // seconds between the last runs, newest first
    float rate = 0.0f;           // 1 / elapsed[0], per second
};
