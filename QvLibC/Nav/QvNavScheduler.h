// QvNavScheduler.h: the periodic work of the program, driven by one window
// timer through three nested channels.
//
// Each channel has an interval (seconds) and a callback. The timer's period is
// the first channel's interval. In a tick the channels are tested in order;
// the first that is not due ends the tick, so the second channel runs only on
// ticks where the first ran and the third only where the second ran. A
// channel with no callback still counts as run.
//
// The main window makes it with 0.1 s (no work), 1 s (device data ages and
// the own-ship update) and 1 s (position store, follow mode, repaint), enables
// Timer() after start-up and switches it off at shut-down.
//
// Clock: the counter is CHighResolutionClock::GetCounter; the channel time is
// read through UtcNow, by default NavUtcNow (QvNavClock.h): the GPS clock's
// Now, or the handheld's own UTC clock while there is no GPS clock.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvTimer.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"

#include <array>
#include <cstdint>

class CNavScheduler : public CObject {
public:
    using ChannelCallback = CCallback<void(CNavSchedulerChannel* channel)>;
    static constexpr int kChannelCount = 3;
    static constexpr float kFirstElapsed = 0.001f;   // seconds, handed to a channel's first run

    // Timer off, its interval floor(interval1 * 1000 + 0.5) ms, channels reset.
    CNavScheduler(float interval1, ChannelCallback callback1, float interval2, ChannelCallback callback2,
                  float interval3, ChannelCallback callback3);
    // Switches the timer off.
    ~CNavScheduler() override;
    CNavScheduler(const CNavScheduler&) = delete;
    CNavScheduler& operator=(const CNavScheduler&) = delete;

    // The owner sets Enabled and calls UpdateTimer to start or stop.
    CTimer& Timer() { return m_timer; }
    const CNavSchedulerChannel& Channel(int index) const { return m_channels[index]; }
    float Interval(int index) const { return m_intervals[index]; }

    // Tick 0 and the elapsed history 0.001 s in every channel (time and rate
    // stay), so the next tick runs all channels.
    void ResetChannels();
    // One timer tick (the CTimer's callback).
    void OnTick();

    // Where the channel time comes from.
    DateTime (*UtcNow)() = &DefaultUtcNow;

private:
    static DateTime DefaultUtcNow();
    void OnTimer(CTimer* timer);
    // Due test of one channel; updates its record when due.
    bool RunIfDue(int index, int64_t counter, DateTime time);

    std::array<float, kChannelCount> m_intervals{};
    std::array<ChannelCallback, kChannelCount> m_callbacks{};
    std::array<CNavSchedulerChannel, kChannelCount> m_channels{};
    CTimer m_timer;
};
