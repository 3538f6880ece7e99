// Waypoints and routes of the waypoint database through the NMEA 0183
// transfers end to end: an upload of 50 waypoints and 5 routes to a serial
// port (a pseudo-terminal), and a download of what the unit received, played
// back by the test at the master end, into a second database. The names,
// positions (within the sentence's precision) and route orders come back:
// generic brand 1 and Furuno model 2 open loop, Magellan with the unit's
// acknowledgements. A Furuno download that breaks off leaves the database as
// it was. The fake clock paces the open-loop uploads; nothing waits for a
// time-out.
#include "QvLibC/NavMsg/NMEA/QvNMEA0183Transfer.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAFurunoTransfer.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAMagellanTransfer.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/Nav/QvNavMsgDatabaseAdapter.h"
#include "QvLibC/Nav/QvRoute.h"
#include "QvLibC/Nav/QvWaypoint.h"
#include "QvLibC/Nav/QvWaypointDatabase.h"
#include "tests/Nav/WaypointTestSupport.h"
#include "tests/NavMsg/support/PseudoTerminal.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <poll.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

constexpr int kPtyWaypoints = 50;
constexpr int kPtyRoutes = 5;
constexpr int kPtyRoutePoints = 10;

struct Dialect {
    const char* name;
    int32_t brand;
    int32_t model;
    double toleranceDeg;          // half the last decimal of the sentence's minutes
};

class NMEATransferOverPty : public WaypointModelTest {
protected:
    NMEATransferOverPty()
    {
        pty.Register("COM1:");
        m_saved = SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, nullptr);
        RegisterNMEAProtocol();
        gps = new TestDevice(&devices);
        devices.AddDevice(gps);
        int32_t error = -1;
        gps->SetPort(devices.GetPort("COM1:"), error);
        EXPECT_EQ(error, 0);
    }
    ~NMEATransferOverPty() override { SetNavMsgProtocolMaker(kNavMsgProtocolNMEA0183, m_saved); }

    // The unit's brand and model, then the device opens (for a Magellan unit
    // the test answers the version).
    void OpenAs(int32_t brand, int32_t model)
    {
        gps->SetBrand(brand);
        gps->SetModel(model);
        gps->OpenRecorded();
    }
    CNavMsgTransfer* Start(int32_t kind, CNavMsgDatabaseAdapter& database)
    {
        auto made = gps->Host()->Protocol()->TransferCreate(gps);
        CNavMsgTransfer* transfer = made.get();
        transfer->Kind = kind;
        transfer->Database = &database;
        transfer->WantedCategories = 2 | 8;
        gps->Host()->Protocol()->Transfers().Add(std::move(made));
        return transfer;
    }
    bool Running() const { return gps->Host()->Protocol()->Transfers().Count() > 0; }
    // The next line the port wrote, without its CR LF, pumping the
    // transfer's messages meanwhile; false after about ten seconds.
    bool NextLine(std::string& line)
    {
        for (int i = 0; i < 2000; ++i) {
            const std::size_t end = m_pending.find("\r\n");
            if (end != std::string::npos) {
                line = m_pending.substr(0, end);
                m_pending.erase(0, end + 2);
                return true;
            }
            PumpQueuedMessages();
            pollfd entry{pty.Master(), POLLIN, 0};
            char buffer[4096];
            const ssize_t n = poll(&entry, 1, 5) > 0 ? read(pty.Master(), buffer, sizeof buffer) : 0;
            if (n > 0) m_pending.append(buffer, static_cast<std::size_t>(n));
        }
        return false;
    }
    // Reads lines until one starts with `prefix`.
    bool Await(const std::string& prefix, std::string& line)
    {
        while (NextLine(line))
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // The unit's acknowledgement of a sentence it read.
    void Acknowledge(const std::string& line)
    {
        const std::string body = "$PMGNCSM," + line.substr(line.size() - 2);
        uint8_t sum = 0;
        for (std::size_t i = 1; i < body.size(); ++i) sum ^= static_cast<uint8_t>(body[i]);
        constexpr char kHex[] = "0123456789ABCDEF";
        pty.Send(body + "*" + kHex[sum >> 4] + kHex[sum & 0xF] + "\r\n");
    }

    // The source: waypoints "WP01".. at spread positions (both hemispheres),
    // routes "R1".. of 10 points each, numbered 11..15.
    void FillSource(CWaypointDatabase& source)
    {
        int32_t error = 0;
        for (int i = 1; i <= kPtyWaypoints; ++i) {
            const double latitude = (i % 2 == 0 ? 1 : -1) * (i * 1.7 + 0.123456);
            const double longitude = (i % 3 == 0 ? 1 : -1) * (i * 3.3 + 0.654321);
            CWaypoint* waypoint = source.CreateWaypointAt({latitude * kDegree, longitude * kDegree}, error);
            std::string name = i < 10 ? "WP0" : "WP";
            name += std::to_string(i);
            waypoint->SetName(CStr(name.c_str()), error);
        }
        for (int r = 0; r < kPtyRoutes; ++r) {
            CRoute* route = source.CreateRoute(error);
            std::string name = "R";
            name += std::to_string(r + 1);
            route->SetName(CStr(name.c_str()), error);
            for (int p = 0; p < kPtyRoutePoints; ++p) {
                CWaypoint* waypoint = source.WaypointList()[(r * 7 + p * 3) % kPtyWaypoints];
                route->InsertPoint(p, waypoint, waypoint->Position(), 50.0F, error);
            }
        }
    }

    PseudoTerminal pty;
    ScopedLocaleSettings locale;
    CNavMsgDeviceManager devices;
    TestDevice* gps = nullptr;                 // owned by the device manager

private:
    NavMsgProtocolMaker m_saved = nullptr;
    std::string m_pending;
};

class NMEAWaypointTransferOverPty : public NMEATransferOverPty, public ::testing::WithParamInterface<Dialect> {};

void ExpectSameWaypointsAndRoutes(const CWaypointDatabase& source, const CWaypointDatabase& copy, double toleranceDeg);

std::vector<std::string> RouteNames(const CRoute& route)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < route.PointCount(); ++i) names.emplace_back(route.Point(i).Waypoint()->Name().Text());
    return names;
}

TEST_P(NMEAWaypointTransferOverPty, AnUploadDownloadedAgainGivesBackTheSameWaypointsAndRoutes)
{
    ASSERT_TRUE(pty.Ok());
    OpenAs(GetParam().brand, GetParam().model);
    ASSERT_TRUE(PumpUntil([&] { return gps->OpenState() == kNavMsgDeviceOpen; }));

    CWaypointDatabase& source = Database();
    FillSource(source);
    CNavMsgDatabaseAdapter sourceView(source);
    CNavMsgTransfer* upload = Start(kNavMsgTransferUpload, sourceView);
    for (int32_t i = 0; i < sourceView.WaypointCount(); ++i) upload->WaypointsToSend.push_back(sourceView.Waypoint(i));
    for (int r = 0; r < kPtyRoutes; ++r) upload->RouteNumbers.push_back(11 + r);
    upload->InitUploadProgress();
    upload->Step();
    for (int i = 0; i < 2000 && Running(); ++i) {
        Advance(250);
        PumpQueuedMessages();
    }
    ASSERT_FALSE(Running());
    // What the unit received: read until the stream has been quiet a while.
    std::string received;
    for (std::string more; !(more = pty.Receive(1 << 20, 300)).empty();) received += more;
    ASSERT_FALSE(received.empty());

    CWaypointDatabase& copy = Manager().CreateDatabase();
    CNavMsgDatabaseAdapter copyView(copy);
    CNavMsgTransfer* download = Start(kNavMsgTransferDownload, copyView);
    download->StartDownload();
    pty.Send(received);
    const auto whole = [&] {
        return copy.WaypointList().Count() == kPtyWaypoints && copy.RouteList().Count() == kPtyRoutes &&
               copy.RouteList()[kPtyRoutes - 1]->PointCount() == kPtyRoutePoints;
    };
    if (GetParam().brand == 2) {
        ASSERT_TRUE(PumpUntil([&] { return !Running(); }));     // the end message finishes it
    } else {
        ASSERT_TRUE(PumpUntil(whole));
        download->Finish(0);                                     // a generic download has no end of its own
    }
    ASSERT_TRUE(whole());
    ExpectSameWaypointsAndRoutes(source, copy, GetParam().toleranceDeg);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

void ExpectSameWaypointsAndRoutes(const CWaypointDatabase& source, const CWaypointDatabase& copy, double toleranceDeg)
{
    std::map<std::string, const CWaypoint*> byName;
    for (int32_t i = 0; i < copy.WaypointList().Count(); ++i)
        byName[copy.WaypointList()[i]->Name().Text()] = copy.WaypointList()[i];
    for (int32_t i = 0; i < source.WaypointList().Count(); ++i) {
        const CWaypoint& original = *source.WaypointList()[i];
        const auto found = byName.find(original.Name().Text());
        ASSERT_NE(found, byName.end()) << original.Name().Text();
        EXPECT_NEAR(found->second->Position().latitude / kDegree, original.Position().latitude / kDegree, toleranceDeg);
        EXPECT_NEAR(found->second->Position().longitude / kDegree, original.Position().longitude / kDegree,
                    toleranceDeg);
    }
    // Routes arrive in the order they were sent, each with its points in order.
    for (int r = 0; r < kPtyRoutes; ++r) {
        const CRoute* sent = source.RouteList()[r];
        const CRoute* got = nullptr;
        for (int32_t k = 0; k < copy.RouteList().Count(); ++k)
            if (RouteNames(*copy.RouteList()[k]) == RouteNames(*sent)) got = copy.RouteList()[k];
        ASSERT_NE(got, nullptr) << sent->Name().Text();
        EXPECT_EQ(got->Point(0).ArrivalRadius(), 50.0F);
    }
}

// Magellan: the unit at the master end answers the version, acknowledges
// every message of the upload, then plays back the waypoint and route
// messages it received as its own download, one per acknowledgement.
TEST_F(NMEATransferOverPty, AMagellanUnitAcknowledgesTheUploadAndSendsItBack)
{
    ASSERT_TRUE(pty.Ok());
    OpenAs(4, 0);
    std::string line;
    ASSERT_TRUE(Await("$PMGNCMD,VERSION", line));
    pty.Send("$PMGNVER,25,2.10,MAP410*0A\r\n");
    ASSERT_TRUE(PumpUntil([&] { return gps->OpenState() == kNavMsgDeviceOpen; }));

    CWaypointDatabase& source = Database();
    FillSource(source);
    CNavMsgDatabaseAdapter sourceView(source);
    CNavMsgTransfer* upload = Start(kNavMsgTransferUpload, sourceView);
    for (int32_t i = 0; i < sourceView.WaypointCount(); ++i) upload->WaypointsToSend.push_back(sourceView.Waypoint(i));
    bool ready = false;
    upload->PrepareDevice(ready);
    upload->InitUploadProgress();
    upload->Step();
    std::vector<std::string> items;                               // the WPL and RTE messages as received
    while (Running() && NextLine(line)) {
        if (line.rfind("$PMGNWPL", 0) == 0 || line.rfind("$PMGNRTE", 0) == 0) items.push_back(line);
        if (line.rfind("$PMGNCSM", 0) != 0) Acknowledge(line);
    }
    ASSERT_FALSE(Running());
    ASSERT_EQ(items.size(), static_cast<std::size_t>(kPtyWaypoints + kPtyRoutes * kPtyRoutePoints / 2));

    CWaypointDatabase& copy = Manager().CreateDatabase();
    CNavMsgDatabaseAdapter copyView(copy);
    Start(kNavMsgTransferDownload, copyView)->StartDownload();
    ASSERT_TRUE(Await("$PMGNCMD,WAYPOINT", line));
    Acknowledge(line);
    for (const std::string& item : items) {
        if (item.rfind("$PMGNRTE", 0) == 0 && item == items[kPtyWaypoints]) {
            pty.Send("$PMGNCMD,END*3D\r\n");
            ASSERT_TRUE(Await("$PMGNCMD,ROUTE", line));
            Acknowledge(line);
        }
        pty.Send(item + "\r\n");
        ASSERT_TRUE(Await("$PMGNCSM", line)) << item;
    }
    pty.Send("$PMGNCMD,END*3D\r\n");
    ASSERT_TRUE(Await("$PMGNCMD,HANDOFF", line));
    Acknowledge(line);
    ASSERT_TRUE(PumpUntil([&] { return !Running(); }));
    ExpectSameWaypointsAndRoutes(source, copy, 0.0005 / 60.0 + 1e-12);   // 3 decimals of minutes
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

// A Furuno download that ends in garbage leaves the real database as it was.
TEST_F(NMEATransferOverPty, AFailedFurunoDownloadLeavesTheDatabaseAsItWas)
{
    ASSERT_TRUE(pty.Ok());
    OpenAs(2, 1);
    ASSERT_TRUE(PumpUntil([&] { return gps->OpenState() == kNavMsgDeviceOpen; }));
    CWaypointDatabase& database = Database();
    FillSource(database);
    CNavMsgDatabaseAdapter view(database);
    Start(kNavMsgTransferDownload, view)->StartDownload();
    pty.Send("$PFEC,GPwpl,5001.000,N,00401.000,E,NEW1,,,A,,,,\r\n$PFEC,GPwpl,5002.000,N,00402.000,E,WP01,,,A,,,,\r\n"
             "$GPRTE,1,1,C,07, NEW1  , WP01  \r\n$PFEC,GPrtc,07,NEW ROUTE\r\n$GPGGA,garbage\r\n");
    ASSERT_TRUE(PumpUntil([&] { return !Running(); }));
    EXPECT_EQ(database.WaypointList().Count(), kPtyWaypoints);
    EXPECT_EQ(database.RouteList().Count(), kPtyRoutes);
    EXPECT_EQ(CheckWaypointModel(Manager()), "");
}

// Brand 1 sends 4 decimals of minutes (half of 0.0001' is 8.3e-7 degrees),
// Furuno 3.
INSTANTIATE_TEST_SUITE_P(Dialects, NMEAWaypointTransferOverPty,
                         ::testing::Values(Dialect{"Generic", 1, 0, 0.00005 / 60.0 + 1e-12},
                                           Dialect{"Furuno", 2, 2, 0.0005 / 60.0 + 1e-12}),
                         [](const ::testing::TestParamInfo<Dialect>& info) { return std::string(info.param.name); });

} // namespace
