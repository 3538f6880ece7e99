// Sections: sending; the connect; received packets; receiving from the
// unit; sending to the unit.
#include "QvLibC/NavMsg/Garmin/QvGarminTransfer.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/Garmin/QvGarminPacket.h"
#include "QvLibC/NavMsg/Garmin/QvGarminProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"

#include <algorithm>

namespace {

// Runs the connect, the downloads and the uploads of a Garmin unit as one state machine over link
// packets. Requests and upload records set m_state and the timer before they go out; HandlePacket
// passes an awaited acknowledgement to OnAck and other application packets to the handler for
// their id, which checks the state and moves it on. A download requests the wanted categories in
// turn, each completion packet leading to the next request. An upload sends one packet per step,
// paced by acknowledgements on serial ports and by the timer elsewhere. Finish may destroy the
// transfer, so no member may be used after it.
constexpr int32_t kAnswerMs = 2000;
// How long to wait for the protocol array after the product data. Running out is no error:
// HandleTimeout then takes the capabilities from the product id.
constexpr int32_t kProtocolArrayMs = 1000;
// Ports other than serial bring no acknowledgement to wait for, so the expiry of this short timer
// sends the next upload packet.
constexpr int32_t kUsbPaceMs = 1;
// The abort ends the transfer at the next timer message; a window timer of
// 0 ms would never run, so the shortest period stands in for it.
constexpr int32_t kAbortMs = 1;
// A negative distance marks a downloaded waypoint that has no proximity alarm; ToGarminWaypoint
// turns negative values into 0 on the way out.
constexpr float kNoProximity = -1.0F;
constexpr double kRoutePointRadius = 50.0;

constexpr uint8_t kPidStartSession = 5;
constexpr uint8_t kPidSessionStarted = 6;
constexpr uint32_t kUsbProtocolLayer = 0;

// The numeric order matters: OnAck, OnRouteHeader, OnTransferComplete and SendNextRouteItem test
// ranges of states, for example 16 to 26 for everything sent in an upload. A new state has to be
// placed with those ranges in mind.
enum State : int32_t {
    kIdle = 0, kSessionRequested = 1, kProductRequested = 2, kProductReceived = 3,
    kWaypointsRequested = 4, kWaypointsArriving = 5, kProximityRequested = 6, kProximityArriving = 7,
    kRoutesRequested = 8, kRouteCountReceived = 9, kRouteItemReceived = 10, kRouteLinkExpected = 11,
    kTracksRequested = 12, kTrackCountReceived = 13, kTrackItemReceived = 14,
    kWaypointRecordsSent = 16, kWaypointSent = 17, kWaypointCompleteSent = 18,
    kProximityRecordsSent = 19, kProximitySent = 20, kProximityCompleteSent = 21,
    kRouteRecordsSent = 22, kRouteHeaderSent = 23, kRouteWaypointSent = 24, kRouteLinkSent = 25,
    kRouteCompleteSent = 26,
};

// Upload phases of the transfer base.
constexpr int32_t kPhaseWaypointsDone = 2;
constexpr int32_t kPhaseProximityDone = 4;
constexpr int32_t kPhaseRoutesDone = 6;

// Reads a little-endian word: bytes 0x34, 0x12 give 0x1234. It does not look at packet.Size, so
// callers check first that the data reaches offset + 1.
uint16_t U16At(const CGarminPacket& packet, int32_t offset)
{
    return static_cast<uint16_t>(packet.Data[static_cast<std::size_t>(offset)] |
                                 packet.Data[static_cast<std::size_t>(offset + 1)] << 8);
}

CGarminWaypoint ToGarminWaypoint(const INavMsgWaypoint& waypoint)
{
    CGarminWaypoint record;
    record.identifier = waypoint.Name();
    record.comment = waypoint.GetSubName();
    record.position = {waypoint.Latitude(), waypoint.Longitude()};
    record.proximityDistance = std::max(waypoint.GetProximityDistance(), 0.0F);
    return record;
}

} // namespace

CGarminTransfer::CGarminTransfer(CNavMsgDevice* device, CGarminProtocol* protocol)
    : CNavMsgTransfer(device), m_protocol(protocol), m_portClass(protocol != nullptr ? protocol->PortClass() : 0)
{
}

// HandlePacket holds its own reference to this flag, so it can still read it after a handler has
// ended the transfer and this object is gone.
CGarminTransfer::~CGarminTransfer() { *m_alive = false; }

// ---- sending ---------------------------------------------------------------------------------

void CGarminTransfer::SendPacketAwaiting(const CGarminPacket& packet, int32_t state, int32_t periodMs)
{
    // State, awaited id and timer are in place before the packet leaves, so the answer meets the
    // right state however soon it comes.
    m_state = state;
    m_awaitedId = packet.Id;
    // Without a serial port nothing is awaited, and HandlePacket hands the data packets straight
    // to their handlers.
    m_awaitingAck = m_portClass == kNavMsgPortClassSerial;
    RestartTimer(periodMs);
    m_protocol->SendPacket(packet);
}

// Sends one upload packet and counts it as a step, whether it is a record count, a header, a
// record, a link or a completion; InitUploadProgress reckons the total the same way. Returns false
// when the progress report asked to cancel.
bool CGarminTransfer::SendUploadPacket(const CGarminPacket& packet, int32_t state)
{
    SendPacketAwaiting(packet, state, m_portClass == kNavMsgPortClassSerial ? kAnswerMs : kUsbPaceMs);
    ++Progress.StepsDone;
    ++Progress.ItemsDone;
    bool cancelled = false;
    ReportProgress(cancelled);
    return !cancelled;
}

// Goes out ahead of the product request on serial ports. No answer is expected, so the state stays
// idle and no timer is started.
void CGarminTransfer::SendNullPacket()
{
    CGarminPacket packet;
    packet.SetU16(0, 0);
    m_state = kIdle;
    m_awaitingAck = false;
    m_protocol->SendPacket(packet);
}

void CGarminTransfer::SendProductRequest()
{
    CGarminPacket packet;
    packet.Id = kGarminPidProductRequest;
    // The id is set by hand here, so the checksum has to be brought up to date before sending.
    packet.UpdateChecksum();
    SendPacketAwaiting(packet, kProductRequested, kAnswerMs);
}

void CGarminTransfer::StartSession()
{
    CGarminPacket packet;
    packet.PacketType = kUsbProtocolLayer;
    packet.Id = kPidStartSession;
    packet.UpdateChecksum();
    // Until OnSessionStarted sets this again, HandlePacket drops every application packet on a
    // port that is not serial.
    m_sessionStarted = false;
    m_state = kSessionRequested;
    m_awaitingAck = false;
    RestartTimer(kAnswerMs);
    m_protocol->SendPacket(packet);
}

void CGarminTransfer::SendAbort()
{
    CGarminPacket packet;
    packet.SetU16(m_protocol->LinkIds().CommandData, m_protocol->CommandIds().AbortTransfer);
    // In the idle state the handlers for product data, records, waypoints, routes, tracks and
    // completion ignore whatever the unit still sends.
    m_state = kIdle;
    m_awaitingAck = false;
    m_awaitedId = 0;
    RestartTimer(kAbortMs);
    m_protocol->SendPacket(packet);
}

// The acknowledged id travels as the data of the packet, which is where OnAck looks for it in the
// other direction. State and timer are left alone.
void CGarminTransfer::SendAck(uint8_t id)
{
    CGarminPacket packet;
    packet.SetU16(kGarminPidAck, id);
    m_protocol->SendPacket(packet);
}

void CGarminTransfer::SendNak(uint8_t id)
{
    CGarminPacket packet;
    packet.SetU16(kGarminPidNak, id);
    m_protocol->SendPacket(packet);
}

// HandlePacket clears the flag for each packet it dispatches and calls this afterwards. A handler
// about to call Finish calls it earlier itself, since the object may be gone later; the flag keeps
// the second call from sending another acknowledgement.
void CGarminTransfer::AcknowledgeOnce(uint8_t id)
{
    if (m_acknowledged || m_portClass != kNavMsgPortClassSerial) return;
    m_acknowledged = true;
    SendAck(id);
}

// ---- the connect -------------------------------------------------------------------------------

void CGarminTransfer::ConnectToDevice(bool& done)
{
    // The connect only starts here; its result comes later through Finish, from a received packet
    // or from the timer.
    done = false;
    if (m_portClass != kNavMsgPortClassSerial) {
        StartSession();
        return;
    }
    SendNullPacket();
    SendProductRequest();
}

void CGarminTransfer::OnSessionStarted(const CGarminPacket& packet)
{
    // The unit id takes four data bytes, low word first: 78 56 34 12 in hex gives the words 0x5678
    // and 0x1234, hence 0x12345678.
    if (packet.Id != kPidSessionStarted || m_state != kSessionRequested || packet.Size < 4) return;
    m_unitId = static_cast<uint32_t>(U16At(packet, 0)) | static_cast<uint32_t>(U16At(packet, 2)) << 16;
    m_sessionStarted = true;
    // The session was only the first stage, so the work that asked for it goes on here: the
    // product request of a connect or the first category of a download.
    if (Kind == kNavMsgTransferConnect) SendProductRequest();
    else if (Kind == kNavMsgTransferDownload) Request(FirstWanted(Category::None));
}

void CGarminTransfer::OnProductData(const CGarminPacket& packet)
{
    if (m_state != kProductRequested) return;
    CGarminProductData product;
    if (!packet.GetProductData(product, ProductTexts)) {
        // The acknowledgement must precede Finish, after which this object may no longer exist.
        AcknowledgeOnce(packet.Id);
        Finish(ErrNavInvalidData);
        return;
    }
    ProductId = product.productId;
    SoftwareVersion = product.softwareVersion;
    // The protocol array is taken only in this state. The new timer bounds the wait for it, as a
    // unit may never send one.
    m_state = kProductReceived;
    m_awaitingAck = false;
    RestartTimer(kProtocolArrayMs);
}

// The best end of a connect: the unit itself has listed its protocols, so the table by product id
// is not needed. The capabilities are copied out and the acknowledgement sent before Finish, which
// has to come last.
void CGarminTransfer::OnProtocolArray(const CGarminPacket& packet)
{
    m_protocol->ParseProtocolArray(packet);        // sends the stop-PVT command
    m_protocol->GetCapabilities(CapabilityMask, TextRule2, TextRule3, TextRule1, CountLimits);
    SendAbort();
    AcknowledgeOnce(packet.Id);
    Finish(ErrNone);
}

void CGarminTransfer::OnAck(const CGarminPacket& packet)
{
    if (packet.Size < 1 || packet.Data[0] != m_awaitedId) return;   // keeps waiting
    switch (m_state) {
    case kProductRequested:
        // The product data is still to come, so the state stays and the wait starts afresh.
        m_awaitingAck = false;
        RestartTimer(kAnswerMs);
        return;
    case kWaypointsRequested:
    case kProximityRequested:
    case kRoutesRequested:
    case kTracksRequested:
        // The unit has accepted the request. From now on HandlePacket lets data packets through,
        // and the timer covers the wait for the first of them.
        m_awaitingAck = false;
        m_awaitedId = 0;
        RestartTimer(kAnswerMs);
        return;
    default:
        // In an upload the acknowledgement of one packet is the signal to send the next.
        if (m_state >= kWaypointRecordsSent && m_state <= kRouteCompleteSent) Step();
        return;
    }
}

// An expired timer means one of three things: the pace of an upload on a port without
// acknowledgements, a unit that sent product data but no protocol array, or a true end. In the
// last case m_aborted tells a cancelled transfer from a silent unit.
void CGarminTransfer::HandleTimeout(bool& handled)
{
    handled = true;
    if (m_portClass != kNavMsgPortClassSerial && Phase() != 0) {
        Step();
    } else if (m_state == kProductReceived) {
        m_protocol->SetCapabilitiesByProduct(ProductId, SoftwareVersion);
        m_protocol->GetCapabilities(CapabilityMask, TextRule2, TextRule3, TextRule1, CountLimits);
        Finish(ErrNone);
    } else {
        Finish(m_aborted ? ErrCancelled : ErrTimeout);
    }
}

void CGarminTransfer::AbortTransfer()
{
    // Set before the abort goes out, so that the short timer started by SendAbort reports
    // ErrCancelled and not ErrTimeout.
    m_aborted = true;
    SendAbort();
}

// ---- received packets ------------------------------------------------------------------------------

bool CGarminTransfer::HandlePacket(const CGarminPacket& packet)
{
    // Session packets are sorted out first, because they arrive before m_sessionStarted is set and
    // would be dropped by the check below.
    if (packet.PacketType == kUsbProtocolLayer) {
        OnSessionStarted(packet);
        return true;
    }
    const bool serial = m_portClass == kNavMsgPortClassSerial;
    if (!serial && !m_sessionStarted) return true;
    if (serial && packet.Ready == 0) {
        // A damaged packet is refused by its id. Damaged acknowledgements and refusals get no
        // reply; the running timer covers their loss.
        if (packet.Id != kGarminPidAck && packet.Id != kGarminPidNak) SendNak(packet.Id);
        return true;
    }
    // While an acknowledgement is due only ACK and NAK are taken. Anything else is returned as not
    // handled and gets no acknowledgement here.
    if (m_awaitingAck) {
        if (packet.Id == kGarminPidAck) OnAck(packet);
        else if (packet.Id == kGarminPidNak) Finish(ErrNavDataRejected);
        else return false;
        return true;
    }
    // The handling may end the transfer; the packet is acknowledged once,
    // before the end where the handling ends it.
    const std::shared_ptr<bool> alive = m_alive;
    m_acknowledged = false;
    DispatchApplicationPacket(packet);
    // Read through the local shared pointer, because m_alive itself may have gone with the object.
    if (*alive) AcknowledgeOnce(packet.Id);
    return true;
}

// The same id means different things under the two link protocols: 27 is a record count under L001
// but a waypoint under L002, and 35 is the reverse. Where both are reported, L001 wins. Ids that
// do not fit fall through without effect and are still acknowledged by HandlePacket.
void CGarminTransfer::DispatchApplicationPacket(const CGarminPacket& packet)
{
    const bool l001 = m_protocol->HasL001();
    const bool l002 = m_protocol->HasL002();
    switch (packet.Id) {
    case 12: if (l001 || l002) OnTransferComplete(packet); return;
    case 19:
    case 30: if (l001) OnWaypoint(packet); return;
    case 27:
        if (l001) OnRecords(packet);
        else if (l002) OnWaypoint(packet);
        return;
    case 29: if (l001) OnRouteHeader(packet); return;
    case 37: if (l002) OnRouteHeader(packet); return;
    case 34: if (l001) OnTrackPoint(packet); return;
    case 35:
        if (l001) OnWaypoint(packet);
        else if (l002) OnRecords(packet);
        return;
    case 39:
    case 43: if (l002) OnWaypoint(packet); return;
    case 98: if (l001 && m_state == kRouteLinkExpected) OnRouteLink(); return;
    case 99: if (l001) OnTrackHeader(packet); return;
    case kGarminPidProtocolArray: if (m_state == kProductReceived) OnProtocolArray(packet); return;
    case kGarminPidProductData: OnProductData(packet); return;
    default: return;
    }
}

// ---- receiving from the unit ----------------------------------------------------------------------

CGarminTransfer::Category CGarminTransfer::FirstWanted(Category after) const
{
    struct Row {
        Category category;
        uint32_t bit;
    };
    // The row order is the order of the requests, not that of the bits. With WantedCategories 10
    // (8 + 2), None gives Waypoints, Waypoints gives Routes, and Routes gives None, which ends the
    // download.
    static constexpr Row kOrder[] = {
        {Category::Proximity, 1}, {Category::Waypoints, 8}, {Category::Routes, 2}, {Category::Tracks, 4}};
    bool passed = after == Category::None;
    for (const Row& row : kOrder) {
        if (passed && (WantedCategories & row.bit) != 0) return row.category;
        // Marked after the test above, so the category just finished is not returned again.
        if (row.category == after) passed = true;
    }
    return Category::None;
}

void CGarminTransfer::StartDownload()
{
    if (m_portClass != kNavMsgPortClassSerial) {
        // The first request has to wait for the session; OnSessionStarted sends it.
        StartSession();
        return;
    }
    Request(FirstWanted(Category::None));
}

void CGarminTransfer::Request(Category category)
{
    struct Row {
        // A pointer to member, because the command values come from the command table of the
        // connected unit.
        uint16_t CGarminCommandIds::*command;
        int32_t state;
        int32_t progressClass;
    };
    // Indexed by the value of Category, so the rows must keep the order of that enum. None has no
    // row and is dealt with before the lookup.
    static constexpr Row kRows[] = {
        {&CGarminCommandIds::TransferProximityWaypoints, kProximityRequested, 1},
        {&CGarminCommandIds::TransferWaypoints, kWaypointsRequested, 2},
        {&CGarminCommandIds::TransferRoutes, kRoutesRequested, 3},
        {&CGarminCommandIds::TransferTrackLog, kTracksRequested, 4},
    };
    if (category == Category::None) {
        Finish(ErrNone);
        return;
    }
    const Row& row = kRows[static_cast<int32_t>(category)];
    CGarminPacket packet;
    packet.SetU16(m_protocol->LinkIds().CommandData, m_protocol->CommandIds().*(row.command));
    Progress.ProgressClass = row.progressClass;
    // Counts start again for each category; the total stays 0 until OnRecords learns it from the
    // unit.
    Progress.ItemsDone = Progress.ItemsTotal = 0;
    Progress.StepsDone = Progress.StepsTotal = 0;
    SendPacketAwaiting(packet, row.state, kAnswerMs);
    bool cancelled = false;
    ReportProgress(cancelled);
}

void CGarminTransfer::CountReceivedItem()
{
    // Each item restarts the timer, so the limit applies to the gap between items and not to the
    // length of the download.
    RestartTimer(kAnswerMs);
    ++Progress.ItemsDone;
    ++Progress.StepsDone;
    bool cancelled = false;
    ReportProgress(cancelled);
}

// The name given to downloaded routes and tracks: the first product text if the unit sent one,
// otherwise the device name, or empty without a device.
CStr CGarminTransfer::SourceName() const
{
    const CNavMsgDevice* device = Device();
    if (device == nullptr) return CStr();
    if (device->ProductTexts().Count() > 0) return device->ProductTexts().String(0).Trimmed();
    return device->Name().Trimmed();
}

// The record count opens a category: it moves the state from requested to arriving, without which
// the item handlers would ignore what follows. A count in other states changes nothing but the
// progress totals, or is dropped.
void CGarminTransfer::OnRecords(const CGarminPacket& packet)
{
    if (packet.Size < 2) return;
    const auto count = static_cast<int16_t>(U16At(packet, 0));
    const int32_t track = m_protocol->Supported().Track;
    int32_t next = m_state;
    switch (m_state) {
    case kWaypointsRequested: next = kWaypointsArriving; break;
    case kProximityRequested: next = kProximityArriving; break;
    case kRoutesRequested: next = kRouteCountReceived; break;
    case kTracksRequested:
        // Track protocol 1 may send points at once, while 2 and 3 must send a track header first.
        // With other values the state stays and the points are ignored.
        next = track == 1 ? kTrackItemReceived : (track == 2 || track == 3) ? kTrackCountReceived : m_state;
        break;
    default: return;
    }
    if (next != m_state) {
        m_state = next;
        m_awaitingAck = false;
        m_awaitedId = 0;
    }
    Progress.ItemsTotal = Progress.StepsTotal = count;
    bool cancelled = false;
    ReportProgress(cancelled);
}

// The state, not the packet id, decides which record layout is read and where the waypoint goes.
// An unreadable record is skipped without being counted.
void CGarminTransfer::OnWaypoint(const CGarminPacket& packet)
{
    const CGarminSupportedProtocols& s = m_protocol->Supported();
    int32_t type = 0;
    switch (m_state) {
    case kWaypointsArriving: type = s.WaypointType; break;
    case kProximityArriving: type = s.ProximityType; break;
    case kRouteItemReceived: type = s.RouteWaypointType; break;
    default: return;
    }
    const bool proximity = m_state == kProximityArriving;
    CGarminWaypoint record;
    if (Database == nullptr || !packet.GetWaypoint(static_cast<GarminWaypointType>(type), record, proximity)) return;
    if (m_state == kRouteItemReceived && CurrentRoute == nullptr) return;    // no header came first
    INavMsgWaypoint* waypoint =
        CreateWaypoint(record.identifier, record.comment, record.position.latitude, record.position.longitude,
                       proximity ? record.proximityDistance : kNoProximity);
    if (m_state == kRouteItemReceived) {
        AddRoutePoint(*waypoint, kRoutePointRadius);
        // Under route protocol 2 a link stands between two waypoints, so the next waypoint is
        // taken only after OnRouteLink has set the state back.
        if (s.Route == 2) m_state = kRouteLinkExpected;
    }
    CountReceivedItem();
}

void CGarminTransfer::OnRouteHeader(const CGarminPacket& packet)
{
    // A header is also accepted while a link is expected, since the last waypoint of a route has
    // no link after it and the next route may follow directly.
    if (m_state < kRouteCountReceived || m_state > kRouteLinkExpected || Database == nullptr) return;
    int32_t number = 0;
    bool hasNumber = false;
    CStr text;
    bool hasText = false;
    if (!packet.GetRouteHeader(m_protocol->Supported().RouteHeaderType, number, hasNumber, text, hasText)) return;
    CreateRoute(number, hasNumber, text, hasText, SourceName());
    m_state = kRouteItemReceived;
    CountReceivedItem();
}

// The content of the link is not used; it only opens the way for the next waypoint.
void CGarminTransfer::OnRouteLink()
{
    m_state = kRouteItemReceived;
    CountReceivedItem();
}

void CGarminTransfer::OnTrackHeader(const CGarminPacket& packet)
{
    // The item state is allowed as well, because a header there starts the next track of the same
    // download.
    if ((m_state != kTrackCountReceived && m_state != kTrackItemReceived) || TrackList == nullptr) return;
    int32_t index = 0;
    bool hasIndex = false;
    CStr name;
    bool hasName = false;
    if (!packet.GetTrackHeader(m_protocol->Supported().TrackHeaderType, index, hasIndex, name, hasName)) return;
    CreateTrack(index, hasIndex, name, hasName, SourceName());
    m_state = kTrackItemReceived;
    CountReceivedItem();
}

void CGarminTransfer::OnTrackPoint(const CGarminPacket& packet)
{
    if (m_state != kTrackItemReceived || TrackList == nullptr) return;
    CGeoPos position;
    DateTime time = 0.0;
    bool newTrack = false;
    bool valid = false;
    if (!packet.GetTrackPoint(m_protocol->Supported().TrackPointType, position, time, newTrack, valid)) return;
    // Under A300 a flagged point starts a track, and so does the first point
    // of a unit that does not flag it.
    if ((m_protocol->Supported().Track == 1 && newTrack) || CurrentTrack == nullptr)
        CreateTrack(0, false, CStr(), false, SourceName());
    // A point without a valid position is not stored but still counts, as the unit included it in
    // its record count.
    if (valid) AddTrackPoint({time, position.latitude, position.longitude});
    CountReceivedItem();
}

// Ends a category only if the command fits the state, so a late completion of another category is
// ignored. The requested states count too: a unit may complete without having sent a record count.
void CGarminTransfer::OnTransferComplete(const CGarminPacket& packet)
{
    if (packet.Size < 2) return;
    const uint16_t command = U16At(packet, 0);
    const CGarminCommandIds& ids = m_protocol->CommandIds();
    Category done = Category::None;
    if (command == ids.TransferWaypoints && (m_state == kWaypointsRequested || m_state == kWaypointsArriving)) {
        done = Category::Waypoints;
    } else if (command == ids.TransferProximityWaypoints &&
               (m_state == kProximityRequested || m_state == kProximityArriving)) {
        done = Category::Proximity;
    } else if (command == ids.TransferRoutes && m_state >= kRoutesRequested && m_state <= kRouteLinkExpected) {
        if (Database != nullptr) EndRoute();
        done = Category::Routes;
    } else if (command == ids.TransferTrackLog && m_state >= kTracksRequested && m_state <= kTrackItemReceived) {
        EndTrack();
        done = Category::Tracks;
    } else {
        return;
    }
    const Category next = FirstWanted(done);
    // With nothing left, Request calls Finish, so the acknowledgement has to go first. Otherwise
    // HandlePacket sends it once Request has returned.
    if (next == Category::None) AcknowledgeOnce(packet.Id);
    Request(next);
}

// ---- sending to the unit -----------------------------------------------------------------------------

void CGarminTransfer::InitUploadProgress()
{
    const int32_t waypoints = static_cast<int32_t>(WaypointsToSend.size());
    const int32_t proximity = static_cast<int32_t>(ProximityWaypointsToSend.size());
    const int32_t routeProtocol = m_protocol->Supported().Route;
    int32_t routePackets = 0;
    const int32_t routes = Database != nullptr ? Database->RouteCount() : 0;
    for (int32_t i = 0; i < routes; ++i) {
        const int32_t points = Database->Route(i)->PointCount();
        // Packets of one route including its record count. For 3 points protocol 2 needs 7 (count,
        // header, 3 waypoints, 2 links) and the other 5.
        routePackets += routeProtocol == 2 ? 2 * points + 1 : points + 2;
    }
    // One completion packet closes all the routes together.
    if (routes > 0) ++routePackets;
    WaypointTotal = waypoints;
    ProximityWaypointTotal = proximity;
    RouteTotal = routes;
    // Each waypoint category adds a count and a completion packet to its records, so 5 waypoints
    // make 7 steps; an empty category adds none.
    Progress.StepsTotal = (waypoints > 0 ? waypoints + 2 : 0) + (proximity > 0 ? proximity + 2 : 0) + routePackets;
    Progress.StepsDone = 0;
    Progress.ItemsDone = 0;
}

// What sets the two waypoint categories apart.
struct CGarminTransfer::WaypointUpload {
    // Refers to the list held by the transfer, so this value is meant to live for one call only.
    const std::vector<INavMsgWaypoint*>& waypoints;
    uint8_t dataId;                     // link packet id of a record
    int32_t dataType;                   // D-type code of a record
    bool withProximity;                 // records carry the proximity distance
    int32_t countSent;                  // states after each kind of packet
    int32_t recordSent;
    int32_t completeSent;
    int32_t donePhase;
    uint16_t completeCommand;
};

// Sends one packet per call, chosen from RoutePointIndex and the state. For two waypoints the
// calls send the count 2, record 0, record 1 and the completion. At position 0 the state tells
// whether the count has gone out already. RoutePointIndex serves as the cursor here as it does for
// routes, and a negative value counts as 0.
void CGarminTransfer::SendNextWaypointOf(const WaypointUpload& upload)
{
    const CGarminLinkIds& ids = m_protocol->LinkIds();
    const int32_t position = std::max(RoutePointIndex, 0);
    const auto count = static_cast<int32_t>(upload.waypoints.size());
    CGarminPacket packet;
    if (position == 0 && m_state != upload.countSent) {
        packet.SetU16(ids.Records, static_cast<uint16_t>(count));
        SendUploadPacket(packet, upload.countSent);
    } else if (position < count) {
        RoutePointIndex = position + 1;
        packet.SetWaypoint(upload.dataId, static_cast<GarminWaypointType>(upload.dataType),
                           ToGarminWaypoint(*upload.waypoints[static_cast<std::size_t>(position)]),
                           upload.withProximity);
        SendUploadPacket(packet, upload.recordSent);
    } else {
        // The phase changes together with the completion packet, so the step that follows its
        // acknowledgement or the pace timer belongs to the next phase.
        SetPhase(upload.donePhase);
        packet.SetU16(ids.TransferComplete, upload.completeCommand);
        SendUploadPacket(packet, upload.completeSent);
    }
}

void CGarminTransfer::SendNextWaypoint()
{
    SendNextWaypointOf({WaypointsToSend, m_protocol->LinkIds().WaypointData, m_protocol->Supported().WaypointType,
                        false, kWaypointRecordsSent, kWaypointSent, kWaypointCompleteSent, kPhaseWaypointsDone,
                        m_protocol->CommandIds().TransferWaypoints});
}

void CGarminTransfer::SendNextProximityWaypoint()
{
    SendNextWaypointOf({ProximityWaypointsToSend, m_protocol->LinkIds().ProximityWaypointData,
                        m_protocol->Supported().ProximityType, true, kProximityRecordsSent, kProximitySent,
                        kProximityCompleteSent, kPhaseProximityDone,
                        m_protocol->CommandIds().TransferProximityWaypoints});
}

void CGarminTransfer::SendRouteRecords()
{
    const int32_t routeProtocol = m_protocol->Supported().Route;
    const int32_t points = CurrentRoute->PointCount();
    CGarminPacket packet;
    // Protocol 1 counts the header and the points, protocol 2 also the links between them: for 3
    // points 3 + 1 = 4, or 1 + 3 + 2 = 6.
    packet.SetU16(m_protocol->LinkIds().Records, static_cast<uint16_t>(routeProtocol == 1 ? points + 1 : 2 * points));
    SendUploadPacket(packet, kRouteRecordsSent);
}

void CGarminTransfer::SendNextRouteItem()
{
    if (CurrentRoute == nullptr) {                 // the base found no route
        SetPhase(kPhaseRoutesDone);
        // No packet is sent in this case, so neither an acknowledgement nor the timer would drive
        // the upload on; the next step is taken directly.
        Step();
        return;
    }
    const CGarminSupportedProtocols& s = m_protocol->Supported();
    // A unit without A200 or A201 cannot take routes: the upload ends with
    // that error here (this transfer is gone on return), what was sent before
    // stays on the unit.
    if (s.Route != 1 && s.Route != 2) {
        Finish(ErrNavProtocolUnsupported);
        return;
    }
    const CGarminLinkIds& ids = m_protocol->LinkIds();
    CGarminPacket packet;
    // A state outside the route range means that no route packet has been sent yet, so the first
    // record count is due.
    if (m_state < kRouteRecordsSent || m_state > kRouteLinkSent) {
        SendRouteRecords();
    } else if (m_state == kRouteRecordsSent) {
        // A route without an entry in RouteNumbers gets its position counted from 1. Only the low
        // byte is sent, so 257 goes out as 1.
        const bool numbered = RouteIndex >= 0 && RouteIndex < static_cast<int32_t>(RouteNumbers.size());
        const int32_t number = numbered ? RouteNumbers[static_cast<std::size_t>(RouteIndex)] : RouteIndex + 1;
        packet.SetRouteHeader(ids.RouteHeader, s.RouteHeaderType, static_cast<uint8_t>(number & 0xFF),
                              CurrentRoute->GetName());
        SendUploadPacket(packet, kRouteHeaderSent);
    } else if (RoutePointIndex < CurrentRoute->PointCount()) {
        // This test sits inside the check for remaining points, so links go between waypoints and
        // none follows the last one.
        if (s.Route == 2 && m_state == kRouteWaypointSent) {
            packet.SetRouteLink(ids.RouteLinkData, 1);
            SendUploadPacket(packet, kRouteLinkSent);
            return;
        }
        const int32_t point = std::max(RoutePointIndex, 0);
        RoutePointIndex = point + 1;
        packet.SetWaypoint(ids.RouteWaypointData, static_cast<GarminWaypointType>(s.RouteWaypointType),
                           ToGarminWaypoint(*CurrentRoute->PointWaypoint(point)), false);
        SendUploadPacket(packet, kRouteWaypointSent);
    } else if (NextRoute()) {
        // Each further route begins with its own record count, which sets the state that leads to
        // its header.
        SendRouteRecords();
    } else {
        SetPhase(kPhaseRoutesDone);
        packet.SetU16(ids.TransferComplete, m_protocol->CommandIds().TransferRoutes);
        SendUploadPacket(packet, kRouteCompleteSent);
    }
}

void CGarminTransfer::EndUpload() { Finish(ErrNone); }
