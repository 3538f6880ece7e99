// The re-entrant lock and its scope guard. Another thread probes the lock
// with TryEnter, which never waits, so no test depends on timing.
#include "QvLibC/Base/QvCriticalSection.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

bool OtherThreadCanEnter(CCriticalSection& section)
{
    bool entered = false;
    std::thread probe([&] {
        entered = section.TryEnter();
        if (entered) section.Leave();
    });
    probe.join();
    return entered;
}

TEST(CCriticalSection, HolderMayEnterAgainAndMustLeaveAsOften)
{
    CCriticalSection section;
    section.Enter();
    section.Enter();                            // would deadlock on a plain mutex
    EXPECT_FALSE(OtherThreadCanEnter(section));
    section.Leave();
    EXPECT_FALSE(OtherThreadCanEnter(section)); // still held once
    section.Leave();
    EXPECT_TRUE(OtherThreadCanEnter(section));
}

TEST(CCriticalSectionLock, LeavesWhenAnExceptionUnwinds)
{
    CCriticalSection section;
    try {
        CCriticalSectionLock outer(section);
        CCriticalSectionLock inner(section);
        EXPECT_FALSE(OtherThreadCanEnter(section));
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(OtherThreadCanEnter(section));
}

TEST(CCriticalSectionLock, ExcludesOtherThreads)
{
    CCriticalSection section;
    int64_t counter = 0;                        // unguarded increments would lose updates
    constexpr int kIncrements = 20000;
    auto work = [&] {
        for (int i = 0; i < kIncrements; ++i) {
            CCriticalSectionLock lock(section);
            const int64_t seen = counter;
            counter = seen + 1;
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 2 * kIncrements);
}

} // namespace
