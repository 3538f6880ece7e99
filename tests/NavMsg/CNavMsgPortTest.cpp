// CNavMsgPort: the road of a received block (log record, monitor, host
// protocol), opening for a host, writing, and a port error closing the
// host's devices.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives a port through a fake link and checks what each listener sees. A delivered block goes to
// the log stream, the receive monitor and the protocol of the attached host; a port error goes to
// the callback given at opening, or closes the host's devices. The small log types record those
// calls in order, and their callbacks are bound to the log object itself, so a log has to live as
// long as its callback can be called.
struct PortEventLog {
    std::vector<std::pair<int32_t, int>> events;     // (error, openFailed)
    void Record(CNavMsgPort*, int32_t error, uint8_t openFailed, CException*) { events.emplace_back(error, openFailed); }
    CNavMsgPortEventCallback Callback() { return CNavMsgPortEventCallback::Bind<&PortEventLog::Record>(*this); }
};

// Joins the bytes of all blocks, so a comparison does not depend on where the blocks were split,
// while stamps gets one entry per block and so shows how many there were.
struct PortMonitorLog {
    std::string bytes;
    std::vector<int64_t> stamps;
    void Record(CNavMsgPort*, const uint8_t* block, int32_t length, int64_t stamp)
    {
        bytes.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(length));
        stamps.push_back(stamp);
    }
    CNavMsgPortDataMonitor Monitor() { return CNavMsgPortDataMonitor::Bind<&PortMonitorLog::Record>(*this); }
};

// The least a device needs to attach to an NMEA host: it takes that protocol alone and works with
// a null manager.
class PortTestDevice : public CNavMsgDevice {
public:
    explicit PortTestDevice(CNavMsgDeviceManager* manager) : CNavMsgDevice(manager, kNavMsgDeviceGPS) {}
    bool IsProtocolSupported(int32_t protocolId) override { return protocolId == kNavMsgProtocolNMEA0183; }
};

// One log can serve several devices: the entries carry no device, only the order of the closes,
// the state before each and its error.
struct DeviceClosedLog {
    std::vector<std::pair<int32_t, int32_t>> closes;     // (state before, error)
    void Record(CNavMsgDevice*, int32_t state, int32_t error) { closes.emplace_back(state, error); }
    CNavMsgDevice::ClosedCallback Callback() { return CNavMsgDevice::ClosedCallback::Bind<&DeviceClosedLog::Record>(*this); }
};

// Reads count bytes, eight at most, with the lowest byte first. It starts at the last byte and
// shifts it up: 0D 00 00 00 gives 0, 0, 0, then 13. The result does not depend on the machine's
// own byte order.
uint64_t LogLittleEndian(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

class CNavMsgPortTest : public ::testing::Test {
protected:
    ScopedLibrary m_library;
};

TEST_F(CNavMsgPortTest, ABlockWithoutHostReachesTheLogAndTheMonitor)
{
    FakeNavMsgPort port(nullptr);
    auto log = std::make_unique<CMemoryStream>();
    // The port takes ownership of the stream, so this plain pointer is the way to look inside and
    // is valid while the port keeps the stream.
    CMemoryStream* logView = log.get();
    port.SetLogStream(std::move(log));
    PortMonitorLog monitor;
    port.ReceiveMonitor = monitor.Monitor();

    // One sentence cut in the middle of a number: the log and the monitor take blocks as they come
    // and do not wait for a line end. The blocks are 13 and 9 bytes, so the log holds 12 + 13 + 12
    // + 9 = 46 bytes.
    const std::string first = "$GPGLL,5222.5";
    const std::string second = "00,N*hh\r\n";
    port.Deliver(reinterpret_cast<const uint8_t*>(first.data()), static_cast<int32_t>(first.size()), 0x0102030405060708);
    port.Deliver(reinterpret_cast<const uint8_t*>(second.data()), static_cast<int32_t>(second.size()), -2);

    // One record per block: 8-byte stamp, 4-byte length, the bytes.
    ASSERT_EQ(logView->GetSize(), static_cast<int64_t>(12 + first.size() + 12 + second.size()));
    const uint8_t* record = logView->Memory();
    EXPECT_EQ(LogLittleEndian(record, 8), 0x0102030405060708U);
    EXPECT_EQ(LogLittleEndian(record + 8, 4), first.size());
    EXPECT_EQ(std::memcmp(record + 12, first.data(), first.size()), 0);
    record += 12 + first.size();
    // The stamp is signed: -2 is stored in two's complement, all ones but for the lowest bit.
    EXPECT_EQ(LogLittleEndian(record, 8), 0xFFFFFFFFFFFFFFFEU);
    EXPECT_EQ(LogLittleEndian(record + 8, 4), second.size());
    EXPECT_EQ(monitor.bytes, first + second);
    EXPECT_EQ(monitor.stamps, (std::vector<int64_t>{0x0102030405060708, -2}));
}

TEST_F(CNavMsgPortTest, OpenForHostReportsAFailureOnlyToItsCallerAndKeepsTheFirstCallback)
{
    FakeNavMsgPort port(nullptr);
    PortEventLog failed;
    port.openError = ErrDeviceNotFound;
    // The failure comes back twice to the same caller, as the false result and as an event with
    // openFailed 1. The callback is not kept, which is why its log is still unchanged at the end.
    EXPECT_FALSE(port.OpenForHost(failed.Callback(), nullptr));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(failed.events, (std::vector<std::pair<int32_t, int>>{{ErrDeviceNotFound, 1}}));

    port.openError = ErrNone;
    // The port is marked absent so that the check below proves a successful open marks it present
    // again.
    port.SetPresent(false);
    PortEventLog first;
    PortEventLog second;
    EXPECT_TRUE(port.OpenForHost(first.Callback(), nullptr));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.IsPresent());
    // On an open port the call succeeds without opening again, and the second callback is dropped.
    EXPECT_TRUE(port.OpenForHost(second.Callback(), nullptr));
    EXPECT_EQ(port.opens, 2);                                    // the failed one and the first good one
    port.NotifyPortError(ErrDeviceRead, nullptr);               // reaches the first caller's callback only
    EXPECT_EQ(failed.events, (std::vector<std::pair<int32_t, int>>{{ErrDeviceNotFound, 1}}));
    EXPECT_EQ(first.events, (std::vector<std::pair<int32_t, int>>{{ErrDeviceRead, 0}}));
    EXPECT_TRUE(second.events.empty());
}

TEST_F(CNavMsgPortTest, WriteSendsOnlyWhileOpenThroughTheSendMonitor)
{
    FakeNavMsgPort port(nullptr);
    PortMonitorLog sent;
    port.SendMonitor = sent.Monitor();
    const uint8_t bytes[] = {'$', 'A'};
    // While the port is closed the bytes are discarded, neither queued for the next open nor shown
    // to the send monitor.
    port.Write(bytes, 2);
    EXPECT_EQ(port.written, "");
    EXPECT_EQ(sent.bytes, "");
    PortEventLog events;
    ASSERT_TRUE(port.OpenForHost(events.Callback(), nullptr));
    port.Write(bytes, 2);
    EXPECT_EQ(port.written, "$A");
    EXPECT_EQ(sent.bytes, "$A");
}

TEST_F(CNavMsgPortTest, AReceivedBlockReachesTheHostProtocolAndAPortErrorClosesItsDevices)
{
    // Must exist before the host, which creates its protocol from the registered ones; the casts
    // to FakeProtocol below rest on this.
    ScopedFakeProtocols protocols;
    FakeNavMsgPort port(nullptr);
    CNavMsgHost* host = nullptr;
    {
        PortTestDevice first(nullptr);
        PortTestDevice second(nullptr);
        // Attach by hand: these devices have no manager to find hosts in.
        host = new CNavMsgHost(nullptr, &port, kNavMsgProtocolNMEA0183);
        first.SetHost(host);
        second.SetHost(host);
        DeviceClosedLog closed;
        first.Open({}, closed.Callback());
        second.Open({}, closed.Callback());
        ASSERT_EQ(first.OpenState(), kNavMsgDeviceOpen);
        ASSERT_EQ(second.OpenState(), kNavMsgDeviceOpen);
        EXPECT_EQ(port.opens, 1);

        const uint8_t bytes[] = {'$', 'G', 'P'};
        port.Deliver(bytes, 3, 77);
        auto* protocol = static_cast<FakeProtocol*>(host->Protocol());
        EXPECT_EQ(protocol->Receiving->received, "$GP");
        EXPECT_EQ(protocol->Receiving->lastStamp, 77);

        PortEventLog events;
        port.PortEventCallback = events.Callback();
        // The two listeners get different codes: the devices close with ErrNavPortError, while the
        // port's own callback keeps the original ErrDeviceRead. State 2 in the closes means both
        // were open.
        port.NotifyPortError(ErrDeviceRead, nullptr);
        EXPECT_EQ(first.OpenState(), kNavMsgDeviceClosed);
        EXPECT_EQ(second.OpenState(), kNavMsgDeviceClosed);
        EXPECT_EQ(closed.closes, (std::vector<std::pair<int32_t, int32_t>>{{2, ErrNavPortError}, {2, ErrNavPortError}}));
        EXPECT_EQ(events.events, (std::vector<std::pair<int32_t, int>>{{ErrDeviceRead, 0}}));
        EXPECT_FALSE(port.IsOpen());
        // The port closes once, although two devices were closed by the error.
        EXPECT_EQ(port.closes, 1);
        // Both devices leave; the host goes with the last (no manager here).
        first.SetHost(nullptr);
    }
    EXPECT_EQ(port.Host(), nullptr);
}

} // namespace
