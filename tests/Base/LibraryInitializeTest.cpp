// LibraryInitialize / LibraryFinalize: the fixed order of steps and slots,
// the exit procedures run in reverse, a second start-up that changes nothing,
// and the out-of-memory handler the application installs.
#include "QvLibC/Base/QvApplication.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvExceptionManager.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvThread.h"
#include "tests/support/ScopedHeapRefusal.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

// What a unit initialiser sees of the steps before it.
struct Seen {
    bool application = false;
    uint16_t year = 0;
    bool threadSupport = false;
};
std::vector<Seen> g_seen;

template <StartupSlot slot>
void ExitOf()
{
    g_calls.push_back("exit " + std::to_string(static_cast<int>(slot)));
}

// A unit initialiser as every unit has one: registers its teardown first,
// then builds its state.
template <StartupSlot slot>
void InitOf()
{
    RegisterExitProcedure(&ExitOf<slot>);
    g_calls.push_back("init " + std::to_string(static_cast<int>(slot)));
    g_seen.push_back({GlobalApplication != nullptr, CurrentYear, MainThreadEventQueue != nullptr});
}

template <StartupSlot slot>
std::pair<StartupSlot, StartupEntry> Filled()
{
    return {slot, StartupEntry{&InitOf<slot>}};
}

void ApplicationGoneCheck()
{
    g_calls.push_back(GlobalApplication != nullptr ? "application alive" : "application gone");
}

class LibraryInitializeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_seen.clear();
        CurrentYear = 2007;                      // as before any start-up
        CurrentCentury = 2000;
    }
};

uint16_t HostUtcYear()
{
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<uint16_t>(static_cast<int>(std::chrono::year_month_day(today).year()));
}

TEST_F(LibraryInitializeTest, StepsAndSlotsRunInTheirFixedOrder)
{
    {
        ScopedLibrary library({Filled<StartupSlot::InitChartOverlays>(), Filled<StartupSlot::InitLocaleSettings>(),
                               Filled<StartupSlot::InitPixelTables>(),
                               Filled<StartupSlot::ExceptionLogInitialize>(),
                               Filled<StartupSlot::CreateGeodeticDatabase>()});
        // Filled in any order; run in slot order; empty slots skipped.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"init 0", "init 1", "init 3", "init 7", "init 12"}));
        ASSERT_EQ(g_seen.size(), 5u);
        // The locale slot comes after the application and before the year...
        EXPECT_TRUE(g_seen[0].application);
        EXPECT_EQ(g_seen[0].year, 2007);
        // ...the crash-report slot after the year and before the thread
        // support, which the graphics slots find made.
        EXPECT_EQ(g_seen[1].year, HostUtcYear());
        EXPECT_FALSE(g_seen[1].threadSupport);
        EXPECT_TRUE(g_seen[2].threadSupport);
        EXPECT_EQ(CurrentCentury, HostUtcYear() - HostUtcYear() % 100);
        g_calls.clear();
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"exit 12", "exit 7", "exit 3", "exit 1", "exit 0"}));
}

TEST_F(LibraryInitializeTest, SecondCallCreatesNothing)
{
    ScopedLibrary library({Filled<StartupSlot::InitUnitTable>()});
    CApplication* application = GlobalApplication;
    CExitProcedureList* procedures = ExitProcedures;
    CExceptionManager* manager = GlobalExceptionManager;
    const int32_t registered = ExitProcedures->Count();

    LibraryInitialize();

    EXPECT_EQ(GlobalApplication, application);
    EXPECT_EQ(ExitProcedures, procedures);
    EXPECT_EQ(GlobalExceptionManager, manager);
    EXPECT_EQ(ExitProcedures->Count(), registered);
    EXPECT_EQ(g_calls, std::vector<std::string>{"init 8"});
}

TEST_F(LibraryInitializeTest, FinalizeRunsInReverseApplicationLastAndForgetsTheHeap)
{
    {
        ScopedLibrary library;
        EXPECT_EQ(GlobalHeap, &PrivateHeap());
        ASSERT_EQ(ExitProcedures->Count(), 2);           // DestroyApplication, ReleaseThreadSupport
        RegisterExitProcedure(&ApplicationGoneCheck);
        RegisterExitProcedure(&ExitOf<StartupSlot::InitUnitTable>);
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"exit 8", "application alive"}));
    EXPECT_EQ(GlobalApplication, nullptr);
    EXPECT_EQ(GlobalExceptionManager, nullptr);
    EXPECT_EQ(ExitProcedures, nullptr);
    EXPECT_EQ(GlobalHeap, nullptr);
}

void InitPrefix()
{
    g_calls.push_back("init prefix, last registered: " +
                      std::string(ExitProcedures->Count() > 0 &&
                                          (*ExitProcedures)[ExitProcedures->Count() - 1] == &ExitOf<StartupSlot::InitWaypointNamePrefix>
                                      ? "its release"
                                      : "something else"));
}

TEST_F(LibraryInitializeTest, WaypointPrefixReleaseIsRegisteredJustBeforeItsInitialiser)
{
    {
        ScopedLibrary library(
            {{StartupSlot::InitWaypointNamePrefix, {&InitPrefix, &ExitOf<StartupSlot::InitWaypointNamePrefix>}}});
        EXPECT_EQ(g_calls, std::vector<std::string>{"init prefix, last registered: its release"});
        g_calls.clear();
    }
    EXPECT_EQ(g_calls, std::vector<std::string>{"exit 9"});
}

TEST_F(LibraryInitializeTest, EmptySlotWithExitProcedureIsSkippedWhole)
{
    {
        ScopedLibrary library({{StartupSlot::InitWaypointNamePrefix, {nullptr, &ExitOf<StartupSlot::InitWaypointNamePrefix>}}});
        EXPECT_EQ(ExitProcedures->Count(), 2);           // only DestroyApplication and ReleaseThreadSupport
    }
    EXPECT_TRUE(g_calls.empty());
}

TEST(RegisterExitProcedure, WithoutTheLibraryIsABrokenContract)
{
    ASSERT_EQ(ExitProcedures, nullptr);
    EXPECT_THROW(RegisterExitProcedure(&ApplicationGoneCheck), CException);
}

TEST(OutOfMemoryHandler, RefusedAllocationThrowsOutOfMemory)
{
    ScopedLibrary library;
    ScopedHeapRefusal refusal(1);
    try {
        void* block = CHeap::Alloc(GlobalHeap, 64);
        MemFree(block);
        FAIL() << "the allocation returned";
    } catch (const CException& e) {
        EXPECT_EQ(e.Message(), "Out of memory");
        EXPECT_EQ(e.ClassName(), "CException");
    }
    EXPECT_EQ(refusal.Refused(), 1);
}

TEST(OutOfMemoryHandler, HeapThatRefusesEverythingDoesNotRecurse)
{
    ScopedLibrary library;
    ScopedHeapRefusal refusal(1000);
    // Building the "Out of memory" exception is refused as well: the nested
    // handler gives up and the failure surfaces as bad_alloc.
    EXPECT_THROW(CHeap::Alloc(GlobalHeap, 64), std::bad_alloc);
    EXPECT_LT(refusal.Refused(), 10);
}

TEST(OutOfMemoryHandler, RemovedWithTheApplication)
{
    { ScopedLibrary library; }
    ScopedHeapRefusal refusal(1);
    EXPECT_EQ(CHeap::Alloc(GlobalHeap, 64), nullptr);    // before start-up and after: null
}

} // namespace
