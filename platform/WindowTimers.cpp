/*
 * Keeps the timers of the process in one mutex-guarded map keyed by window and id, and turns due
 * ones into messages on demand; no thread or system timer runs here. SetWindowTimer writes an
 * entry, and the first use of the map also registers it with the message queue as a source. From
 * then on the queue can ask two things for a thread: a due message, which also re-arms that timer,
 * and how long until the next one.
 */
#include "platform/WindowTimers.h"

#include "platform/MessageQueue.h"
#include "platform/SystemTime.h"
#include "platform/Threads.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace platform {
namespace {

struct Timer {
    uint32_t threadId = 0;
    int64_t periodMs = 1;
    int64_t dueMs = 0;            // MonotonicMilliseconds
};

using TimerKey = std::pair<uint32_t, uintptr_t>;     // window, id

// The message source of every window timer of the process. Lock order: this
// mutex, then the message queue's own (IsWindow).
class TimerSource final : public MessageSource {
public:
    void Set(WindowHandle window, uintptr_t id, uint32_t threadId, uint32_t periodMs)
    {
        // A period of 0 would leave the timer due again in the very millisecond it was taken.
        const int64_t period = std::max<int64_t>(periodMs, 1);
        std::lock_guard lock(m_mutex);
        // Assigning over an existing key is what restarts a running timer: its old due time is
        // lost.
        m_timers[{static_cast<uint32_t>(window), id}] = Timer{threadId, period, MonotonicMilliseconds() + period};
    }

    bool Kill(WindowHandle window, uintptr_t id)
    {
        std::lock_guard lock(m_mutex);
        return m_timers.erase({static_cast<uint32_t>(window), id}) > 0;
    }

    bool TakeDueMessage(uint32_t threadId, Message& message) override
    {
        std::lock_guard lock(m_mutex);
        // Runs before the search, so a window that is already gone gets no timer message.
        ForgetTimersOfDestroyedWindows(threadId);
        const int64_t now = MonotonicMilliseconds();
        auto due = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.threadId != threadId || it->second.dueMs > now) continue;
            // The longest overdue timer wins; on equal due times the strict comparison keeps the
            // lower window, then the lower id.
            if (due == m_timers.end() || it->second.dueMs < due->second.dueMs) due = it;
        }
        if (due == m_timers.end()) return false;
        // A 100 ms timer due at 1000 but taken at 1250 is next due at 1350, and the missed periods
        // are dropped.
        due->second.dueMs = now + due->second.periodMs;
        message = Message{static_cast<WindowHandle>(due->first.first), kMessageTimer, due->first.second, 0};
        return true;
    }

    int32_t MillisecondsUntilDue(uint32_t threadId) override
    {
        std::lock_guard lock(m_mutex);
        const int64_t now = MonotonicMilliseconds();
        // Stays -1 when the thread has no timer, and the clamp below lets that through; an overdue
        // timer gives 0.
        int64_t soonest = -1;
        for (const auto& [key, timer] : m_timers) {
            if (timer.threadId != threadId) continue;
            const int64_t wait = std::max<int64_t>(timer.dueMs - now, 0);
            if (soonest < 0 || wait < soonest) soonest = wait;
        }
        return static_cast<int32_t>(std::min<int64_t>(soonest, INT32_MAX));
    }

private:
    // Caller holds m_mutex. A destroyed window's timers end with it.
    void ForgetTimersOfDestroyedWindows(uint32_t threadId)
    {
        for (auto it = m_timers.begin(); it != m_timers.end();) {
            if (it->second.threadId == threadId && !IsWindow(static_cast<WindowHandle>(it->first.first)))
                it = m_timers.erase(it);
            else
                ++it;
        }
    }

    std::mutex m_mutex;
    std::map<TimerKey, Timer> m_timers;
};

// Never destroyed: threads may still ask for messages while the process ends.
TimerSource& Timers()
{
    // The static's initialiser runs once even when threads race here, so the source is registered
    // a single time.
    static TimerSource* source = [] {
        auto* made = new TimerSource();
        AddMessageSource(made);
        return made;
    }();
    return *source;
}

} // namespace

bool SetWindowTimer(WindowHandle window, uintptr_t id, uint32_t periodMs)
{
    const uint32_t threadId = CurrentThreadId();
    if (WindowThreadId(window) != threadId) return false;
    Timers().Set(window, id, threadId, periodMs);
    WakeThreadQueue(threadId);
    return true;
}

bool KillWindowTimer(WindowHandle window, uintptr_t id)
{
    return Timers().Kill(window, id);
}

} // namespace platform
