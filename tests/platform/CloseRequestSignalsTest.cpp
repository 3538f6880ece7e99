// The host's termination signals as the close request: SIGTERM and SIGINT
// reach the foreground window as one close message through the message
// loop (several signals before the loop takes it give one), a signal that
// already has its own handler (SDL's) is left to it, and the end of the
// watch puts back what was there.
#include "platform/CloseRequestSignals.h"

#include "platform/MessageQueue.h"
#include "platform/Threads.h"
#include "platform/WindowSystem.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace {

using namespace platform;

constexpr const char* kClass = "CloseSignalTest";
constexpr uint32_t kGaveUp = kMessageUser + 1;   // the bound of a wait, posted to the thread

std::atomic<int> g_closes{0};

intptr_t CountingProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == kMessageClose) {
        ++g_closes;
        return 0;
    }
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

// Posts kGaveUp to the thread unless it is cancelled first, so that a
// GetMessage that nothing else would end still ends. Only a failing test
// waits for it.
class WaitBound {
public:
    WaitBound() : m_threadId(CurrentThreadId()), m_thread([this] { Run(); }) {}
    ~WaitBound()
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }

private:
    void Run()
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_cancelled; }))
            PostThreadMessage(m_threadId, kGaveUp, 0, 0);
    }

    const uint32_t m_threadId;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_cancelled = false;
    std::thread m_thread;
};

class CloseRequestSignalsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        RegisterWindowClass(kClass, 0, &CountingProcedure);
        WindowCreation creation;
        creation.className = kClass;
        creation.style = kWindowStylePopup;
        creation.width = 40;
        creation.height = 30;
        m_window = CreateWindow(creation);
        ShowWindow(m_window, ShowCommand::Show);
        PumpQueuedMessages();
        g_closes = 0;
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        UnregisterWindowClass(kClass);
        PumpQueuedMessages();
    }

    // The loop's next message, dispatched; false when the bound ended the wait.
    static bool DispatchNextMessage()
    {
        const WaitBound bound;
        Message message;
        if (!GetMessage(message) || message.message == kGaveUp) return false;
        DispatchMessage(message);
        return true;
    }

    TempDeviceRoot m_device;
    WindowHandle m_window = WindowHandle::None;
};

TEST_P(CloseRequestSignalsTest, TheSignalReachesTheForegroundWindowAsOneCloseRequest)
{
    const int signalNumber = GetParam();
    const CloseRequestSignals signals;
    ASSERT_TRUE(signals.Handles(signalNumber));
    ASSERT_EQ(raise(signalNumber), 0);
    ASSERT_EQ(raise(signalNumber), 0);              // a second before the loop ran: the same request
    while (g_closes == 0 && DispatchNextMessage()) {}
    EXPECT_EQ(g_closes, 1);
    PumpQueuedMessages();
    EXPECT_EQ(g_closes, 1) << "one close request however many signals came before it";
}

TEST_P(CloseRequestSignalsTest, AHandlerAlreadyThereKeepsTheSignalAndIsPutBackAfter)
{
    static std::atomic<int> s_ownHandlerRan{0};
    s_ownHandlerRan = 0;
    const int signalNumber = GetParam();
    struct sigaction own {};
    own.sa_handler = [](int) { ++s_ownHandlerRan; };
    sigemptyset(&own.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(signalNumber, &own, &before), 0);
    {
        const CloseRequestSignals signals;
        EXPECT_FALSE(signals.Handles(signalNumber));
        ASSERT_EQ(raise(signalNumber), 0);
        EXPECT_EQ(s_ownHandlerRan, 1);
        PumpQueuedMessages();
        EXPECT_EQ(g_closes, 0) << "the signal is its own handler's, not delivered twice";
    }
    struct sigaction after {};
    ASSERT_EQ(sigaction(signalNumber, &before, &after), 0);
    EXPECT_EQ(after.sa_handler, own.sa_handler);
}

TEST_P(CloseRequestSignalsTest, TheEndOfTheWatchPutsBackTheDefault)
{
    const int signalNumber = GetParam();
    { const CloseRequestSignals signals; }
    struct sigaction current {};
    ASSERT_EQ(sigaction(signalNumber, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(TerminationSignals, CloseRequestSignalsTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT");
                         });

} // namespace
