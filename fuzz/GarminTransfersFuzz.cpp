// Fuzz target of the Garmin protocol's dispatch and its transfer state
// machines in both directions, on a fake port: the connect handshake, the
// download of every category and the upload of waypoints, proximity
// waypoints and routes, each reading what the unit sends.
//
// Byte 0: bits 0-1 the transfer (0 connect, 1 and 3 download, 2 upload),
// bit 2 a USB-style port instead of the serial link, bits 3-4 the unit's
// protocol array (which route protocol it has, or none), bit 5 the timer
// expires after every chunk, bits 6-7 the categories a download wants.
// Byte 1 the chunk size; the rest goes through the port as the unit's bytes.
// Downloads and uploads start on a unit connected by a fixed handshake.
//
// Beyond surviving (nothing may be thrown out of the port's delivery or the
// timer): every serial frame the host writes is well formed, every database
// route holds only waypoints of the database, and a transfer ends once.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/NavMsg/Garmin/QvGarminProtocol.h"
#include "QvLibC/NavMsg/Garmin/QvGarminReceiver.h"
#include "QvLibC/NavMsg/Garmin/QvGarminTransfer.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "fuzz/FuzzDevice.h"
#include "fuzz/TransferFuzzDatabase.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/FakeTransferData.h"
#include "tests/NavMsg/support/GarminLink.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/FakeTimeSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the unit says of itself: link L001 with a waypoint, proximity and
// track protocol, and one of the route protocols (or none).
const std::vector<std::vector<std::string>> kProtocolArrays = {
    {"P000", "L001", "A010", "A100", "D100", "A200", "D201", "D100", "A300", "D300", "A400", "D400"},
    {"P000", "L001", "A010", "A100", "D108", "A201", "D202", "D108", "D210", "A301", "D310", "D301"},
    {"P000", "L001", "A010", "A100", "D100", "A400", "D400"},
    {"P000", "L002", "A011", "A100", "D150", "A200", "D201", "D150", "A300", "D300"},
};

// Waypoints W1..W4 and a route HOME of three of them.
constexpr TransferFuzzDatabaseShape kDatabaseShape = {"W", 4, 0.9, 0.08, "HOME"};

std::unique_ptr<FakeTimeSource> GarminFuzzClock;

void Check(bool condition)
{
    if (!condition) std::abort();
}

// A USB-style port: the unit's bytes arrive as they are, blocks go out whole.
class FuzzUsbPort : public CNavMsgPort {
public:
    explicit FuzzUsbPort(CNavMsgDeviceManager* manager)
        : CNavMsgPort(manager, kNavMsgPortClassUsb, "USB:", "USB:", 1, true)
    {
    }
    void Open(int32_t& error) override { error = ErrNone; }
    void Close() override {}
    void WriteBytes(const uint8_t*, int32_t, int32_t) override {}
    void Packet(uint8_t type, uint8_t id, const Bytes& data)
    {
        Bytes block = {type, 0, 0, 0, id, 0, 0, 0, static_cast<uint8_t>(data.size()), 0, 0, 0};
        block.insert(block.end(), data.begin(), data.end());
        Deliver(block.data(), static_cast<int32_t>(block.size()), 1);
    }
};

// The fixed handshake that opens the device before a download or upload.
void Connect(CNavMsgPort& port, bool usb, const std::vector<std::string>& entries)
{
    const Bytes product = ProductData(77, 361, {"GPSMAP 60"});
    if (usb) {
        auto& usbPort = static_cast<FuzzUsbPort&>(port);
        usbPort.Packet(0, 6, {0x78, 0x56, 0x34, 0x12});
        usbPort.Packet(20, 255, product);
        usbPort.Packet(20, 253, ProtocolArray(entries));
        return;
    }
    Feed(port, Ack(254) + GarminFrame(255, product) + GarminFrame(253, ProtocolArray(entries)));
}

// What the window timer does when its period has passed.
void ExpireTimer(CNavMsgProtocol& protocol)
{
    if (protocol.Transfers().Count() == 0) return;
    CTimer& timer = protocol.Transfers()[0]->Timer();
    if (!timer.Enabled || timer.Interval == 0 || !timer.OnTimer) return;
    timer.OnTimer(&timer);
}

// Every frame the host wrote on the serial link decodes with a good checksum.
void CheckWrittenFrames(const std::string& written)
{
    struct Count {
        int good = 0;
        int bad = 0;
    } count;
    auto countPacket = [&count](CGarminReceiver&, const CGarminPacket& packet) {
        (packet.Ready != 0 ? count.good : count.bad) += 1;
    };
    CGarminReceiver wire(0, CGarminReceiver::DeliveryCallback::To(countPacket));
    wire.Receive(reinterpret_cast<const uint8_t*>(written.data()), static_cast<int32_t>(written.size()), 0);
    Check(count.bad == 0);
}

struct Results {
    int32_t last = -1;
    int finishes = 0;
    static void OnProgress(void* context, ScaledValueEvent* event)
    {
        auto& self = *static_cast<Results*>(context);
        const CNavMsgTransfer& transfer = *static_cast<CNavMsgTransfer*>(event->Data);
        self.last = transfer.Progress.Result;
        // The final report comes once, after Finish set the result; a
        // cancel ends before any further report.
        if (transfer.Progress.Result != ErrNone || transfer.Progress.ProgressClass == 5) ++self.finishes;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-garmin-transfers");
    SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
    GarminFuzzClock = std::make_unique<FakeTimeSource>();     // timers run only when the input says
    LibraryInitialize();
    RegisterGarminProtocol();
    std::atexit([] {
        LibraryFinalize();
        GarminFuzzClock.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const int kind = data[0] & 3;
    const bool usb = (data[0] & 4) != 0;
    const std::vector<std::string>& entries = kProtocolArrays[(data[0] >> 3) & 3];
    const bool expire = (data[0] & 0x20) != 0;
    static constexpr uint32_t kWanted[] = {8, 8 | 4, 2 | 1, 1 | 2 | 4 | 8};

    CNavMsgDeviceManager manager;
    std::unique_ptr<CNavMsgPort> madePort;
    if (usb) madePort = std::make_unique<FuzzUsbPort>(&manager);
    else madePort = std::make_unique<FakeNavMsgPort>(&manager, "COM1:");
    CNavMsgPort& port = *madePort;
    TestDevice device(&manager, true);
    device.SetProtocol(kNavMsgProtocolGarmin);
    int32_t error = 0;
    device.SetPort(&port, error);
    Check(error == ErrNone);
    auto* protocol = static_cast<CGarminProtocol*>(device.Host()->Protocol());
    device.OpenRecorded();
    if (kind != 0) {
        Connect(port, usb, entries);
        if (device.OpenState() != kNavMsgDeviceOpen) std::abort();
    }

    FakeWaypointDatabase database;
    FillTransferFuzzDatabase(database, kDatabaseShape);
    FakeTrackList tracks;
    Results results;
    if (kind != 0) {
        auto made = protocol->TransferCreate(&device);
        CNavMsgTransfer* transfer = made.get();
        transfer->Database = &database;
        transfer->ProgressListener = {&Results::OnProgress, &results};
        protocol->Transfers().Add(std::move(made));
        if (kind == 2) {
            transfer->Kind = kNavMsgTransferUpload;
            transfer->WaypointsToSend = {database.Waypoints[0].get(), database.Waypoints[3].get()};
            transfer->ProximityWaypointsToSend = {database.Waypoints[1].get()};
            transfer->InitUploadProgress();
            transfer->Step();
        } else {
            transfer->Kind = kNavMsgTransferDownload;
            transfer->TrackList = &tracks;
            transfer->WantedCategories = kWanted[data[0] >> 6];
            transfer->StartDownload();
        }
    }

    const size_t chunk = std::max<size_t>(1, data[1]);
    for (size_t at = 2; at < size; at += chunk) {
        port.Deliver(data + at, static_cast<int32_t>(std::min(chunk, size - at)), static_cast<int64_t>(at));
        if (expire) ExpireTimer(*protocol);
    }
    if (protocol->Transfers().Count() > 0) protocol->Transfers()[0]->Finish(ErrTimeout);

    Check(protocol->Transfers().Count() == 0);
    Check(results.finishes <= 1);
    Check(RoutesHoldOnlyDatabaseWaypoints(database));
    if (!usb) CheckWrittenFrames(static_cast<FakeNavMsgPort&>(port).written);
    device.Close(ErrNone);
    device.SetPort(nullptr, error);
    return 0;
}
