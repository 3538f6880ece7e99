// The Garmin link end to end over a pseudo-terminal: the GPS device's
// connect on a real serial port, and a download of 500 waypoints and a
// 10,000-point track log from a unit played by the test at the master end
// (with a cancel in the middle). The fake clock keeps the transfer's timers
// still; nothing here waits for a time-out.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/Garmin/QvGarminProtocol.h"
#include "QvLibC/NavMsg/Garmin/QvGarminTransfer.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "tests/NavMsg/support/FakeTransferData.h"
#include "tests/NavMsg/support/GarminLink.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/NavMsg/support/ScopedNavMsgProtocols.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kPtyUnitArray = {"P000", "L001", "A010", "A100", "D100", "A300", "D300"};
constexpr int kWaypoints = 500;
constexpr int kTrackPoints = 10000;
constexpr std::size_t kWindow = 32;          // packets the unit sends ahead of the ACKs

Bytes Semicircles(int32_t latitude, int32_t longitude)
{
    Bytes bytes(8);
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(latitude) >> (8 * i));
        bytes[static_cast<std::size_t>(4 + i)] = static_cast<uint8_t>(static_cast<uint32_t>(longitude) >> (8 * i));
    }
    return bytes;
}

// D100: ident (6), position, 4 unused bytes, comment (40).
Bytes D100(int index)
{
    const std::string ident = "W" + std::to_string(10000 + index).substr(1);
    Bytes data(ident.begin(), ident.end());
    data.resize(6, ' ');
    const Bytes position = Semicircles(600000000 + index * 1000, 50000000 - index * 1000);
    data.insert(data.end(), position.begin(), position.end());
    data.resize(18, 0);
    data.resize(58, ' ');
    return data;
}

// D300: position, time (s since 1989-12-31), new-track flag.
Bytes D300(int index)
{
    Bytes data = Semicircles(600000000 + index * 10, 50000000);
    const uint32_t time = 900000000U + static_cast<uint32_t>(index);
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(time >> (8 * i)));
    data.push_back(index == 0 ? 1 : 0);
    return data;
}

// A Garmin unit at the master end of the pty: answers the connect, sends
// its waypoints or track log when asked (a window of packets ahead of the
// ACKs) and stops at the abort command.
class UnitPeer {
public:
    explicit UnitPeer(const PseudoTerminal& pty) : m_pty(pty) {}

    void Serve()
    {
        pollfd entry{m_pty.Master(), POLLIN, 0};
        while (poll(&entry, 1, 0) > 0) {
            char buffer[4096];
            const ssize_t n = read(m_pty.Master(), buffer, sizeof buffer);
            if (n <= 0) break;
            m_receiver.Receive(reinterpret_cast<const uint8_t*>(buffer), static_cast<int32_t>(n), 0);
        }
        std::string burst;
        while (m_unacknowledged < kWindow && !m_queue.empty()) {
            burst += m_queue.front();
            m_queue.pop_front();
            ++m_unacknowledged;
        }
        if (!burst.empty()) m_pty.Send(burst);
    }
    bool Idle() const { return m_queue.empty() && m_unacknowledged == 0; }

    std::vector<std::string> commands;          // "7", "6", "0": what the host asked for
    int acks = 0;
    bool aborted = false;

private:
    void OnPacket(CGarminReceiver&, const CGarminPacket& packet)
    {
        if (packet.Id == 6) {
            ++acks;
            if (m_unacknowledged > 0) --m_unacknowledged;
            return;
        }
        m_pty.Send(Ack(packet.Id));
        if (packet.Id == 254) m_pty.Send(GarminFrame(255, ProductData(77, 361, {"GPSMAP 60"})) +
                                              GarminFrame(253, ProtocolArray(kPtyUnitArray)));
        if (packet.Id != 10) return;
        const int command = packet.Data[0] | packet.Data[1] << 8;
        commands.push_back(std::to_string(command));
        if (command == 0) {
            m_queue.clear();
            m_unacknowledged = 0;
            aborted = true;
        } else if (command == 7) {
            Queue(27, U16(kWaypoints));
            for (int i = 0; i < kWaypoints; ++i) Queue(35, D100(i));
            Queue(12, U16(7));
        } else if (command == 6) {
            Queue(27, U16(kTrackPoints));
            for (int i = 0; i < kTrackPoints; ++i) Queue(34, D300(i));
            Queue(12, U16(6));
        }
    }
    void Queue(uint8_t id, const Bytes& data) { m_queue.push_back(GarminFrame(id, data)); }

    const PseudoTerminal& m_pty;
    CGarminReceiver m_receiver{0, CGarminReceiver::DeliveryCallback::Bind<&UnitPeer::OnPacket>(*this)};
    std::deque<std::string> m_queue;
    std::size_t m_unacknowledged = 0;
};

class GarminOverPty : public ::testing::Test {
protected:
    GarminOverPty()
    {
        pty.Register("COM1:");
        gps = new TestDevice(&manager, true);
        manager.AddDevice(gps);
        gps->SetProtocol(kNavMsgProtocolGarmin);
        int32_t error = -1;
        gps->SetPort(manager.GetPort("COM1:"), error);
        EXPECT_EQ(error, ErrNone);
    }
    // Pumps both ends until `done`.
    bool Run(UnitPeer& unit, const std::function<bool()>& done)
    {
        return PumpUntil([&] {
            unit.Serve();
            return done();
        });
    }
    CGarminProtocol* Protocol() const { return static_cast<CGarminProtocol*>(gps->Host()->Protocol()); }

    FakeTimeSource clock;
    ScopedLibrary library;
    ScopedGarminProtocol garmin;
    PseudoTerminal pty;
    CNavMsgDeviceManager manager;
    TestDevice* gps = nullptr;                  // owned by the manager
};

TEST_F(GarminOverPty, TheConnectWritesTheHandshakeAndOpensTheDevice)
{
    ASSERT_TRUE(pty.Ok());
    gps->OpenRecorded();
    const std::string request = std::string("\x10\x00\x02\x00\x00\xFE\x10\x03", 8) +
                                std::string("\x10\xFE\x00\x02\x10\x03", 6);
    EXPECT_EQ(pty.Receive(request.size()), request);
    pty.Send(Ack(254) + GarminFrame(255, ProductData(77, 361, {"GPSMAP 60"})) + GarminFrame(253, ProtocolArray(kPtyUnitArray)));
    ASSERT_TRUE(PumpUntil([&] { return gps->OpenState() == kNavMsgDeviceOpen; }));
    const std::string rest = Ack(255) + GarminFrame(10, U16(50)) + GarminFrame(10, U16(0)) + Ack(253);
    EXPECT_EQ(pty.Receive(rest.size()), rest);
    EXPECT_EQ(gps->events, (std::vector<std::string>{"opened"}));
    EXPECT_EQ(Protocol()->Transfers().Count(), 0);
}

TEST_F(GarminOverPty, ADownloadOfWaypointsAndATrackLogArrivesWholeAndACancelLeavesBothIdle)
{
    ASSERT_TRUE(pty.Ok());
    UnitPeer unit(pty);
    gps->OpenRecorded();
    ASSERT_TRUE(Run(unit, [&] { return gps->OpenState() == kNavMsgDeviceOpen; }));

    FakeWaypointDatabase database;
    FakeTrackList tracks;
    struct Listener {
        int cancelAt = -1;
        CNavMsgTransfer* transfer = nullptr;
        static void On(void* context, ScaledValueEvent* event)
        {
            auto& self = *static_cast<Listener*>(context);
            event->Cancel = self.cancelAt >= 0 && self.transfer->Progress.ItemsDone >= self.cancelAt;
        }
    } listener;
    const auto start = [&] {
        auto made = Protocol()->TransferCreate(gps);
        auto* transfer = static_cast<CGarminTransfer*>(made.get());
        transfer->Kind = kNavMsgTransferDownload;
        transfer->Database = &database;
        transfer->TrackList = &tracks;
        transfer->WantedCategories = 8 | 4;
        transfer->ProgressListener = {&Listener::On, &listener};
        listener.transfer = transfer;
        Protocol()->Transfers().Add(std::move(made));
        transfer->StartDownload();
    };

    start();
    ASSERT_TRUE(Run(unit, [&] { return Protocol()->Transfers().Count() == 0 && unit.Idle(); }));
    EXPECT_EQ(unit.commands, (std::vector<std::string>{"50", "0", "7", "6"}));
    ASSERT_EQ(database.Waypoints.size(), static_cast<std::size_t>(kWaypoints));
    EXPECT_EQ(database.Waypoints[123]->Name(), "W0123");
    ASSERT_EQ(tracks.Tracks.size(), 1U);
    EXPECT_EQ(tracks.Tracks[0]->Points.size(), static_cast<std::size_t>(kTrackPoints));
    EXPECT_EQ(tracks.Tracks[0]->Name, "GPSMAP 60 - Track 1");

    // Again, cancelled by the listener after 250 waypoints: the unit hears
    // the abort and stops; nothing runs on either side.
    database.Waypoints.clear();
    tracks.Tracks.clear();
    unit.commands.clear();
    unit.aborted = false;                        // the connect ended with an abort too
    listener.cancelAt = 250;
    start();
    ASSERT_TRUE(Run(unit, [&] { return Protocol()->Transfers().Count() == 0 && unit.aborted; }));
    EXPECT_EQ(unit.commands, (std::vector<std::string>{"7", "0"}));
    EXPECT_EQ(database.Waypoints.size(), 250U);
    const int acks = unit.acks;
    for (int i = 0; i < 20; ++i) {
        unit.Serve();
        PumpQueuedMessages();
    }
    EXPECT_TRUE(unit.Idle());
    EXPECT_LE(unit.acks - acks, static_cast<int>(kWindow));      // at most the packets still under way
    EXPECT_EQ(Protocol()->Transfers().Count(), 0);
    EXPECT_EQ(gps->OpenState(), kNavMsgDeviceOpen);
}

} // namespace
