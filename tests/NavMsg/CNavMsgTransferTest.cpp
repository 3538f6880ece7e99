// CNavMsgTransfer: the end of a connect (at once, or by a time-out that
// closes the device), progress fractions and cancelling.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps each reported fraction in order and answers each report with the same cancel flag, which a
// test may set beforehand.
struct ProgressListenerLog {
    std::vector<float> values;
    bool cancel = false;
    static void OnProgress(void* context, ScaledValueEvent* event)
    {
        auto& self = *static_cast<ProgressListenerLog*>(context);
        self.values.push_back(event->Value);
        // The answer travels back in the event itself, so it has to be written before the callback
        // returns.
        event->Cancel = self.cancel;
    }
};

// The manager is declared before the port and the device, which hold its address, and is therefore
// destroyed after them.
class CNavMsgTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        int32_t error = -1;
        m_device.SetPort(&m_port, error);
        ASSERT_EQ(error, ErrNone);
        m_protocol = m_device.Host()->Protocol();
    }
    // A transfer of the given kind running over the device's protocol.
    CNavMsgTransfer* Start(int32_t kind)
    {
        auto made = std::make_unique<CNavMsgTransfer>(&m_device);
        // The plain pointer is taken before the move, since the protocol's list owns the transfer
        // afterwards. It is valid only until the transfer finishes, because finishing deletes it.
        CNavMsgTransfer* transfer = made.get();
        transfer->Kind = kind;
        transfer->ProgressListener = {&ProgressListenerLog::OnProgress, &m_listener};
        m_protocol->Transfers().Add(std::move(made));
        return transfer;
    }
    // What the window timer would do at the expiry.
    static void Expire(CNavMsgTransfer& transfer)
    {
        // Calls the timer's handler directly, so a test need not wait for the real time-out.
        CTimer& timer = transfer.Timer();
        timer.OnTimer(&timer);
    }

    ScopedLibrary m_library;
    ScopedFakeProtocols m_protocols;
    CNavMsgDeviceManager m_manager;
    FakeNavMsgPort m_port{&m_manager, "COM1:"};
    TestDevice m_device{&m_manager};
    CNavMsgProtocol* m_protocol = nullptr;
    ProgressListenerLog m_listener;
};

TEST_F(CNavMsgTransferTest, AConnectThatTimesOutClosesTheDeviceWithTheTimeout)
{
    // Keeps the connect pending, so the open stays in the opening state with one transfer in the
    // list.
    FakeProtocol::FinishConnectAtOnce = false;
    m_device.OpenRecorded();
    ASSERT_EQ(m_device.OpenState(), kNavMsgDeviceOpening);
    ASSERT_EQ(m_protocol->Transfers().Count(), 1);
    // The transfer is deleted during this call, so the checks that follow read only the list, the
    // device and the port.
    Expire(*m_protocol->Transfers()[0]);
    EXPECT_EQ(m_protocol->Transfers().Count(), 0);        // finished and deleted
    EXPECT_EQ(m_device.OpenState(), kNavMsgDeviceClosed);
    EXPECT_EQ(m_device.events, (std::vector<std::string>{"closed 1 3"}));
    EXPECT_FALSE(m_port.IsOpen());
}

TEST_F(CNavMsgTransferTest, ProgressIsTheShareOfStepsDone)
{
    CNavMsgTransfer* transfer = Start(kNavMsgTransferUpload);
    struct Row {
        int32_t done, total;
        float expected;
    };
    // A total of 0 or -1 gives 0 instead of a division; 3 of 10 gives 0.3.
    const Row rows[] = {{3, 10, 0.3F}, {0, 0, 0.0F}, {5, -1, 0.0F}, {10, 10, 1.0F}};
    for (const Row& row : rows) {
        transfer->Progress.StepsDone = row.done;
        transfer->Progress.StepsTotal = row.total;
        // Starts as true so that the check proves ReportProgress writes false.
        bool cancelled = true;
        transfer->ReportProgress(cancelled);
        EXPECT_FALSE(cancelled);
        ASSERT_FALSE(m_listener.values.empty());
        EXPECT_FLOAT_EQ(m_listener.values.back(), row.expected);
    }
}

TEST_F(CNavMsgTransferTest, ACancelEndsTheTransferButNotItsFinalReport)
{
    CNavMsgTransfer* transfer = Start(kNavMsgTransferUpload);
    m_listener.cancel = true;
    bool cancelled = false;
    transfer->ReportProgress(cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(m_protocol->Transfers().Count(), 0);        // finished with ErrCancelled

    CNavMsgTransfer* second = Start(kNavMsgTransferDownload);
    m_listener.values.clear();
    second->Progress.StepsDone = 4;
    second->Progress.StepsTotal = 4;
    second->Finish(ErrNone);                               // the listener answers cancel again
    // Exactly one value, 4 / 4 = 1: the final report goes out once, and the cancel answered to it
    // starts no second finish.
    EXPECT_EQ(m_listener.values, (std::vector<float>{1.0F}));
    EXPECT_EQ(m_protocol->Transfers().Count(), 0);
}

TEST_F(CNavMsgTransferTest, PhasesGiveProgressClasses)
{
    CNavMsgTransfer* transfer = Start(kNavMsgTransferUpload);
    // Indexed by phase: 1 to 4 give class 2, 5 and 6 class 3, 7 and 8 class 4, while 0 and 9 give
    // 0.
    const int32_t expected[] = {0, 2, 2, 2, 2, 3, 3, 4, 4, 0};
    for (int32_t phase = 0; phase <= 9; ++phase) {
        transfer->SetPhase(phase);
        EXPECT_EQ(transfer->Progress.ProgressClass, expected[phase]) << "phase " << phase;
    }
}

} // namespace
