/*
 * Decides on each timer tick which channels run, by measuring the time since a channel's last run
 * on the performance counter instead of counting ticks. OnTimer leads to OnTick, which passes one
 * counter reading and one time to RunIfDue for each channel it reaches. A channel's record is
 * updated before its callback receives it.
 */
#include "QvLibC/Nav/QvNavScheduler.h"

#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "platform/SystemTime.h"

#include <cmath>

namespace {

// Seconds per counter tick: the frequency CHighResolutionClock also reads
// (asked here so that a scheduler works before the clock is initialised).
double SecondsPerCounterTick()
{
    // A failed query gives 0.0 instead of a division by zero; elapsed times then come out as 0.
    int64_t frequency = 0;
    return platform::QueryPerformanceFrequency(frequency) && frequency > 0 ? 1.0 / static_cast<double>(frequency)
                                                                           : 0.0;
}

} // namespace

CNavScheduler::CNavScheduler(float interval1, ChannelCallback callback1, float interval2,
                             ChannelCallback callback2, float interval3, ChannelCallback callback3)
    : m_intervals{interval1, interval2, interval3}, m_callbacks{callback1, callback2, callback3}
{
    m_timer.Enabled = false;
    m_timer.UpdateTimer();
    // Rounds to the nearest millisecond: 0.7f is slightly below 0.7, and plain truncation would
    // give 699.
    m_timer.Interval = static_cast<int32_t>(std::floor(static_cast<double>(interval1) * 1000.0 + 0.5));
    m_timer.OnTimer = CTimer::TimerCallback::Bind<&CNavScheduler::OnTimer>(*this);
    ResetChannels();
}

CNavScheduler::~CNavScheduler()
{
    m_timer.Enabled = false;
    m_timer.UpdateTimer();
}

void CNavScheduler::ResetChannels()
{
    for (CNavSchedulerChannel& channel : m_channels) {
        // Tick 0 marks a channel that has not run yet, which RunIfDue treats as due.
        channel.tick = 0;
        for (float& elapsed : channel.elapsed) elapsed = kFirstElapsed;
    }
}

void CNavScheduler::OnTick()
{
    int64_t counter = 0;
    CHighResolutionClock::GetCounter(counter);
    const DateTime time = UtcNow();
    for (int index = 0; index < kChannelCount; ++index) {
        if (!RunIfDue(index, counter, time)) return;
        m_callbacks[index](&m_channels[index]);
    }
}

DateTime CNavScheduler::DefaultUtcNow()
{
    return NavUtcNow();
}

void CNavScheduler::OnTimer(CTimer*)
{
    OnTick();
}

bool CNavScheduler::RunIfDue(int index, int64_t counter, DateTime time)
{
    CNavSchedulerChannel& channel = m_channels[index];
    float elapsed = kFirstElapsed;
    if (channel.tick > 0) {
        elapsed = static_cast<float>(static_cast<double>(counter - channel.tick) * SecondsPerCounterTick());
        // Time beyond the interval is not carried over, as the next wait counts from this run.
        if (!(elapsed >= m_intervals[index])) return false;
    }
    // Shifted from the oldest end; the other order would overwrite a value before it is copied.
    channel.elapsed[2] = channel.elapsed[1];
    channel.elapsed[1] = channel.elapsed[0];
    channel.elapsed[0] = elapsed;
    channel.tick = counter;
    channel.time = time;
    channel.rate = 1.0f / elapsed;
    return true;
}
