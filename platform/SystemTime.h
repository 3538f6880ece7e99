// SystemTime.h: the handheld's clocks: the UTC system time (GetSystemTime),
// the performance counter (QueryPerformanceCounter / Frequency) and Sleep.
//
// All of them read one time source. The host's is used until a test installs
// a fake (SetTimeSource), so that code which waits for a second boundary,
// measures a drift or runs a window timer can be tested without real time
// passing.
//
// On Linux:
//   system time          CLOCK_REALTIME through gmtime_r (UTC, never the
//                        host's time zone)
//   performance counter  CLOCK_BOOTTIME in nanoseconds (frequency 10^9). It
//                        goes on counting while the host is suspended, which
//                        the device's counter does not; the clock's resume
//                        recalibration adds the suspended time to the device's
//                        counter, so both end up counting real time.
//   sleep                nanosleep; 0 gives up the rest of the time slice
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

// Where the functions below take their answers from. Called from any
// thread; a fake must guard its own state.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual SystemTime SystemTimeUtc() = 0;
    // Ticks per second; false when there is no performance counter.
    virtual bool CounterFrequency(int64_t& ticksPerSecond) = 0;
    virtual int64_t Counter() = 0;
    // Lets `milliseconds` pass (0: at least yield the processor).
    virtual void Sleep(int32_t milliseconds) = 0;
};

// Installs a time source for the whole process; null puts the host's back.
// The source must outlive its installation and every thread that reads it.
void SetTimeSource(TimeSource* source);

// The UTC system time.
SystemTime GetSystemTimeUtc();
// False when the system has no performance counter.
bool QueryPerformanceFrequency(int64_t& ticksPerSecond);
int64_t QueryPerformanceCounter();
void SleepMilliseconds(int32_t milliseconds);

// The performance counter in whole milliseconds (0 without a counter): the
// time base of the window timers.
int64_t MonotonicMilliseconds();

} // namespace platform
