// CSerialPort over pseudo-terminals: opening (twice, busy, bad paths),
// receiving in time-stamped blocks on the user-interface thread, the bounded
// receive queue, writing, failures reported once and never after Close, a
// vanishing device, and the path and list functions.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMainThreadEventQueue.h"
#include "QvLibC/Base/QvThread.h"
#include "QvLibC/NavMsg/QvSerialPort.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Takes one record for each notification. The lengths, stamps and threads grow together, so one
// index means the same record in all three, while the bytes are joined into one string.
struct SerialReceived {
    std::string bytes;
    std::vector<int32_t> lengths;
    std::vector<int64_t> stamps;
    std::vector<uint32_t> threads;
    void OnReceive(CSerialPort* port)
    {
        // Sized for the longest record the port delivers.
        uint8_t buffer[CSerialPort::kRecordSize];
        int32_t length = 0;
        int64_t stamp = 0;
        // No record waiting: nothing is noted, so the lists stay in step.
        if (!port->ReadRecord(buffer, length, stamp)) return;
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
        lengths.push_back(length);
        stamps.push_back(stamp);
        threads.push_back(platform::CurrentThreadId());
    }
    CSerialPort::ReceiveCallback Callback() { return CSerialPort::ReceiveCallback::Bind<&SerialReceived::OnReceive>(*this); }
};

// Keeps only the codes, in the order reported; the tests count them to find double reports.
struct SerialFailures {
    std::vector<int32_t> errors;
    void OnError(CSerialPort*, int32_t error, CException*) { errors.push_back(error); }
    CSerialPort::ErrorCallback Callback() { return CSerialPort::ErrorCallback::Bind<&SerialFailures::OnError>(*this); }
};

struct SerialWriteResults {
    std::vector<std::vector<int32_t>> results;      // {length, written, tag}
    void OnWriteComplete(CSerialPort*, int32_t length, int32_t written, int32_t tag)
    {
        results.push_back({length, written, tag});
    }
    CSerialPort::WriteCompleteCallback Callback()
    {
        return CSerialPort::WriteCompleteCallback::Bind<&SerialWriteResults::OnWriteComplete>(*this);
    }
};

class CSerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.Ok());
        // The port finds its host device by this name through the device profile, so the terminal
        // must be registered before the first Open.
        m_pty.Register("COM1:");
        m_port.Path = "COM1:";
    }
    void TearDown() override
    {
        // Closing comes first; the pump then runs off events still queued while the port exists,
        // so none is left for the next test.
        m_port.Close();
        PumpQueuedMessages();
    }
    // Waits, without running the owner's events, until the reader has
    // stored `count` records since construction.
    bool WaitForRecords(int64_t count)
    {
        WaitWithoutPumping([&] { return m_port.ReceivedRecords() >= count; });
        // The wait ends at `count` or more, but only the exact number passes, so a block split
        // into two records fails here. Dropped records count as received too.
        return m_port.ReceivedRecords() == count;
    }
    // Likewise until `count` events wait in the user-interface thread's
    // queue: the reader posts a record's event just after storing it.
    bool WaitForQueuedEvents(int32_t count)
    {
        WaitWithoutPumping([&] { return MainThreadEventQueue->Count() >= count; });
        return MainThreadEventQueue->Count() == count;
    }
    void OpenPort(SerialPortMode mode = SerialPortMode::ReadWrite)
    {
        int32_t error = -1;
        m_port.Open(mode, error);
        ASSERT_EQ(error, ErrNone);
    }

    ScopedLibrary m_library;
    PseudoTerminal m_pty;
    CSerialPort m_port{nullptr};

private:
    static void WaitWithoutPumping(const std::function<bool()>& done)
    {
        // After five seconds the wait gives up silently; the comparison in the caller then turns
        // that into a failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(CSerialPortTest, OpeningTwiceChangesNothingAndASecondOpenerFindsTheDeviceInUse)
{
    OpenPort();
    int32_t error = -1;
    // The second Open reports success but does not apply the mode asked for: the port stays
    // ReadWrite.
    m_port.Open(SerialPortMode::Read, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(m_port.OpenMode(), SerialPortMode::ReadWrite);

    CSerialPort other(nullptr);
    other.Path = "com1:";                                  // device names ignore case
    other.Open(SerialPortMode::ReadWrite, error);
    EXPECT_EQ(error, ErrDeviceInUse);
    EXPECT_EQ(other.OpenMode(), SerialPortMode::Closed);

    m_port.Close();
    other.Open(SerialPortMode::ReadWrite, error);               // free again after Close
    EXPECT_EQ(error, ErrNone);
}

TEST_F(CSerialPortTest, BadDevicePathsGiveTheirCodes)
{
    const std::string regularFile = m_library.Device().Host("not-a-terminal");
    m_library.Device().MakeFile("not-a-terminal", "x");
    // The profile is loaded and extended rather than built anew, which keeps the COM1: entry made
    // in SetUp.
    platform::DeviceProfile profile = platform::LoadDeviceProfile();
    profile.serialPorts.push_back({"COM2:", "/dev/no-such-serial-device"});
    profile.serialPorts.push_back({"COM3:", regularFile});
    profile.serialPorts.push_back({"COM4:", "/dev/null"});
    ASSERT_EQ(platform::SaveDeviceProfile(profile), platform::kErrorNone);
    OpenPort();                                            // COM1: is busy from here on

    struct Row {
        const char* name;
        const char* path;
        int32_t error;
    };
    // A name without an existing host device behind it gives ErrDeviceNotFound, whether the
    // profile lacks the name or the path is absent. Something that exists but is no terminal gives
    // ErrDeviceOpen, and a terminal already held gives ErrDeviceInUse.
    const Row rows[] = {
        {"absent host device", "COM2:", ErrDeviceNotFound},
        {"not in the profile", "COM9:", ErrDeviceNotFound},
        {"regular file", "COM3:", ErrDeviceOpen},
        {"character device, no terminal", "COM4:", ErrDeviceOpen},
        {"busy", "COM1:", ErrDeviceInUse},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSerialPort port(nullptr);
        port.Path = row.path;
        int32_t error = -1;
        port.Open(SerialPortMode::ReadWrite, error);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(port.OpenMode(), SerialPortMode::Closed);
    }
}

TEST_F(CSerialPortTest, UnsupportedLineSettingsAreRefusedWhenTheStateIsSet)
{
    m_port.BaudRate = 7200;                                // a rate Linux terminals lack
    int32_t error = -1;
    m_port.Open(SerialPortMode::ReadWrite, error);
    EXPECT_EQ(error, ErrComSetState);
    EXPECT_EQ(m_port.OpenMode(), SerialPortMode::Closed);
    m_port.BaudRate = 4800;
    m_port.Parity = 3;                                     // mark parity through CMSPAR
    m_port.StopBits = 1;                                   // one and a half: two on Linux
    m_port.FlowControl = 1;
    // Opens the same device again, so the refused attempt above must have released it, and the
    // parity, stop bit and flow settings must all be accepted.
    OpenPort();
}

TEST_F(CSerialPortTest, BytesArriveInStampedBlocksOfAtMost256OnTheUserInterfaceThread)
{
    SerialReceived received;
    m_port.OnReceive = received.Callback();
    OpenPort();
    std::string sent;
    // The letters repeat every 26 bytes, which does not divide 256: full blocks would start at A,
    // W, S and O, so a lost or swapped one shows in the comparison.
    for (int i = 0; i < 1000; ++i) sent += static_cast<char>('A' + i % 26);
    m_pty.Send(sent);
    // Waiting for at least the sent size lets surplus bytes through to the equality check, which
    // then fails.
    ASSERT_TRUE(PumpUntil([&] { return received.bytes.size() >= sent.size(); }));
    EXPECT_EQ(received.bytes, sent);
    for (std::size_t i = 0; i < received.lengths.size(); ++i) {
        EXPECT_GT(received.lengths[i], 0);
        EXPECT_LE(received.lengths[i], CSerialPort::kRecordSize);
        EXPECT_EQ(received.threads[i], platform::CurrentThreadId());
        if (i > 0) {
            // Equal stamps are allowed, since two blocks may be read within one tick of the clock.
            EXPECT_GE(received.stamps[i], received.stamps[i - 1]);
        }
    }
    EXPECT_GE(received.lengths.size(), 4U);                // 1000 bytes need four records at least
}

TEST_F(CSerialPortTest, AQuietLineGivesNoRecordAndNoEvent)
{
    SerialReceived received;
    m_port.OnReceive = received.Callback();
    OpenPort();
    // One whole read wait of the reader passes without a byte.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Checked before pumping, which would empty the queue and hide an event.
    EXPECT_EQ(MainThreadEventQueue->Count(), 0);
    EXPECT_EQ(m_port.ReceivedRecords(), 0);
    PumpQueuedMessages();
    EXPECT_TRUE(received.lengths.empty());
}

TEST_F(CSerialPortTest, WithoutAReceiveCallbackEachNotificationDropsTheOldestRecord)
{
    OpenPort(SerialPortMode::Read);
    // Not pumping: both records wait in the queue, with an event each.
    m_pty.Send("first");
    // Waiting here keeps the two texts apart; sent back to back they could arrive in one read as a
    // single record.
    ASSERT_TRUE(WaitForRecords(1));
    m_pty.Send("second");
    ASSERT_TRUE(WaitForRecords(2));
    ASSERT_TRUE(WaitForQueuedEvents(2));
    // This event finds no callback and drops "first". The event of "second" stays queued, so its
    // record can still be read by hand below.
    EXPECT_TRUE(MainThreadEventQueue->ProcessNextEvent());      // one event more is queued
    uint8_t buffer[CSerialPort::kRecordSize];
    int32_t length = 0;
    int64_t stamp = 0;
    ASSERT_TRUE(m_port.ReadRecord(buffer, length, stamp));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(length)), "second");
    EXPECT_FALSE(m_port.ReadRecord(buffer, length, stamp));
}

TEST_F(CSerialPortTest, AStalledOwnerKeepsOnlyTheNewestRecordsAndCountsTheDropped)
{
    // With room for two records, "three" pushes out "one" and "four" pushes out "two", as nothing
    // is pumped while the blocks arrive.
    m_port.ReceiveQueueLimit = 2;
    SerialReceived received;
    m_port.OnReceive = received.Callback();
    OpenPort(SerialPortMode::Read);
    const char* blocks[] = {"one", "two", "three", "four"};
    int64_t expected = 0;
    for (const char* block : blocks) {
        m_pty.Send(block);
        // Each block must be stored before the next is sent, or several could share a record and
        // the dropped count would be wrong.
        ASSERT_TRUE(WaitForRecords(++expected));
    }
    EXPECT_EQ(m_port.DroppedRecords(), 2);
    EXPECT_EQ(MainThreadEventQueue->Count(), 2);           // one event per record kept
    PumpQueuedMessages();
    EXPECT_EQ(received.bytes, "threefour");
}

TEST_F(CSerialPortTest, WritesReachTheLineAndReportTheirResults)
{
    SerialWriteResults results;
    m_port.OnWriteComplete = results.Callback();
    OpenPort();
    // The length is 12 characters plus CR and LF, without the string's terminating zero. The last
    // argument is a tag that comes back with the result, which tells the two writes apart.
    m_port.Write(reinterpret_cast<const uint8_t*>("$GPHDT,1.0,T\r\n"), 14, 7);
    m_port.Write(reinterpret_cast<const uint8_t*>("AB"), 2, 8);
    EXPECT_EQ(m_pty.Receive(16), "$GPHDT,1.0,T\r\nAB");
    // The bytes reach the line without pumping, but the results are delivered as events on this
    // thread.
    ASSERT_TRUE(PumpUntil([&] { return results.results.size() == 2; }));
    EXPECT_EQ(results.results[0], (std::vector<int32_t>{14, 14, 7}));
    EXPECT_EQ(results.results[1], (std::vector<int32_t>{2, 2, 8}));
}

TEST_F(CSerialPortTest, AVanishingDeviceIsReportedOnceAndThePortOpensAgainLater)
{
    SerialFailures failures;
    m_port.OnError = failures.Callback();
    OpenPort();
    m_pty.CloseBoth();                                     // the adapter is unplugged
    // Nothing is written before this, so the first failure is the reader's, hence the read error
    // below.
    ASSERT_TRUE(PumpUntil([&] { return !failures.errors.empty(); }));
    EXPECT_EQ(failures.errors, (std::vector<int32_t>{ErrDeviceRead}));
    // The writer fails as well: still one report.
    m_port.Write(reinterpret_cast<const uint8_t*>("x"), 1, 0);
    // ThreadFailures counts the reader's and the writer's failure alike, although only the first
    // was reported.
    ASSERT_TRUE(PumpUntil([&] { return m_port.ThreadFailures() == 2; }));
    // Gives a second report the chance to arrive before the count is checked.
    PumpQueuedMessages();
    EXPECT_EQ(failures.errors.size(), 1U);
    // The failed port must be closed before it can open again; an Open on a port still counted as
    // open would change nothing.
    m_port.Close();

    PseudoTerminal replugged;
    ASSERT_TRUE(replugged.Ok());
    // The new terminal takes over the name COM1:, so the port's path needs no change. The error
    // callback is still set, and the count at the end shows that the second session adds no
    // report.
    replugged.Register("COM1:");
    SerialReceived received;
    m_port.OnReceive = received.Callback();
    OpenPort();
    replugged.Send("$back");
    ASSERT_TRUE(PumpUntil([&] { return received.bytes == "$back"; }));
    EXPECT_EQ(failures.errors.size(), 1U);
}

TEST_F(CSerialPortTest, AfterCloseNoFailureIsReported)
{
    SerialFailures failures;
    m_port.OnError = failures.Callback();
    OpenPort();
    m_port.Close();
    // The device goes away only after Close, so neither a read nor a write of the ended session
    // may turn it into a report.
    m_pty.CloseBoth();
    PumpQueuedMessages();
    EXPECT_TRUE(failures.errors.empty());
    EXPECT_EQ(m_port.OpenMode(), SerialPortMode::Closed);
}

// Refuses the test thread's thread creation whose 1-based number is in the
// context; threads that others make meanwhile (the clock's) are not counted.
struct SerialRefusal {
    // Drops by one with each creation and refuses the one that brings it to 0. Later ones take it
    // below 0 and pass, so a single creation fails.
    int countdown;
    // Set where the struct is created, which is on the test's own thread.
    uint32_t testThread = platform::CurrentThreadId();
    static bool Refuse(void* context)
    {
        auto& self = *static_cast<SerialRefusal*>(context);
        // The thread is compared first, so a creation by another thread does not touch the
        // countdown.
        return platform::CurrentThreadId() == self.testThread && --self.countdown == 0;
    }
};

TEST_F(CSerialPortTest, AThreadThatCannotBeCreatedFailsTheOpenAndLeavesThePortClosed)
{
    struct Row {
        const char* name;
        SerialPortMode mode;
        int refused;                                       // which creation fails: 1 reader, 2 writer
    };
    // ReadWrite creates the reader before the writer. Refusing the second creation therefore fails
    // the open while a reader already exists, and Open has to undo that as well.
    const Row rows[] = {
        {"reader", SerialPortMode::Read, 1},
        {"writer alone", SerialPortMode::Write, 1},
        {"writer after the reader", SerialPortMode::ReadWrite, 2},
    };
    SerialFailures failures;
    m_port.OnError = failures.Callback();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SerialRefusal refusal{row.refused};
        platform::SetThreadCreationRefusal(&SerialRefusal::Refuse, &refusal);
        int32_t error = -1;
        m_port.Open(row.mode, error);
        // Removed right after Open: the context is local to this pass, and the OpenPort below
        // needs its threads.
        platform::SetThreadCreationRefusal(nullptr, nullptr);
        EXPECT_EQ(error, ErrDeviceOpen);
        EXPECT_EQ(m_port.OpenMode(), SerialPortMode::Closed);
        EXPECT_FALSE(m_port.HasWriter());
        // Closing a port whose open failed must be harmless.
        m_port.Close();
        PumpQueuedMessages();
        OpenPort(row.mode);                                // the device was released
        m_port.Close();
    }
    // A failed open is told through Open's error argument alone, not through OnError as well.
    EXPECT_TRUE(failures.errors.empty());
}

TEST_F(CSerialPortTest, OneMegabyteAtFullSpeedArrivesWholeAndInOrder)
{
    SerialReceived received;
    m_port.OnReceive = received.Callback();
    OpenPort(SerialPortMode::Read);
    std::string sent(1 << 20, '\0');
    // i * 7 alone would repeat every 256 bytes, the size of a full record, and hide a lost or
    // swapped one. The i / 251 term shifts the pattern: byte 0 is 0, byte 256 is 1.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    // Sending runs on its own thread so that this one can pump meanwhile; records left waiting
    // could exceed the queue's limit and be dropped.
    std::thread instrument([&] { m_pty.Send(sent); });
    const bool complete = PumpUntil([&] { return received.bytes.size() >= sent.size(); }, 60000);
    // Joined before the assertion, which returns from the test on failure: destroying a thread
    // that is still joinable ends the program.
    instrument.join();
    ASSERT_TRUE(complete);
    // Compared as a truth value, so a failure does not print two strings of a megabyte.
    EXPECT_TRUE(received.bytes == sent);
    EXPECT_EQ(m_port.DroppedRecords(), 0);
}

TEST(SerialPortPaths, MakeAndParse)
{
    EXPECT_EQ(MakeSerialPortPath(10), "COM10:");
    struct Row {
        const char* path;
        bool ok;
        int32_t number;
    };
    // Parsing is stricter than opening: lower case is refused here, though Open accepts "com1:".
    // The colon is required and the number must be above 0, but a space before it passes.
    const Row rows[] = {
        {"COM10:", true, 10}, {"COM1:", true, 1},  {"COM0:", false, 0}, {"COM:", false, 0},
        {"com1:", false, 0},  {"COM1", false, 0},  {"", false, 0},      {"COM-1:", false, 0},
        {"COMX:", false, 0},  {"COM 7:", true, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        int32_t number = -5;
        EXPECT_EQ(ParseSerialPortPath(row.path, number), row.ok);
        // The number is checked only for accepted paths; what a refused one leaves in it is not
        // fixed here.
        if (row.ok) {
            EXPECT_EQ(number, row.number);
        }
    }
}

TEST_F(CSerialPortTest, ListsOfPortsAndRates)
{
    platform::DeviceProfile profile = platform::LoadDeviceProfile();
    profile.serialPorts.push_back({"COM12:", "/dev/no-such-serial-device"});
    profile.serialPorts.push_back({"COMX:", "/dev/null"});
    profile.serialPorts.push_back({"COM3:", "/dev/no-such-serial-device"});
    ASSERT_EQ(platform::SaveDeviceProfile(profile), platform::kErrorNone);
    // The 99 must vanish, as the list is replaced and not extended. The result is sorted although
    // the profile has 12 before 3, it leaves out COMX:, which has no number, and it keeps ports
    // whose host device is absent.
    std::vector<int32_t> numbers{99};
    GetSerialPorts(numbers);
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 3, 12}));

    // Again a leftover entry, so that an absent port has to clear the list to pass.
    std::vector<int32_t> rates{1};
    GetSettableBaudRates(12, rates);                       // absent
    EXPECT_TRUE(rates.empty());
    GetSettableBaudRates(1, rates);
    // 7200 is missing here, the rate that Open refuses with ErrComSetState.
    const std::vector<int32_t> expected{75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    EXPECT_EQ(rates, expected);
    uint32_t rate = 0;
    EXPECT_FALSE(FindOpenSerialPort(1, rate));
    OpenPort();
    // Held open by this program (its GPS): present with the rates of its
    // device, not a busy port without any.
    GetSettableBaudRates(1, rates);
    EXPECT_EQ(rates, expected);
    EXPECT_TRUE(FindOpenSerialPort(1, rate));
    EXPECT_EQ(rate, m_port.BaudRate);
    // COM3: is in the profile but not open, so being listed is not enough to be found.
    EXPECT_FALSE(FindOpenSerialPort(3, rate));
    m_port.Close();
    EXPECT_FALSE(FindOpenSerialPort(1, rate)) << "closed: no longer held";
}

} // namespace
