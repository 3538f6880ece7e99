// Fuzz target of the NMEA 0183 transfers' state machines that read what a
// unit sends: the generic WPL/RTE download (brands 1, 5, 6), the Furuno
// download and the Magellan download and upload handshakes. Byte 0 picks the
// dialect, whether routes are wanted, the kind (a Magellan upload reads the
// unit's acknowledgements) and how a still running transfer is ended; byte 1
// the chunk size; the rest goes through the port as the unit's bytes.
//
// Beyond surviving: a Furuno or Magellan download that did not end with
// success must leave the database exactly as it was, and every database
// route must hold only waypoints of the database.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "fuzz/FuzzDevice.h"
#include "fuzz/TransferFuzzDatabase.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"
#include "tests/NavMsg/support/FakeTransferData.h"
#include "tests/NavMsg/support/TestDevice.h"
#include "tests/support/FakeTimeSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct TransferDialect {
    int32_t brand;
    int32_t model;
};
constexpr TransferDialect kTransferDialects[] = {{1, 0}, {5, 0}, {6, 1}, {6, 2}, {6, 3}, {2, 1}, {2, 2}, {4, 0}};

// Waypoints W01..W05 (the names seeds use) and a route R of three of them.
constexpr TransferFuzzDatabaseShape kDatabaseShape = {"W0", 5, 0.8, 0.07, "R"};

std::unique_ptr<FakeTimeSource> TransferFuzzClock;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-nmea-transfers");
    SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
    TransferFuzzClock = std::make_unique<FakeTimeSource>();   // timers never run on their own
    LibraryInitialize();
    RegisterNMEAProtocol();
    std::atexit([] {
        LibraryFinalize();
        TransferFuzzClock.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const TransferDialect dialect = kTransferDialects[data[0] & 7];
    const bool upload = dialect.brand == 4 && (data[0] & 0x10) != 0;
    CNavMsgDeviceManager manager;
    FakeNavMsgPort port(&manager, "COM1:");
    TestDevice device(&manager);
    device.SetBrand(dialect.brand);
    device.SetModel(dialect.model);
    int32_t error = 0;
    device.SetPort(&port, error);
    if (error != ErrNone || !port.OpenForHost({}, device.Host())) std::abort();
    CNavMsgProtocol* protocol = device.Host()->Protocol();

    FakeWaypointDatabase database;
    FillTransferFuzzDatabase(database, kDatabaseShape);
    const std::size_t waypointsBefore = database.Waypoints.size();
    const std::size_t routesBefore = database.Routes.size();
    auto made = protocol->TransferCreate(&device);
    CNavMsgTransfer* transfer = made.get();
    transfer->Kind = upload ? kNavMsgTransferUpload : kNavMsgTransferDownload;
    transfer->Database = &database;
    transfer->WantedCategories = (data[0] & 8) != 0 ? 2 | 8 : 8;
    int32_t result = -1;
    struct Listener {
        static void On(void* context, ScaledValueEvent* event)
        {
            *static_cast<int32_t*>(context) = static_cast<CNavMsgTransfer*>(event->Data)->Progress.Result;
        }
    };
    transfer->ProgressListener = {&Listener::On, &result};
    protocol->Transfers().Add(std::move(made));
    if (upload) {
        transfer->WaypointsToSend.push_back(database.Waypoints[0].get());
        bool ready = false;
        transfer->PrepareDevice(ready);
        transfer->InitUploadProgress();
        transfer->Step();
    } else {
        transfer->StartDownload();
    }

    const size_t chunk = std::max<size_t>(1, data[1]);
    for (size_t at = 2; at < size; at += chunk)
        port.Deliver(data + at, static_cast<int32_t>(std::min(chunk, size - at)), static_cast<int64_t>(at));
    if (protocol->Transfers().Count() > 0) {
        result = (data[0] & 0x20) != 0 ? ErrTimeout : ErrNone;
        protocol->Transfers()[0]->Finish(result);
    }

    if (!RoutesHoldOnlyDatabaseWaypoints(database)) std::abort();
    const bool allOrNothing = !upload && (dialect.brand == 2 || dialect.brand == 4);
    if (allOrNothing && result != ErrNone &&
        (database.Waypoints.size() != waypointsBefore || database.Routes.size() != routesBefore))
        std::abort();                                         // a failed download left something behind
    device.Close(ErrNone);
    return 0;
}
