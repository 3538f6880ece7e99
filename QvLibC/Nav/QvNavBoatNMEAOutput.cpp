// CNavBoat::SendNMEAOutput: the own ship's GPS, heading and wind values
// passed on as NMEA 0183 sentences, once per second of running
// communication:
//   data output:  GSA, GSV (satellites), RMC, HDT, HDM, HDG
//   route output: MWV (apparent wind); RMC, VTG and the route sentences
//                 only while a route follower is attached (the program
//                 attaches none)
// Each sentence has its enable flag on its device. A sentence that cannot be
// built or sent is skipped.
#include "QvLibC/Nav/QvNavBoat.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Nav/QvNavRouter.h"
#include "QvLibC/NavMsg/QvNavMsgCompass.h"
#include "QvLibC/NavMsg/QvNavMsgDataOutput.h"
#include "QvLibC/NavMsg/QvNavMsgRouteOutput.h"
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// GSA holds twelve satellites; further ones are not reported.
constexpr std::size_t kBoatOutputSatellites = 12;
constexpr int32_t kBoatSatellitesPerGSV = 4;

bool BoatDeviceOpen(const CNavMsgDevice* device) { return device != nullptr && device->OpenState() == kNavMsgDeviceOpen; }

template <typename T>
std::optional<T> BoatValidOrNone(T value, bool valid)
{
    return valid ? std::optional<T>(value) : std::nullopt;
}

// GSA mode: 1 no fix, 2 two-dimensional (fix kinds 1 and 2), 3 three-dimensional.
uint8_t BoatGSAMode(int32_t fixKind)
{
    if (fixKind == 1 || fixKind == 2) return 2;
    return fixKind == 3 ? 3 : 1;
}

struct BoatSatelliteColumns {
    std::array<uint8_t, kBoatOutputSatellites> usedPrns{};
    std::size_t usedCount = 0;
    std::array<uint8_t, kBoatOutputSatellites> prns{};
    std::array<uint8_t, kBoatOutputSatellites> signalToNoise{};
    std::array<float, kBoatOutputSatellites> elevations{};
    std::array<float, kBoatOutputSatellites> azimuths{};
    std::size_t count = 0;
};

BoatSatelliteColumns CollectBoatSatellites(const std::vector<CNavMsgSatellite>& satellites)
{
    BoatSatelliteColumns columns;
    columns.count = std::min(satellites.size(), kBoatOutputSatellites);
    for (std::size_t i = 0; i < columns.count; ++i) {
        const CNavMsgSatellite& satellite = satellites[i];
        if (satellite.inUse) columns.usedPrns[columns.usedCount++] = satellite.prn;
        columns.prns[i] = satellite.prn;
        columns.signalToNoise[i] = satellite.signalToNoise;
        columns.elevations[i] = satellite.elevation;
        columns.azimuths[i] = satellite.azimuth;
    }
    return columns;
}

} // namespace

void CNavBoat::SendNMEAOutput(const CNavSchedulerChannel& tick)
{
    CNavMsgDataOutput* data = DataOutput();
    CNavMsgRouteOutput* route = RouteOutput();
    const bool dataOpen = BoatDeviceOpen(data);
    const bool routeOpen = BoatDeviceOpen(route);
    if (!dataOpen && !routeOpen) return;
    int32_t ignored = ErrNone;

    if (dataOpen && (data->EnableGSA || data->EnableGSV)) SendSatellites();

    const CNavMsgGPS& gps = *GPS();
    const bool fixValid = gps.FixState().valid;
    const int32_t fixKind = fixValid ? gps.FixState().value : 0;
    float speed = 0.0F;
    float course = 0.0F;
    const bool velocityValid = gps.GetVelocity(speed, course);
    const std::optional<CGeoPos> position = BoatValidOrNone(gps.Position().value, gps.Position().valid);
    const std::optional<float> speedOverGround = BoatValidOrNone(speed, velocityValid);
    // A course held while the boat stands, or never had, is not sent as one.
    const std::optional<float> courseOverGround = BoatValidOrNone(course, velocityValid && gps.CourseKnown());
    const char status = fixKind != 0 ? 'A' : 'V';
    // The route output's RMC and VTG and the route sentences belong to a
    // route follower whose own ship runs; the program attaches none.
    const bool following = m_router != nullptr && m_router->OwnShip() != nullptr && m_router->OwnShip()->IsRunning();
    if (routeOpen && route->EnableRMC && following)
        route->SendRMC(tick.time, position, speedOverGround, courseOverGround, status, ignored);
    if (dataOpen && data->EnableRMC) data->SendRMC(tick.time, position, speedOverGround, courseOverGround, status, ignored);
    if (routeOpen && route->EnableVTG && following) route->SendVTG(speedOverGround, courseOverGround, ignored);
    if (m_router != nullptr) m_router->SendNMEA(tick);

    const CNavMsgCompass* compass = Compass();
    if (dataOpen && compass->Enabled()) {
        const float trueHeading = compass->Heading();
        const bool headingValid = compass->HeadingValid();
        if (data->EnableHDT) data->SendHDT(BoatValidOrNone(trueHeading, headingValid), ignored);
        if (data->EnableHDM || data->EnableHDG) {
            float variation = 0.0F;
            const bool variationValid = compass->GetVariation(variation);
            const float magnetic = trueHeading - variation;
            if (data->EnableHDM) data->SendHDM(BoatValidOrNone(magnetic, headingValid), ignored);
            if (data->EnableHDG)
                data->SendHDG(BoatValidOrNone(magnetic, headingValid), 0.0F, BoatValidOrNone(variation, variationValid),
                              ignored);
        }
    }

    const CNavMsgWindSensor* wind = WindSensor();
    if (routeOpen && wind->Enabled() && route->EnableMWV)
        route->SendMWV(BoatValidOrNone(wind->Wind(), wind->WindValid()), ignored);
}

// GSA and GSV from the GPS's satellite table (its first twelve). PDOP is
// derived from HDOP and VDOP and valid only when both are.
void CNavBoat::SendSatellites()
{
    CNavMsgDataOutput* data = DataOutput();
    const CNavMsgGPS& gps = *GPS();
    int32_t ignored = ErrNone;
    const bool fixValid = gps.FixState().valid;
    const uint8_t mode = BoatGSAMode(fixValid ? gps.FixState().value : 0);
    const CNavMsgMeasured<float>& hdop = gps.HDOP();
    const CNavMsgMeasured<float>& vdop = gps.VDOP();
    const float pdop = std::sqrt(hdop.value * hdop.value + vdop.value * vdop.value);
    const BoatSatelliteColumns columns = CollectBoatSatellites(gps.Satellites());
    if (data->EnableGSA)
        data->SendGSA(BoatValidOrNone(mode, fixValid), std::span(columns.usedPrns.data(), columns.usedCount),
                      BoatValidOrNone(pdop, hdop.valid && vdop.valid), BoatValidOrNone(hdop.value, hdop.valid),
                      BoatValidOrNone(vdop.value, vdop.valid), ignored);
    if (!data->EnableGSV) return;
    if (!gps.SatellitesValid()) {
        data->SendGSV(1, 1, 0, {}, {}, {}, {}, ignored);
        return;
    }
    const auto n = static_cast<int32_t>(columns.count);
    const int32_t sentences = (n + kBoatSatellitesPerGSV - 1) / kBoatSatellitesPerGSV;
    for (int32_t i = 1; i <= sentences; ++i)
        data->SendGSV(sentences, i, n, std::span(columns.prns.data(), columns.count),
                      std::span(columns.elevations.data(), columns.count),
                      std::span(columns.azimuths.data(), columns.count),
                      std::span(columns.signalToNoise.data(), columns.count), ignored);
}
