// CGarminProtocol: the protocol array, the product table, the capabilities
// given to the transfer, position data commands and the port classes.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/Garmin/QvGarminProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "tests/NavMsg/support/GarminLink.h"
#include "tests/NavMsg/support/ScopedNavMsgProtocols.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks how a unit's protocol array, or its product number and version, becomes link ids, command
// ids, data types and a capability mask. The fixture attaches a test device to a fake port, takes
// the protocol object from the device's host and hands it protocol arrays directly, while the
// bytes it sends are read back from port.written. Parsed state adds up from one call to the next
// until ResetCapabilities, whereas a product lookup replaces it. The last tests build their own
// ports and feed whole frames to an open GPS, to see which position records get through.
class CGarminProtocolTest : public ::testing::Test {
protected:
    // The protocol is chosen before the port is attached, because the host and its protocol object
    // are fetched right afterwards and the cast relies on that object being the Garmin one.
    CGarminProtocolTest()
    {
        device.SetProtocol(kNavMsgProtocolGarmin);
        int32_t error = -1;
        device.SetPort(&port, error);
        EXPECT_EQ(error, ErrNone);
        protocol = static_cast<CGarminProtocol*>(device.Host()->Protocol());
        EXPECT_TRUE(port.OpenForHost({}, device.Host()));
    }
    // Detaches the port while every member is still alive, since the body runs before any of them
    // is destroyed.
    ~CGarminProtocolTest() override { device.SetPort(nullptr, m_error); }
    // Fills in a packet and skips framing and checksum, so only the parser is tested. Size is one
    // byte, so the array must stay within 255 bytes. Earlier results are not cleared.
    void Parse(const std::vector<std::string>& entries)
    {
        const Bytes data = ProtocolArray(entries);
        CGarminPacket packet;
        packet.Id = kGarminPidProtocolArray;
        packet.Size = static_cast<uint8_t>(data.size());
        std::copy(data.begin(), data.end(), packet.Data.begin());
        protocol->ParseProtocolArray(packet);
    }
    // Returns the mask alone and drops the text rules and limits that GetCapabilities also fills
    // in.
    uint32_t Mask() const
    {
        uint32_t mask = 0;
        CNavMsgTextRule name, comment, route;
        std::array<uint32_t, 3> limits{};
        protocol->GetCapabilities(mask, name, comment, route, limits);
        return mask;
    }

    // Members are built from the top down and destroyed in reverse, so the library and the
    // protocol registration outlive the manager, and the manager outlives the port and device that
    // point to it.
    ScopedLibrary m_library;
    ScopedGarminProtocol m_garmin;
    CNavMsgDeviceManager manager;
    FakeNavMsgPort port{&manager, "COM1:"};
    TestDevice device{&manager, true};
    // Borrowed from the device's host and not deleted here.
    CGarminProtocol* protocol = nullptr;

private:
    int32_t m_error = 0;
};

TEST_F(CGarminProtocolTest, TheExampleProtocolArrayGivesItsIdsTypesAndMask)
{
    // Order carries the meaning: a D entry belongs to the A entry before it. D108 therefore
    // appears twice, once for waypoints after A100 and once for route waypoints after A200 and
    // D200.
    Parse({"P000", "L001", "A010", "A100", "D108", "A200", "D200", "D108", "A300", "D300", "A400", "D403", "A500",
           "D501", "A600", "D600", "A700", "D700", "A800", "D800"});
    const CGarminSupportedProtocols& s = protocol->Supported();
    EXPECT_EQ(s.LinkSet, 3);
    EXPECT_EQ(s.CommandProtocol, 1);
    EXPECT_EQ(s.WaypointType, 9);
    EXPECT_EQ(s.RouteHeaderType, 1);
    EXPECT_EQ(s.RouteWaypointType, 9);
    EXPECT_EQ(s.ProximityType, 18);
    EXPECT_EQ(s.AlmanacType, 2);
    EXPECT_EQ(protocol->LinkIds().CommandData, 10);
    EXPECT_EQ(protocol->LinkIds().WaypointData, 35);
    EXPECT_EQ(protocol->LinkIds().PvtData, 51);
    EXPECT_EQ(protocol->CommandIds().TransferWaypoints, 7);
    EXPECT_EQ(protocol->CommandIds().StopPvtData, 50);
    EXPECT_EQ(Mask(), 0x1DFU);
    EXPECT_EQ(protocol->ProtocolText(),
              "P000 L001 A010 A100 D108 A200 D200 D108 A300 D300 A400 D403 A500 D501 A600 D600 A700 D700 A800 D800");
    // Parsing ends with the stop-PVT command: id 10, {50, 0}.
    EXPECT_EQ(port.written, GarminFrame(10, U16(50)));
    EXPECT_FALSE(protocol->PvtActive());
}

TEST_F(CGarminProtocolTest, AnL002UnitUsesTheL002AndA011Ids)
{
    Parse({"P000", "L002", "A011", "A100", "D150"});
    EXPECT_EQ(protocol->LinkIds().CommandData, 11);
    EXPECT_EQ(protocol->LinkIds().WaypointData, 43);
    // Id 35 means waypoint data under L001 but the record count under L002, so an incoming id can
    // be read only through the link set in force.
    EXPECT_EQ(protocol->LinkIds().Records, 35);
    EXPECT_EQ(protocol->CommandIds().TransferWaypoints, 21);
    EXPECT_EQ(protocol->CommandIds().TransferRoutes, 8);
    EXPECT_EQ(protocol->Supported().WaypointType, 12);
}

TEST_F(CGarminProtocolTest, DataTypesWithoutASlotAndUnknownEntriesChangeNothing)
{
    // The first D108 follows a command protocol and the last one a link protocol, and neither
    // takes a data type. D103 follows A100 and is used. The unknown entries are skipped.
    Parse({"A010", "D108", "A100", "D103", "L001", "D108", "A999", "D999", "X123"});
    // D108 would give 9, as in the example array, so 4 shows that the later D108 did not overwrite
    // the D103.
    EXPECT_EQ(protocol->Supported().WaypointType, 4);      // only the D103 after A100
    EXPECT_EQ(protocol->ProtocolText(), "A010 D108 A100 D103 L001 D108 A999 D999 X123");
}

TEST_F(CGarminProtocolTest, TheProductTableByIdAndVersion)
{
    struct Row {
        uint32_t product;
        int32_t major, hundredths;
        // A proximity of 0 means none. The track column says only whether there is a track type,
        // not which one.
        int32_t waypoint, proximity, track, linkSet, routeHeader;
    };
    const Row rows[] = {
        {77, 3, 55, 4, 0, 1, 3, 2},        // D103, no proximity
        {77, 3, 61, 4, 18, 1, 3, 2},       // D103, D403
        {77, 3, 0, 1, 17, 1, 3, 2},        // defaults with D501
        {7, 2, 0, 1, 0, 0, 3, 1},
        {29, 3, 99, 2, 2, 1, 3, 2},        // D101
        {29, 4, 0, 3, 3, 1, 3, 2},         // D102
        {36, 2, 99, 14, 14, 1, 3, 1},
        {36, 3, 0, 14, 0, 1, 3, 1},
        {64, 1, 0, 12, 19, 0, 5, 2},
        {999, 1, 0, 1, 17, 1, 3, 2},       // not in the table: defaults
    };
    // There is no reset between rows, so each lookup must also clear what the one before it set:
    // product 7 has no proximity although the row above it has type 17.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.product) + " " + std::to_string(row.major) + "." + std::to_string(row.hundredths));
        // Version 3.61 is packed as 3 << 24 | 61 << 16 = 0x033D0000, the form in which the product
        // data record delivers it.
        protocol->SetCapabilitiesByProduct(row.product, static_cast<uint32_t>(row.major << 24 | row.hundredths << 16));
        const CGarminSupportedProtocols& s = protocol->Supported();
        EXPECT_EQ(s.WaypointType, row.waypoint);
        EXPECT_EQ(s.ProximityType, row.proximity);
        EXPECT_EQ(s.Proximity != 0, row.proximity != 0);
        EXPECT_EQ(s.TrackPointType != 0, row.track != 0);
        EXPECT_EQ(s.LinkSet, row.linkSet);
        EXPECT_EQ(s.RouteHeaderType, row.routeHeader);
    }
    // Switching from 64 to 77 shows that the command ids change with the product in both
    // directions.
    protocol->SetCapabilitiesByProduct(64, 1 << 24);
    EXPECT_EQ(protocol->CommandIds().TransferWaypoints, 21);   // product 64 speaks A011 ...
    protocol->SetCapabilitiesByProduct(77, 3 << 24 | 61 << 16);
    EXPECT_EQ(protocol->CommandIds().TransferWaypoints, 7);    // ... 77 A010
    // The terms join to 0xDF, which is the mask of the full example array, 0x1DF, without the bit
    // 0x100.
    EXPECT_EQ(Mask(), 0x44U | 0x11U | 0x02U | 0x88U);
}

TEST_F(CGarminProtocolTest, WithoutATrackProtocolTracksAreUnsupported)
{
    // D300 and D310 are present, but no track protocol comes before them, so they must not turn
    // tracks on.
    Parse({"L001", "A010", "A100", "D100", "D300", "D310", "A400", "D400"});
    EXPECT_FALSE(protocol->IsCategorySupported(GarminCategory::Tracks));
    EXPECT_TRUE(protocol->IsCategorySupported(GarminCategory::Proximity));
    protocol->ResetCapabilities();
    Parse({"A301", "D301"});
    EXPECT_FALSE(protocol->IsCategorySupported(GarminCategory::Tracks));   // A301 needs a header type too
    // No reset comes before this call: D311 completes the A301 and D301 left by the previous one.
    Parse({"D311"});
    EXPECT_TRUE(protocol->IsCategorySupported(GarminCategory::Tracks));
}

TEST_F(CGarminProtocolTest, NameCapabilitiesFollowTheDataTypes)
{
    struct Row {
        std::vector<std::string> entries;
        uint32_t name, comment, routeName;
        // The first two are 0 and 255 where the route header holds a number, as with D200 and
        // D201, and all ones with D202, which has text only.
        std::array<uint32_t, 3> limits;
    };
    // All ones marks an item the unit does not have. This differs from a length of 0, which the
    // types with variable-length strings give.
    const uint32_t none = 0xFFFFFFFF;
    const Row rows[] = {
        {{"L001", "A100", "D100", "A200", "D201", "D100"}, 6, 40, 20, {0, 255, 255}},
        {{"L001", "A100", "D105", "A200", "D200", "D105"}, 0, none, none, {0, 255, 255}},
        {{"L001", "A100", "D109", "A200", "D202", "D109"}, 0, 0, 0, {none, none, 255}},
        {{"L001", "A201", "D202", "D109"}, none, none, none, {none, none, 7}},   // A201 without D210
    };
    for (const Row& row : rows) {
        // All rows share one protocol object, so the types of the previous row would otherwise
        // remain.
        protocol->ResetCapabilities();
        Parse(row.entries);
        uint32_t mask = 0;
        CNavMsgTextRule name, comment, route;
        // The starting values differ from the expected ones, so writes are visible. In the last
        // row the 7 must survive, because without D210 the route protocol does not count and that
        // entry is left untouched.
        std::array<uint32_t, 3> limits{1, 2, 7};
        protocol->GetCapabilities(mask, name, comment, route, limits);
        EXPECT_EQ(name.MaxLength, row.name);
        EXPECT_EQ(comment.MaxLength, row.comment);
        EXPECT_EQ(route.MaxLength, row.routeName);
        EXPECT_EQ(limits, row.limits);
        if (row.name != none) {
            // Names are raised to capitals and a blank maps to 0, whereas a comment keeps its
            // blanks.
            EXPECT_EQ(name.Map['a'], 'A');
            EXPECT_EQ(name.Map[' '], 0);
        }
        if (row.comment != none) {
            EXPECT_EQ(comment.Map[' '], ' ');
        }
    }
}

TEST_F(CGarminProtocolTest, PositionDataCommandsAndTheirFlag)
{
    Parse({"P000", "L001", "A010", "A800", "D800"});
    // Parsing has already sent a stop command, which would otherwise precede the two frames
    // compared at the end.
    port.written.clear();
    int32_t error = -1;
    protocol->StartPvtData(error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_TRUE(protocol->PvtActive());
    protocol->StopPvtData(error);
    EXPECT_FALSE(protocol->PvtActive());
    EXPECT_EQ(port.written, GarminFrame(10, U16(49)) + GarminFrame(10, U16(50)));
}

// A port whose class can be chosen freely and whose Open succeeds without any device.
class ClassPort : public CNavMsgPort {
public:
    ClassPort(CNavMsgDeviceManager* manager, int32_t portClass) : CNavMsgPort(manager, portClass, "X:", "X:", 1, true) {}
    void Open(int32_t& error) override { error = ErrNone; }
    void Close() override {}
};

TEST(CGarminProtocolPorts, OnlySerialAndUsbStylePortsSpeakGarmin)
{
    ScopedLibrary library;
    ScopedFakeProtocols fakes;
    CNavMsgDeviceManager manager;
    struct Row {
        int32_t portClass;
        std::string message;
    };
    const Row rows[] = {{kNavMsgPortClassSerial, "(no exception)"},
                        {kNavMsgPortClassUsb, "(no exception)"},
                        {kNavMsgPortClassSimulator, "CGarminProtocol::CGarminProtocol: unsupported port class"}};
    for (const Row& row : rows) {
        ClassPort port(&manager, row.portClass);
        CNavMsgHost host(&manager, &port, kNavMsgProtocolGarmin);
        // The protocol is constructed inside the lambda so that an exception from its constructor
        // is caught and its text compared; a port class that is accepted gives the helper's "(no
        // exception)".
        EXPECT_EQ(ExceptionMessageOf([&] { CGarminProtocol protocol(&host); }), row.message);
    }
}

} // namespace

namespace {

// Position data reaches an open GPS only while switched on, from a unit
// with D800, and never from a record with a wrong checksum.
TEST(CGarminProtocolPvt, OnlyGoodRecordsWhilePositionDataIsOnReachTheGps)
{
    ScopedLibrary library;
    ScopedGarminProtocol garmin;
    {
        CNavMsgDeviceManager manager;
        FakeNavMsgPort port(&manager, "COM1:");
        CNavMsgGPS gps(&manager);
        gps.SetProtocol(kNavMsgProtocolGarmin);
        int32_t error = -1;
        gps.SetPort(&port, error);
        ASSERT_EQ(error, ErrNone);
        std::vector<double> latitudes;
        auto recordLatitude = [&latitudes](CNavMsgGPS*, const CGarminPvtData& record) {
            latitudes.push_back(record.latitude);
        };
        gps.OnPvt = CNavMsgGPS::PvtCallback::To(recordLatitude);
        gps.Open({}, {});
        // These are the replies that bring the device to the open state: the acknowledgement of
        // the product request 254, the product data, then the protocol array. D800 in that array
        // allows position data.
        Feed(port, Ack(254) + GarminFrame(255, ProductData(104, 300, {"GPS 18x"})) +
                       GarminFrame(253, ProtocolArray({"P000", "L001", "A010", "A800", "D800"})));
        ASSERT_EQ(gps.OpenState(), kNavMsgDeviceOpen);
        auto* protocol = static_cast<CGarminProtocol*>(gps.Host()->Protocol());

        // A position record needs at least 64 bytes, with the fix at byte 16 and the latitude at
        // byte 26.
        Bytes d800(64, 0);
        d800[16] = 3;                                       // 3D fix
        const double latitude = 0.5;
        std::memcpy(&d800[26], &latitude, sizeof latitude);
        Feed(port, GarminFrame(51, d800));                  // position data still off
        int32_t pvtError = -1;
        protocol->StartPvtData(pvtError);
        Feed(port, GarminFrame(51, d800, 1));               // wrong checksum
        // This frame's own checksum is right, so it passes the receiver and is stopped only
        // because the record is one byte too short.
        Feed(port, GarminFrame(51, Bytes(d800.begin(), d800.end() - 1)));   // 63 bytes
        Feed(port, GarminFrame(51, d800));
        // Four records with the same latitude were sent, so a single entry means that just the
        // last one arrived.
        EXPECT_EQ(latitudes, (std::vector<double>{0.5}));
        // latitudes and recordLatitude were declared after gps and are destroyed before it, so the
        // port is detached while the callback's targets still exist.
        gps.SetPort(nullptr, error);
    }
}

} // namespace
