// The private heap: special sizes, the out-of-memory callback's retry loop
// and the deleting destructor of CObject.
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvObject.h"
#include "tests/support/ScopedHeapRefusal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises the private heap by making it fail on demand: a ScopedHeapRefusal makes the next given
// number of requests fail, and the tests watch what the caller and the out-of-memory callback see.
// The callback belongs to the one heap that PrivateHeap() returns, so a test that changes it must
// save the earlier callback and put it back. The CObject tests use the same refusals, because its
// operator new draws on this heap. Several checks write to a block just to let ASan judge whether
// it is still allocated.
TEST(CHeap, SpecialSizes)
{
    void* one = CHeap::Alloc(GlobalHeap, 0);
    ASSERT_NE(one, nullptr);
    static_cast<char*>(one)[0] = 'x';           // a real byte: ASan checks the access

    // Reallocating null acts as a plain allocation, so size 0 gives a block of its own here too.
    void* fresh = CHeap::ReAlloc(GlobalHeap, nullptr, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, one);
    static_cast<char*>(fresh)[0] = 'y';

    // With a real block, size 0 means free: the null result is no failure, and fresh must not be
    // freed again.
    EXPECT_EQ(CHeap::ReAlloc(GlobalHeap, fresh, 0), nullptr);   // freed: ASan reports a leak otherwise
    MemFree(one);
    MemFree(nullptr);
}

TEST(CHeap, ReAllocKeepsContentsAndMayMove)
{
    auto* block = static_cast<char*>(CHeap::Alloc(GlobalHeap, 4));
    std::memcpy(block, "abc", 4);
    block = static_cast<char*>(CHeap::ReAlloc(GlobalHeap, block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "abc");
    MemFree(block);
}

struct CallbackLog {
    int calls = 0;
    int32_t lastSize = 0;
    // What Record returns to the heap: 1 asks for another attempt, 0 gives up.
    int32_t answer = 0;
    const CallbackLog* lastReceiver = nullptr;

    int32_t Record(int32_t size)
    {
        ++calls;
        lastSize = size;
        lastReceiver = this;
        return answer;
    }
};

class CHeapOutOfMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = PrivateHeap().GetOutOfMemoryCallback();
        PrivateHeap().SetOutOfMemoryCallback(CHeap::OutOfMemoryCallback::Bind<&CallbackLog::Record>(m_log));
    }
    // The heap calls into m_log, which dies with the fixture, so the callback has to be replaced
    // before that.
    void TearDown() override { PrivateHeap().SetOutOfMemoryCallback(m_saved); }

    CallbackLog m_log;
    CHeap::OutOfMemoryCallback m_saved;
};

TEST_F(CHeapOutOfMemory, CallbackThatFreesMemoryGetsARetry)
{
    m_log.answer = 1;
    // Attempts 1 and 2 are refused and each calls Record, which answers 1; attempt 3 succeeds.
    ScopedHeapRefusal refusal(2);
    void* block = CHeap::Alloc(&PrivateHeap(), 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(m_log.calls, 2);                  // one call per refusal, then success
    EXPECT_EQ(m_log.lastSize, 100);
    EXPECT_EQ(m_log.lastReceiver, &m_log);
    MemFree(block);
}

TEST_F(CHeapOutOfMemory, CallbackThatGivesUpMakesTheRequestReturnNull)
{
    m_log.answer = 0;
    ScopedHeapRefusal refusal(1);
    EXPECT_EQ(CHeap::Alloc(&PrivateHeap(), 100), nullptr);
    EXPECT_EQ(m_log.calls, 1);
}

TEST_F(CHeapOutOfMemory, FailedReAllocLeavesTheBlockIntact)
{
    auto* block = static_cast<char*>(CHeap::Alloc(&PrivateHeap(), 8));
    std::memcpy(block, "keepme!", 8);
    m_log.answer = 0;
    {
        // The inner scope starts after the first Alloc, so that only the ReAlloc is refused.
        ScopedHeapRefusal refusal(1);
        EXPECT_EQ(CHeap::ReAlloc(&PrivateHeap(), block, 1 << 20), nullptr);
    }
    EXPECT_STREQ(block, "keepme!");             // still ours, still readable under ASan
    MemFree(block);
}

TEST_F(CHeapOutOfMemory, NegativeSizeIsRefusedLikeAHugeRequest)
{
    m_log.answer = 0;
    // No refusal is injected: the heap itself turns the size down, and the callback gets it still
    // signed.
    EXPECT_EQ(CHeap::Alloc(&PrivateHeap(), -5), nullptr);
    EXPECT_EQ(m_log.calls, 1);
    EXPECT_EQ(m_log.lastSize, -5);
}

TEST(CHeap, WithoutCallbackARefusalReturnsNullAtOnce)
{
    const CHeap::OutOfMemoryCallback saved = PrivateHeap().GetOutOfMemoryCallback();
    PrivateHeap().SetOutOfMemoryCallback({});
    ScopedHeapRefusal refusal(1);
    EXPECT_EQ(CHeap::Alloc(&PrivateHeap(), 10), nullptr);
    // One refusal means one attempt: without a callback there is no retry.
    EXPECT_EQ(refusal.Refused(), 1);
    PrivateHeap().SetOutOfMemoryCallback(saved);
}

class Tracked : public CObject {
public:
    explicit Tracked(int* destroyed) : m_destroyed(destroyed) {}
    ~Tracked() override { ++*m_destroyed; }

private:
    // The counter lives outside the object, so it can be read after the object is gone.
    int* m_destroyed;
};

TEST(CObject, DeleteRunsTheDestructorAndFreesTheMemory)
{
    int destroyed = 0;
    CObject* object = new Tracked(&destroyed);
    delete object;                              // through the virtual destructor
    EXPECT_EQ(destroyed, 1);
}

TEST(CObject, DestructorAloneKeepsTheMemory)
{
    int destroyed = 0;
    void* block = CHeap::Alloc(GlobalHeap, sizeof(Tracked));
    // Placement new builds in memory the test already holds, so the destructor must not free it.
    auto* object = new (block) Tracked(&destroyed);
    object->~Tracked();
    EXPECT_EQ(destroyed, 1);
    static_cast<char*>(block)[0] = 0;           // the memory is still ours
    MemFree(block);
}

TEST(CObject, RefusedAllocationThrowsBeforeAnyConstructorRuns)
{
    const CHeap::OutOfMemoryCallback saved = PrivateHeap().GetOutOfMemoryCallback();
    PrivateHeap().SetOutOfMemoryCallback({});
    int destroyed = 0;
    {
        ScopedHeapRefusal refusal(1);
        EXPECT_THROW(new Tracked(&destroyed), std::bad_alloc);
    }
    // No object was built, so no destructor may have run either.
    EXPECT_EQ(destroyed, 0);
    PrivateHeap().SetOutOfMemoryCallback(saved);
}

} // namespace
