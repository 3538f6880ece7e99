// Fuzz target of the GPS device as the own ship runs it: bytes delivered by a
// port in chunks (byte 0 sets the chunk size) to its host's NMEA 0183
// protocol, every GGA, GLL, GSA, GSV, RMC and VTG into the own ship's GPS,
// and the own ship's once-a-second update (with its GSA and GSV output) every
// 512 bytes. Byte 1 switches the GPS filters on and off (smoothing, jump
// filter, 3D-only, turn compensation). Stamps grow as on a 4800-baud line.
//
// After every update: a valid position is finite and on the globe, a valid
// velocity has a finite, non-negative speed and a finite course, precision
// values are finite, and the satellite table is bounded, finite and holds
// each talker's satellite once (no phantom satellite from a signal id).
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNavMsgDataOutput.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "fuzz/NavFuzzDevice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <set>
#include <utility>

namespace {

constexpr size_t kBytesPerUpdate = 512;
constexpr int64_t kBytesPerSecond = 480;           // 4800 baud
constexpr size_t kMaxInput = 1 << 16;
constexpr size_t kMaxSatellites = kGPSSatelliteTalkers * 256;

void Check(bool condition)
{
    if (!condition) std::abort();
}

// A serial line in memory: the target delivers the bytes itself and drops
// what the outputs write.
class FuzzGPSPort final : public CNavMsgPort {
public:
    explicit FuzzGPSPort(CNavMsgDeviceManager* manager)
        : CNavMsgPort(manager, kNavMsgPortClassSerial, "FUZZ1:", "FUZZ1:", 1, true)
    {
    }
    void Open(int32_t& error) override { error = 0; }
    void Close() override {}
    void WriteBytes(const uint8_t*, int32_t, int32_t) override {}
};

void ApplySettings(CNavMsgGPS& gps, uint8_t settings)
{
    gps.PositionSmoothing = gps.VelocitySmoothing = (settings & 1) != 0;
    gps.JumpFilter = (settings & 2) != 0;
    gps.ThreeDOnly = (settings & 4) != 0;
    gps.TurnCompensation = (settings & 8) != 0;
    gps.TurnRateSmoothing = (settings & 16) != 0;
}

void CheckVelocity(const CNavMsgMeasured<CNavMsgVelocity>& velocity)
{
    if (!velocity.valid) return;
    Check(std::isfinite(velocity.value.speed) && velocity.value.speed >= 0.0F);
    Check(std::isfinite(velocity.value.course));
}

void CheckGPS(const CNavMsgGPS& gps)
{
    if (gps.Position().valid) {
        const CGeoPos& p = gps.Position().value;
        Check(std::isfinite(p.latitude) && std::isfinite(p.longitude));
        Check(std::fabs(p.latitude) <= std::numbers::pi / 2 + 1e-9 && std::fabs(p.longitude) <= std::numbers::pi + 1e-9);
    }
    CheckVelocity(gps.Velocity());
    CheckVelocity(gps.SmoothedVelocity());
    Check(!gps.HDOP().valid || std::isfinite(gps.HDOP().value));
    Check(!gps.VDOP().valid || std::isfinite(gps.VDOP().value));
    Check(std::isfinite(gps.Motion().speed) && std::isfinite(gps.Motion().course));
    Check(gps.Satellites().size() <= kMaxSatellites);
    std::set<std::pair<uint32_t, uint8_t>> seen;
    for (const CNavMsgSatellite& s : gps.Satellites()) {
        Check(seen.insert({s.talker, s.prn}).second);
        Check(s.elevation >= 0.0F && s.elevation <= std::numbers::pi_v<float> / 2 + 1e-6F);
        Check(std::isfinite(s.azimuth));
    }
}

struct FuzzOwnShip {
    FuzzOwnShip() : port(&manager), boat(nullptr, &manager, {})
    {
        for (CNavMsgDevice* device :
             {static_cast<CNavMsgDevice*>(boat.GPS()), static_cast<CNavMsgDevice*>(boat.DataOutput())}) {
            int32_t error = 0;
            device->SetPort(&port, error);
            Check(error == 0);
            device->SetEnabled(true);
        }
        boat.DataOutput()->EnableGSA = boat.DataOutput()->EnableGSV = true;
        boat.Start();
        Check(boat.GetState() == CNavBoat::Running);
    }
    ~FuzzOwnShip() { boat.Stop(); }

    void Update()
    {
        tick.tick += CHighResolutionClock::Frequency;
        tick.time += 1.0 / 86400.0;
        uint32_t changes = 0;
        boat.Update(tick, 0.0F, changes);
        CheckGPS(*boat.GPS());
        if (boat.PositionValid())
            Check(std::isfinite(boat.Position().latitude) && std::isfinite(boat.Position().longitude));
    }

    CNavMsgDeviceManager manager;
    FuzzGPSPort port;
    CNavBoat boat;
    CNavSchedulerChannel tick{0, 46000.5, {1.0F, 1.0F, 1.0F}, 1.0F};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitNavFuzzDevice("vaerlo-fuzz-ownship-gps");
    RegisterGeodesyStartup();
    RegisterNavMsgStartup();
    LibraryInitialize();
    RegisterNMEAProtocol();
    RegisterNMEASimulator();
    std::atexit([] { LibraryFinalize(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > kMaxInput) return 0;
    FuzzOwnShip ownShip;
    ApplySettings(*ownShip.boat.GPS(), data[1]);
    const size_t chunk = std::max<size_t>(1, data[0]);
    int64_t stamp = 0;
    size_t sinceUpdate = 0;
    for (size_t at = 2; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        stamp += static_cast<int64_t>(n) * CHighResolutionClock::Frequency / kBytesPerSecond + 1;
        ownShip.port.Deliver(data + at, static_cast<int32_t>(n), stamp);
        CheckGPS(*ownShip.boat.GPS());
        sinceUpdate += n;
        if (sinceUpdate < kBytesPerUpdate) continue;
        sinceUpdate = 0;
        ownShip.Update();
    }
    ownShip.Update();
    return 0;
}
