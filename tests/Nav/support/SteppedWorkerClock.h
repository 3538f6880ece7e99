// SteppedWorkerClock.h: a fake clock that lets a worker thread (the NMEA
// simulator's) run a given number of its sleeps and then holds it, so that a
// test on the owner's thread can run the simulator in lockstep with its own
// once-a-second steps without waiting for real time.
//
// Time is kept by the FakeTimeSource it is built on. A sleep on the thread
// that made the clock lets no time pass (it yields for real); a sleep on any
// other thread waits for a grant from Run, then moves the time on by its
// milliseconds. RunFree lets every sleep pass at once (before the worker is
// stopped, or it would wait for ever).
#pragma once

#include "tests/support/FakeTimeSource.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class SteppedWorkerClock final : public platform::TimeSource {
public:
    explicit SteppedWorkerClock(FakeTimeSource& time) : m_time(time), m_owner(std::this_thread::get_id())
    {
        platform::SetTimeSource(this);
    }
    ~SteppedWorkerClock() override
    {
        RunFree();
        platform::SetTimeSource(&m_time);
    }
    SteppedWorkerClock(const SteppedWorkerClock&) = delete;
    SteppedWorkerClock& operator=(const SteppedWorkerClock&) = delete;

    platform::SystemTime SystemTimeUtc() override { return m_time.SystemTimeUtc(); }
    bool CounterFrequency(int64_t& ticksPerSecond) override { return m_time.CounterFrequency(ticksPerSecond); }
    int64_t Counter() override { return m_time.Counter(); }
    void Sleep(int32_t milliseconds) override
    {
        if (std::this_thread::get_id() == m_owner) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            return;
        }
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_free || m_grants > 0; });
        --m_waiting;
        if (!m_free) --m_grants;
        m_time.Advance(milliseconds > 0 ? milliseconds : 1);
        m_changed.notify_all();
    }

    // Lets the worker finish `sleeps` sleeps and waits (at most 10 s of real
    // time) until it has used them all and waits in the next one. False on
    // the time limit.
    bool Run(int sleeps)
    {
        std::unique_lock lock(m_mutex);
        m_grants += sleeps;
        m_changed.notify_all();
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_grants == 0 && m_waiting > 0; });
    }
    // Waits until the worker first waits in a sleep.
    bool WaitForWorker() { return Run(0); }
    void RunFree()
    {
        std::lock_guard lock(m_mutex);
        m_free = true;
        m_changed.notify_all();
    }

private:
    FakeTimeSource& m_time;
    const std::thread::id m_owner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_grants = 0;
    int m_waiting = 0;
    bool m_free = false;
};
