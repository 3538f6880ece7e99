/*
 * Serves the public clock and sleep calls through one process-wide pointer to a time source. Each
 * call loads the pointer afresh through Source(), which falls back to the host's clocks when it is
 * null, so a switch by SetTimeSource reaches calls that start after it. The pointer is borrowed:
 * nothing here deletes it.
 */
#include "platform/SystemTime.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <sched.h>

namespace platform {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

class HostTimeSource final : public TimeSource {
public:
    SystemTime SystemTimeUtc() override
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::tm parts{};
        gmtime_r(&now.tv_sec, &parts);
        SystemTime time;
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give 2024 and 1.
        time.year = static_cast<uint16_t>(parts.tm_year + 1900);
        time.month = static_cast<uint16_t>(parts.tm_mon + 1);
        time.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
        time.day = static_cast<uint16_t>(parts.tm_mday);
        time.hour = static_cast<uint16_t>(parts.tm_hour);
        time.minute = static_cast<uint16_t>(parts.tm_min);
        time.second = static_cast<uint16_t>(parts.tm_sec);
        time.milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
        return time;
    }

    bool CounterFrequency(int64_t& ticksPerSecond) override
    {
        ticksPerSecond = kNanosecondsPerSecond;
        return true;
    }

    int64_t Counter() override
    {
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
    }

    void Sleep(int32_t milliseconds) override
    {
        if (milliseconds <= 0) {
            sched_yield();
            return;
        }
        timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
        // On a signal nanosleep writes the unslept time back into rest, so the loop waits only for
        // the remainder; another error ends the wait early.
        while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        }
    }
};

HostTimeSource g_host;
std::atomic<TimeSource*> g_source{nullptr};

TimeSource& Source()
{
    // Acquire pairs with the release in SetTimeSource, so a thread that sees the new pointer also
    // sees the source's earlier initialisation.
    TimeSource* source = g_source.load(std::memory_order_acquire);
    return source != nullptr ? *source : g_host;
}

} // namespace

void SetTimeSource(TimeSource* source)
{
    g_source.store(source, std::memory_order_release);
}

SystemTime GetSystemTimeUtc()
{
    return Source().SystemTimeUtc();
}

bool QueryPerformanceFrequency(int64_t& ticksPerSecond)
{
    ticksPerSecond = 0;
    return Source().CounterFrequency(ticksPerSecond);
}

int64_t QueryPerformanceCounter()
{
    return Source().Counter();
}

void SleepMilliseconds(int32_t milliseconds)
{
    Source().Sleep(milliseconds);
}

int64_t MonotonicMilliseconds()
{
    // One reference serves both calls, so ticks and frequency come from the same source even if
    // another is installed in between.
    TimeSource& source = Source();
    int64_t frequency = 0;
    if (!source.CounterFrequency(frequency) || frequency <= 0) return 0;
    const int64_t ticks = source.Counter();
    // Whole seconds first: ticks * 1000 would overflow after 106 days at 10^9.
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

} // namespace platform
