// Event queues: first in, first out with the results that drive a drain,
// nested drains, events that throw, and the main queue's wake-up messages
// (including the two cases where a drain would otherwise leave events behind).
#include "QvLibC/Base/QvMainThreadEventQueue.h"
#include "QvLibC/Base/QvThread.h"
#include "QvLibC/Base/QvThreadEventQueue.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_ran;

struct Step {
    const char* name;
    CThreadEventQueue* queue = nullptr;        // where the event posts, if anywhere
    const char* posts = nullptr;               // the name of the event it posts
};

void RunStep(void* argument, CThread*);

void Record(void* argument, CThread*)
{
    g_ran.emplace_back(static_cast<const char*>(argument));
}

CThreadEvent RecordEvent(const char* name)
{
    return CThreadEvent{&Record, const_cast<char*>(name)};
}

void RunStep(void* argument, CThread*)
{
    auto& step = *static_cast<Step*>(argument);
    g_ran.emplace_back(step.name);
    if (step.queue != nullptr) step.queue->Post(RecordEvent(step.posts), nullptr);
}

class CThreadEventQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_ran.clear();
        PumpQueuedMessages();                   // nothing of earlier tests
    }
    void TearDown() override { PumpQueuedMessages(); }
};

TEST_F(CThreadEventQueueTest, FirstInFirstOutWithTheirResults)
{
    CThreadEventQueue queue(nullptr);
    for (const char* name : {"A", "B", "C"}) queue.Post(RecordEvent(name), nullptr);
    EXPECT_TRUE(queue.ProcessNextEvent());
    EXPECT_TRUE(queue.ProcessNextEvent());
    EXPECT_FALSE(queue.ProcessNextEvent());
    EXPECT_FALSE(queue.ProcessNextEvent());     // empty
    EXPECT_EQ(g_ran, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(CThreadEventQueueTest, TheResultDescribesTheQueueWhenTheEventWasTaken)
{
    CThreadEventQueue queue(nullptr);
    // The only event posts another: the drain stops after it.
    Step only{"only", &queue, "posted by only"};
    queue.Post(CThreadEvent{&RunStep, &only}, nullptr);
    while (queue.ProcessNextEvent()) {
    }
    EXPECT_EQ(g_ran, std::vector<std::string>{"only"});
    EXPECT_EQ(queue.Count(), 1);
    queue.ProcessNextEvent();

    // With others queued behind it, the new event runs in the same drain,
    // after them.
    g_ran.clear();
    Step first{"first", &queue, "posted by first"};
    queue.Post(CThreadEvent{&RunStep, &first}, nullptr);
    queue.Post(RecordEvent("second"), nullptr);
    while (queue.ProcessNextEvent()) {
    }
    EXPECT_EQ(g_ran, (std::vector<std::string>{"first", "second", "posted by first"}));
    EXPECT_EQ(queue.Count(), 0);
}

struct Nested {
    CThreadEventQueue* queue;
    bool nestedResult = true;
    bool busyInside = false;
};

TEST_F(CThreadEventQueueTest, NestedDrainInsideAnEventRunsNothing)
{
    CThreadEventQueue queue(nullptr);
    Nested nested{&queue};
    queue.Post(CThreadEvent{[](void* argument, CThread*) {
                                auto& state = *static_cast<Nested*>(argument);
                                state.busyInside = state.queue->Busy();
                                state.nestedResult = state.queue->ProcessNextEvent();
                            },
                            &nested},
               nullptr);
    queue.Post(RecordEvent("later"), nullptr);
    EXPECT_TRUE(queue.ProcessNextEvent());
    EXPECT_TRUE(nested.busyInside);
    EXPECT_FALSE(nested.nestedResult);
    EXPECT_TRUE(g_ran.empty());                 // "later" did not run inside
    EXPECT_FALSE(queue.Busy());
    EXPECT_FALSE(queue.ProcessNextEvent());
    EXPECT_EQ(g_ran, std::vector<std::string>{"later"});
}

TEST_F(CThreadEventQueueTest, EventThatThrowsLeavesTheQueueUsable)
{
    CThreadEventQueue queue(nullptr);
    queue.Post(CThreadEvent{[](void*, CThread*) { throw CException(CStr("event failed")); }}, nullptr);
    queue.Post(RecordEvent("after"), nullptr);
    EXPECT_THROW(queue.ProcessNextEvent(), CException);
    EXPECT_FALSE(queue.Busy());
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_FALSE(queue.ProcessNextEvent());
    EXPECT_EQ(g_ran, std::vector<std::string>{"after"});
}

TEST_F(CThreadEventQueueTest, SenderIsFilledByThePostAndRemoveEventsOfDiscards)
{
    CThreadEventQueue queue(nullptr);
    auto* a = reinterpret_cast<CThread*>(0x1000);   // only compared, never used
    auto* b = reinterpret_cast<CThread*>(0x2000);
    CThreadEvent event = RecordEvent("a1");
    event.Sender = b;                               // ignored: the post says who sent it
    queue.Post(event, a);
    queue.Post(RecordEvent("b1"), b);
    queue.Post(RecordEvent("a2"), a);
    queue.Post(RecordEvent("b2"), b);
    queue.RemoveEventsOf(a);
    EXPECT_EQ(queue.Count(), 2);
    while (queue.ProcessNextEvent()) {
    }
    EXPECT_EQ(g_ran, (std::vector<std::string>{"b1", "b2"}));
}

TEST_F(CThreadEventQueueTest, QueueDeletedWithEventsDiscardsThem)
{
    auto* queue = new CThreadEventQueue(nullptr);
    queue->Post(RecordEvent("never"), nullptr);
    delete queue;                               // the record is freed (the leak check would say)
    EXPECT_TRUE(g_ran.empty());
}

// ---- the main queue ------------------------------------------------------------

class CMainThreadEventQueueTest : public CThreadEventQueueTest {
protected:
    void SetUp() override
    {
        CThreadEventQueueTest::SetUp();
        MainThreadEventQueue->AddWindowUser();   // as a parentless CThread does
    }
    void TearDown() override
    {
        MainThreadEventQueue->RemoveWindowUser();
        CThreadEventQueueTest::TearDown();
    }

    ScopedLibrary m_library;
};

TEST_F(CMainThreadEventQueueTest, EveryPostWakesTheUserInterfaceThreadAndOneMessageDrainsAll)
{
    CMainThreadEventQueue& queue = *MainThreadEventQueue;
    for (const char* name : {"A", "B", "C"}) queue.Post(RecordEvent(name), nullptr);
    platform::Message message;
    ASSERT_TRUE(platform::PeekMessage(message, platform::PeekRemove::Yes));
    EXPECT_EQ(message.window, queue.Window());
    EXPECT_EQ(message.message, CMainThreadEventQueue::kEventMessage);
    platform::DispatchMessage(message);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(PumpQueuedMessages(), 2);         // the burst's other two find nothing
    EXPECT_EQ(g_ran.size(), 3u);
}

TEST_F(CMainThreadEventQueueTest, OnlyEventPostingAnotherRunsItInALaterDrain)
{
    CMainThreadEventQueue& queue = *MainThreadEventQueue;
    Step only{"only", &queue, "posted by only"};
    queue.Post(CThreadEvent{&RunStep, &only}, nullptr);
    PumpQueuedMessages();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"only", "posted by only"}));
}

// An event that runs a modal loop (a message box, a dialog): the loop
// dispatches the wake-ups of events posted meanwhile, whose drains find the
// queue busy. When the event ends, those events must still run, in order,
// without waiting for some later post.
struct Modal {
    CMainThreadEventQueue* queue;
};

void ModalEvent(void* argument, CThread*)
{
    auto& modal = *static_cast<Modal*>(argument);
    g_ran.emplace_back("modal start");
    modal.queue->Post(RecordEvent("posted during modal 1"), nullptr);
    modal.queue->Post(RecordEvent("posted during modal 2"), nullptr);
    PumpQueuedMessages();                       // the modal loop: both wake-ups are refused
    g_ran.emplace_back("modal end");
}

TEST_F(CMainThreadEventQueueTest, EventsPostedDuringAModalLoopRunAfterIt)
{
    CMainThreadEventQueue& queue = *MainThreadEventQueue;
    Modal modal{&queue};
    queue.Post(CThreadEvent{&ModalEvent, &modal}, nullptr);
    platform::Message message;
    ASSERT_TRUE(platform::PeekMessage(message, platform::PeekRemove::Yes));
    platform::DispatchMessage(message);         // runs the modal event alone
    EXPECT_EQ(g_ran, (std::vector<std::string>{"modal start", "modal end"}));
    EXPECT_EQ(queue.Count(), 2);
    PumpQueuedMessages();                       // a wake-up is pending for them
    EXPECT_EQ(g_ran, (std::vector<std::string>{"modal start", "modal end", "posted during modal 1",
                                               "posted during modal 2"}));
}

// Events posted while no window existed have no wake-up of their own; when
// the drain that the next post starts meets an event that throws, the failure
// is shown and the events behind it must still run.
TEST_F(CMainThreadEventQueueTest, EventThatThrowsIsShownAndTheRestStillRuns)
{
    CMainThreadEventQueue& queue = *MainThreadEventQueue;
    queue.RemoveWindowUser();                   // no window: posts queue silently
    queue.Post(CThreadEvent{[](void*, CThread*) { throw CException(CStr("event failed")); }}, nullptr);
    queue.Post(RecordEvent("queued without window"), nullptr);
    queue.AddWindowUser();
    queue.Post(RecordEvent("posted with window"), nullptr);
    platform::Message message;
    ASSERT_TRUE(platform::PeekMessage(message, platform::PeekRemove::Yes));
    CapturedMessageBoxes captured;
    platform::DispatchMessage(message);         // the guarded drain shows the failure
    const auto boxes = captured.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "event failed");
    EXPECT_TRUE(g_ran.empty());
    EXPECT_FALSE(queue.Busy());
    PumpQueuedMessages();                       // the queue asked for a drain of its own
    EXPECT_EQ(g_ran, (std::vector<std::string>{"queued without window", "posted with window"}));
}

TEST_F(CMainThreadEventQueueTest, PostWithoutWindowStaysQueued)
{
    CMainThreadEventQueue& queue = *MainThreadEventQueue;
    queue.RemoveWindowUser();                   // the last user: window gone
    EXPECT_EQ(queue.Window(), platform::WindowHandle::None);
    queue.Post(RecordEvent("waits"), nullptr);
    EXPECT_EQ(PumpQueuedMessages(), 0);
    queue.AddWindowUser();                      // for TearDown
    queue.ProcessNextEvent();                   // the next drain runs it
    EXPECT_EQ(g_ran, std::vector<std::string>{"waits"});
}

} // namespace
