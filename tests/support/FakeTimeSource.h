// FakeTimeSource.h: a clock for tests, installed as the platform's time
// source while the object lives (platform/SystemTime.h).
//
// UTC is kept as milliseconds since 1970-01-01, the performance counter as
// ticks of a fixed frequency. Nothing moves on its own: Sleep (and Advance)
// move both together, Sleep by at least 1 ms so that a wait that spins on
// Sleep(0) still ends. The counter may be frozen (a device whose counter
// stops while suspended) or set apart from the system time. A sleep hook
// lets a peer of the code under test (an instrument at a pty) answer on
// every Sleep, in step with the sleeper instead of racing it in real time.
#pragma once

#include "platform/SystemTime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class FakeTimeSource final : public platform::TimeSource {
public:
    static constexpr int64_t kFrequency = 3686400;       // ticks per second, a handheld's counter

    explicit FakeTimeSource(int64_t utcMs = UtcMs(2024, 5, 17, 10, 30, 0, 250))
        : m_utcMs(utcMs)
    {
        platform::SetTimeSource(this);
    }
    ~FakeTimeSource() override { platform::SetTimeSource(nullptr); }
    FakeTimeSource(const FakeTimeSource&) = delete;
    FakeTimeSource& operator=(const FakeTimeSource&) = delete;

    // Milliseconds since 1970-01-01 of a proleptic Gregorian date and time.
    static constexpr int64_t UtcMs(int year, int month, int day, int hour, int minute, int second, int ms)
    {
        // Days from civil (H. Hinnant, "chrono-Compatible Low-Level Date Algorithms").
        const int y = year - (month <= 2 ? 1 : 0);
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
        return ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000 + ms;
    }

    platform::SystemTime SystemTimeUtc() override
    {
        std::lock_guard lock(m_mutex);
        ++m_systemTimeReads;
        return ToSystemTime(m_utcMs);
    }
    bool CounterFrequency(int64_t& ticksPerSecond) override
    {
        ticksPerSecond = m_hasCounter ? kFrequency : 0;
        return m_hasCounter;
    }
    int64_t Counter() override
    {
        std::lock_guard lock(m_mutex);
        return m_counterBase + m_counterMs * kFrequency / 1000;
    }
    void Sleep(int32_t milliseconds) override
    {
        Advance(std::max(milliseconds, 1));
        // A worker that paces itself by sleeping still yields real time, so
        // an owner thread that drains its events can keep up with it.
        if (m_realSleepMicroseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(m_realSleepMicroseconds));
        std::function<void()> hook;
        {
            std::lock_guard lock(m_mutex);
            hook = m_sleepHook;
        }
        if (hook) hook();
    }
    // Each Sleep also waits this long in real time (0: not at all).
    void SetRealSleep(int32_t microseconds) { m_realSleepMicroseconds = microseconds; }
    // Runs at the end of every Sleep, on the sleeping thread, once the clock
    // has moved (empty: nothing).
    void SetSleepHook(std::function<void()> hook)
    {
        std::lock_guard lock(m_mutex);
        m_sleepHook = std::move(hook);
    }

    // Moves the system time and (unless frozen) the counter.
    void Advance(int64_t milliseconds)
    {
        std::lock_guard lock(m_mutex);
        m_utcMs += milliseconds;
        if (!m_counterFrozen) m_counterMs += milliseconds;
    }
    void SetUtcMs(int64_t utcMs)
    {
        std::lock_guard lock(m_mutex);
        m_utcMs = utcMs;
    }
    void SetCounter(int64_t ticks)
    {
        std::lock_guard lock(m_mutex);
        m_counterBase = ticks;
        m_counterMs = 0;
    }
    void FreezeCounter(bool frozen)
    {
        std::lock_guard lock(m_mutex);
        m_counterFrozen = frozen;
    }
    void RemoveCounter() { m_hasCounter = false; }
    int64_t UtcMsNow()
    {
        std::lock_guard lock(m_mutex);
        return m_utcMs;
    }
    int SystemTimeReads()
    {
        std::lock_guard lock(m_mutex);
        return m_systemTimeReads;
    }

private:
    static platform::SystemTime ToSystemTime(int64_t utcMs)
    {
        const int64_t days = utcMs >= 0 ? utcMs / 86400000 : (utcMs - 86399999) / 86400000;
        const int64_t msOfDay = utcMs - days * 86400000;
        // Civil from days (same source as UtcMs).
        const int64_t z = days + 719468;
        const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        const int64_t doe = z - era * 146097;
        const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const int64_t mp = (5 * doy + 2) / 153;
        const int64_t day = doy - (153 * mp + 2) / 5 + 1;
        const int64_t month = mp < 10 ? mp + 3 : mp - 9;
        const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
        platform::SystemTime time;
        time.year = static_cast<uint16_t>(year);
        time.month = static_cast<uint16_t>(month);
        time.day = static_cast<uint16_t>(day);
        time.dayOfWeek = static_cast<uint16_t>((days % 7 + 11) % 7);     // 1970-01-01 was a Thursday
        time.hour = static_cast<uint16_t>(msOfDay / 3600000);
        time.minute = static_cast<uint16_t>(msOfDay / 60000 % 60);
        time.second = static_cast<uint16_t>(msOfDay / 1000 % 60);
        time.milliseconds = static_cast<uint16_t>(msOfDay % 1000);
        return time;
    }

    std::mutex m_mutex;
    int64_t m_utcMs;
    int64_t m_counterBase = 1000000;     // ticks
    int64_t m_counterMs = 0;             // counted since the base, whole ticks taken per read
    bool m_counterFrozen = false;
    bool m_hasCounter = true;
    int m_systemTimeReads = 0;
    std::atomic<int32_t> m_realSleepMicroseconds{0};
    std::function<void()> m_sleepHook;
};
