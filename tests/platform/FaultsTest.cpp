// Processor faults caught by CallCatchingFaults: real faults raised by the
// processor (no signal is sent by hand), their records and contexts, nesting,
// other threads, and faults outside any guard, which must still end the
// process as they would without us.
#include "platform/Faults.h"
#include "tests/support/Faulting.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <thread>

namespace {

using platform::CallCatchingFaults;
using platform::ProcessorContext;
using platform::SystemExceptionRecord;

void WriteLowAddress(void*)
{
    WriteAt(kFaultAddress);
}

void ReadLowAddress(void*)
{
    ReadAt(kFaultAddress);
}

void DivideByZero(void*)
{
    ::DivideByZero();
}

__attribute__((no_sanitize_undefined)) void DivideMinimumByMinusOne(void*)
{
    volatile int numerator = INT_MIN;
    volatile int denominator = -1;
    volatile int result = numerator / denominator;
    (void)result;
}

void ExecuteTrap(void*)
{
    __builtin_trap();
}

void ReturnNormally(void* argument)
{
    *static_cast<int*>(argument) = 42;
}

struct FaultRow {
    const char* name;
    void (*body)(void*);
    uint32_t code;
    uint32_t parameterCount;
    uintptr_t access;            // parameters[0] when parameterCount is 2
};

constexpr FaultRow kFaultRows[] = {
    {"write_at_0x10", &WriteLowAddress, platform::kExceptionAccessViolation, 2, platform::kAccessWrite},
    {"read_at_0x10", &ReadLowAddress, platform::kExceptionAccessViolation, 2, platform::kAccessRead},
    {"integer_divide_by_zero", &DivideByZero, platform::kExceptionIntegerDivideByZero, 0, 0},
    // x86 raises the divide error for the one quotient that overflows, too.
    {"int_min_by_minus_one", &DivideMinimumByMinusOne, platform::kExceptionIntegerDivideByZero, 0, 0},
    {"illegal_instruction", &ExecuteTrap, platform::kExceptionIllegalInstruction, 0, 0},
};

TEST(Faults, ProcessorFaultsBecomeDeviceRecords)
{
    for (const FaultRow& row : kFaultRows) {
        SCOPED_TRACE(row.name);
        SystemExceptionRecord record;
        ProcessorContext context;
        ASSERT_TRUE(CallCatchingFaults(row.body, nullptr, record, context));
        EXPECT_EQ(record.code, row.code);
        EXPECT_EQ(record.flags, 0u);
        EXPECT_EQ(record.parameterCount, row.parameterCount);
        if (row.parameterCount == 2) {
            EXPECT_EQ(record.parameters[0], row.access);
            EXPECT_EQ(record.parameters[1], kFaultAddress);
        }
#if defined(__x86_64__)
        EXPECT_NE(context.contents & platform::kContextControl, 0u);
        EXPECT_NE(context.ProgramCounter(), 0u);
        EXPECT_EQ(record.address, context.ProgramCounter());
        EXPECT_NE(context.StackPointer(), 0u);
#endif
    }
}

TEST(Faults, BodyThatReturnsIsNotAFault)
{
    int value = 0;
    SystemExceptionRecord record;
    ProcessorContext context;
    EXPECT_FALSE(CallCatchingFaults(&ReturnNormally, &value, record, context));
    EXPECT_EQ(value, 42);
}

TEST(Faults, LanguageExceptionPassesThrough)
{
    SystemExceptionRecord record;
    ProcessorContext context;
    EXPECT_THROW(CallCatchingFaults([](void*) { throw 17; }, nullptr, record, context), int);
    // The guard is gone again: a fault now reaches a new guard normally.
    EXPECT_TRUE(CallCatchingFaults(&WriteLowAddress, nullptr, record, context));
}

struct Nesting {
    bool innerFaulted = false;
    bool afterInner = false;
};

TEST(Faults, FaultGoesToTheInnermostGuard)
{
    Nesting nesting;
    SystemExceptionRecord record;
    ProcessorContext context;
    const bool outerFaulted = CallCatchingFaults(
        [](void* argument) {
            auto& state = *static_cast<Nesting*>(argument);
            SystemExceptionRecord innerRecord;
            ProcessorContext innerContext;
            state.innerFaulted = CallCatchingFaults(&ReadLowAddress, nullptr, innerRecord, innerContext);
            state.afterInner = true;
        },
        &nesting, record, context);
    EXPECT_FALSE(outerFaulted);
    EXPECT_TRUE(nesting.innerFaulted);
    EXPECT_TRUE(nesting.afterInner);
}

TEST(Faults, EachThreadHasItsOwnGuards)
{
    bool workerFaulted = false;
    uint32_t workerCode = 0;
    std::thread worker([&] {
        SystemExceptionRecord record;
        ProcessorContext context;
        workerFaulted = CallCatchingFaults(&DivideByZero, nullptr, record, context);
        workerCode = record.code;
    });
    worker.join();
    EXPECT_TRUE(workerFaulted);
    EXPECT_EQ(workerCode, platform::kExceptionIntegerDivideByZero);
}

// Each frame keeps a buffer the compiler cannot drop, and the call is not
// in tail position, so the recursion really consumes stack until it faults.
volatile int g_depthLimit = INT_MAX;           // never reached: the stack ends first

int Recurse(int depth)
{
    volatile char buffer[512];
    buffer[0] = static_cast<char>(depth);
    if (depth == g_depthLimit) return 0;
    return Recurse(depth + 1) + buffer[0];
}

TEST(Faults, StackOverflowIsNamedAsSuch)
{
    uint32_t code = 0;
    bool faulted = false;
    // A thread of its own: the test runner's stack stays untouched.
    std::thread worker([&] {
        SystemExceptionRecord record;
        ProcessorContext context;
        faulted = CallCatchingFaults([](void*) { Recurse(0); }, nullptr, record, context);
        code = record.code;
    });
    worker.join();
    EXPECT_TRUE(faulted);
    EXPECT_EQ(code, platform::kExceptionStackOverflow);
}

TEST(FaultsDeathTest, FaultOutsideAnyGuardStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            int value = 0;
            SystemExceptionRecord record;
            ProcessorContext context;
            CallCatchingFaults(&ReturnNormally, &value, record, context);   // installs the handlers
            WriteLowAddress(nullptr);
        },
        "");
}

TEST(FaultsDeathTest, EndProcessAfterFaultExitsWithTheCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(platform::EndProcessAfterFault(3), testing::ExitedWithCode(3), "");
}

} // namespace
