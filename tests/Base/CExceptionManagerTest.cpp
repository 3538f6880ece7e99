// The exception manager and the guarded entry points: what becomes pending,
// what is shown, and real processor faults carried to the message box and the
// end of the process (those run in death-test children, see below).
#include "QvLibC/Base/QvExceptionManager.h"
#include "platform/Threads.h"
#include "tests/support/CapturedMessageBoxes.h"
#include "tests/support/Faulting.h"
#include "tests/support/ScopedExceptionManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

uint32_t Me()
{
    return platform::CurrentThreadId();
}

// A handler that keeps what it was given (the exception dies after the call).
struct ShownLog {
    std::vector<std::string> classNames;
    std::vector<std::string> messages;
    std::vector<uint32_t> kinds;
};

void LoggingHandler(void* context, CException* exception)
{
    auto& log = *static_cast<ShownLog*>(context);
    log.classNames.emplace_back(exception->ClassName().View());
    log.messages.emplace_back(exception->Message().View());
    log.kinds.push_back(exception->Kind());
}

class CExceptionManagerTest : public ::testing::Test {
protected:
    void InstallLoggingHandler() { m_manager->SetHandler({&LoggingHandler, &m_log}); }

    ScopedExceptionManager m_manager;
    ShownLog m_log;
};

TEST_F(CExceptionManagerTest, UncaughtExceptionWithoutHandlerShowsOneBox)
{
    CapturedMessageBoxes captured;
    const bool escaped = CallGuarded([] { throw CException(CStr("x")); });
    const auto boxes = captured.Take();

    EXPECT_TRUE(escaped);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Exception");
    EXPECT_EQ(boxes[0].text, "x");
    EXPECT_EQ(boxes[0].style, "0x00000010");        // MB_OK | MB_ICONERROR
    EXPECT_EQ(m_manager->PendingCount(), 0);
}

TEST_F(CExceptionManagerTest, BodyThatReturnsShowsNothing)
{
    InstallLoggingHandler();
    int ran = 0;
    EXPECT_FALSE(CallGuarded([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(m_log.messages.empty());
}

TEST_F(CExceptionManagerTest, PendingCopyOfTheThrownException)
{
    EXPECT_TRUE(CallFiltered([] { throw CException(CStr("lost fix")); }));
    CException* pending = m_manager->FindPendingException(Me());
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->ClassName(), "CException");
    EXPECT_EQ(pending->Message(), "lost fix");
    EXPECT_EQ(pending->Kind(), 0u);
    EXPECT_FALSE(m_manager->IsRegistered(pending));     // a copy
    EXPECT_EQ(m_manager->FindPendingException(Me()), pending);   // finding leaves it pending
    m_manager->DeletePendingException(pending);
    EXPECT_EQ(m_manager->PendingCount(), 0);
}

TEST_F(CExceptionManagerTest, TwoFailuresBeforeShowingOnlyTheSecondIsShown)
{
    InstallLoggingHandler();
    CallFiltered([] { throw CException(CStr("first")); });
    CallFiltered([] { throw CException(CStr("second")); });
    EXPECT_EQ(m_manager->PendingCount(), 1);
    m_manager->ShowPendingException(Me());
    EXPECT_EQ(m_log.messages, std::vector<std::string>{"second"});
    EXPECT_EQ(m_manager->PendingCount(), 0);
}

TEST_F(CExceptionManagerTest, OtherLanguageExceptionsGetTheLanguageName)
{
    InstallLoggingHandler();
    CallGuarded([] { throw std::runtime_error("not ours"); });
    CallGuarded([] { throw 5; });
    const std::string name = GetExceptionCodeName(platform::kExceptionLanguage);
    EXPECT_EQ(m_log.classNames, (std::vector<std::string>{name, name}));
    EXPECT_EQ(m_log.messages, (std::vector<std::string>{name, name}));
    EXPECT_EQ(m_log.kinds, (std::vector<uint32_t>{CException::KindFromSystem, CException::KindFromSystem}));
}

TEST_F(CExceptionManagerTest, ForeignRuntimeRecordIsIgnoredButFiltered)
{
    CallFiltered([] { throw CException(CStr("earlier")); });
    platform::SystemExceptionRecord foreign;
    foreign.code = platform::kExceptionForeignRuntime;
    foreign.flags = platform::kExceptionFlagNoncontinuable;
    foreign.parameterCount = 7;
    EXPECT_EQ(m_manager->FilterException(foreign, nullptr), CExceptionManager::ExecuteHandler);
    ASSERT_EQ(m_manager->PendingCount(), 1);
    EXPECT_EQ(m_manager->FindPendingException(Me())->Message(), "earlier");   // not replaced

    // With another parameter count it is an unknown system exception.
    foreign.parameterCount = 6;
    m_manager->FilterException(foreign, nullptr);
    EXPECT_EQ(m_manager->FindPendingException(Me())->ClassName(), GetExceptionCodeName(0x0EEDFADE));
}

TEST_F(CExceptionManagerTest, LanguageRecordOfAnUnregisteredObject)
{
    const CException original(CStr("copied"));
    const CException copy(original);                      // a copy is never registered
    platform::SystemExceptionRecord record;
    record.code = platform::kExceptionLanguage;
    record.flags = platform::kExceptionFlagNoncontinuable;
    record.parameterCount = 3;
    record.parameters[1] = reinterpret_cast<uintptr_t>(&copy);
    m_manager->AddPendingException(record, nullptr);
    EXPECT_EQ(m_manager->FindPendingException(Me())->ClassName(), GetExceptionCodeName(platform::kExceptionLanguage));
}

TEST_F(CExceptionManagerTest, ShowingForAThreadWithoutPendingDoesNothing)
{
    InstallLoggingHandler();
    CallFiltered([] { throw CException(CStr("someone else's")); });
    CapturedMessageBoxes captured;
    m_manager->ShowPendingException(Me() + 1);
    EXPECT_TRUE(captured.Take().empty());
    EXPECT_TRUE(m_log.messages.empty());
    EXPECT_EQ(m_manager->PendingCount(), 1);
}

void ThrowingHandler(void* context, CException*)
{
    ++*static_cast<int*>(context);
    throw CException(CStr("inside the handler"));
}

TEST_F(CExceptionManagerTest, FailureInsideTheHandlerIsSwallowed)
{
    int calls = 0;
    m_manager->SetHandler({&ThrowingHandler, &calls});
    CallGuarded([] { throw CException(CStr("a")); });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_manager->PendingCount(), 0);
    // Showing was cleared: the next failure is shown as well.
    CallGuarded([] { throw CException(CStr("b")); });
    EXPECT_EQ(calls, 2);
}

struct Reentry {
    CExceptionManager* manager;
    int calls = 0;
};

void ReenteringHandler(void* context, CException*)
{
    auto& reentry = *static_cast<Reentry*>(context);
    ++reentry.calls;
    // A failure while the box is open: recorded, not shown now.
    CallGuarded([] { throw CException(CStr("while showing")); });
}

TEST_F(CExceptionManagerTest, FailureWhileShowingStaysPending)
{
    Reentry reentry{&*m_manager};
    m_manager->SetHandler({&ReenteringHandler, &reentry});
    CallGuarded([] { throw CException(CStr("first")); });
    EXPECT_EQ(reentry.calls, 1);
    ASSERT_EQ(m_manager->PendingCount(), 1);
    EXPECT_EQ(m_manager->FindPendingException(Me())->Message(), "while showing");
}

TEST_F(CExceptionManagerTest, PendingExceptionsArePerThread)
{
    uint32_t workerId = 0;
    std::thread worker([&] {
        workerId = Me();
        CallFiltered([] { throw CException(CStr("worker")); });
    });
    worker.join();
    EXPECT_EQ(m_manager->FindPendingException(Me()), nullptr);
    CException* pending = m_manager->FindPendingException(workerId);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->ThreadId(), workerId);
    m_manager->DiscardPendingException(workerId);
    EXPECT_EQ(m_manager->PendingCount(), 0);
}

TEST_F(CExceptionManagerTest, CaughtExceptionsLeaveNothingRegistered)
{
    CException* seen = nullptr;
    try {
        throw CException(CStr("handled"));
    } catch (CException& e) {
        seen = &e;
        EXPECT_TRUE(m_manager->IsRegistered(&e));
    }
    EXPECT_FALSE(m_manager->IsRegistered(seen));
}

TEST(CallFiltered, WithoutManagerFailuresPassOn)
{
    ASSERT_EQ(GlobalExceptionManager, nullptr);
    EXPECT_THROW(CallGuarded([] { throw CException(CStr("early")); }), CException);
}

// ---- processor faults -------------------------------------------------------
//
// A fault abandons the guarded body, so after showing it the process ends.
// Each case runs in a death-test child ("threadsafe": a fresh process started
// from the test binary), which shows the fault in the headless message box on
// its standard error and must end with exit code 0. AddressSanitizer's own
// SIGSEGV/SIGFPE handlers step aside for ours (handle_segv=1, its default).


// Runs `fault` under a guard with a fresh manager and writes what became
// pending to standard error before showing it, in a form the regular
// expressions below match.
template <typename Fault>
void FaultAndShow(Fault fault)
{
    ScopedExceptionManager manager;
    CallFiltered(fault);
    const CException* pending = manager->FindPendingException(Me());
    if (pending != nullptr) {
        const bool pcMatches = pending->Context().ProgramCounter() == pending->ExceptionRecord().address &&
                               pending->Context().ProgramCounter() != 0;
        std::fprintf(stderr, "pending kind %u class %s pc %s\n", pending->Kind(), pending->ClassName().Text(),
                     pcMatches ? "matches" : "differs");
    }
    manager->ShowPendingException(Me());
    std::fprintf(stderr, "resumed after the fault\n");     // never printed
}

struct FaultRow {
    const char* name;
    void (*fault)();
    const char* className;
    const char* messagePattern;             // regular expression of the message
};

const FaultRow kFaultRows[] = {
    {"write_at_0x10", [] { WriteAt(kFaultAddress); }, "Access violation", "Access violation writing at \\$00000010"},
    {"read_at_0x10", [] { ReadAt(kFaultAddress); }, "Access violation", "Access violation reading at \\$00000010"},
    {"integer_divide", [] { DivideByZero(); }, "Integer divide by zero", "Integer divide by zero"},
};

TEST(CExceptionManagerDeathTest, FaultIsShownThenTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const FaultRow& row : kFaultRows) {
        SCOPED_TRACE(row.name);
        const std::string expected = std::string("^pending kind 3 class ") + row.className + " pc matches\n" +
                                     "MessageBox \"Exception\" style 0x00000010\n" + row.messagePattern +
                                     "\nEndMessageBox\n$";
        EXPECT_EXIT(FaultAndShow(row.fault), testing::ExitedWithCode(0), expected);
    }
}

TEST(CExceptionManagerDeathTest, FaultInsideTheHandlerEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScopedExceptionManager manager;
            manager->SetHandler({[](void*, CException*) { WriteAt(kFaultAddress); },
                                 nullptr});
            CallGuarded([] { throw CException(CStr("ordinary")); });
            std::fprintf(stderr, "resumed after the fault\n");
        },
        testing::ExitedWithCode(0), "^$");
}

} // namespace
