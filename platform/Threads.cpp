/*
 * Runs detached pthreads behind handles that create them suspended, resume them, wait for them and
 * let them go. The creator and the new thread share one reference-counted state: its mutex guards
 * the flags, and its condition variable wakes whoever waits on them. CreateSuspendedThread blocks
 * until the new thread has stored its id; RunThread then waits until ResumeThread or CloseThread
 * decides whether the start routine runs. When the routine returns, RunThread sets the flag that
 * WaitForThread waits on and calls the end notification.
 */
#include "platform/Threads.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// What the thread and its handle share; lives until both have let go.
struct ThreadState {
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t id = 0;              // set by the new thread before it waits to be resumed
    bool resumed = false;
    bool discarded = false;       // handle closed before the thread was resumed
    bool ended = false;           // the start routine returned
    ThreadStart start = nullptr;
    void* parameter = nullptr;
    ThreadEndNotification endNotification = nullptr;     // called under `mutex`
    void* endContext = nullptr;
};

std::atomic<ThreadCreationRefusal> g_refusal{nullptr};
std::atomic<void*> g_refusalContext{nullptr};

void* RunThread(void* argument)
{
    // Takes over the heap-allocated reference, so the state outlives a handle closed early and is
    // released on both return paths.
    const std::unique_ptr<std::shared_ptr<ThreadState>> owned(static_cast<std::shared_ptr<ThreadState>*>(argument));
    ThreadState& state = **owned;
    {
        std::unique_lock lock(state.mutex);
        state.id = CurrentThreadId();
        state.changed.notify_all();
        state.changed.wait(lock, [&] { return state.resumed || state.discarded; });
        if (state.discarded) return nullptr;
    }
    // Runs without the mutex, so the other functions can lock the state meanwhile.
    state.start(state.parameter);
    {
        std::lock_guard lock(state.mutex);
        state.ended = true;
        // The mutex is held during the call, so SetThreadEndNotification cannot return from
        // clearing while the function still runs.
        if (state.endNotification != nullptr) state.endNotification(state.endContext);
    }
    state.changed.notify_all();
    return nullptr;
}

} // namespace

struct SystemThread {
    std::shared_ptr<ThreadState> state;
};

uint32_t CurrentThreadId()
{
    return static_cast<uint32_t>(::gettid());
}

ThreadHandle CreateSuspendedThread(ThreadStart start, void* parameter, uint32_t& threadId)
{
    threadId = 0;
    const ThreadCreationRefusal refusal = g_refusal.load(std::memory_order_acquire);
    if (refusal != nullptr && refusal(g_refusalContext.load(std::memory_order_acquire))) return nullptr;

    auto state = std::make_shared<ThreadState>();
    state->start = start;
    state->parameter = parameter;
    // The thread's own reference; RunThread takes it over once the thread runs.
    auto forThread = std::make_unique<std::shared_ptr<ThreadState>>(state);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int failed = pthread_create(&thread, &attributes, &RunThread, forThread.get());
    pthread_attr_destroy(&attributes);
    if (failed != 0) return nullptr;
    // The new thread owns the reference only when pthread_create succeeded; on failure the
    // unique_ptr above still frees it.
    forThread.release();
    std::unique_lock lock(state->mutex);
    // The predicate also covers a thread that stored its id before this wait began.
    state->changed.wait(lock, [&] { return state->id != 0; });
    threadId = state->id;
    return ThreadHandle(new SystemThread{std::move(state)});
}

void ResumeThread(SystemThread* thread)
{
    ThreadState& state = *thread->state;
    {
        std::lock_guard lock(state.mutex);
        state.resumed = true;
    }
    state.changed.notify_all();
}

WaitResult WaitForThread(SystemThread* thread, int32_t timeoutMs)
{
    ThreadState& state = *thread->state;
    std::unique_lock lock(state.mutex);
    auto ended = [&] { return state.ended; };
    if (timeoutMs < 0) {
        state.changed.wait(lock, ended);
        return WaitResult::Ended;
    }
    return state.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended) ? WaitResult::Ended
                                                                                       : WaitResult::TimedOut;
}

void CloseThread(SystemThread* thread)
{
    if (thread == nullptr) return;
    {
        std::lock_guard lock(thread->state->mutex);
        // A resumed thread is left alone, since its start routine may be running.
        if (!thread->state->resumed) thread->state->discarded = true;
    }
    thread->state->changed.notify_all();
    delete thread;
}

void SetThreadEndNotification(SystemThread* thread, ThreadEndNotification ended, void* context)
{
    ThreadState& state = *thread->state;
    std::lock_guard lock(state.mutex);
    state.endNotification = ended;
    state.endContext = context;
    // `ended` changes under the same mutex, so a notification is called either here or in
    // RunThread, not by both.
    if (ended != nullptr && state.ended) ended(context);
}

void SetThreadCreationRefusal(ThreadCreationRefusal hook, void* context)
{
    // The context goes first: a creating thread that loads the new hook then also sees its
    // context.
    g_refusalContext.store(context, std::memory_order_release);
    g_refusal.store(hook, std::memory_order_release);
}

} // namespace platform
