// QvGarminPacket.h: one packet of the Garmin link and the application
// records it carries (the record layouts Garmin publishes for its device interface):
// product data, D800 position-velocity-time, waypoints (D100 to D110, D150
// to D155), proximity waypoints (D400, D403, D450), route headers (D200 to
// D202), route links (D210), track points (D300 to D302) and track headers
// (D310 to D312).
//
// Byte layout: every multi-byte value little-endian; positions as
// semicircles (QvGarminFields.h), held as radians here. Checksum: the two's
// complement of the sum of id, size and data bytes (modulo 256).
//
// Record type numbers (as the unit's protocol array maps them, and as every
// encoder and decoder takes them):
//   waypoint   1 D100 .. 11 D110, 12 D150, 13 D151, 14 D152, 15 D154,
//              16 D155, 17 D400, 18 D403, 19 D450
//   route header 1 D200, 2 D201, 3 D202; route link 1 D210
//   track point 1 D300, 2 D301, 3 D302; track header 1 D310, 2 D311, 3 D312
//
// Decoders never read beyond the data size: a short or unknown record gives
// false with the outputs cleared. Encoders of an unknown type leave the size
// as it was and still set checksum and ready flag.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStringList.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/NavMsg/Garmin/QvGarminPvtData.h"

#include <array>
#include <cstdint>

constexpr uint32_t kGarminApplicationPacket = 20;
constexpr int32_t kGarminMaxData = 255;

enum class GarminWaypointType : int32_t {
    D100 = 1, D101, D102, D103, D104, D105, D106, D107, D108, D109, D110,
    D150, D151, D152, D154, D155, D400, D403, D450,
};

// The waypoint values a record carries.
struct CGarminWaypoint {
    CStr identifier;                       // the waypoint's name
    CStr comment;                          // its subname
    CGeoPos position;                      // radians
    float proximityDistance = 0.0F;        // metres; 0: none
};

// Software version {0, 0, minor, major} from the lowest address: as a number
// major * 2^24 + minor * 2^16.
struct CGarminProductData {
    uint32_t productId = 0;
    uint32_t softwareVersion = 0;
};

class CGarminPacket : public CObject {
public:
    explicit CGarminPacket(int64_t timeStamp = 0) : TimeStamp(timeStamp) {}

    // ---- encoders: id, data and size, then checksum and ready flag; the id
    // A 16-bit value (commands, the record count opening a series).
    uint8_t SetU16(uint8_t id, uint16_t value);
    uint8_t SetRouteHeader(uint8_t id, int32_t type, uint8_t routeNumber, const CStr& text);
    uint8_t SetRouteLink(uint8_t id, int32_t type);
    uint8_t SetWaypoint(uint8_t id, GarminWaypointType type, const CGarminWaypoint& waypoint, bool withProximity);

    // ---- decoders
    bool GetProductData(CGarminProductData& product, CStringList& texts) const;
    bool GetPvt(CGarminPvtData& pvt) const;
    bool GetRouteHeader(int32_t type, int32_t& number, bool& hasNumber, CStr& text, bool& hasText) const;
    bool GetTrackHeader(int32_t type, int32_t& index, bool& hasIndex, CStr& name, bool& hasName) const;
    bool GetTrackPoint(int32_t type, CGeoPos& position, DateTime& time, bool& newTrack, bool& positionValid) const;
    bool GetWaypoint(GarminWaypointType type, CGarminWaypoint& waypoint, bool takeProximity) const;

    // The zero-terminated string at `position`, never read beyond the data
    // size, blanks trimmed; last: it reached the end of the data or its zero
    // is the last data byte.
    CStr GetString(int32_t position, bool& last) const;

    // Sets Checksum from id, size and data.
    void UpdateChecksum();
    // Whether id + size + data + Checksum is 0 modulo 256.
    bool ChecksumMatches() const;

    uint32_t PacketType = kGarminApplicationPacket;
    uint8_t Id = 0;
    uint8_t Size = 0;
    std::array<uint8_t, kGarminMaxData> Data{};
    uint8_t Checksum = 0;
    uint8_t Ready = 0;
    int64_t TimeStamp = 0;                 // receive stamp; 0 for packets to send

private:
    uint8_t Finish(uint8_t id);
};
