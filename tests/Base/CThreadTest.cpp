// CThread: reports reach the owner's thread, start and stop, completion with
// errors, exceptions and faults, thread names, the main queue's window, and
// the thread-name list under concurrent change. Threads meet through queues
// and the message loop; nothing waits on time.
#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvExceptionManager.h"
#include "QvLibC/Base/QvMainThreadEventQueue.h"
#include "QvLibC/Base/QvThread.h"
#include "QvLibC/Base/QvThreadNameList.h"
#include "platform/Threads.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/Faulting.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A thread whose work the test gives as a function.
class TestThread : public CThread {
public:
    TestThread(CThread* parent, const char* name, std::function<void(TestThread&, int32_t&)> work)
        : CThread(parent, name), m_work(std::move(work))
    {
    }
    void Execute(int32_t& error) override
    {
        ++executions;
        m_work(*this, error);
    }
    void HandleException(int32_t& error, CException* exception, bool& deleteException) override
    {
        handledMessages.emplace_back(exception->Message().View());
        handledError = error;
        deleteException = deleteInHandleException;
    }

    std::atomic<int> executions{0};
    std::vector<std::string> handledMessages;     // written on the worker, read after it ended
    int32_t handledError = 0;
    bool deleteInHandleException = false;

private:
    std::function<void(TestThread&, int32_t&)> m_work;
};

// What the owner's completion callback saw.
struct Completion {
    std::atomic<bool> done{false};
    uint32_t threadId = 0;                        // where the callback ran
    int32_t error = -1;
    std::string exceptionClass;
    std::string exceptionMessage;
    bool handledIn = false;
    bool markHandled = false;

    void Record(CThread*, int32_t endError, CException* exception, bool& handled)
    {
        threadId = platform::CurrentThreadId();
        error = endError;
        if (exception != nullptr) {
            exceptionClass = exception->ClassName().View();
            exceptionMessage = exception->Message().View();
        }
        handledIn = handled;
        if (markHandled) handled = true;
        done = true;
    }
    CThread::CompletionCallback Callback() { return CThread::CompletionCallback::Bind<&Completion::Record>(*this); }
};

class CThreadTest : public ::testing::Test {
protected:
    void SetUp() override { PumpQueuedMessages(); }
    void TearDown() override { PumpQueuedMessages(); }

    ScopedLibrary m_library;
};

struct Report {
    std::atomic<bool> ran{false};
    uint32_t threadId = 0;
    CThread* sender = nullptr;

    void Record(CThread* from)
    {
        threadId = platform::CurrentThreadId();
        sender = from;
        ran = true;
    }
    CThreadEvent Event() { return CThreadEvent{ThreadEventFunction::Bind<&Report::Record>(*this)}; }
};

TEST_F(CThreadTest, WorkersReportRunsOnTheUserInterfaceThread)
{
    Report report;
    TestThread thread(nullptr, "Reporter", [&](TestThread& self, int32_t&) {
        self.QueueToOwner(report.Event());
    });
    EXPECT_TRUE(thread.Suspended);
    thread.Resume();
    EXPECT_FALSE(thread.Suspended);
    PumpMessagesUntil(report.ran);
    EXPECT_EQ(report.threadId, platform::CurrentThreadId());
    EXPECT_NE(report.threadId, thread.ThreadId);
    EXPECT_EQ(report.sender, &thread);
    EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
    EXPECT_EQ(thread.Error, 0);
}

TEST_F(CThreadTest, QueueToOwnerOnTheOwnerThreadRunsAtOnce)
{
    TestThread thread(nullptr, "Idle", [](TestThread&, int32_t&) {});
    Report report;
    thread.QueueToOwner(report.Event());     // we are its owner
    EXPECT_TRUE(report.ran);
    EXPECT_EQ(report.sender, &thread);
    EXPECT_EQ(MainThreadEventQueue->Count(), 0);
    EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
}

TEST_F(CThreadTest, TerminateAndWaitOnANeverResumedThread)
{
    Completion completion;
    TestThread thread(nullptr, "Never run", [](TestThread&, int32_t&) {});
    thread.OnTerminate = completion.Callback();
    EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
    EXPECT_TRUE(thread.Finished);
    EXPECT_TRUE(thread.Terminated);
    EXPECT_EQ(thread.executions, 0);
    PumpQueuedMessages();
    EXPECT_FALSE(completion.done);                                 // no completion event
}

TEST_F(CThreadTest, ErrorWithoutExceptionCompletesHandled)
{
    Completion completion;
    TestThread thread(nullptr, "Fails quietly", [](TestThread&, int32_t& error) { error = 5; });
    thread.OnTerminate = completion.Callback();
    thread.Resume();
    PumpMessagesUntil(completion.done);
    EXPECT_EQ(completion.threadId, platform::CurrentThreadId());
    EXPECT_EQ(completion.error, 5);
    EXPECT_TRUE(completion.exceptionClass.empty());
    EXPECT_TRUE(completion.handledIn);
    EXPECT_TRUE(thread.handledMessages.empty());                  // no HandleException call
    EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
}

TEST_F(CThreadTest, ExceptionOfExecuteGoesToHandleExceptionThenToTheOwner)
{
    Completion completion;
    completion.markHandled = true;
    TestThread thread(nullptr, "Throws", [](TestThread&, int32_t&) { throw CException(CStr("worker failed")); });
    thread.OnTerminate = completion.Callback();
    thread.Resume();
    PumpMessagesUntil(completion.done);
    EXPECT_EQ(thread.handledMessages, std::vector<std::string>{"worker failed"});
    EXPECT_EQ(thread.handledError, 1);
    EXPECT_EQ(completion.error, 1);
    EXPECT_EQ(completion.exceptionMessage, "worker failed");
    EXPECT_FALSE(completion.handledIn);
    EXPECT_EQ(GlobalExceptionManager->PendingCount(), 0);          // handled: deleted
    EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
}

TEST_F(CThreadTest, UnhandledExceptionIsShownOnTheOwnerThread)
{
    TestThread thread(nullptr, "Throws", [](TestThread&, int32_t&) { throw CException(CStr("nobody handles this")); });
    CapturedMessageBoxes captured;
    thread.Resume();
    // The completion event (no callback set, but an error) shows it; then
    // the thread has ended and TerminateAndWait returns.
    while (!thread.Finished) PumpQueuedMessages();
    EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
    const auto boxes = captured.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Exception");
    EXPECT_EQ(boxes[0].text, "nobody handles this");
    EXPECT_EQ(GlobalExceptionManager->PendingCount(), 0);
}

TEST_F(CThreadTest, HandleExceptionMayDiscardIt)
{
    Completion completion;
    TestThread thread(nullptr, "Throws", [](TestThread&, int32_t&) { throw CException(CStr("dealt with")); });
    thread.deleteInHandleException = true;
    thread.OnTerminate = completion.Callback();
    thread.Resume();
    PumpMessagesUntil(completion.done);
    EXPECT_EQ(completion.error, 1);
    EXPECT_TRUE(completion.exceptionClass.empty());               // nothing pending any more
    EXPECT_TRUE(completion.handledIn);
    EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
}

// A fault on a worker: the thread's body is abandoned at the fault and the
// owner learns of it as an access violation. The owner marks it handled
// here; unhandled, showing it would end the process (tested for the main
// thread in CExceptionManagerTest).
TEST_F(CThreadTest, FaultOfExecuteReachesTheOwner)
{
    Completion completion;
    completion.markHandled = true;
    TestThread thread(nullptr, "Faults", [](TestThread&, int32_t&) { WriteAt(kFaultAddress); });
    thread.OnTerminate = completion.Callback();
    thread.Resume();
    PumpMessagesUntil(completion.done);
    EXPECT_EQ(completion.error, 1);
    EXPECT_EQ(completion.exceptionClass, "Access violation");
    EXPECT_EQ(completion.exceptionMessage, "Access violation writing at $00000010");
    EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
}

TEST_F(CThreadTest, ChildReportsToItsParentsQueue)
{
    TestThread parent(nullptr, "Parent", [](TestThread&, int32_t&) {});
    Report report;
    TestThread child(&parent, "Child", [&](TestThread& self, int32_t&) {
        self.QueueToOwner(report.Event());
    });
    EXPECT_EQ(child.OwnerThreadId, parent.ThreadId);
    child.Resume();
    while (!child.Finished) std::this_thread::yield();       // let it report before it is told to stop
    // The parent never runs here; the test thread stops the child, which
    // drains the owner's (the parent's) queue on the calling thread.
    EXPECT_TRUE(child.TerminateAndWait(platform::kWaitForever));
    EXPECT_TRUE(report.ran);
    EXPECT_EQ(report.sender, &child);
    EXPECT_EQ(parent.EventQueue->Count(), 0);
    EXPECT_TRUE(parent.TerminateAndWait(platform::kWaitForever));
}

TEST_F(CThreadTest, ThreadNames)
{
    CStr name;
    GetThreadName(GlobalApplication->MainThreadId, name);
    EXPECT_EQ(name, "Main thread");
    ASSERT_GE(ThreadNameList->Count(), 1);
    EXPECT_EQ(ThreadNameList->String(0), "main thread");       // the list's own spelling

    uint32_t id = 0;
    {
        TestThread thread(nullptr, "Read(COM1:", [](TestThread&, int32_t&) {});
        id = thread.ThreadId;
        GetThreadName(id, name);
        EXPECT_EQ(name, "Read(COM1:");
        EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
    }
    GetThreadName(id, name);
    EXPECT_TRUE(name.IsEmpty());                                // gone with the thread
    GetThreadName(0xFFFFFFF0u, name);
    EXPECT_TRUE(name.IsEmpty());
}

bool RefuseThreads(void*)
{
    return true;
}

TEST_F(CThreadTest, ThreadThatCannotBeCreated)
{
    const int32_t namesBefore = ThreadNameList->Count();
    platform::SetThreadCreationRefusal(&RefuseThreads, nullptr);
    TestThread thread(nullptr, "Refused", [](TestThread&, int32_t&) {});
    platform::SetThreadCreationRefusal(nullptr, nullptr);
    EXPECT_TRUE(thread.Terminated);
    EXPECT_TRUE(thread.Finished);
    EXPECT_EQ(thread.Handle, nullptr);
    EXPECT_EQ(ThreadNameList->Count(), namesBefore);
    EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
}

TEST_F(CThreadTest, MainQueueWindowLivesWithParentlessThreads)
{
    CMainThreadEventQueue& queue = *MainThreadEventQueue;
    EXPECT_EQ(queue.Window(), platform::WindowHandle::None);
    auto* first = new TestThread(nullptr, "First", [](TestThread&, int32_t&) {});
    const platform::WindowHandle window = queue.Window();
    EXPECT_NE(window, platform::WindowHandle::None);
    EXPECT_TRUE(platform::IsWindowClassRegistered("CThreadEventQueue"));
    auto* child = new TestThread(first, "Child", [](TestThread&, int32_t&) {});
    auto* second = new TestThread(nullptr, "Second", [](TestThread&, int32_t&) {});
    EXPECT_EQ(queue.WindowUsers(), 2);                          // the child does not count
    for (TestThread* thread : {child, first}) {
        thread->TerminateAndWait(platform::kWaitForever);
        delete thread;
    }
    EXPECT_EQ(queue.Window(), window);
    second->TerminateAndWait(platform::kWaitForever);
    delete second;
    EXPECT_EQ(queue.Window(), platform::WindowHandle::None);
    EXPECT_FALSE(platform::IsWindow(window));
    EXPECT_FALSE(platform::IsWindowClassRegistered("CThreadEventQueue"));

    TestThread again(nullptr, "Again", [](TestThread&, int32_t&) {});
    EXPECT_NE(queue.Window(), platform::WindowHandle::None);    // class registered and window made anew
    EXPECT_TRUE(again.TerminateAndWait(platform::kWaitForever));
}

TEST_F(CThreadTest, TerminateAndWaitWithATimeoutReturnsFalseWhileTheThreadRuns)
{
    std::atomic<bool> release{false};
    TestThread thread(nullptr, "Busy", [&](TestThread&, int32_t&) {
        while (!release) std::this_thread::yield();            // deaf to Terminated until released
    });
    thread.Resume();
    while (thread.executions == 0) std::this_thread::yield();
    EXPECT_FALSE(thread.TerminateAndWait(0));                   // still running: not finished
    release = true;
    EXPECT_TRUE(thread.TerminateAndWait(platform::kWaitForever));
}

// Names come and go on other threads while the crash report would look one
// up: every access goes through the list's lock.
TEST_F(CThreadTest, ThreadNamesUnderConcurrentChange)
{
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        for (int i = 0; i < 50; ++i) {
            TestThread thread(nullptr, "Churn", [](TestThread&, int32_t&) {});
            thread.TerminateAndWait(platform::kWaitForever);      // never resumed: ends at once
        }
        stop = true;
    });
    CStr name;
    int lookups = 0;
    while (!stop) {
        GetThreadName(12345, name);
        ++lookups;
    }
    churn.join();
    EXPECT_GT(lookups, 0);
    EXPECT_EQ(ThreadNameList->Count(), 1);                      // only "main thread" is left
}

} // namespace
