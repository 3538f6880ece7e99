// Fuzz target of the Garmin link's records: byte 0 is the packet id, the
// rest (at most 255 bytes) the data. Every decoder reads it under every
// record type number (known and unknown), every string position is read,
// and a D800 that decodes goes to a GPS device (positions and velocities of
// any value, NaN included, must not upset it). Decoders must stay inside the
// data size, so the bytes past it are set to a pattern that a read would
// turn into a failed check.
#include "QvLibC/NavMsg/Garmin/QvGarminFields.h"
#include "QvLibC/NavMsg/Garmin/QvGarminPacket.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void DecodeEverything(const CGarminPacket& packet)
{
    CGarminProductData product;
    CStringList texts;
    packet.GetProductData(product, texts);
    for (int32_t i = 0; i < texts.Count(); ++i)
        if (texts.String(i).Length() > packet.Size) std::abort();
    int32_t number = 0;
    bool flag1 = false, flag2 = false;
    CStr text;
    CGeoPos position;
    DateTime time = 0;
    for (int32_t type = 0; type <= 4; ++type) {
        packet.GetRouteHeader(type, number, flag1, text, flag2);
        packet.GetTrackHeader(type, number, flag1, text, flag2);
        packet.GetTrackPoint(type, position, time, flag1, flag2);
    }
    CGarminWaypoint waypoint;
    for (int32_t type = 0; type <= 20; ++type) {
        if (packet.GetWaypoint(static_cast<GarminWaypointType>(type), waypoint, true) &&
            (std::fabs(waypoint.position.latitude) > 1.5707963267948966 + 1e-12 || waypoint.proximityDistance < 0.0F))
            std::abort();
    }
    for (int32_t at = -1; at <= packet.Size; ++at) packet.GetString(at, flag1);
    uint8_t frame[kGarminMaxFrameBytes];
    int32_t length = 0;
    GarminWriteFrame(packet, frame, length, 0);
    if (length > kGarminMaxFrameBytes) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static int64_t stamp = 0;
    CGarminPacket packet(++stamp);
    packet.Id = data[0];
    packet.Size = static_cast<uint8_t>(std::min<size_t>(size - 1, kGarminMaxData));
    std::copy_n(data + 1, packet.Size, packet.Data.begin());
    std::fill(packet.Data.begin() + packet.Size, packet.Data.end(), static_cast<uint8_t>(0xA5));
    packet.UpdateChecksum();
    DecodeEverything(packet);

    CGarminPvtData pvt;
    if (packet.GetPvt(pvt)) {
        static CNavMsgGPS gps(nullptr, 1000);
        gps.HandleGarminPvt(pvt);
    }
    return 0;
}
