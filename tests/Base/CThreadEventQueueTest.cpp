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

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

class CThreadEventQueueTest : public ::testing::Test {
protected:
    void SetUp() override { PumpQueuedMessages(); }      // nothing of earlier tests
    void TearDown() override { PumpQueuedMessages(); }

    // An event running `body`; the fixture keeps the body for the event.
    CThreadEvent Event(std::function<void(CThread*)> body)
    {
        m_bodies.push_back(std::move(body));
        return CThreadEvent{ThreadEventFunction::To(m_bodies.back())};
    }
    // An event that records its name.
    CThreadEvent RecordEvent(const char* name)
    {
        return Event([this, name](CThread*) { m_ran.emplace_back(name); });
    }
    // An event that records its name, then posts one recording `posts`.
    CThreadEvent StepEvent(const char* name, CThreadEventQueue& queue, const char* posts)
    {
        return Event([this, name, &queue, posts](CThread*) {
            m_ran.emplace_back(name);
            queue.Post(RecordEvent(posts), nullptr);
        });
    }

    std::vector<std::string> m_ran;               // names in the order their events ran

private:
    std::deque<std::function<void(CThread*)>> m_bodies;   // a deque: the addresses stay
};

TEST_F(CThreadEventQueueTest, FirstInFirstOutWithTheirResults)
{
    CThreadEventQueue queue(nullptr);
    for (const char* name : {"A", "B", "C"}) queue.Post(RecordEvent(name), nullptr);
    EXPECT_TRUE(queue.ProcessNextEvent());
    EXPECT_TRUE(queue.ProcessNextEvent());
    EXPECT_FALSE(queue.ProcessNextEvent());
    EXPECT_FALSE(queue.ProcessNextEvent());     // empty
    EXPECT_EQ(m_ran, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(CThreadEventQueueTest, TheResultDescribesTheQueueWhenTheEventWasTaken)
{
    CThreadEventQueue queue(nullptr);
    // The only event posts another: the drain stops after it.
    queue.Post(StepEvent("only", queue, "posted by only"), nullptr);
    while (queue.ProcessNextEvent()) {
    }
    EXPECT_EQ(m_ran, std::vector<std::string>{"only"});
    EXPECT_EQ(queue.Count(), 1);
    queue.ProcessNextEvent();

    // With others queued behind it, the new event runs in the same drain,
    // after them.
    m_ran.clear();
    queue.Post(StepEvent("first", queue, "posted by first"), nullptr);
    queue.Post(RecordEvent("second"), nullptr);
    while (queue.ProcessNextEvent()) {
    }
    EXPECT_EQ(m_ran, (std::vector<std::string>{"first", "second", "posted by first"}));
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(CThreadEventQueueTest, NestedDrainInsideAnEventRunsNothing)
{
    CThreadEventQueue queue(nullptr);
    bool nestedResult = true;
    bool busyInside = false;
    queue.Post(Event([&](CThread*) {
                   busyInside = queue.Busy();
                   nestedResult = queue.ProcessNextEvent();
               }),
               nullptr);
    queue.Post(RecordEvent("later"), nullptr);
    EXPECT_TRUE(queue.ProcessNextEvent());
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(nestedResult);
    EXPECT_TRUE(m_ran.empty());                 // "later" did not run inside
    EXPECT_FALSE(queue.Busy());
    EXPECT_FALSE(queue.ProcessNextEvent());
    EXPECT_EQ(m_ran, std::vector<std::string>{"later"});
}

TEST_F(CThreadEventQueueTest, EventThatThrowsLeavesTheQueueUsable)
{
    CThreadEventQueue queue(nullptr);
    queue.Post(Event([](CThread*) { throw CException(CStr("event failed")); }), nullptr);
    queue.Post(RecordEvent("after"), nullptr);
    EXPECT_THROW(queue.ProcessNextEvent(), CException);
    EXPECT_FALSE(queue.Busy());
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_FALSE(queue.ProcessNextEvent());
    EXPECT_EQ(m_ran, std::vector<std::string>{"after"});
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
    EXPECT_EQ(m_ran, (std::vector<std::string>{"b1", "b2"}));
}

TEST_F(CThreadEventQueueTest, QueueDeletedWithEventsDiscardsThem)
{
    auto* queue = new CThreadEventQueue(nullptr);
    queue->Post(RecordEvent("never"), nullptr);
    delete queue;                               // the record is freed (the leak check would say)
    EXPECT_TRUE(m_ran.empty());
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
    EXPECT_EQ(m_ran, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(PumpQueuedMessages(), 2);         // the burst's other two find nothing
    EXPECT_EQ(m_ran.size(), 3u);
}

TEST_F(CMainThreadEventQueueTest, OnlyEventPostingAnotherRunsItInALaterDrain)
{
    CMainThreadEventQueue& queue = *MainThreadEventQueue;
    queue.Post(StepEvent("only", queue, "posted by only"), nullptr);
    PumpQueuedMessages();
    EXPECT_EQ(m_ran, (std::vector<std::string>{"only", "posted by only"}));
}

// An event that runs a modal loop (a message box, a dialog): the loop
// dispatches the wake-ups of events posted meanwhile, whose drains find the
// queue busy. When the event ends, those events must still run, in order,
// without waiting for some later post.
TEST_F(CMainThreadEventQueueTest, EventsPostedDuringAModalLoopRunAfterIt)
{
    CMainThreadEventQueue& queue = *MainThreadEventQueue;
    queue.Post(Event([&](CThread*) {
                   m_ran.emplace_back("modal start");
                   queue.Post(RecordEvent("posted during modal 1"), nullptr);
                   queue.Post(RecordEvent("posted during modal 2"), nullptr);
                   PumpQueuedMessages();       // the modal loop: both wake-ups are refused
                   m_ran.emplace_back("modal end");
               }),
               nullptr);
    platform::Message message;
    ASSERT_TRUE(platform::PeekMessage(message, platform::PeekRemove::Yes));
    platform::DispatchMessage(message);         // runs the modal event alone
    EXPECT_EQ(m_ran, (std::vector<std::string>{"modal start", "modal end"}));
    EXPECT_EQ(queue.Count(), 2);
    PumpQueuedMessages();                       // a wake-up is pending for them
    EXPECT_EQ(m_ran, (std::vector<std::string>{"modal start", "modal end", "posted during modal 1",
                                               "posted during modal 2"}));
}

// Events posted while no window existed have no wake-up of their own; when
// the drain that the next post starts meets an event that throws, the failure
// is shown and the events behind it must still run.
TEST_F(CMainThreadEventQueueTest, EventThatThrowsIsShownAndTheRestStillRuns)
{
    CMainThreadEventQueue& queue = *MainThreadEventQueue;
    queue.RemoveWindowUser();                   // no window: posts queue silently
    queue.Post(Event([](CThread*) { throw CException(CStr("event failed")); }), nullptr);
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
    EXPECT_TRUE(m_ran.empty());
    EXPECT_FALSE(queue.Busy());
    PumpQueuedMessages();                       // the queue asked for a drain of its own
    EXPECT_EQ(m_ran, (std::vector<std::string>{"queued without window", "posted with window"}));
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
    EXPECT_EQ(m_ran, std::vector<std::string>{"waits"});
}

} // namespace
