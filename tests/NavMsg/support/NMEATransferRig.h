// NMEATransferRig.h: a fixture for the NMEA 0183 waypoint and route
// transfers: a device on a fake port of an NMEA host (every transfer maker
// registered), an in-memory waypoint database, a fake clock whose window
// timers run when the test moves it, and the sentences the port wrote.
#pragma once

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "tests/NavMsg/NMEATestSupport.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/FakeTransferData.h"
#include "tests/NavMsg/support/ScopedNavMsgProtocols.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedLibrary.h"
#include "tests/support/ScopedLocaleSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The test device, taking GGA too (a position sentence a download must keep
// from it).
class RigDevice : public TestDevice {
public:
    explicit RigDevice(CNavMsgDeviceManager* manager) : TestDevice(manager) { AcceptSentence(NMEAFormatterId("GGA")); }
    // Keeps what the connect handed over, as the GPS device does.
    void OnConnected(CNavMsgTransfer& transfer) override
    {
        mask = transfer.CapabilityMask;
        waypointName = transfer.TextRule2.MaxLength;
        comment = transfer.TextRule3.MaxLength;
    }
    uint32_t mask = 0;
    uint32_t waypointName = 0;
    uint32_t comment = 0;
};

class NMEATransferRig : public ::testing::Test {
public:
    NMEATransferRig()
    {
        int32_t error = -1;
        device.SetPort(&port, error);
        EXPECT_EQ(error, ErrNone);
        protocol = static_cast<CNMEAProtocol*>(device.Host()->Protocol());
    }
    ~NMEATransferRig() override
    {
        device.Close(ErrNone);
    }

    // Brand and model; the port opens for writing (an open device too, when
    // its connect finishes at once).
    void Use(int32_t brand, int32_t model, bool openDevice = true)
    {
        device.SetBrand(brand);
        device.SetModel(model);
        if (openDevice) device.OpenRecorded();
        else ASSERT_TRUE(port.OpenForHost({}, device.Host()));
        port.written.clear();
    }
    // A transfer of the device's kind, running over the protocol.
    template <typename Transfer>
    Transfer* Start(int32_t kind)
    {
        auto made = protocol->TransferCreate(&device);
        auto* transfer = dynamic_cast<Transfer*>(made.get());
        EXPECT_NE(transfer, nullptr);
        transfer->Kind = kind;
        transfer->Database = &database;
        transfer->ProgressListener = {&NMEATransferRig::OnProgress, this};
        protocol->Transfers().Add(std::move(made));
        return transfer;
    }
    // The transfer's final result, -1 while it runs.
    int32_t Result() const { return running() ? -1 : lastResult; }
    bool running() const { return protocol->Transfers().Count() > 0; }

    // Moves the fake clock and lets the window timers run.
    void Elapse(int64_t ms)
    {
        clock.Advance(ms);
        PumpQueuedMessages();
    }
    // Steps an open-loop upload to its end: 250 ms at a time, at most `limit`.
    void RunUpload(int limit = 1000)
    {
        for (int i = 0; i < limit && running(); ++i) Elapse(250);
    }
    void Feed(const std::string& bytes)
    {
        port.Deliver(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), 1);
    }
    // The sentences the port wrote, each without its CR LF.
    std::vector<std::string> Sentences() const
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = port.written.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(port.written.substr(start, end - start));
        return lines;
    }

    FakeWaypoint& AddWaypoint(const char* name, double latitudeDeg, double longitudeDeg, const char* subName = "")
    {
        auto* waypoint = static_cast<FakeWaypoint*>(
            database.CreateWaypointAt(latitudeDeg * kRadPerDeg, longitudeDeg * kRadPerDeg));
        int32_t error = 0;
        waypoint->SetName(name, error);
        waypoint->SubName = subName;
        return *waypoint;
    }
    FakeRoute& AddRoute(const char* name, const std::vector<FakeWaypoint*>& points)
    {
        auto* route = static_cast<FakeRoute*>(database.CreateRoute());
        route->Name = name;
        for (FakeWaypoint* point : points) route->Points.push_back(point);
        return *route;
    }
    // Waypoints W01..Wn (n < 60) at 50 degrees i minutes north, 4 degrees i
    // minutes east.
    std::vector<FakeWaypoint*> MakeWaypoints(int count)
    {
        std::vector<FakeWaypoint*> made;
        for (int i = 1; i <= count; ++i)
            made.push_back(&AddWaypoint(WaypointName(i).c_str(), 50.0 + i / 60.0, 4.0 + i / 60.0));
        return made;
    }
    static std::string WaypointName(int i) { return (i < 10 ? "W0" : "W") + std::to_string(i); }
    // The latitude and longitude fields of MakeWaypoints' waypoint i.
    static std::string PositionFields(int i, int decimals)
    {
        const std::string minutes = (i < 10 ? "0" : "") + std::to_string(i) + "." + std::string(decimals, '0');
        return "50" + minutes + ",N,004" + minutes + ",E";
    }
    static void SendWaypoints(CNavMsgTransfer& transfer, const std::vector<FakeWaypoint*>& waypoints)
    {
        for (FakeWaypoint* waypoint : waypoints) transfer.WaypointsToSend.push_back(waypoint);
    }

    FakeTimeSource clock;
    ScopedLibrary library;
    ScopedLocaleSettings locale{platform::kLocaleGerman};      // a decimal comma must not leak into sentences
    ScopedNMEAProtocol nmea;                                    // every transfer maker of the library
    CNavMsgDeviceManager manager;
    FakeNavMsgPort port{&manager, "COM1:"};
    RigDevice device{&manager};
    CNMEAProtocol* protocol = nullptr;
    FakeWaypointDatabase database;
    int32_t lastResult = -1;
    CNavMsgTransferProgress lastProgress;
    int reports = 0;
    int cancelAtReport = -1;            // the listener answers "cancel" at this report

private:
    static void OnProgress(void* context, ScaledValueEvent* event)
    {
        auto& self = *static_cast<NMEATransferRig*>(context);
        ++self.reports;
        const auto* transfer = static_cast<const CNavMsgTransfer*>(event->Data);
        self.lastResult = transfer->Progress.Result;
        self.lastProgress = transfer->Progress;
        event->Cancel = self.reports == self.cancelAtReport;
    }
};
