/*
 * Keeps bounded message queues in a table of handles and lets threads write to them, read from
 * them or sleep until something happens. A call turns its handle into a shared pointer under the
 * table mutex, lets that mutex go and only then takes the queue's own, so the two are never held
 * together. Writing, closing and the end of a watched thread all signal the queue's condition
 * variable, which is what waiters sleep on. A notification request is a table entry pointing at a
 * queue handle; sending a transition copies those handles and writes to each queue in turn.
 */
#include "platform/PowerNotifications.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {

struct QueueState {
    explicit QueueState(std::size_t room) : capacity(room) {}

    // Counts messages, not bytes: the byte size given at creation is checked there and not kept.
    const std::size_t capacity;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<PowerMessage> messages;
    // Set once and never reset. A thread that looked the queue up before it was closed still holds
    // the state and learns of the closing from this flag.
    bool closed = false;
};

// Guards the handle tables; never held while waiting or while a queue's
// own mutex is taken for long.
struct Tables {
    std::mutex mutex;
    std::map<uint32_t, std::shared_ptr<QueueState>> queues;
    std::map<uint32_t, uint32_t> requests;     // notification handle -> queue handle
    // Starts at 1 because 0 is the None handle.
    uint32_t nextQueue = 1;
    uint32_t nextRequest = 1;
};

// Never destroyed: a thread may still wait while the process ends.
Tables& TheTables()
{
    static Tables* tables = new Tables();
    return *tables;
}

std::shared_ptr<QueueState> FindQueue(PowerQueueHandle queue)
{
    Tables& tables = TheTables();
    std::lock_guard lock(tables.mutex);
    const auto found = tables.queues.find(static_cast<uint32_t>(queue));
    return found == tables.queues.end() ? nullptr : found->second;
}

// One wait's view of the thread it also waits for.
struct ThreadEndWatch {
    QueueState* queue;
    bool ended = false;          // guarded by queue->mutex
};

// Takes the queue's mutex so that the change cannot fall between a waiter's check of the flag and
// its going to sleep, which would lose the wake-up.
void OnThreadEnded(void* context)
{
    auto* watch = static_cast<ThreadEndWatch*>(context);
    std::lock_guard lock(watch->queue->mutex);
    watch->ended = true;
    watch->queue->changed.notify_all();
}

} // namespace

PowerQueueHandle CreatePowerQueue(int32_t maxMessages, int32_t maxMessageBytes)
{
    // A PowerMessage is two 32-bit words, so a maxMessageBytes of 8 is accepted and 7 gives None.
    if (maxMessages <= 0 || maxMessageBytes < static_cast<int32_t>(sizeof(PowerMessage))) return PowerQueueHandle::None;
    Tables& tables = TheTables();
    std::lock_guard lock(tables.mutex);
    const uint32_t handle = tables.nextQueue++;
    tables.queues.emplace(handle, std::make_shared<QueueState>(static_cast<std::size_t>(maxMessages)));
    return static_cast<PowerQueueHandle>(handle);
}

void ClosePowerQueue(PowerQueueHandle queue)
{
    std::shared_ptr<QueueState> state;
    {
        Tables& tables = TheTables();
        std::lock_guard lock(tables.mutex);
        const auto found = tables.queues.find(static_cast<uint32_t>(queue));
        if (found == tables.queues.end()) return;
        // This reference keeps the state alive after the table entry is erased, for the steps
        // below.
        state = found->second;
        tables.queues.erase(found);
        for (auto it = tables.requests.begin(); it != tables.requests.end();)
            it = it->second == static_cast<uint32_t>(queue) ? tables.requests.erase(it) : std::next(it);
    }
    std::lock_guard lock(state->mutex);
    state->closed = true;
    state->messages.clear();
    state->changed.notify_all();
}

PowerNotificationHandle RequestPowerNotifications(PowerQueueHandle queue)
{
    Tables& tables = TheTables();
    std::lock_guard lock(tables.mutex);
    if (tables.queues.count(static_cast<uint32_t>(queue)) == 0) return PowerNotificationHandle::None;
    const uint32_t handle = tables.nextRequest++;
    // A queue may hold several requests, and each counts: with two of them, one transition arrives
    // twice.
    tables.requests.emplace(handle, static_cast<uint32_t>(queue));
    return static_cast<PowerNotificationHandle>(handle);
}

void StopPowerNotifications(PowerNotificationHandle notifications)
{
    Tables& tables = TheTables();
    std::lock_guard lock(tables.mutex);
    tables.requests.erase(static_cast<uint32_t>(notifications));
}

bool ReadPowerMessage(PowerQueueHandle queue, PowerMessage& message)
{
    const std::shared_ptr<QueueState> state = FindQueue(queue);
    if (state == nullptr) return false;
    std::lock_guard lock(state->mutex);
    if (state->messages.empty()) return false;
    message = state->messages.front();
    state->messages.pop_front();
    return true;
}

bool WritePowerMessage(PowerQueueHandle queue, const PowerMessage& message)
{
    const std::shared_ptr<QueueState> state = FindQueue(queue);
    if (state == nullptr) return false;
    std::lock_guard lock(state->mutex);
    // The closed check covers a writer that found the queue just before it was closed; its message
    // would otherwise land in a queue no handle reaches.
    if (state->closed || state->messages.size() >= state->capacity) return false;
    state->messages.push_back(message);
    state->changed.notify_all();
    return true;
}

void SendPowerNotification(uint32_t flags)
{
    // Copied first because WritePowerMessage locks the table mutex again through FindQueue, and a
    // std::mutex must not be locked twice by one thread.
    std::vector<uint32_t> targets;
    {
        Tables& tables = TheTables();
        std::lock_guard lock(tables.mutex);
        for (const auto& [request, queue] : tables.requests) targets.push_back(queue);
    }
    for (const uint32_t queue : targets)
        WritePowerMessage(static_cast<PowerQueueHandle>(queue), PowerMessage{kPowerTransitionMessage, flags});
}

PowerQueueWait WaitForPowerQueue(PowerQueueHandle queue, SystemThread* alsoThread, int32_t timeoutMs)
{
    const std::shared_ptr<QueueState> state = FindQueue(queue);
    if (state == nullptr) return PowerQueueWait::Failed;
    ThreadEndWatch watch{state.get()};
    // Set and cleared without the queue's mutex: the notification takes it.
    if (alsoThread != nullptr) SetThreadEndNotification(alsoThread, &OnThreadEnded, &watch);
    PowerQueueWait result = PowerQueueWait::TimedOut;
    {
        std::unique_lock lock(state->mutex);
        // Checked before the first sleep and after every wake-up, so an earlier message counts at
        // once and a spurious wake-up does not end the wait.
        auto decided = [&] { return state->closed || !state->messages.empty() || watch.ended; };
        if (timeoutMs < 0) state->changed.wait(lock, decided);
        else state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), decided);
        // Decided under the same lock as the wait. Readable leaves the message in the queue, so
        // another reader may still take it before the caller does.
        if (state->closed) result = PowerQueueWait::Failed;
        else if (!state->messages.empty()) result = PowerQueueWait::Readable;
        else if (watch.ended) result = PowerQueueWait::ThreadEnded;
    }
    // The registration points at `watch` on this stack frame, so it must not outlive the call.
    if (alsoThread != nullptr) SetThreadEndNotification(alsoThread, nullptr, nullptr);
    return result;
}

} // namespace platform
