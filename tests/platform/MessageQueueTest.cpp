// Our message queue: windows belong to threads, posts from any thread run on
// the owner, order and quit, classes, and the two hooks (message sources,
// queue waiter) that timers and display backends will use. Threads meet
// through the queue itself; nothing waits on time.
#include "platform/MessageQueue.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace platform;

struct Received {
    uint32_t message;
    uintptr_t wParam;
    uint32_t threadId;
};
std::vector<Received> g_received;

intptr_t RecordingProcedure(WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_received.push_back({message, wParam, CurrentThreadId()});
    return lParam + 1;
}

constexpr const char* kClass = "QueueTestWindow";

void DropQueuedMessages()
{
    Message message;
    while (PeekMessage(message, PeekRemove::Yes)) {
    }
}

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DropQueuedMessages();
        g_received.clear();
        ASSERT_TRUE(RegisterWindowClass(kClass, 0, &RecordingProcedure));
        WindowCreation creation;
        creation.className = kClass;
        m_window = CreateWindow(creation);
        ASSERT_NE(m_window, WindowHandle::None);
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        UnregisterWindowClass(kClass);
        DropQueuedMessages();
    }

    WindowHandle m_window = WindowHandle::None;
};

TEST_F(MessageQueueTest, PostFromAnotherThreadRunsOnTheOwner)
{
    std::thread worker([this] { EXPECT_TRUE(PostMessage(m_window, kMessageUser + 1, 11, 0)); });
    worker.join();
    Message message;
    ASSERT_TRUE(GetMessage(message));
    EXPECT_EQ(message.window, m_window);
    EXPECT_EQ(DispatchMessage(message), 1);                 // the procedure's result
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, kMessageUser + 1);
    EXPECT_EQ(g_received[0].wParam, 11u);
    EXPECT_EQ(g_received[0].threadId, CurrentThreadId());
    EXPECT_EQ(WindowThreadId(m_window), CurrentThreadId());
}

TEST_F(MessageQueueTest, PostedMessagesInOrderThenQuit)
{
    PostMessage(m_window, kMessageUser, 1, 0);
    PostQuitMessage(7);
    PostMessage(m_window, kMessageUser, 2, 0);             // posted after the quit, still taken before it
    std::vector<uintptr_t> order;
    Message message;
    while (GetMessage(message)) order.push_back(message.wParam);
    EXPECT_EQ(order, (std::vector<uintptr_t>{1, 2}));
    EXPECT_EQ(message.message, kMessageQuit);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_FALSE(PeekMessage(message, PeekRemove::Yes));   // the quit is taken once
}

TEST_F(MessageQueueTest, PeekWithoutRemovingLeavesTheMessage)
{
    Message message;
    EXPECT_FALSE(PeekMessage(message, PeekRemove::No));
    PostMessage(m_window, kMessageUser, 3, 0);
    ASSERT_TRUE(PeekMessage(message, PeekRemove::No));
    ASSERT_TRUE(PeekMessage(message, PeekRemove::Yes));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessage(message, PeekRemove::Yes));
}

TEST_F(MessageQueueTest, DestroyedWindowRefusesPostsAndDropsQueuedOnes)
{
    PostMessage(m_window, kMessageUser, 1, 0);
    ASSERT_TRUE(DestroyWindow(m_window));
    EXPECT_FALSE(IsWindow(m_window));
    EXPECT_FALSE(PostMessage(m_window, kMessageUser, 2, 0));
    Message message;
    ASSERT_TRUE(PeekMessage(message, PeekRemove::Yes));    // posted before: still queued
    EXPECT_EQ(DispatchMessage(message), 0);
    EXPECT_TRUE(g_received.empty());
    EXPECT_FALSE(DestroyWindow(m_window));
}

TEST_F(MessageQueueTest, WindowClasses)
{
    EXPECT_FALSE(RegisterWindowClass("queuetestwindow", 0, &RecordingProcedure));   // case does not matter
    EXPECT_TRUE(IsWindowClassRegistered("QUEUETESTWINDOW"));
    EXPECT_FALSE(UnregisterWindowClass(kClass));            // a window of it lives
    WindowCreation unknown;
    unknown.className = "NoSuchClass";
    EXPECT_EQ(CreateWindow(unknown), WindowHandle::None);
    DestroyWindow(m_window);
    EXPECT_TRUE(UnregisterWindowClass(kClass));
    EXPECT_FALSE(UnregisterWindowClass(kClass));
    EXPECT_TRUE(RegisterWindowClass(kClass, 0, &RecordingProcedure));   // TearDown's again
}

TEST_F(MessageQueueTest, UserDataAndSendMessage)
{
    SetWindowUserData(m_window, 1234);
    EXPECT_EQ(GetWindowUserData(m_window), 1234);
    EXPECT_EQ(SendMessage(m_window, kMessageUser, 5, 41), 42);
    ASSERT_EQ(g_received.size(), 1u);
    // From another thread: delivered on this thread when it reads its queue,
    // and the worker gets the procedure's answer.
    std::atomic<intptr_t> fromOtherThread{-1};
    std::thread worker([&] { fromOtherThread = SendMessage(m_window, kMessageUser, 6, 41); });
    Message message;
    while (fromOtherThread.load() == -1) PeekMessage(message, PeekRemove::No);
    worker.join();
    EXPECT_EQ(fromOtherThread.load(), 42);
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1].wParam, 6u);
    EXPECT_EQ(g_received[1].threadId, CurrentThreadId());
}

// A window whose procedure sends to a window of the other thread: each
// thread, while waiting for its own send, dispatches the one sent to it.
WindowHandle g_peerWindow = WindowHandle::None;
intptr_t SendingBackProcedure(WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    g_received.push_back({message, wParam, CurrentThreadId()});
    if (wParam == 1) return SendMessage(g_peerWindow, kMessageUser, 2, lParam) + 1;
    return lParam + 10;
}

TEST_F(MessageQueueTest, ThreadsSendingToEachOtherDoNotDeadlock)
{
    ASSERT_TRUE(RegisterWindowClass("SendBack", 0, &SendingBackProcedure));
    WindowCreation creation;
    creation.className = "SendBack";
    const WindowHandle mine = CreateWindow(creation);
    std::atomic<intptr_t> workerResult{-1};
    std::atomic<bool> workerReady{false};
    std::thread worker([&] {
        g_peerWindow = CreateWindow(creation);          // the worker's window
        workerReady = true;
        // Sends to this thread's window, whose procedure sends back to the
        // worker's window while the worker waits here.
        workerResult = SendMessage(mine, kMessageUser, 1, 100);
        DestroyWindow(g_peerWindow);
    });
    while (!workerReady.load()) std::this_thread::yield();
    Message message;
    while (workerResult.load() == -1) PeekMessage(message, PeekRemove::No);
    worker.join();
    EXPECT_EQ(workerResult.load(), 111);                // 100 + 10 on the worker, + 1 here
    DestroyWindow(mine);
    UnregisterWindowClass("SendBack");
}

TEST_F(MessageQueueTest, SendToAThreadThatEndsGivesZero)
{
    std::atomic<WindowHandle> workerWindow{WindowHandle::None};
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::thread owner([&] {
        WindowCreation creation;
        creation.className = kClass;
        workerWindow = CreateWindow(creation);
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return release; });          // never reads its queue
    });
    while (workerWindow.load() == WindowHandle::None) std::this_thread::yield();
    std::atomic<intptr_t> result{-1};
    std::thread sender([&] { result = SendMessage(workerWindow.load(), kMessageUser, 0, 5); });
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    owner.join();
    sender.join();
    EXPECT_EQ(result.load(), 0);
}

TEST_F(MessageQueueTest, RemovedAndPutBackMessagesKeepOrder)
{
    for (uintptr_t i = 0; i < 3; ++i) PostMessage(m_window, kMessageUser, i, 0);
    PostMessage(m_window, kMessageUser + 1, 9, 0);
    EXPECT_EQ(RemoveQueuedMessages(m_window, kMessageUser), 3);
    Message taken;
    ASSERT_TRUE(TakePostedMessage(taken, 0));
    EXPECT_EQ(taken.message, kMessageUser + 1u);
    const Message back[] = {{m_window, kMessageUser, 7, 0, 0}, {m_window, kMessageUser, 8, 0, 0}};
    PostMessage(m_window, kMessageUser, 9, 0);
    PutBackMessages(back, 2);
    std::vector<uintptr_t> order;
    Message message;
    while (PeekMessage(message, PeekRemove::Yes)) order.push_back(message.wParam);
    EXPECT_EQ(order, (std::vector<uintptr_t>{7, 8, 9}));
    EXPECT_FALSE(TakePostedMessage(taken, 0));
}

TEST_F(MessageQueueTest, ThreadMessages)
{
    EXPECT_TRUE(PostThreadMessage(CurrentThreadId(), kMessageUser + 2, 9, 0));
    Message message;
    ASSERT_TRUE(GetMessage(message));
    EXPECT_EQ(message.window, WindowHandle::None);
    EXPECT_EQ(message.message, kMessageUser + 2);
    EXPECT_EQ(DispatchMessage(message), 0);
    EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, kMessageUser, 0, 0));   // no such queue
}

TEST_F(MessageQueueTest, WindowsEndWithTheirThread)
{
    WindowHandle workerWindow = WindowHandle::None;
    std::thread worker([&] {
        WindowCreation creation;
        creation.className = kClass;
        workerWindow = CreateWindow(creation);
        EXPECT_TRUE(IsWindow(workerWindow));
    });
    worker.join();
    EXPECT_NE(workerWindow, WindowHandle::None);
    EXPECT_FALSE(IsWindow(workerWindow));
    EXPECT_FALSE(PostMessage(workerWindow, kMessageUser, 0, 0));
}

// A stand-in for the timer facility: one message that becomes due when the
// test says so.
class ArmedSource : public MessageSource {
public:
    explicit ArmedSource(uint32_t threadId) : m_threadId(threadId) {}
    bool TakeDueMessage(uint32_t threadId, Message& message) override
    {
        if (threadId != m_threadId || !m_armed.exchange(false)) return false;
        message = Message{WindowHandle::None, kMessageTimer, 1, 0};
        return true;
    }
    int32_t MillisecondsUntilDue(uint32_t) override { return -1; }   // only a wake-up tells
    void Arm() { m_armed = true; }

private:
    uint32_t m_threadId;
    std::atomic<bool> m_armed{false};
};

TEST_F(MessageQueueTest, SourcesComeAfterPostedMessagesAndWakeASleepingThread)
{
    ArmedSource source(CurrentThreadId());
    AddMessageSource(&source);
    source.Arm();
    PostMessage(m_window, kMessageUser, 1, 0);
    Message message;
    ASSERT_TRUE(GetMessage(message));
    EXPECT_EQ(message.message, kMessageUser);              // posted first
    ASSERT_TRUE(GetMessage(message));
    EXPECT_EQ(message.message, kMessageTimer);

    // Now the queue is empty and the source has nothing: GetMessage sleeps
    // until another thread arms the source and wakes the queue (in whatever
    // order the two threads get there).
    const uint32_t me = CurrentThreadId();
    std::thread worker([&] {
        source.Arm();
        WakeThreadQueue(me);
    });
    ASSERT_TRUE(GetMessage(message));
    EXPECT_EQ(message.message, kMessageTimer);
    worker.join();
    RemoveMessageSource(&source);
}

// A stand-in for a display backend's wait: a semaphore that the queue's
// posts raise.
class SemaphoreWaiter : public QueueWaiter {
public:
    void Wait(int32_t) override
    {
        std::unique_lock lock(m_mutex);
        ++m_waits;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_wakes > 0; });
        --m_wakes;
    }
    void Wake() override
    {
        std::lock_guard lock(m_mutex);
        ++m_wakes;
        m_changed.notify_all();
    }
    int Waits()
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }
    void WaitUntilSleeping()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waits > 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_wakes = 0;
    int m_waits = 0;
};

TEST_F(MessageQueueTest, WaiterSleepsForTheQueueAndPostsWakeIt)
{
    SemaphoreWaiter waiter;
    SetQueueWaiter(&waiter);
    // The worker posts only once the queue sleeps in the waiter.
    std::thread worker([&] {
        waiter.WaitUntilSleeping();
        PostMessage(m_window, kMessageUser, 4, 0);
    });
    Message message;
    ASSERT_TRUE(GetMessage(message));
    EXPECT_EQ(message.wParam, 4u);
    worker.join();
    SetQueueWaiter(nullptr);
    EXPECT_EQ(waiter.Waits(), 1);
}

} // namespace
