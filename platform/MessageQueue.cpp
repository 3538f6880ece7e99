// Sections: the registry of queues, windows and classes; the calling thread's
// queue; classes and windows; posting; reading and dispatching; hooks.
#include "platform/MessageQueue.h"

#include "platform/SystemTime.h"
#include "platform/Threads.h"
#include "platform/WindowSystemHooks.h"

#include <algorithm>
#include <condition_variable>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// ---- the registry ------------------------------------------------------------

struct ThreadQueue;

// A message sent from another thread: the sender waits until `done`
// (guarded by the sender's queue mutex).
struct SentMessage {
    // A copy, so the receiver reads nothing from the sender's stack while it handles the message.
    Message message;
    std::shared_ptr<ThreadQueue> sender;
    // Written before `done` under the same mutex, so a sender that sees `done` also sees its
    // answer. It stays 0 when the receiving thread ends before answering.
    intptr_t result = 0;
    bool done = false;
};

// What one thread has to read. The registry and senders in progress share ownership, so a queue
// looked up just before its thread ends stays valid memory for whoever still holds it.
struct ThreadQueue {
    explicit ThreadQueue(uint32_t id) : threadId(id) {}

    // Caller holds `mutex`: something to look at arrived.
    void Signal()
    {
        // The flag outlasts the notification: a signal that comes between TakeQueued and Sleep
        // finds no sleeper, and Sleep then sees `woken` and returns at once.
        woken = true;
        arrived.notify_all();
        // Runs with `mutex` held, often on another thread. A Wake that called back into a function
        // locking this queue would deadlock.
        if (waiter != nullptr) waiter->Wake();
    }

    const uint32_t threadId;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Message> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;   // dispatched before anything else
    // Set under `mutex` together with the emptying of `sent`, so no sender can slip in between the
    // two.
    bool closed = false;                 // the thread ended: sends are refused
    // A flag and not an entry in `posted`, so that the quit is reported after the posted messages,
    // even those posted later.
    bool quitRequested = false;
    int32_t quitCode = 0;
    bool woken = false;                  // set by every post and wake-up, cleared before sleeping
    QueueWaiter* waiter = nullptr;
};

struct WindowClassRecord {
    std::string name;
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    int32_t windows = 0;                 // live windows of this class
};

// The procedure is copied from the class when the window is made, so a dispatch needs no class
// lookup.
struct WindowRecord {
    uint32_t threadId = 0;
    WindowProcedure procedure = nullptr;
    std::string className;
    std::string title;
    WindowCreation placement;            // string views of it are not kept
    intptr_t userData = 0;
};

struct Registry {
    std::mutex mutex;                    // guards everything below
    std::unordered_map<uint32_t, std::shared_ptr<ThreadQueue>> queues;
    std::unordered_map<uint32_t, WindowRecord> windows;
    std::vector<WindowClassRecord> classes;
    uint32_t nextWindow = 1;             // handles are never reused
};

// Never destroyed: threads may post while the process ends.
Registry& TheRegistry()
{
    static Registry* registry = new Registry();
    return *registry;
}

// Sources are called with this held shared; removing one takes it exclusively
// and so waits until no thread is inside a source.
std::shared_mutex g_sourcesLock;
std::vector<MessageSource*> g_sources;

bool SameClassName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        return fold(x) == fold(y);
    });
}

// Caller holds the registry's mutex.
WindowClassRecord* FindClass(Registry& registry, std::string_view name)
{
    for (WindowClassRecord& record : registry.classes)
        if (SameClassName(record.name, name)) return &record;
    return nullptr;
}

WindowRecord* FindWindow(Registry& registry, WindowHandle window)
{
    const auto found = registry.windows.find(static_cast<uint32_t>(window));
    return found == registry.windows.end() ? nullptr : &found->second;
}

void EraseWindow(Registry& registry, uint32_t handle)
{
    const auto found = registry.windows.find(handle);
    if (found == registry.windows.end()) return;
    // UnregisterWindowClass refuses a class while this count is above zero, so each window removed
    // must be counted down here.
    if (WindowClassRecord* windowClass = FindClass(registry, found->second.className)) --windowClass->windows;
    registry.windows.erase(found);
}

std::shared_ptr<ThreadQueue> QueueOfThread(uint32_t threadId)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.queues.find(threadId);
    return found == registry.queues.end() ? nullptr : found->second;
}

// ---- the calling thread's queue -------------------------------------------------

// Made on first use; when the thread ends, its queue and windows go with it.
class QueueOfThisThread {
public:
    QueueOfThisThread() = default;
    QueueOfThisThread(const QueueOfThisThread&) = delete;
    QueueOfThisThread& operator=(const QueueOfThisThread&) = delete;
    // The order matters. The queue leaves the registry first, so new lookups fail; then the window
    // hooks run without the registry's mutex; last, the queue is closed for those who fetched it
    // earlier and may be about to send.
    ~QueueOfThisThread()
    {
        if (m_queue == nullptr) return;
        std::vector<uint32_t> owned;
        {
            Registry& registry = TheRegistry();
            std::lock_guard lock(registry.mutex);
            registry.queues.erase(m_queue->threadId);
            for (const auto& [handle, record] : registry.windows)
                if (record.threadId == m_queue->threadId) owned.push_back(handle);
            // The handles are collected first because erasing inside the loop over the map would
            // invalidate its iterator.
            for (const uint32_t handle : owned) EraseWindow(registry, handle);
        }
        for (const uint32_t handle : owned) window_system_hooks::WindowDestroyed(static_cast<WindowHandle>(handle));
        CloseAndReleaseSenders(*m_queue);
    }

    // Senders still waiting for this thread get 0.
    static void CloseAndReleaseSenders(ThreadQueue& queue)
    {
        std::deque<std::shared_ptr<SentMessage>> waiting;
        {
            std::lock_guard lock(queue.mutex);
            queue.closed = true;
            // Taken out under this queue's mutex and answered after its release. CompleteSent
            // locks the sender's queue, and holding two queue mutexes at once could deadlock two
            // threads that end while sending to each other.
            waiting.swap(queue.sent);
        }
        for (const std::shared_ptr<SentMessage>& sent : waiting) CompleteSent(*sent, 0);
    }

    static void CompleteSent(SentMessage& sent, intptr_t result)
    {
        std::lock_guard lock(sent.sender->mutex);
        sent.result = result;
        sent.done = true;
        // Wakes the wait in SendToOtherThread, whose condition reads `done` under this same mutex.
        sent.sender->Signal();
    }

    // For a sender, which puts its own queue into the SentMessage so that the receiver can signal
    // it.
    std::shared_ptr<ThreadQueue> Shared()
    {
        Get();
        return m_queue;
    }

    // Takes the registry's mutex on a thread's first call, so it must not be called while that
    // mutex is held. Until this first call the thread has no queue and other threads cannot post
    // to it.
    ThreadQueue& Get()
    {
        if (m_queue == nullptr) {
            m_queue = std::make_shared<ThreadQueue>(CurrentThreadId());
            Registry& registry = TheRegistry();
            std::lock_guard lock(registry.mutex);
            registry.queues[m_queue->threadId] = m_queue;
        }
        return *m_queue;
    }

private:
    std::shared_ptr<ThreadQueue> m_queue;
};

thread_local QueueOfThisThread t_queue;

uint32_t MessageTimeNow()
{
    // Cut to 32 bits, so the time wraps to 0 after about 49.7 days; compare two times by unsigned
    // subtraction.
    return static_cast<uint32_t>(MonotonicMilliseconds());
}

void Post(ThreadQueue& queue, const Message& message)
{
    std::lock_guard lock(queue.mutex);
    queue.posted.push_back(message);
    queue.Signal();
}

enum class Taken { Nothing, Sent, Posted, Quit };

// Looks in a fixed order: sent, posted, quit. With PeekRemove::No a posted message or the quit is
// copied out and stays for the next call. `message` is left untouched for Sent and Nothing.
Taken TakeQueued(ThreadQueue& queue, Message& message, PeekRemove remove)
{
    std::lock_guard lock(queue.mutex);
    if (!queue.sent.empty()) return Taken::Sent;     // the caller dispatches them and asks again
    if (!queue.posted.empty()) {
        message = queue.posted.front();
        if (remove == PeekRemove::Yes) queue.posted.pop_front();
        return Taken::Posted;
    }
    if (queue.quitRequested) {
        message = Message{WindowHandle::None, kMessageQuit, static_cast<uintptr_t>(queue.quitCode), 0};
        // Cleared on reading, so one PostQuitMessage ends one loop; a later GetMessage waits
        // again.
        if (remove == PeekRemove::Yes) queue.quitRequested = false;
        return Taken::Quit;
    }
    // About to ask the sources and perhaps sleep: a post from now on must
    // end that sleep.
    queue.woken = false;
    return Taken::Nothing;
}

intptr_t CallProcedure(const Message& message);

// Dispatches every message other threads sent to the calling thread.
void DispatchSentMessages(ThreadQueue& queue)
{
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.sent.empty()) return;
            sent = std::move(queue.sent.front());
            // Taken off before the procedure runs and with the mutex released, because the
            // procedure may post, send or read messages itself. A nested call then goes on with
            // the next entry and does not repeat this one.
            queue.sent.pop_front();
        }
        const intptr_t result = CallProcedure(sent->message);
        QueueOfThisThread::CompleteSent(*sent, result);
    }
}

bool TakeFromSources(uint32_t threadId, Message& message)
{
    std::shared_lock lock(g_sourcesLock);
    // Asked in the order they were added; the first with a due message wins. The lock is held
    // during the call, so a source must not add or remove sources from inside it.
    for (MessageSource* source : g_sources)
        if (source->TakeDueMessage(threadId, message)) return true;
    return false;
}

// Returns the shortest wait, or -1 when no source has anything coming, which Sleep takes as no
// time limit. Answers of 40, -1 and 15 give 15.
int32_t MillisecondsUntilAnySourceIsDue(uint32_t threadId)
{
    std::shared_lock lock(g_sourcesLock);
    int32_t soonest = -1;
    for (MessageSource* source : g_sources) {
        const int32_t due = source->MillisecondsUntilDue(threadId);
        if (due >= 0 && (soonest < 0 || due < soonest)) soonest = due;
    }
    return soonest;
}

// Waits for a signal or the timeout without saying which came; callers look at the queue again in
// either case. A negative timeout waits without limit.
void Sleep(ThreadQueue& queue, int32_t timeoutMs)
{
    std::unique_lock lock(queue.mutex);
    if (queue.woken) return;
    if (QueueWaiter* waiter = queue.waiter) {
        // The mutex must be free during the wait, since Signal needs it held before it can call
        // Wake.
        lock.unlock();
        waiter->Wait(timeoutMs);                 // a Wake since TakeQueued returns at once
        return;
    }
    // The condition keeps a spurious wake-up of the condition variable from ending the sleep.
    auto woken = [&] { return queue.woken; };
    if (timeoutMs < 0) queue.arrived.wait(lock, woken);
    else queue.arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
}

} // namespace

// ---- classes and windows ----------------------------------------------------------

bool RegisterWindowClass(std::string_view name, uint32_t style, WindowProcedure procedure)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (FindClass(registry, name) != nullptr) return false;
    registry.classes.push_back(WindowClassRecord{std::string(name), style, procedure, 0});
    return true;
}

// Returns false for an unknown name and while windows of the class are alive; those must be
// destroyed first.
bool UnregisterWindowClass(std::string_view name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto found = std::find_if(registry.classes.begin(), registry.classes.end(),
                                    [&](const WindowClassRecord& record) { return SameClassName(record.name, name); });
    if (found == registry.classes.end() || found->windows > 0) return false;
    registry.classes.erase(found);
    return true;
}

bool IsWindowClassRegistered(std::string_view name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return FindClass(registry, name) != nullptr;
}

WindowHandle CreateWindow(const WindowCreation& creation)
{
    // Must come before the registry's mutex is taken: Get may lock that mutex too, and it is not
    // recursive. It also makes sure that the owner has a queue before anyone can learn the handle.
    const uint32_t threadId = t_queue.Get().threadId;      // the owner reads its messages here
    Registry& registry = TheRegistry();
    uint32_t handle = 0;
    uint32_t classStyle = 0;
    {
        std::lock_guard lock(registry.mutex);
        WindowClassRecord* windowClass = FindClass(registry, creation.className);
        if (windowClass == nullptr) return WindowHandle::None;
        handle = registry.nextWindow++;
        WindowRecord record;
        record.threadId = threadId;
        record.procedure = windowClass->procedure;
        record.className = windowClass->name;
        record.title = std::string(creation.title);
        record.placement = creation;
        // The copied views point at the caller's strings, which may be gone after this call. The
        // record keeps its own strings in `className` and `title`.
        record.placement.className = {};
        record.placement.title = {};
        registry.windows.emplace(handle, std::move(record));
        ++windowClass->windows;
        classStyle = windowClass->style;
    }
    // Called after the mutex is released, so the hook may use the window functions; the handle is
    // already valid there. `creation` still has its string views.
    window_system_hooks::WindowCreated(static_cast<WindowHandle>(handle), threadId, creation, classStyle);
    return static_cast<WindowHandle>(handle);
}

// If two threads destroy the same window, one finds it and runs the hook, the other gets false.
// Messages still posted for the window stay in the queue; dispatching them later calls no
// procedure and gives 0.
bool DestroyWindow(WindowHandle window)
{
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        if (FindWindow(registry, window) == nullptr) return false;
        EraseWindow(registry, static_cast<uint32_t>(window));
    }
    window_system_hooks::WindowDestroyed(window);
    return true;
}

bool IsWindow(WindowHandle window)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return FindWindow(registry, window) != nullptr;
}

// 0 means there is no such window; SendMessage relies on it.
uint32_t WindowThreadId(WindowHandle window)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const WindowRecord* record = FindWindow(registry, window);
    return record == nullptr ? 0 : record->threadId;
}

void SetWindowUserData(WindowHandle window, intptr_t value)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (WindowRecord* record = FindWindow(registry, window)) record->userData = value;
}

// 0 stands both for an unknown window and for a value not set.
intptr_t GetWindowUserData(WindowHandle window)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const WindowRecord* record = FindWindow(registry, window);
    return record == nullptr ? 0 : record->userData;
}

intptr_t DefaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t, intptr_t)
{
    // A paint left unanswered would come again at once.
    if (message == kMessagePaint) window_system_hooks::ValidateWholeWindow(window);
    return 0;
}

// ---- posting -----------------------------------------------------------------------

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Both lookups release the registry's mutex before Post takes the queue's. Keep it so: the two
    // are not held together in this code, which rules out a deadlock over their order.
    const std::shared_ptr<ThreadQueue> queue = QueueOfThread(WindowThreadId(window));
    if (queue == nullptr) return false;
    Post(*queue, Message{window, message, wParam, lParam, MessageTimeNow()});
    return true;
}

// Keeps the time the caller put into the message, where PostMessage stamps the present one.
bool PostMessageWithTime(const Message& message)
{
    const std::shared_ptr<ThreadQueue> queue = QueueOfThread(WindowThreadId(message.window));
    if (queue == nullptr) return false;
    Post(*queue, message);
    return true;
}

// Returns false until the target thread has made its queue, which its first PeekMessage,
// GetMessage or CreateWindow does. A new thread must therefore do one of these before others post
// to it.
bool PostThreadMessage(uint32_t threadId, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const std::shared_ptr<ThreadQueue> queue = QueueOfThread(threadId);
    if (queue == nullptr) return false;
    Post(*queue, Message{WindowHandle::None, message, wParam, lParam, MessageTimeNow()});
    return true;
}

void PostQuitMessage(int32_t exitCode)
{
    ThreadQueue& queue = t_queue.Get();
    std::lock_guard lock(queue.mutex);
    queue.quitRequested = true;
    // A second call before the quit is read replaces the code; the loop still ends once.
    queue.quitCode = exitCode;
    queue.Signal();
}

// ---- reading and dispatching ------------------------------------------------------

bool GetMessage(Message& message)
{
    ThreadQueue& queue = t_queue.Get();
    for (;;) {
        switch (TakeQueued(queue, message, PeekRemove::Yes)) {
        case Taken::Sent: DispatchSentMessages(queue); continue;
        case Taken::Posted: return true;
        case Taken::Quit: return false;
        case Taken::Nothing: break;
        }
        if (TakeFromSources(queue.threadId, message)) return true;
        // If a source is due in 15 ms, this sleeps at most about that long, and the next round
        // takes its message. A post ends the sleep earlier.
        Sleep(queue, MillisecondsUntilAnySourceIsDue(queue.threadId));
    }
}

bool PeekMessage(Message& message, PeekRemove remove)
{
    ThreadQueue& queue = t_queue.Get();
    for (;;) {
        const Taken taken = TakeQueued(queue, message, remove);
        if (taken == Taken::Sent) {
            DispatchSentMessages(queue);
            continue;
        }
        // The quit also gives true here, unlike in GetMessage, so a caller must compare the
        // message with kMessageQuit.
        if (taken != Taken::Nothing) return true;
        // Sources can hand a message over but not show it, so a look with PeekRemove::No covers
        // the queue and the quit alone.
        return remove == PeekRemove::Yes && TakeFromSources(queue.threadId, message);
    }
}

namespace {

intptr_t CallProcedure(const Message& message)
{
    WindowProcedure procedure = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        // Just the pointer is taken under the mutex. The procedure runs without it, since it may
        // create, destroy or look up windows, which lock the registry again.
        if (const WindowRecord* record = FindWindow(registry, message.window)) procedure = record->procedure;
    }
    if (procedure == nullptr) return 0;
    return procedure(message.window, message.message, message.wParam, message.lParam);
}

// Hands the message to the owner's queue and waits for its answer,
// dispatching what others send to this thread meanwhile.
intptr_t SendToOtherThread(uint32_t ownerThreadId, const Message& message)
{
    const std::shared_ptr<ThreadQueue> owner = QueueOfThread(ownerThreadId);
    if (owner == nullptr) return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->message = message;
    sent->sender = t_queue.Shared();
    {
        std::lock_guard lock(owner->mutex);
        // Checked under the mutex that guards the closing: the message is either refused here or
        // is in `sent` when CloseAndReleaseSenders empties it. Otherwise a sender could wait
        // forever.
        if (owner->closed) return 0;
        owner->sent.push_back(sent);
        owner->Signal();
    }
    ThreadQueue& self = *sent->sender;
    for (;;) {
        // Two threads sending to each other at the same time would both wait forever without this.
        // It also means that window procedures of this thread can run before SendMessage returns.
        DispatchSentMessages(self);
        std::unique_lock lock(self.mutex);
        if (sent->done) return sent->result;
        if (!self.sent.empty()) continue;
        // Posts signal `arrived` too, but do not meet this condition and stay queued. They leave
        // `woken` set, so the thread's next Sleep returns at once.
        self.arrived.wait(lock, [&] { return sent->done || !self.sent.empty(); });
        if (sent->done) return sent->result;
    }
}

} // namespace

intptr_t DispatchMessage(const Message& message)
{
    return CallProcedure(message);
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const uint32_t owner = WindowThreadId(window);
    if (owner == 0) return 0;
    const Message sent{window, message, wParam, lParam, MessageTimeNow()};
    // A direct call on the owner's thread, ahead of everything in its queue. Going through the
    // queue would leave the thread waiting for itself.
    if (owner == CurrentThreadId()) return CallProcedure(sent);
    return SendToOtherThread(owner, sent);
}

// Works on the calling thread's posted messages; sent ones and a pending quit stay. The others
// keep their order. Returns how many were removed.
int32_t RemoveQueuedMessages(WindowHandle window, uint32_t message)
{
    ThreadQueue& queue = t_queue.Get();
    std::lock_guard lock(queue.mutex);
    const auto matches = [&](const Message& m) { return m.window == window && m.message == message; };
    const auto removed = std::count_if(queue.posted.begin(), queue.posted.end(), matches);
    queue.posted.erase(std::remove_if(queue.posted.begin(), queue.posted.end(), matches), queue.posted.end());
    return static_cast<int32_t>(removed);
}

// Handles sent messages while it waits but neither reports a quit nor asks the sources. A timeout
// of 0 or less looks once without sleeping.
bool TakePostedMessage(Message& message, int32_t timeoutMs)
{
    ThreadQueue& queue = t_queue.Get();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        DispatchSentMessages(queue);
        {
            std::lock_guard lock(queue.mutex);
            // A send can arrive between the dispatch above and this lock; it goes before the
            // posted messages.
            if (!queue.sent.empty()) continue;
            if (!queue.posted.empty()) {
                message = queue.posted.front();
                queue.posted.pop_front();
                return true;
            }
            queue.woken = false;                 // a post from now on ends the sleep below
        }
        // Rounded up: 0.4 ms left sleeps 1 ms, where cutting to 0 would return before the
        // deadline. The rest is worked out anew each round, so wake-ups do not lengthen the wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Through the display's waiter when there is one: its input arrives there.
        Sleep(queue, static_cast<int32_t>(left.count()));
    }
}

void PutBackMessages(const Message* messages, int32_t count)
{
    ThreadQueue& queue = t_queue.Get();
    std::lock_guard lock(queue.mutex);
    // From last to first, so that the order is kept: putting back A, B before a waiting C pushes
    // B, then A, and gives A, B, C.
    for (int32_t i = count - 1; i >= 0; --i) queue.posted.push_front(messages[i]);
    queue.Signal();
}

// ---- hooks -----------------------------------------------------------------------

void AddMessageSource(MessageSource* source)
{
    std::unique_lock lock(g_sourcesLock);
    g_sources.push_back(source);
}

void RemoveMessageSource(MessageSource* source)
{
    std::unique_lock lock(g_sourcesLock);
    // Once this returns, no thread will call the source again, so its owner may free it. A call
    // from inside a source would wait for itself.
    g_sources.erase(std::remove(g_sources.begin(), g_sources.end(), source), g_sources.end());
}

// Makes a sleeping GetMessage go round again and ask the sources anew, for instance when something
// became due sooner than the sleep was set for. A thread without a queue is passed over.
void WakeThreadQueue(uint32_t threadId)
{
    const std::shared_ptr<ThreadQueue> queue = QueueOfThread(threadId);
    if (queue == nullptr) return;
    std::lock_guard lock(queue->mutex);
    queue->Signal();
}

// Applies to the calling thread; null returns to the condition variable. The waiter is not owned
// and must live until it is replaced. As Wake runs under this mutex, no other thread is still
// inside the old one's Wake when this returns.
void SetQueueWaiter(QueueWaiter* waiter)
{
    ThreadQueue& queue = t_queue.Get();
    std::lock_guard lock(queue.mutex);
    queue.waiter = waiter;
    queue.woken = true;                          // look again with the new waiter
}

} // namespace platform
