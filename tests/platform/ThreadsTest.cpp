// System threads: created suspended with a known id, run when resumed,
// waited for; the creation-refusal seam.
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace platform;

struct Work {
    std::atomic<int> runs{0};
    std::atomic<uint32_t> seenId{0};
};

void DoWork(void* parameter)
{
    auto& work = *static_cast<Work*>(parameter);
    work.seenId = CurrentThreadId();
    ++work.runs;
}

TEST(Threads, SuspendedUntilResumedThenWaitedFor)
{
    Work work;
    uint32_t id = 0;
    const ThreadHandle handle = CreateSuspendedThread(&DoWork, &work, id);
    SystemThread* thread = handle.get();
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, CurrentThreadId());
    EXPECT_EQ(WaitForThread(thread, 0), WaitResult::TimedOut);   // suspended: cannot have run
    EXPECT_EQ(work.runs, 0);
    ResumeThread(thread);
    ResumeThread(thread);                                         // a second resume changes nothing
    EXPECT_EQ(WaitForThread(thread, kWaitForever), WaitResult::Ended);
    EXPECT_EQ(work.runs, 1);
    EXPECT_EQ(work.seenId, id);                                   // the id known at creation
    EXPECT_EQ(WaitForThread(thread, 0), WaitResult::Ended);
    CloseThread(nullptr);
}

TEST(Threads, ClosingANeverResumedThreadDiscardsIt)
{
    Work work;
    uint32_t id = 0;
    ThreadHandle thread = CreateSuspendedThread(&DoWork, &work, id);
    ASSERT_NE(thread, nullptr);
    thread.reset();               // `work` goes out of scope next: the body must never run
}

bool RefuseAll(void*)
{
    return true;
}

TEST(Threads, RefusedCreation)
{
    SetThreadCreationRefusal(&RefuseAll, nullptr);
    Work work;
    uint32_t id = 99;
    const ThreadHandle thread = CreateSuspendedThread(&DoWork, &work, id);
    SetThreadCreationRefusal(nullptr, nullptr);
    EXPECT_EQ(thread, nullptr);
    EXPECT_EQ(id, 0u);
}

} // namespace
