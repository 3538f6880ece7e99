// CGarminTransfer over a fake serial port: the connect handshake and its
// failures (time-outs on a fake clock), refused packets, the download order
// and the upload of routes under A200 and A201.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/Garmin/QvGarminProtocol.h"
#include "QvLibC/NavMsg/Garmin/QvGarminTransfer.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "tests/NavMsg/support/FakeTransferData.h"
#include "tests/NavMsg/support/GarminLink.h"
#include "tests/NavMsg/support/ScopedNavMsgProtocols.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Order matters in this list: a D entry gives the data type for the A entry before it. D100
// therefore appears once after A100 as the waypoint type and again after A200, where D200 is the
// route header and D100 the waypoint inside a route.
const std::vector<std::string> kTransferTestArray = {"P000", "L001", "A010", "A100", "D100", "A200", "D200", "D100", "A300",
                                         "D300", "A800", "D800"};

class GarminCapabilityDevice : public TestDevice {
public:
    using TestDevice::TestDevice;
    // The mask is copied because the connect transfer does not outlive the connect: the handshake
    // test finds the protocol's transfer list empty once the device is open.
    void OnConnected(CNavMsgTransfer& transfer) override { mask = transfer.CapabilityMask; }
    uint32_t mask = 0;
};

// Members are destroyed in reverse order of declaration, so the device goes before the port, and
// the port before the manager whose pointer both were given. The destructor body closes the device
// and detaches the port first, while all three still exist.
class CGarminTransferTest : public ::testing::Test {
protected:
    CGarminTransferTest()
    {
        // The protocol is chosen before the port is set, and the static_cast below is valid only
        // because of this choice. The error starts at -1 so that SetPort has to write ErrNone for
        // the check to pass.
        device.SetProtocol(kNavMsgProtocolGarmin);
        int32_t error = -1;
        device.SetPort(&port, error);
        EXPECT_EQ(error, ErrNone);
        protocol = static_cast<CGarminProtocol*>(device.Host()->Protocol());
    }
    ~CGarminTransferTest() override
    {
        device.Close(ErrNone);
        device.SetPort(nullptr, m_error);
    }
    // Moves the fake clock and lets the window timers run.
    void Elapse(int64_t ms)
    {
        clock.Advance(ms);
        PumpQueuedMessages();
    }
    // Connects (product 77, version 3.61) and answers the protocol array.
    void Connect(const std::vector<std::string>& entries)
    {
        // The ACK of request 254, the product data and the protocol array arrive in one delivery,
        // so the connect has to work through three packets back to back. The version travels in
        // hundredths: 361 is 3.61.
        device.OpenRecorded();
        Feed(port, Ack(254) + GarminFrame(255, ProductData(77, 361, {"GPSMAP 60 Software Version 3.61 "})) +
                       GarminFrame(253, ProtocolArray(entries)));
        // A failing ASSERT leaves this helper but not the test that called it, so later failures
        // in the same test may be consequences of this one.
        ASSERT_EQ(device.OpenState(), kNavMsgDeviceOpen);
        // The handshake bytes are dropped so that a test compares only what its own transfer
        // writes.
        port.written.clear();
    }
    // A transfer of the kind running over the protocol with the fake data.
    CGarminTransfer* Start(int32_t kind)
    {
        // The raw pointer is taken before ownership moves into the protocol's list. It is usable
        // only until the protocol drops the transfer, which happens when the transfer ends, so
        // tests check the list's count afterwards and no longer touch the pointer.
        auto made = protocol->TransferCreate(&device);
        auto* transfer = static_cast<CGarminTransfer*>(made.get());
        transfer->Kind = kind;
        transfer->Database = &database;
        protocol->Transfers().Add(std::move(made));
        return transfer;
    }
    // Names may repeat: the route tests create several points called P and recognise packets by
    // their id. The longitude is fixed, so the latitude is what tells points apart.
    FakeWaypoint& Waypoint(const char* name, double latitude)
    {
        auto* waypoint = static_cast<FakeWaypoint*>(database.CreateWaypointAt(latitude, 0.1));
        int32_t error = 0;
        waypoint->SetName(name, error);
        return *waypoint;
    }

    FakeTimeSource clock;
    ScopedLibrary m_library;
    ScopedGarminProtocol m_garmin;
    CNavMsgDeviceManager manager;
    FakeNavMsgPort port{&manager, "COM1:"};
    GarminCapabilityDevice device{&manager, true};
    CGarminProtocol* protocol = nullptr;
    FakeWaypointDatabase database;

private:
    int32_t m_error = 0;
};

TEST_F(CGarminTransferTest, ASerialConnectWritesTheHandshakeAndOpens)
{
    device.OpenRecorded();
    // The lengths are passed explicitly because the packets contain zero bytes, at which a plain
    // string literal would end. The byte before the closing 10 03 makes id, size, data and
    // checksum add up to 0 modulo 256: 0 + 2 + 0 + 0 needs FE, and FE + 0 needs 02.
    const std::string nullPacket("\x10\x00\x02\x00\x00\xFE\x10\x03", 8);
    const std::string productRequest("\x10\xFE\x00\x02\x10\x03", 6);
    // The product request follows the null packet directly; no ACK is fed between them.
    EXPECT_EQ(port.written, nullPacket + productRequest);
    Feed(port, Ack(254) + GarminFrame(255, ProductData(77, 361, {"GPSMAP 60", "VERBMAP"})));
    Feed(port, GarminFrame(253, ProtocolArray(kTransferTestArray)));
    // The two commands, 50 and 0, go out between the ACKs of the product data and the protocol
    // array. The test never acknowledges them, yet the connect completes, so it must not wait for
    // their ACKs.
    EXPECT_EQ(port.written, nullPacket + productRequest + Ack(255) + GarminFrame(10, U16(50)) +
                                GarminFrame(10, U16(0)) + Ack(253));
    EXPECT_EQ(device.events, (std::vector<std::string>{"opened"}));
    EXPECT_EQ(device.ProductId(), 77U);
    // The major version goes into the top byte and the minor into the next: 361 splits into 3 and
    // 61, giving 0x033D0000.
    EXPECT_EQ(device.SoftwareVersion(), static_cast<uint32_t>(3 << 24 | 61 << 16));
    ASSERT_EQ(device.ProductTexts().Count(), 2);
    EXPECT_EQ(device.ProductTexts().String(1), "VERBMAP");
    // The bits add up to 0x157. The connect that falls back on the product table below gets 0x57,
    // the same without 0x100.
    EXPECT_EQ(device.mask, 0x44U | 0x11U | 0x02U | 0x100U);
    EXPECT_EQ(protocol->Transfers().Count(), 0);
    EXPECT_EQ(protocol->CurrentTransfer(), nullptr);
}

TEST_F(CGarminTransferTest, WithoutAProtocolArrayTheProductTableAnswersAfterOneSecond)
{
    // Packet 253 is never fed here, so the capabilities have to come from the product id and
    // version alone.
    device.OpenRecorded();
    Feed(port, Ack(254) + GarminFrame(255, ProductData(77, 355, {"GPS"})));
    // 999 ms followed by 1 ms pins the limit to exactly 1000 ms: the device is still opening just
    // before it and open on reaching it.
    Elapse(999);
    EXPECT_EQ(device.OpenState(), kNavMsgDeviceOpening);
    Elapse(1);
    EXPECT_EQ(device.OpenState(), kNavMsgDeviceOpen);
    EXPECT_EQ(device.mask, 0x44U | 0x11U | 0x02U);                 // 3.55: no proximity waypoints
    EXPECT_EQ(protocol->Supported().WaypointType, 4);
}

TEST_F(CGarminTransferTest, ConnectFailures)
{
    // A waitMs of 0 means the answer itself ends the connect during Feed; otherwise the connect
    // ends when that time has passed. The last number in the closed text is the error, with 3 for
    // the time-out rows.
    struct Row {
        const char* name;
        std::string answer;
        int64_t waitMs;
        std::string closed;
    };
    // The short product data has three bytes, while the id and the version take two bytes each, so
    // the version is cut in half. The ACK for packet 12 does not stand in for the awaited ACK of
    // 254, so that row times out as if nothing had come.
    const Row rows[] = {
        {"no answer", "", 2000, "closed 1 3"},
        {"NAK", Nak(254), 0, "closed 1 786435"},                          // 0xC0003
        {"short product data", Ack(254) + GarminFrame(255, {1, 0, 2}), 0, "closed 1 786433"},   // 0xC0001
        {"ACK of another packet", Ack(12), 2000, "closed 1 3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one device. Each starts from the closed state the previous row ended in,
        // and the old event has to go or the comparison below would see two.
        device.events.clear();
        device.OpenRecorded();
        Feed(port, row.answer);
        if (row.waitMs > 0) {
            Elapse(row.waitMs - 1);
            EXPECT_EQ(device.OpenState(), kNavMsgDeviceOpening);
            Elapse(1);
        }
        EXPECT_EQ(device.events, (std::vector<std::string>{row.closed}));
        EXPECT_EQ(protocol->Transfers().Count(), 0);
    }
}

TEST_F(CGarminTransferTest, BadChecksumsAreRefusedAndOtherPacketsWaitForTheAck)
{
    device.OpenRecorded();
    port.written.clear();
    // The last argument of 1 spoils the checksum. A NAK asks the unit to send the packet again, so
    // it must go out even while the host still waits for the ACK of its own request 254.
    Feed(port, GarminFrame(255, ProductData(77, 361, {"X"}), 1));   // awaiting the ACK: a NAK all the same
    EXPECT_EQ(port.written, Nak(255));
    port.written.clear();
    // This packet is intact but comes too early. Staying silent matters: an ACK would tell the
    // unit that data the host has just dropped had arrived.
    Feed(port, GarminFrame(51, Bytes(64, 0)));                      // awaiting: dropped, not acknowledged
    EXPECT_EQ(port.written, "");
    // Packet 6 is an ACK and its data names the acknowledged packet, 254. Since the checksum is
    // wrong it must not count, which is why the transfer is still waiting below.
    Feed(port, GarminFrame(6, {254, 0}, 1));                        // a damaged ACK: neither ACK nor NAK
    EXPECT_EQ(port.written, "");
    EXPECT_TRUE(protocol->CurrentTransfer()->AwaitingAck());
}

TEST_F(CGarminTransferTest, ADownloadAsksForTheWaypointsThenTheTrackLog)
{
    Connect(kTransferTestArray);
    FakeTrackList tracks;
    CGarminTransfer* transfer = Start(kNavMsgTransferDownload);
    transfer->TrackList = &tracks;
    // Two categories are wanted, and they are fetched one after the other: command 7 is sent now
    // and command 6 only when 7 has completed.
    transfer->WantedCategories = 8 | 4;
    transfer->StartDownload();
    EXPECT_EQ(port.written, GarminFrame(10, U16(7)));
    port.written.clear();
    // The 58 bytes are a six-character name, latitude and longitude in bytes 6 to 13, four unused
    // bytes and a 40-character comment. The position is zeroed because blanks there would be read
    // as numbers, while the blanks after AB are trimmed from the name.
    Bytes d100(58, ' ');
    d100[0] = 'A', d100[1] = 'B';
    for (int i = 6; i < 14; ++i) d100[static_cast<std::size_t>(i)] = 0;
    Feed(port, Ack(10) + GarminFrame(27, U16(1)) + GarminFrame(35, d100));
    Feed(port, GarminFrame(12, U16(6)));                            // completes another command: ignored
    EXPECT_EQ(transfer->State(), 5);
    Feed(port, GarminFrame(12, U16(7)));
    // The completion for command 6 is acknowledged although it is ignored, hence the first
    // Ack(12). For the matching completion the next request is written before its ACK, so the
    // order of the last two frames is part of what is checked.
    EXPECT_EQ(port.written, Ack(27) + Ack(35) + Ack(12) + GarminFrame(10, U16(6)) + Ack(12));
    ASSERT_EQ(database.Waypoints.size(), 1U);
    EXPECT_EQ(database.Waypoints[0]->Name(), "AB");
    EXPECT_EQ(transfer->State(), 12);
    // The track list is a local of this test, so the transfer that points to it has to end before
    // the test returns. The count is read after the queue has been pumped, not straight after the
    // abort.
    transfer->AbortTransfer();
    Elapse(1);
    EXPECT_EQ(protocol->Transfers().Count(), 0);
}

TEST_F(CGarminTransferTest, RoutesAreSentAsRecordsHeaderWaypointsAndLinks)
{
    struct Row {
        const char* routeProtocol;
        std::vector<uint8_t> ids;        // packet ids after the records count
        uint16_t records;
    };
    // For five points, A201 sends a header, five waypoints and the four links between them, 1 + 5
    // + 4 = 10 records. A200 has no links: 1 + 5 = 6.
    const Row rows[] = {
        {"A201", {29, 30, 98, 30, 98, 30, 98, 30, 98, 30}, 10},
        {"A200", {29, 30, 30, 30, 30, 30}, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.routeProtocol);
        // Both rows use the same protocol object, so what the first unit reported is cleared
        // before the second connects.
        protocol->ResetCapabilities();
        database.Routes.clear();
        Connect({"P000", "L001", "A010", "A100", "D100", row.routeProtocol, "D201", "D100", "D210"});
        auto* route = static_cast<FakeRoute*>(database.CreateRoute());
        int32_t error = 0;
        route->SetName("HOME", error);
        for (int i = 0; i < 5; ++i) route->InsertPoint(i, Waypoint("P", 0.01 * i), {}, 50.0, error);
        CGarminTransfer* transfer = Start(kNavMsgTransferUpload);
        // The steps are counted first; Step then writes the records packet and the transfer waits
        // for its ACK.
        transfer->InitUploadProgress();
        transfer->Step();
        std::vector<uint8_t> sent;
        std::string expectedRecords = GarminFrame(27, U16(row.records));
        EXPECT_EQ(port.written, expectedRecords);
        auto recordId = [&sent](CGarminReceiver&, const CGarminPacket& packet) { sent.push_back(packet.Id); };
        // The program's own receiver decodes what the host wrote, so the test sees packet ids
        // instead of raw frames.
        CGarminReceiver wire(0, CGarminReceiver::DeliveryCallback::To(recordId));
        // One turn acknowledges the last packet and reads the next. A201 needs 12 turns (records,
        // ten records' packets, completion) and A200 needs 8; the limit of 20 keeps a transfer
        // that never ends from hanging the test.
        for (int guard = 0; guard < 20 && protocol->Transfers().Count() > 0; ++guard) {
            port.written.clear();
            // The records packet was compared as bytes and not passed through the receiver, so on
            // the first turn nothing is recorded yet and 27 is filled in by hand.
            const uint8_t awaited = static_cast<uint8_t>(sent.empty() ? 27 : sent.back());
            Feed(port, Ack(awaited));
            wire.Receive(reinterpret_cast<const uint8_t*>(port.written.data()),
                         static_cast<int32_t>(port.written.size()), 0);
        }
        std::vector<uint8_t> expected = row.ids;
        expected.push_back(12);                                     // transfer complete
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(protocol->Transfers().Count(), 0);                // finished after the last ACK
        device.Close(ErrNone);
    }
}

// A unit without a route protocol cannot take routes: the upload sends what
// the unit takes, then ends with "protocol not supported" when the routes'
// turn comes, and nothing is thrown out of the port's delivery.
TEST_F(CGarminTransferTest, RoutesToAUnitWithoutRouteProtocolEndTheUploadWithAnError)
{
    struct Row {
        const char* name;
        int waypoints;
        std::vector<uint8_t> ids;        // packets sent, in order
    };
    const Row rows[] = {
        {"waypoints_then_routes", 2, {27, 35, 35, 12}},
        {"routes_only", 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        protocol->ResetCapabilities();
        database.Routes.clear();
        Connect({"P000", "L001", "A010", "A100", "D100"});
        // The case depends on this: without an A200 or A201 entry no route protocol may be left
        // over from an earlier connect.
        ASSERT_EQ(protocol->Supported().Route, 0);
        auto* route = static_cast<FakeRoute*>(database.CreateRoute());
        int32_t error = 0;
        for (int i = 0; i < 3; ++i) route->InsertPoint(i, Waypoint("P", 0.01 * i), {}, 50.0, error);
        CGarminTransfer* transfer = Start(kNavMsgTransferUpload);
        for (int i = 0; i < row.waypoints; ++i) transfer->WaypointsToSend.push_back(&Waypoint("W", 0.1 * i));
        // The transfer is gone by the time the test can look, so its result is caught through the
        // progress listener. Later events overwrite earlier ones, which leaves the final result in
        // value.
        struct Result {
            int32_t value = -1;
            static void On(void* context, ScaledValueEvent* event)
            {
                static_cast<Result*>(context)->value = static_cast<CNavMsgTransfer*>(event->Data)->Progress.Result;
            }
        } result;
        transfer->ProgressListener = {&Result::On, &result};
        std::vector<uint8_t> sent;
        auto recordId = [&sent](CGarminReceiver&, const CGarminPacket& packet) { sent.push_back(packet.Id); };
        CGarminReceiver wire(0, CGarminReceiver::DeliveryCallback::To(recordId));
        // The written bytes are cleared after decoding so that no frame is read twice.
        const auto readWire = [&] {
            wire.Receive(reinterpret_cast<const uint8_t*>(port.written.data()),
                         static_cast<int32_t>(port.written.size()), 0);
            port.written.clear();
        };
        transfer->InitUploadProgress();
        transfer->Step();
        readWire();
        // With routes only, nothing is sent, and calling back() on the empty list would be
        // undefined, hence the last condition. With two waypoints the loop runs four times, for
        // 27, 35, 35 and 12, and the ACK of 12 is what brings up the routes' turn.
        for (int guard = 0; guard < 20 && protocol->Transfers().Count() > 0 && !sent.empty(); ++guard) {
            EXPECT_NO_THROW(Feed(port, Ack(sent.back())));
            readWire();
        }
        EXPECT_EQ(sent, row.ids);
        EXPECT_EQ(protocol->Transfers().Count(), 0);
        EXPECT_EQ(result.value, ErrNavProtocolUnsupported);
        device.Close(ErrNone);
    }
}

// Each category opens with the count of its records and closes with the
// transfer-complete command of its kind; proximity waypoints follow the
// waypoints.
TEST_F(CGarminTransferTest, WaypointsAndProximityWaypointsAreSentAsCountRecordsAndCompletion)
{
    Connect({"P000", "L001", "A010", "A100", "D100", "A400", "D400"});
    CGarminTransfer* transfer = Start(kNavMsgTransferUpload);
    transfer->WaypointsToSend = {&Waypoint("A", 0.01), &Waypoint("B", 0.02)};
    transfer->ProximityWaypointsToSend = {&Waypoint("C", 0.03)};
    transfer->InitUploadProgress();
    // Two waypoints take a count, two records and a completion, 4 steps; one proximity waypoint
    // takes 3. The total of 7 is also the number of packets expected below.
    EXPECT_EQ(transfer->Progress.StepsTotal, 7);
    transfer->Step();
    struct SentPacket {
        uint8_t id;
        uint16_t value;                 // the first two data bytes
        bool operator==(const SentPacket&) const = default;
    };
    std::vector<SentPacket> sent;
    auto recordPacket = [&sent](CGarminReceiver&, const CGarminPacket& packet) {
        // The value is little-endian. It is meaningful for packet 27, a count, and packet 12, a
        // command; for 35 and 19 it is just the start of the record and is not compared.
        const auto value = static_cast<uint16_t>(packet.Data[0] | packet.Data[1] << 8);
        sent.push_back({packet.Id, value});
    };
    CGarminReceiver wire(0, CGarminReceiver::DeliveryCallback::To(recordPacket));
    // The first packet is decoded before the loop because the loop acknowledges sent.back().
    wire.Receive(reinterpret_cast<const uint8_t*>(port.written.data()), static_cast<int32_t>(port.written.size()), 0);
    for (int guard = 0; guard < 20 && protocol->Transfers().Count() > 0; ++guard) {
        port.written.clear();
        Feed(port, Ack(sent.back().id));
        wire.Receive(reinterpret_cast<const uint8_t*>(port.written.data()), static_cast<int32_t>(port.written.size()),
                     0);
    }
    ASSERT_EQ(sent.size(), 7U);
    const uint8_t ids[] = {27, 35, 35, 12, 27, 19, 12};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].id, ids[i]);
    }
    EXPECT_EQ(sent[0].value, 2);        // two waypoints
    EXPECT_EQ(sent[3].value, 7);        // transfer waypoints complete
    EXPECT_EQ(sent[4].value, 1);        // one proximity waypoint
    EXPECT_EQ(sent[6].value, 3);        // transfer proximity waypoints complete
    EXPECT_EQ(protocol->Transfers().Count(), 0);
    device.Close(ErrNone);
}

} // namespace

namespace {

// A USB-style port: whole packets with a 12-byte header, no ACK or NAK.
class UsbPort : public CNavMsgPort {
public:
    explicit UsbPort(CNavMsgDeviceManager* manager) : CNavMsgPort(manager, kNavMsgPortClassUsb, "USB:", "USB:", 1, true) {}
    void Open(int32_t& error) override { error = ErrNone; }
    void Close() override {}
    void WriteBytes(const uint8_t* bytes, int32_t length, int32_t) override
    {
        // One write becomes one block, so the tests can count packets by counting blocks.
        blocks.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    }
    void Packet(uint8_t type, uint8_t id, const Bytes& data)
    {
        // The type is in byte 0, the id in byte 4 and the data length in byte 8. Only the lowest
        // byte of the length is filled in, so the data must stay below 256 bytes.
        Bytes block = {type, 0, 0, 0, id, 0, 0, 0, static_cast<uint8_t>(data.size()), 0, 0, 0};
        block.insert(block.end(), data.begin(), data.end());
        Deliver(block.data(), static_cast<int32_t>(block.size()), 1);
    }
    std::vector<std::string> blocks;
};

TEST(CGarminTransferUsb, TheConnectStartsASessionAndSendsNoAcknowledgements)
{
    FakeTimeSource clock;
    ScopedLibrary library;
    ScopedGarminProtocol garmin;
    {
        // The inner scope destroys the device, port and manager before the protocol registration
        // and the library outside it.
        CNavMsgDeviceManager manager;
        UsbPort port(&manager);
        TestDevice device(&manager, true);
        device.SetProtocol(kNavMsgProtocolGarmin);
        int32_t error = -1;
        device.SetPort(&port, error);
        ASSERT_EQ(error, ErrNone);
        device.OpenRecorded();
        ASSERT_EQ(port.blocks.size(), 1U);
        // Type 0 with id 5 and no data asks for a session; nothing else may be written until the
        // unit answers.
        EXPECT_EQ(port.blocks[0], std::string("\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00", 12));
        port.Packet(20, 255, ProductData(1, 100, {"early"}));           // before the session: ignored
        // Packet 6 reports that the session has started and carries four bytes of data. Only now
        // does the product request go out, with type 0x14 (20) and id 0xFE (254).
        port.Packet(0, 6, {0x78, 0x56, 0x34, 0x12});
        ASSERT_EQ(port.blocks.size(), 2U);
        EXPECT_EQ(port.blocks[1], std::string("\x14\x00\x00\x00\xFE\x00\x00\x00\x00\x00\x00\x00", 12));
        port.Packet(20, 255, ProductData(104, 300, {"GPS 18x USB"}));
        port.Packet(20, 253, ProtocolArray({"P000", "L001", "A010", "A800", "D800"}));
        EXPECT_EQ(device.events, (std::vector<std::string>{"opened"}));
        // The count is the session request, the product request and two commands. On the serial
        // port the same exchange would add ACKs for packets 255 and 253.
        EXPECT_EQ(port.blocks.size(), 4U);                              // stop-PVT and abort, no ACK
        EXPECT_EQ(device.ProductId(), 104U);
        device.Close(ErrNone);
        device.SetPort(nullptr, error);
    }
}

} // namespace
