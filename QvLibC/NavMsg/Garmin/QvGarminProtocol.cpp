// Sections: construction; packets; the protocol array; the product table;
// capabilities; position data; registration.
#include "QvLibC/NavMsg/Garmin/QvGarminProtocol.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/NavMsg/Garmin/QvGarminFields.h"
#include "QvLibC/NavMsg/Garmin/QvGarminTransfer.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace {

// Waypoint data type numbers (QvGarminPacket.h).
constexpr int32_t kD100 = 1, kD101 = 2, kD102 = 3, kD103 = 4, kD105 = 6, kD106 = 7, kD108 = 9, kD109 = 10,
                  kD110 = 11, kD150 = 12, kD151 = 13, kD152 = 14, kD154 = 15, kD155 = 16, kD400 = 17, kD403 = 18,
                  kD450 = 19;

// The values fill the struct by position, so their order must follow the fields of CGarminLinkIds:
// 10 is CommandData, 35 is WaypointData and 152 is WaypointCategory. Inserting or moving a field
// there shifts every id after it without a compile error.
constexpr CGarminLinkIds kL001Ids{10, 12, 14, 17, 19, 27, 29, 30, 31, 34, 35, 51, 98, 99, 134, 149, 152};
// A 0 marks a packet that L002 has no id for. TrackData is 0 here, which fits LinkL002 clearing
// the track fields.
constexpr CGarminLinkIds kL002Ids{11, 12, 20, 24, 27, 35, 37, 39, 4, 0, 43, 0, 0, 0, 0, 0, 0};
constexpr CGarminCommandIds kA010Ids{0, 1, 2, 3, 4, 5, 6, 7, 8, 49, 50, 92, 117, 121};
// 0 in the first place is the real id of AbortTransfer, while in the later places it means that
// A011 has no such command. The value alone does not tell the two apart.
constexpr CGarminCommandIds kA011Ids{0, 4, 0, 17, 8, 20, 0, 21, 26, 0, 0, 0, 0, 0};

// ---- name capabilities

enum class NameTable { None, Ident, Comment };

// The ident table: digits and capitals as they are, small letters as
// capitals; the comment table adds the blank.
CNavMsgTextRule MakeRule(int32_t length, NameTable table)
{
    // A negative length gives MaxLength 0xFFFFFFFF and leaves Map at its defaults; GetCapabilities
    // uses that for a text that is not supported. Length 0 still fills the table.
    CNavMsgTextRule rule;
    rule.MaxLength = static_cast<uint32_t>(length);
    if (length < 0 || table == NameTable::None) return rule;
    // The first 128 places are written, each with the character to use or 0 for one the table does
    // not take. For example 'g' (103) becomes 103 - 97 + 65 = 71, 'G', and '-' becomes 0.
    for (int c = 0; c < 128; ++c) {
        uint8_t mapped = 0;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) mapped = static_cast<uint8_t>(c);
        else if (c >= 'a' && c <= 'z') mapped = static_cast<uint8_t>(c - 'a' + 'A');
        else if (c == ' ' && table == NameTable::Comment) mapped = ' ';
        rule.Map[static_cast<std::size_t>(c)] = mapped;
    }
    return rule;
}

// ---- the protocol array: D numbers of the waypoint data types

struct WaypointTypeRow {
    uint16_t number;
    int32_t type;
};
// The type cannot be computed from the D number because the numbers have gaps: D110 is 11, D150 is
// 12, and D152 is 14 while D154 is 15.
constexpr WaypointTypeRow kWaypointTypes[] = {
    {100, 1}, {101, 2}, {102, 3}, {103, 4}, {104, 5}, {105, 6}, {106, 7}, {107, 8}, {108, 9}, {109, 10},
    {110, 11}, {150, 12}, {151, 13}, {152, 14}, {154, 15}, {155, 16}, {400, 17}, {403, 18}, {450, 19},
};

// A and D numbers that set one field of the record to a value.
struct FieldRow {
    uint16_t number;
    // A pointer to member lets one table row name the field it sets, so a new A or D number needs
    // a row and no new case in ParseProtocolArray.
    int32_t CGarminSupportedProtocols::*field;
    int32_t value;
};
using S = CGarminSupportedProtocols;
constexpr FieldRow kApplicationRows[] = {
    {10, &S::CommandProtocol, 1}, {11, &S::CommandProtocol, 2}, {100, &S::Waypoint, 1}, {101, &S::Category, 1},
    {200, &S::Route, 1}, {201, &S::Route, 2}, {300, &S::Track, 1}, {301, &S::Track, 2}, {302, &S::Track, 3},
    {400, &S::Proximity, 1}, {500, &S::Almanac, 1}, {600, &S::DateTime, 1}, {650, &S::FlightBook, 1},
    {700, &S::Position, 1}, {800, &S::Pvt, 1}, {906, &S::Laps, 1},
};
// Waypoint types are absent here because one D number can describe waypoints, route points or
// proximity points. Which field it sets depends on the A entry before it, see DataSlotOf.
constexpr FieldRow kDataRows[] = {
    {120, &S::CategoryType, 1}, {200, &S::RouteHeaderType, 1}, {201, &S::RouteHeaderType, 2},
    {202, &S::RouteHeaderType, 3}, {210, &S::RouteLinkType, 1}, {300, &S::TrackPointType, 1},
    {301, &S::TrackPointType, 2}, {302, &S::TrackPointType, 3}, {310, &S::TrackHeaderType, 1},
    {311, &S::TrackHeaderType, 2}, {312, &S::TrackHeaderType, 3}, {500, &S::AlmanacType, 1},
    {501, &S::AlmanacType, 2}, {550, &S::AlmanacType, 3}, {551, &S::AlmanacType, 4}, {600, &S::DateTimeType, 1},
    {650, &S::FlightBookType, 1}, {700, &S::PositionType, 1}, {800, &S::PvtType, 1}, {906, &S::LapsType, 1},
};

// The result points into the table itself, and nullptr means the number is unknown.
template <std::size_t N>
const FieldRow* FindRow(const FieldRow (&rows)[N], uint16_t number)
{
    for (const FieldRow& row : rows)
        if (row.number == number) return &row;
    return nullptr;
}

// A entries that name the data slot the following D entries fill.
int32_t* DataSlotOf(CGarminSupportedProtocols& record, uint16_t applicationNumber)
{
    // The pointer refers into the record passed in and is valid as long as that record is.
    // Protocols without a waypoint type of their own give nullptr, and a waypoint D number after
    // them is then dropped.
    switch (applicationNumber) {
    case 100: return &record.WaypointType;
    case 200:
    case 201: return &record.RouteWaypointType;
    case 400: return &record.ProximityType;
    default: return nullptr;
    }
}

// ---- the product table

constexpr int32_t kVersion(int32_t major, int32_t hundredths) { return major << 24 | hundredths << 16; }

bool IsOneOf(uint32_t id, std::initializer_list<uint32_t> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Without proximityToo the proximity type keeps its earlier value, D400 from the defaults, so
// those callers set it themselves or call NoProximity.
void SetWaypointTypes(S& s, int32_t type, bool proximityToo)
{
    s.WaypointType = type;
    s.RouteWaypointType = type;
    if (proximityToo) s.ProximityType = type;
}
// Flag and type are cleared together so that the record stays consistent; IsCategorySupported
// needs both to be non-zero.
void NoTrack(S& s) { s.Track = 0, s.TrackPointType = 0; }
void NoProximity(S& s) { s.Proximity = 0, s.ProximityType = 0; }
void LinkL002(S& s, int32_t almanacType)
{
    // 5 is L000 (1) plus L002 (4). Bit 2 must stay clear, since SetLinkIds prefers L001 when both
    // are present.
    s.LinkSet = 5;
    s.CommandProtocol = 2;
    SetWaypointTypes(s, kD150, false);
    s.ProximityType = kD450;
    s.AlmanacType = almanacType;
    NoTrack(s);
}

} // namespace

// ---- construction ----------------------------------------------------------------------------

CGarminProtocol::CGarminProtocol(CNavMsgHost* host) : CNavMsgProtocol(host, kNavMsgProtocolGarmin)
{
    // A missing host or port gives class -1, which fails the check below, so a protocol object
    // cannot exist without a port of known framing.
    const CNavMsgPort* port = host != nullptr ? host->Port() : nullptr;
    const int32_t portClass = port != nullptr ? port->PortClass() : -1;
    if (portClass != kNavMsgPortClassSerial && portClass != kNavMsgPortClassUsb)
        throw CException("CGarminProtocol::CGarminProtocol: unsupported port class");
    m_portClass = portClass;
    auto receiver = std::make_unique<CGarminReceiver>(portClass, CGarminReceiver::DeliveryCallback::Bind<&CGarminProtocol::OnReceived>(*this));
    // The plain pointer is taken before ownership moves to the base, because the unique_ptr is
    // empty afterwards. The receiver's callback is bound to this object.
    m_receiver = receiver.get();
    SetReceiver(std::move(receiver));
    ResetCapabilities();
}

CGarminProtocol::~CGarminProtocol() = default;

std::unique_ptr<CNavMsgTransfer> CGarminProtocol::TransferCreate(CNavMsgDevice* device)
{
    auto transfer = std::make_unique<CGarminTransfer>(device, this);
    // The caller gets ownership and this pointer just observes. Creating another transfer replaces
    // it even if the earlier one is still running.
    m_currentTransfer = transfer.get();
    return transfer;
}

void CGarminProtocol::OnTransferFinished(CNavMsgTransfer* transfer, int32_t result)
{
    // The comparison keeps a newer transfer current when an older one ends after it was created.
    if (transfer == m_currentTransfer) m_currentTransfer = nullptr;
    // A transfer cancelled by its progress listener tells the unit to stop
    // sending, unless it said so already.
    const auto* garmin = dynamic_cast<const CGarminTransfer*>(transfer);
    if (result == ErrCancelled && garmin != nullptr && !garmin->AbortSent()) SendCommand(m_commandIds.AbortTransfer);
}

// ---- packets -----------------------------------------------------------------------------------

void CGarminProtocol::OnReceived(CGarminReceiver&, const CGarminPacket& packet)
{
    OnPacket(packet);
}

void CGarminProtocol::OnPacket(const CGarminPacket& packet)
{
    // The observer comes first, so it also sees packets that a transfer then keeps to itself and
    // packets whose checksum is wrong.
    ReceivedPacketObserver(&packet);
    if (!OfferToTransfers(packet)) return;
    // Id 51 stands for position data under L001 alone, hence the link check as well as the id
    // check.
    if (packet.PacketType == kGarminApplicationPacket && packet.Id == kGarminPidPvtL001 && HasL001()) DispatchPvt(packet);
}

bool CGarminProtocol::OfferToTransfers(const CGarminPacket& packet)
{
    // A transfer may finish (and leave the list) while it handles the packet.
    for (int32_t i = Transfers().Count() - 1; i >= 0; --i) {
        // Handling one packet can remove several transfers. With three in the list, if the one at
        // index 2 removes two, Count is 1, so index 1 is skipped and index 0 is still served.
        if (i >= Transfers().Count()) continue;
        auto* transfer = dynamic_cast<CGarminTransfer*>(Transfers()[i]);
        // False from a transfer ends the packet's way: earlier transfers do not get it, and
        // OnPacket does not try it as position data.
        if (transfer != nullptr && !transfer->HandlePacket(packet)) return false;
    }
    return true;
}

void CGarminProtocol::DispatchPvt(const CGarminPacket& packet)
{
    // A record whose checksum is wrong is never taken as a fix.
    if (!m_pvtActive || m_supported.PvtType == 0 || packet.Ready == 0) return;
    CGarminPvtData record;
    if (!packet.GetPvt(record)) return;
    DeliverPvtToDevice(record);
}

void CGarminProtocol::DeliverPvtToDevice(const CGarminPvtData& record)
{
    if (Host() == nullptr || Host()->Devices().empty()) return;
    // The first device alone is considered. If it is not a GPS or not open, the record is dropped
    // without trying the next device.
    auto* gps = dynamic_cast<CNavMsgGPS*>(Host()->Devices().front());
    if (gps == nullptr || gps->OpenState() != kNavMsgDeviceOpen) return;
    gps->NotifyDataReceived();
    // The device handles the record before the OnPvt callback runs, so the order of these calls
    // decides what a listener finds in the device.
    gps->HandleGarminPvt(record);
    gps->OnPvt(gps, record);
}

void CGarminProtocol::SendPacket(const CGarminPacket& packet)
{
    uint8_t frame[kGarminMaxFrameBytes];
    int32_t length = 0;
    // The port class picks the framing, and length receives the number of bytes to write from the
    // buffer.
    GarminWriteFrame(packet, frame, length, m_portClass);
    if (Host() != nullptr && Host()->Port() != nullptr) Host()->Port()->Write(frame, length);
    // The observer is told even when there is no host or port and nothing was written.
    SentPacketObserver(&packet);
}

void CGarminProtocol::SendCommand(uint16_t command)
{
    CGarminPacket packet;
    // SetLinkIds must have run first: after ResetCapabilities CommandData is 0 and the packet
    // would go out with id 0. SetU16 also sets checksum and ready flag.
    packet.SetU16(m_linkIds.CommandData, command);
    SendPacket(packet);
}

// ---- the protocol array ---------------------------------------------------------------------------

void CGarminProtocol::ResetCapabilities()
{
    // With the record cleared, IsCategorySupported answers false for every category. m_pvtActive
    // is left as it is.
    m_supported = {};
    m_linkIds = {};
    m_commandIds = {};
    m_protocolText = CStr();
}

void CGarminProtocol::AppendProtocolText(char tag, uint16_t number)
{
    char entry[16];
    // Tag, at most five digits and the closing zero take 7 bytes, so 16 are enough. 'A' with 10
    // gives "A010"; entries are joined by one blank.
    std::snprintf(entry, sizeof entry, "%c%03u", tag, static_cast<unsigned>(number));
    if (!m_protocolText.IsEmpty()) m_protocolText += " ";
    m_protocolText += entry;
}

void CGarminProtocol::ParseProtocolArray(const CGarminPacket& packet)
{
    // These are facts that receiving the array already proves: BasicSet 3 is product data (1) plus
    // protocol array (2). Other fields are not cleared, so values from an earlier unit remain
    // unless ResetCapabilities ran before.
    m_supported.Physical = 1;
    m_supported.LinkSet = 1;
    m_supported.BasicSet = 3;
    int32_t* dataSlot = nullptr;
    // Each entry is a tag byte and a 16-bit number, low byte first: 'A', 44, 1 is A300. One or two
    // bytes left over at the end are ignored. Size is at most 255, so the last read stays inside
    // Data.
    for (int32_t offset = 0; offset + 3 <= packet.Size; offset += 3) {
        const char tag = static_cast<char>(packet.Data[static_cast<std::size_t>(offset)]);
        const auto number = static_cast<uint16_t>(packet.Data[static_cast<std::size_t>(offset + 1)] |
                                                  packet.Data[static_cast<std::size_t>(offset + 2)] << 8);
        AppendProtocolText(tag, number);
        switch (tag) {
        case 'P':
            if (number == 0) m_supported.Physical = 1;
            dataSlot = nullptr;
            break;
        case 'L':
            // The link numbers are or-ed as bits, so a unit naming both L001 and L002 keeps both
            // and SetLinkIds then chooses.
            if (number == 1) m_supported.LinkSet |= 2;
            if (number == 2) m_supported.LinkSet |= 4;
            dataSlot = nullptr;
            break;
        case 'A':
            if (const FieldRow* row = FindRow(kApplicationRows, number)) {
                m_supported.*(row->field) = row->value;
                // For A201 D202 D108 D210 the slot becomes RouteWaypointType. D202 sets
                // RouteHeaderType to 3 through kDataRows, D108 puts 9 into the slot, and D210 sets
                // RouteLinkType to 1. The slot survives the D entries in between.
                dataSlot = DataSlotOf(m_supported, number);
            }
            break;
        case 'D': {
            const auto waypointType = std::find_if(std::begin(kWaypointTypes), std::end(kWaypointTypes),
                                                   [&](const WaypointTypeRow& row) { return row.number == number; });
            if (waypointType != std::end(kWaypointTypes)) {
                // A waypoint type with no slot open is skipped, as it belongs to no protocol that
                // stores one.
                if (dataSlot != nullptr) *dataSlot = waypointType->type;
            } else if (const FieldRow* row = FindRow(kDataRows, number)) {
                m_supported.*(row->field) = row->value;
            }
            break;
        }
        default: break;
        }
    }
    // The ids must be chosen before StopPvtData, which builds its packet from both tables. That
    // call also clears m_pvtActive, so position data starts switched off.
    SetLinkIds();
    SetCommandIds();
    int32_t error = ErrNone;
    StopPvtData(error);
}

void CGarminProtocol::SetLinkIds()
{
    // With neither L001 nor L002 the ids stay as they were.
    if (HasL001()) m_linkIds = kL001Ids;
    else if (HasL002()) m_linkIds = kL002Ids;
}

void CGarminProtocol::SetCommandIds()
{
    if (m_supported.CommandProtocol == 1) m_commandIds = kA010Ids;
    else if (m_supported.CommandProtocol == 2) m_commandIds = kA011Ids;
}

// ---- the product table -------------------------------------------------------------------------------

void CGarminProtocol::SetCapabilitiesByProduct(uint32_t productId, uint32_t softwareVersion)
{
    S& s = m_supported;
    // The whole record is rebuilt from a base set, which is also the result for an unknown
    // product: L000 and L001, A010, D100 waypoints, D201 route headers, D300 track points, D400
    // proximity and D500 almanac.
    s = {};
    s.Physical = 1;
    s.LinkSet = 3;
    s.BasicSet = 1;
    s.CommandProtocol = 1;
    s.Waypoint = 1;
    s.WaypointType = kD100;
    s.Route = 1;
    s.RouteHeaderType = 2;
    s.RouteWaypointType = kD100;
    s.Track = 1;
    s.TrackPointType = 1;
    s.Proximity = 1;
    s.ProximityType = kD400;
    s.Almanac = 1;
    s.AlmanacType = 1;
    // The row changes just what differs from the base set, so it must run after the defaults and
    // before the ids are chosen from LinkSet and CommandProtocol.
    ApplyProductRow(productId, softwareVersion);
    SetLinkIds();
    SetCommandIds();
}

void CGarminProtocol::ApplyProductRow(uint32_t id, uint32_t version)
{
    S& s = m_supported;
    // The cast matches the signed result of kVersion. Version 3.50 is 3 << 24 | 50 << 16 =
    // 53608448, so comparing the numbers compares major first, then hundredths.
    const auto v = static_cast<int32_t>(version);
    if (id == 7) {
        s.RouteHeaderType = 1;
        NoTrack(s);
        NoProximity(s);
    } else if (IsOneOf(id, {13, 18, 23, 24, 25, 35, 42})) {
        s.RouteHeaderType = 1;
    } else if (id == 14) {
        s.RouteHeaderType = 1;
        NoTrack(s);
    } else if (id == 15) {
        SetWaypointTypes(s, kD151, true);
        s.RouteHeaderType = 1;
        NoTrack(s);
    } else if (IsOneOf(id, {20, 33, 34, 52})) {
        LinkL002(s, 3);
    } else if (id == 22) {
        SetWaypointTypes(s, kD152, true);
        s.RouteHeaderType = 1;
    } else if (id == 29) {
        SetWaypointTypes(s, v < kVersion(4, 0) ? kD101 : kD102, true);
    } else if (IsOneOf(id, {31, 41, 47, 55, 56, 59, 61, 62, 74})) {
        NoProximity(s);
    } else if (id == 36) {
        SetWaypointTypes(s, kD152, false);
        s.RouteHeaderType = 1;
        // Below 3.00 proximity waypoints use D152; from 3.00 on the category is switched off.
        if (v < kVersion(3, 0)) s.ProximityType = kD152;
        else NoProximity(s);
    } else if (id == 39) {
        SetWaypointTypes(s, kD151, false);
        NoProximity(s);
    } else if (id == 44) {
        SetWaypointTypes(s, kD101, true);
    } else if (id == 45) {
        SetWaypointTypes(s, kD152, false);
        NoProximity(s);
    } else if (id == 48) {
        SetWaypointTypes(s, kD154, false);
        s.AlmanacType = 2;
        NoProximity(s);
    } else if (IsOneOf(id, {49, 76, 88})) {
        SetWaypointTypes(s, kD102, true);
        s.AlmanacType = 2;
    } else if (IsOneOf(id, {50, 53, 112})) {
        SetWaypointTypes(s, kD152, false);
        s.AlmanacType = 2;
        NoProximity(s);
    } else if (IsOneOf(id, {64, 98})) {
        LinkL002(s, 4);
        s.LinkSet = 5;
    } else if (id == 71) {
        SetWaypointTypes(s, kD155, false);
        s.AlmanacType = 2;
        NoProximity(s);
    } else if (id == 72) {
        SetWaypointTypes(s, 5, false);               // D104
        s.AlmanacType = 2;
        NoProximity(s);
    } else if (IsOneOf(id, {73, 97})) {
        SetWaypointTypes(s, kD103, false);
        s.AlmanacType = 2;
        NoProximity(s);
    } else if (id == 77) {
        s.AlmanacType = 2;
        // kVersion(3, 1) is 3.01, not 3.10. Version 3.20 or 3.70 gets D103 with D403 proximity,
        // 3.55 fails this test and gets D103 without proximity, and 3.00 matches neither branch
        // and keeps D100 with D400.
        if (v >= kVersion(3, 1) && (v < kVersion(3, 50) || v >= kVersion(3, 61))) {
            SetWaypointTypes(s, kD103, false);
            s.ProximityType = kD403;
        } else if (v >= kVersion(3, 50)) {
            SetWaypointTypes(s, kD103, false);
            NoProximity(s);
        }
    } else if (IsOneOf(id, {87, 95, 96, 100, 105, 106})) {
        SetWaypointTypes(s, kD103, false);
        s.ProximityType = kD403;
        s.AlmanacType = 2;
    }
}

// ---- capabilities -----------------------------------------------------------------------------------

bool CGarminProtocol::IsCategorySupported(GarminCategory category) const
{
    const S& s = m_supported;
    switch (category) {
    case GarminCategory::Waypoints: return s.Waypoint != 0 && s.WaypointType != 0;
    case GarminCategory::WaypointCategories: return s.Category != 0 && s.CategoryType != 0;
    case GarminCategory::Routes:
        // A200 needs header and waypoint types; A201 sends link records too and so also needs a
        // link type.
        if (s.Route == 1) return s.RouteHeaderType != 0 && s.RouteWaypointType != 0;
        if (s.Route == 2) return s.RouteHeaderType != 0 && s.RouteWaypointType != 0 && s.RouteLinkType != 0;
        return false;
    case GarminCategory::Tracks:
        if (s.Track == 1) return s.TrackPointType != 0;
        // A301 and A302 need a track header type besides the point type, unlike A300.
        if (s.Track == 2 || s.Track == 3) return s.TrackPointType != 0 && s.TrackHeaderType != 0;
        return false;
    case GarminCategory::Proximity: return s.Proximity != 0 && s.ProximityType != 0;
    case GarminCategory::Almanac: return s.Almanac != 0 && s.AlmanacType != 0;
    case GarminCategory::DateTime: return s.DateTime != 0 && s.DateTimeType != 0;
    case GarminCategory::FlightBook: return s.FlightBook != 0 && s.FlightBookType != 0;
    case GarminCategory::Position: return s.Position != 0 && s.PositionType != 0;
    case GarminCategory::Pvt: return s.Pvt != 0 && s.PvtType != 0;
    case GarminCategory::Laps: return s.Laps != 0 && s.LapsType != 0;
    }
    return false;
}

void CGarminProtocol::GetCapabilities(uint32_t& mask, CNavMsgTextRule& waypointName, CNavMsgTextRule& waypointComment,
                                      CNavMsgTextRule& routeName, std::array<uint32_t, 3>& routeLimits) const
{
    mask = 0;
    // A plain assignment works here because mask is still 0; the later categories must or their
    // bits in. The base set of the product table gives 0x44 | 0x11 | 0x02 | 0x88 = 0xDF.
    if (IsCategorySupported(GarminCategory::Waypoints)) mask = 0x44;
    if (IsCategorySupported(GarminCategory::Routes)) mask |= 0x11;
    if (IsCategorySupported(GarminCategory::Tracks)) mask |= 0x02;
    if (IsCategorySupported(GarminCategory::Proximity)) mask |= 0x88;
    if (IsCategorySupported(GarminCategory::Pvt)) mask |= 0x100;

    waypointName = MakeRule(-1, NameTable::None);
    waypointComment = MakeRule(-1, NameTable::None);
    if (IsCategorySupported(GarminCategory::Waypoints)) {
        const int32_t type = m_supported.WaypointType;
        // These types get a name rule while the comment keeps the unsupported rule set above.
        if (type == kD105 || type == kD106) {
            waypointName = MakeRule(0, NameTable::Ident);
        } else if (type == kD108 || type == kD109 || type == kD110) {
            waypointName = MakeRule(0, NameTable::Ident);
            waypointComment = MakeRule(0, NameTable::Comment);
        } else {
            // The other types, D100 to D104, D107 and the D150 group among them, get 6 characters
            // for the name and 40 for the comment.
            waypointName = MakeRule(6, NameTable::Ident);
            waypointComment = MakeRule(40, NameTable::Comment);
        }
    }

    routeName = MakeRule(-1, NameTable::None);
    routeLimits[0] = routeLimits[1] = 0xFFFFFFFF;
    // The third limit is not written on this path, so the caller must have given it a value.
    if (!IsCategorySupported(GarminCategory::Routes)) return;
    switch (m_supported.RouteHeaderType) {
    // D200 headers leave routeName at the unsupported rule.
    case 1: routeLimits = {0, 255, 255}; break;
    case 2:
        routeName = MakeRule(20, NameTable::Comment);
        routeLimits = {0, 255, 255};
        break;
    // Type 0 cannot arrive here, since the check above requires a header type; among the types the
    // parser and the table set, this is D202.
    default:
        routeName = MakeRule(0, NameTable::Comment);
        routeLimits = {0xFFFFFFFF, 0xFFFFFFFF, 255};
        break;
    }
}

// ---- position data --------------------------------------------------------------------------------------

void CGarminProtocol::StartPvtData(int32_t& error)
{
    // Support is not checked here; the command goes out with whatever id is set. DispatchPvt drops
    // records until the flag is true.
    SendCommand(m_commandIds.StartPvtData);
    m_pvtActive = true;
    error = ErrNone;
}

void CGarminProtocol::StopPvtData(int32_t& error)
{
    SendCommand(m_commandIds.StopPvtData);
    m_pvtActive = false;
    error = ErrNone;
}

// ---- registration -----------------------------------------------------------------------------------------

void RegisterGarminProtocol()
{
    // The lambda captures nothing, so it depends on no object's lifetime. An exception from the
    // constructor passes on to whoever asks for the protocol.
    SetNavMsgProtocolMaker(kNavMsgProtocolGarmin, [](CNavMsgHost* host) -> std::unique_ptr<CNavMsgProtocol> {
        return std::make_unique<CGarminProtocol>(host);
    });
}
