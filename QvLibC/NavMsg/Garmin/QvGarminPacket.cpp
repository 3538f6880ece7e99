// QvGarminPacket.cpp: sections: byte access, checksum, product data and
// D800, routes and tracks, the waypoint layouts, waypoint encode and decode.
#include "QvLibC/NavMsg/Garmin/QvGarminPacket.h"

#include "QvLibC/NavMsg/Garmin/QvGarminFields.h"

#include <algorithm>
#include <cstring>

// ---- byte access -----------------------------------------------------------------------------

namespace {

// Copying through memcpy allows any byte offset; the records are packed, so a double may start at
// offset 18 or 26, where a cast pointer would be misaligned. The caller checks that sizeof(T)
// bytes are there.
template <typename T>
T ReadLE(const uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);          // the handheld and the host are little-endian
    return value;
}

template <typename T>
void WriteLE(uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

// Fills 8 bytes, latitude first. Out-of-range angles saturate in the conversion, so writing a
// position cannot fail.
void WritePosition(uint8_t* p, const CGeoPos& position)
{
    const GarminSemicircles s = GarminSemicirclesFromRadians(position);
    WriteLE(p, s.latitude);
    WriteLE(p + 4, s.longitude);
}

// False for a latitude beyond 90 degrees, with position left as it was; callers clear it
// beforehand.
bool ReadPosition(const uint8_t* p, CGeoPos& position)
{
    return GarminRadiansFromSemicircles(ReadLE<int32_t>(p), ReadLE<int32_t>(p + 4), position);
}

// D800 data offsets.
constexpr int32_t kPvtBytes = 64;
// The fields follow each other without padding; the last one, 4 bytes at offset 60, ends exactly
// at kPvtBytes.
constexpr int32_t kPvtAltitude = 0, kPvtEpe = 4, kPvtEph = 8, kPvtEpv = 12, kPvtFix = 16, kPvtTimeOfWeek = 18,
                  kPvtLatitude = 26, kPvtLongitude = 34, kPvtEast = 42, kPvtNorth = 46, kPvtUp = 50,
                  kPvtMslHeight = 54, kPvtLeapSeconds = 58, kPvtWeekDays = 60;

constexpr int32_t kProductHeaderBytes = 4;

} // namespace

// ---- checksum ---------------------------------------------------------------------------------

void CGarminPacket::UpdateChecksum()
{
    // The checksum is the two's complement of the byte sum, so that id, size, data and checksum
    // add up to 0 modulo 256. Id 10, size 2 and data 1, 0 sum to 13, giving 256 - 13 = 243. A sum
    // ending in 0x00 gives 0x100, which the cast turns into 0.
    uint32_t sum = Id + Size;
    for (int32_t i = 0; i < Size; ++i) sum += Data[static_cast<std::size_t>(i)];
    Checksum = static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

bool CGarminPacket::ChecksumMatches() const
{
    // Adding the stored checksum to the same bytes must cancel them: 13 + 243 = 256, whose low
    // byte is 0.
    uint32_t sum = Id + Size + Checksum;
    for (int32_t i = 0; i < Size; ++i) sum += Data[static_cast<std::size_t>(i)];
    return (sum & 0xFF) == 0;
}

// Last step of the setters. Size and Data must be final by now because the checksum covers them,
// and Id is stored first for the same reason. Any later change to these needs UpdateChecksum
// again. The id is handed back so that a setter can return it directly.
uint8_t CGarminPacket::Finish(uint8_t id)
{
    Id = id;
    UpdateChecksum();
    Ready = 1;
    return id;
}

uint8_t CGarminPacket::SetU16(uint8_t id, uint16_t value)
{
    Data.fill(0);
    WriteLE(Data.data(), value);
    Size = 2;
    return Finish(id);
}

// Reads a zero-terminated text that may also be ended by the end of the data, so a missing zero
// cannot lead past Size. A position outside the data gives an empty text with last set.
CStr CGarminPacket::GetString(int32_t position, bool& last) const
{
    last = true;
    if (position < 0 || position >= Size) return CStr();
    int32_t end = position;
    while (end < Size && Data[static_cast<std::size_t>(end)] != 0) ++end;
    // True when the closing zero is the final data byte or there is none, meaning no further
    // string follows. With Size 10, a zero at 9 gives true, a zero at 5 false.
    last = end >= Size - 1;
    CStr text(reinterpret_cast<const char*>(Data.data() + position), end - position);
    text.Trim();
    return text;
}

// ---- product data and D800 ---------------------------------------------------------------------

bool CGarminPacket::GetProductData(CGarminProductData& product, CStringList& texts) const
{
    // Both outputs are cleared first, so a packet that is too short leaves no values of an earlier
    // call behind.
    product = {};
    texts.Clear();
    if (Size < kProductHeaderBytes) return false;
    product.productId = ReadLE<uint16_t>(Data.data());
    const int16_t version = ReadLE<int16_t>(Data.data() + 2);
    const int32_t major = version / 100;
    const int32_t minor = version - major * 100;
    // The version arrives as hundredths and is repacked with major in the top byte and minor in
    // the next: 450 becomes 4 and 50, stored as 0x04320000.
    product.softwareVersion = static_cast<uint32_t>(static_cast<uint8_t>(major)) << 24 |
                              static_cast<uint32_t>(static_cast<uint8_t>(minor)) << 16;
    // Every text is bounded by the data size: a zero closes one, and the last
    // data byte closes the last one even without a zero.
    int32_t start = kProductHeaderBytes;
    // For the bytes A, B, 0, C from offset 4 with Size 8, the zero at 6 closes "AB" and the last
    // byte at 7 closes "C". Two zeros in a row add an empty text, which keeps later texts at their
    // place in the list. With Size 4 the loop does not run and the list stays empty.
    for (int32_t i = kProductHeaderBytes; i < Size; ++i) {
        const bool zero = Data[static_cast<std::size_t>(i)] == 0;
        if (!zero && i != Size - 1) continue;
        // A closing zero is left out of the text, but a last byte that is not zero belongs to it,
        // so the end moves one further.
        const int32_t end = zero ? i : i + 1;
        texts.AddText(reinterpret_cast<const char*>(Data.data() + start), end - start, nullptr);
        start = i + 1;
    }
    return true;
}

bool CGarminPacket::GetPvt(CGarminPvtData& pvt) const
{
    pvt = {};
    if (Size < kPvtBytes) return false;
    const uint8_t* d = Data.data();
    pvt.timeStamp = TimeStamp;
    const double timeOfWeek = ReadLE<double>(d + kPvtTimeOfWeek);
    const int16_t leapSeconds = ReadLE<int16_t>(d + kPvtLeapSeconds);
    const uint32_t weekDays = ReadLE<uint32_t>(d + kPvtWeekDays);
    // The time of week runs on GPS time, which is ahead of UTC, so the leap seconds are taken off
    // before scaling to days. With weekDays 7000, timeOfWeek 86418 and leapSeconds 18 the result
    // is 32873 + 7000 + 1 = 39874.
    pvt.time = kGarminEpoch + weekDays + (timeOfWeek - leapSeconds) / kSecondsPerDay;
    // Unlike waypoint and track positions, these are floating-point angles and are copied without
    // the semicircle conversion.
    pvt.latitude = ReadLE<double>(d + kPvtLatitude);
    pvt.longitude = ReadLE<double>(d + kPvtLongitude);
    pvt.altitude = ReadLE<float>(d + kPvtAltitude);
    pvt.mslHeight = ReadLE<float>(d + kPvtMslHeight);
    pvt.estimatedPositionError = ReadLE<float>(d + kPvtEpe);
    pvt.horizontalPositionError = ReadLE<float>(d + kPvtEph);
    pvt.verticalPositionError = ReadLE<float>(d + kPvtEpv);
    pvt.east = ReadLE<float>(d + kPvtEast);
    pvt.north = ReadLE<float>(d + kPvtNorth);
    pvt.up = ReadLE<float>(d + kPvtUp);
    pvt.fix = ReadLE<int16_t>(d + kPvtFix);
    return true;
}

// ---- routes and tracks -----------------------------------------------------------------------

namespace {

constexpr int32_t kRouteCommentWidth = 20;
// One byte for the route number, then the comment at its fixed width: 21 bytes.
constexpr int32_t kD201Bytes = 1 + kRouteCommentWidth;
// 2 bytes of class, 18 of subclass and 1 zero for the empty identifier.
constexpr int32_t kD210Bytes = 21;
// Track point type 1..3 (D300, D301, D302): bytes needed and the new-track flag's offset.
constexpr int32_t kTrackPointBytes[] = {13, 21, 25};
// The time follows the 8 bytes of position in all three point types.
constexpr int32_t kTrackPointTimeOffset = 8;

} // namespace

// Type 1 carries only the number, type 2 the number and a padded comment, type 3 only a text. The
// argument a type has no field for is ignored.
uint8_t CGarminPacket::SetRouteHeader(uint8_t id, int32_t type, uint8_t routeNumber, const CStr& text)
{
    Data.fill(0);
    switch (type) {
    case 1: Data[0] = routeNumber; Size = 1; break;
    case 2:
        Data[0] = routeNumber;
        GarminWriteFixedText(Data.data() + 1, kRouteCommentWidth, text);
        Size = kD201Bytes;
        break;
    // The limit keeps one byte for the closing zero, so the returned offset, which becomes Size,
    // is at most kGarminMaxData.
    case 3: Size = static_cast<uint8_t>(GarminWriteString(Data.data(), 0, kGarminMaxData - 1, text)); break;
    default: break;
    }
    return Finish(id);
}

uint8_t CGarminPacket::SetRouteLink(uint8_t id, int32_t type)
{
    Data.fill(0);
    // Class 0, a subclass of 18 zero bytes, an empty identifier.
    if (type == 1) Size = kD210Bytes;
    return Finish(id);
}

// Tells what a header holds through hasNumber and hasText, since number 0 is a valid route number.
// A type 2 header with a blank comment still succeeds, with hasText false. On a false return all
// outputs are in their cleared state.
bool CGarminPacket::GetRouteHeader(int32_t type, int32_t& number, bool& hasNumber, CStr& text, bool& hasText) const
{
    number = 0;
    hasNumber = false;
    text.Clear();
    hasText = false;
    bool last = false;
    switch (type) {
    case 1:
        if (Size < 1) return false;
        number = Data[0];
        hasNumber = true;
        return true;
    case 2:
        if (Size < kD201Bytes) return false;
        number = Data[0];
        hasNumber = true;
        text = GarminReadFixedText(Data.data() + 1, kRouteCommentWidth);
        break;
    case 3:
        if (Size < 1) return false;
        text = GetString(0, last);
        break;
    default: return false;
    }
    hasText = !text.IsEmpty();
    return true;
}

// Types 1 and 3 give a name, type 2 gives an index; the flags tell the caller which one arrived.
// An empty name is still a valid header.
bool CGarminPacket::GetTrackHeader(int32_t type, int32_t& index, bool& hasIndex, CStr& name, bool& hasName) const
{
    index = 0;
    hasIndex = false;
    name.Clear();
    hasName = false;
    bool last = false;
    switch (type) {
    case 1:
    case 3:
        // Three bytes put at least the name's first byte, or its zero, inside the data at offset
        // 2.
        if (Size < 3) return false;
        name = GetString(2, last);                     // after display flag and colour
        hasName = !name.IsEmpty();
        return true;
    case 2:
        if (Size < 2) return false;
        index = ReadLE<uint16_t>(Data.data());
        hasIndex = true;
        return true;
    default: return false;
    }
}

// The return value only says that the record was long enough for its type. A point with an
// unusable latitude still returns true with positionValid false, so its new-track flag and time
// are not lost.
bool CGarminPacket::GetTrackPoint(int32_t type, CGeoPos& position, DateTime& time, bool& newTrack,
                                  bool& positionValid) const
{
    position = {};
    time = 0.0;
    newTrack = false;
    positionValid = false;
    if (type < 1 || type > 3) return false;
    const int32_t needed = kTrackPointBytes[type - 1];
    if (Size < needed) return false;
    positionValid = ReadPosition(Data.data(), position);
    // The result can be ignored because the no-time markers set time to 0, which callers see as no
    // time.
    GarminTimeToDateTime(ReadLE<uint32_t>(Data.data() + kTrackPointTimeOffset), time);
    // The flag is the record's last byte in each type: offset 12, 20 or 24. Using needed rather
    // than Size keeps this right when extra bytes follow.
    newTrack = Data[static_cast<std::size_t>(needed - 1)] != 0;
    return true;
}

// ---- the waypoint layouts ---------------------------------------------------------------------

namespace {

constexpr int32_t kIdentifierWidth = 6;
constexpr int32_t kCommentWidth = 40;
constexpr float kGarminNoValue = 1.0e25F;            // the records' "not valid" float
// Decoding treats anything from this bound up as no value, so the marker is recognised without
// comparing floats for equality.
constexpr float kSmallestNoValue = 1.0e24F;
constexpr int32_t kTrailingEmptyStrings = 4;          // facility, city, address, cross road

enum class Texts : uint8_t {
    Fixed,               // identifier (6) and comment (40), fixed width, blank padded
    IdentifierString,    // a zero-terminated identifier only (D105, D106)
    Strings,             // identifier, comment and four empty strings (D108 .. D110)
};

// One row per record type drives both SetWaypoint and GetWaypoint, so an offset changed here
// changes writing and reading together. Only what the two share is kept here; the other fields are
// filled by the prefill functions.
struct WaypointLayout {
    GarminWaypointType type;
    Texts texts;
    int16_t identifier;      // offset
    int16_t position;
    int16_t comment;         // Fixed only; -1 none
    int16_t proximity;       // -1: the record has none
    // 0 for the string layouts, whose size depends on the length of their texts.
    int16_t size;            // written by Fixed records; decoders need at least minimumSize
    // For the string layouts this counts each string as a lone zero: D108 needs 48 + 6 = 54, D106
    // needs 24 + 2 = 26. It also guarantees that the position and proximity can be read without
    // further tests.
    int16_t minimumSize;
};

// Offsets of the record layouts Garmin publishes for its device interface.
constexpr WaypointLayout kWaypointLayouts[] = {
    {GarminWaypointType::D100, Texts::Fixed, 0, 6, 18, -1, 58, 58},
    {GarminWaypointType::D101, Texts::Fixed, 0, 6, 18, 58, 63, 63},
    {GarminWaypointType::D102, Texts::Fixed, 0, 6, 18, 58, 64, 64},
    {GarminWaypointType::D103, Texts::Fixed, 0, 6, 18, -1, 60, 60},
    {GarminWaypointType::D104, Texts::Fixed, 0, 6, 18, 58, 65, 65},
    {GarminWaypointType::D105, Texts::IdentifierString, 10, 0, -1, -1, 0, 11},
    {GarminWaypointType::D106, Texts::IdentifierString, 24, 14, -1, -1, 0, 26},
    {GarminWaypointType::D107, Texts::Fixed, 0, 6, 18, 60, 65, 65},
    {GarminWaypointType::D108, Texts::Strings, 48, 24, -1, 40, 0, 54},
    {GarminWaypointType::D109, Texts::Strings, 52, 24, -1, 40, 0, 58},
    {GarminWaypointType::D110, Texts::Strings, 62, 24, -1, 40, 0, 68},
    {GarminWaypointType::D150, Texts::Fixed, 0, 9, 75, -1, 115, 115},
    {GarminWaypointType::D151, Texts::Fixed, 0, 6, 18, 58, 124, 124},
    {GarminWaypointType::D152, Texts::Fixed, 0, 6, 18, 58, 124, 124},
    {GarminWaypointType::D154, Texts::Fixed, 0, 6, 18, 58, 126, 126},
    {GarminWaypointType::D155, Texts::Fixed, 0, 6, 18, 58, 127, 127},
    {GarminWaypointType::D400, Texts::Fixed, 0, 6, 18, 58, 62, 62},
    {GarminWaypointType::D403, Texts::Fixed, 0, 6, 18, 60, 64, 64},
    {GarminWaypointType::D450, Texts::Fixed, 2, 11, 77, 117, 121, 121},
};

// Null for a type without a row; both callers test for that before using the layout.
const WaypointLayout* FindLayout(GarminWaypointType type)
{
    for (const WaypointLayout& layout : kWaypointLayouts)
        if (layout.type == type) return &layout;
    return nullptr;
}

void WriteBlanks(uint8_t* p, int32_t count) { std::fill_n(p, count, static_cast<uint8_t>(' ')); }

// The D150 fields beside identifier, position and comment, at `base`.
void PrefillD150(uint8_t* base)
{
    // Bytes 9 to 16 from base are the position, which SetWaypoint has already written; the fields
    // here must stay clear of them.
    WriteBlanks(base + 6, 2);                 // country code
    base[8] = 4;                              // class
    WriteBlanks(base + 19, 24);               // city
    WriteBlanks(base + 43, 2);                // state
    WriteBlanks(base + 45, 30);               // facility name
}

// D151 .. D155: name, city, state, country code and class.
void PrefillD151(uint8_t* d, uint8_t waypointClass)
{
    // The gaps at 118, 119 and 122 are not text and keep the zeros from SetWaypoint's fill.
    WriteBlanks(d + 62, 30);
    WriteBlanks(d + 92, 24);
    WriteBlanks(d + 116, 2);
    WriteBlanks(d + 120, 2);
    d[123] = waypointClass;
}

// D108 .. D110: the bytes before the identifier string. Head: the four bytes
// at 0 (class or data type, colour, display, attributes).
void PrefillStrings(uint8_t* d, const std::array<uint8_t, 4>& head, float proximity)
{
    std::copy(head.begin(), head.end(), d);
    // The run ends at byte 23, just before the position at 24, which is already written when this
    // function runs.
    std::fill_n(d + 12, 12, static_cast<uint8_t>(0xFF));    // subclass: 6 zero bytes, 12 x 0xFF
    // Altitude and depth need the marker because a zero would read as a real measurement.
    WriteLE(d + 32, kGarminNoValue);                       // altitude
    WriteLE(d + 36, kGarminNoValue);                       // depth
    WriteLE(d + 40, proximity);
    WriteBlanks(d + 44, 4);                                // state, country code
}

// Runs after the data was zeroed and before the identifier and comment are written. Types without
// a case need no more than those zeros.
void PrefillFixed(uint8_t* d, GarminWaypointType type)
{
    switch (type) {
    case GarminWaypointType::D150: PrefillD150(d); break;
    // D450 is the D150 record moved by 2 bytes: its position is at 2 + 9 = 11 and its comment at 2
    // + 75 = 77. The first two bytes stay zero.
    case GarminWaypointType::D450: PrefillD150(d + 2); break;
    case GarminWaypointType::D151: PrefillD151(d, 2); break;
    case GarminWaypointType::D152:
    case GarminWaypointType::D154: PrefillD151(d, 4); break;
    case GarminWaypointType::D155:
        PrefillD151(d, 4);
        d[126] = 1;                                        // display
        break;
    default: break;
    }
}

} // namespace

// ---- waypoint encode and decode ----------------------------------------------------------------

uint8_t CGarminPacket::SetWaypoint(uint8_t id, GarminWaypointType type, const CGarminWaypoint& waypoint,
                                   bool withProximity)
{
    const WaypointLayout* layout = FindLayout(type);
    if (layout == nullptr) return Finish(id);
    // Everything not written below relies on this zero fill, including the empty strings at the
    // end of the string layouts.
    Data.fill(0);
    uint8_t* d = Data.data();
    WritePosition(d + layout->position, waypoint.position);
    switch (layout->texts) {
    case Texts::Fixed:
        PrefillFixed(d, type);
        GarminWriteFixedText(d + layout->identifier, kIdentifierWidth, waypoint.identifier);
        GarminWriteFixedText(d + layout->comment, kCommentWidth, waypoint.comment);
        // Without a proximity the field keeps its zero here, while the string layouts receive the
        // 1.0e25 marker instead. GetWaypoint reads both as 0.
        if (withProximity && layout->proximity >= 0) WriteLE(d + layout->proximity, waypoint.proximityDistance);
        Size = static_cast<uint8_t>(layout->size);
        break;
    case Texts::IdentifierString: {
        // D106 ends with an empty link identifier.
        const int32_t after = type == GarminWaypointType::D106 ? 1 : 0;
        // The limit reserves the identifier's own zero and, for D106, the one after it, so a long
        // identifier is cut and Size still fits. In D105, "HOME" at offset 10 ends at 15.
        const int32_t end = GarminWriteString(d, layout->identifier, kGarminMaxData - 1 - after, waypoint.identifier);
        Size = static_cast<uint8_t>(end + after);
        break;
    }
    case Texts::Strings: {
        static constexpr std::array<uint8_t, 4> kHeads[] = {{0, 0xFF, 0, 0x60}, {1, 0, 0x1F, 0x70}, {1, 0, 0, 0x80}};
        // Indexes the heads by distance from D108, so D108, D109 and D110 must have consecutive
        // enum values, and a new type with Texts::Strings needs its own head.
        const auto which = static_cast<std::size_t>(static_cast<int32_t>(type) - static_cast<int32_t>(GarminWaypointType::D108));
        PrefillStrings(d, kHeads[which], withProximity ? waypoint.proximityDistance : kGarminNoValue);
        if (type != GarminWaypointType::D108) WriteLE(d + 48, 0xFFFFFFFFU);    // arrival time unknown
        if (type == GarminWaypointType::D110) {
            WriteLE(d + 52, kGarminNoValue);                                // temperature
            WriteLE(d + 56, 0xFFFFFFFFU);                                   // time
        }
        // Room for the comment's zero and the four empty strings after it.
        constexpr int32_t kAfterIdentifier = 1 + kTrailingEmptyStrings;
        // A very long identifier may use up the space for the comment, but at is then exactly the
        // comment's limit, so GarminWriteString's precondition still holds and an empty comment is
        // written.
        int32_t at = GarminWriteString(d, layout->identifier, kGarminMaxData - 1 - kAfterIdentifier, waypoint.identifier);
        at = GarminWriteString(d, at, kGarminMaxData - 1 - kTrailingEmptyStrings, waypoint.comment);
        // The four strings need no writing, only counting, as their zeros are already there. In
        // D108, "HOME" at 48 ends at 53, "pier" ends at 58, and Size is 62.
        Size = static_cast<uint8_t>(at + kTrailingEmptyStrings);
        break;
    }
    }
    return Finish(id);
}

// Reverses SetWaypoint for the identifier, comment, position and, on request, proximity; other
// record fields are not reported. A record that is too short or has a latitude out of range gives
// false and a default waypoint.
bool CGarminPacket::GetWaypoint(GarminWaypointType type, CGarminWaypoint& waypoint, bool takeProximity) const
{
    waypoint = {};
    const WaypointLayout* layout = FindLayout(type);
    if (layout == nullptr || Size < layout->minimumSize) return false;
    const uint8_t* d = Data.data();
    if (!ReadPosition(d + layout->position, waypoint.position)) {
        waypoint.position = {};
        return false;
    }
    bool last = false;
    switch (layout->texts) {
    case Texts::Fixed:
        waypoint.identifier = GarminReadFixedText(d + layout->identifier, kIdentifierWidth);
        waypoint.comment = GarminReadFixedText(d + layout->comment, kCommentWidth);
        break;
    case Texts::IdentifierString: waypoint.identifier = GetString(layout->identifier, last); break;
    case Texts::Strings: {
        waypoint.identifier = GetString(layout->identifier, last);
        // A record that ends with the identifier has no comment; it stays empty and the waypoint
        // is still valid.
        if (last) break;
        // The comment follows the identifier's zero; the raw length counts
        // any blanks that trimming removed.
        int32_t end = layout->identifier;
        while (end < Size && d[end] != 0) ++end;
        waypoint.comment = GetString(end + 1, last);
        break;
    }
    }
    // Skipping this leaves the default proximity from the reset above. A NaN fails the comparison
    // with 0 and is dropped in the same way.
    if (takeProximity && layout->proximity >= 0) {
        const float distance = ReadLE<float>(d + layout->proximity);
        // Negative (-1: none) and the "not valid" marker 1.0e25 give 0.
        if (distance >= 0.0F && distance < kSmallestNoValue) waypoint.proximityDistance = distance;
    }
    return true;
}
