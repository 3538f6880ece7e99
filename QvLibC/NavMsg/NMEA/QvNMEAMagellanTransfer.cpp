// Sections: the product table; sending and acknowledging; the connect;
// download; upload; registration.
#include "QvLibC/NavMsg/NMEA/QvNMEAMagellanTransfer.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/Base/QvVersionText.h"
#include "QvLibC/NavMsg/NMEA/QvNMEA0183Transfer.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAMagellanMessage.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAText.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"

namespace {

// Longest wait in milliseconds for any reply: a "CSM", the "VER" answer, or the next waypoint or
// route message of a download.
constexpr int32_t kMagellanWaitMs = 5000;
// Short fields such as command words, checksums, the version and the product text are cut to this
// many characters before use. Names and comments have their own limit, kNMEAMaxFieldText.
constexpr int32_t kMagellanShortField = 15;

// Values of SubState. A "sent" step stays current while its acknowledgement is awaited, so the
// matching "CSM" finds there what to do next; the two "receiving" values are set only after the
// unit has acknowledged the request.
constexpr int32_t kMgnSentEndCommand = 1, kMgnSentHandOff = 2, kMgnSentHandOn = 3, kMgnSentNmeaOff = 4, kMgnSentNmeaOn = 5,
                  kMgnSentRouteCommand = 6, kMgnSentRouteMessage = 7, kMgnSentVersion = 8, kMgnSentWaypointCommand = 9,
                  kMgnSentWaypointMessage = 10, kMgnReceivingWaypoints = 11, kMgnReceivingRoutes = 13;

// Length limit and character set of one kind of text. A negative length makes MagellanRule ignore
// the map.
struct MagellanText {
    int32_t length;                         // -1: not supported
    NMEACharacterMap map;
};

// What TakeVersion copies into the transfer's capabilities for one product id. A product without
// routes has -1 for both route numbers and 0 for the point limit.
struct MagellanProduct {
    int32_t productId;                      // -1: every other product
    uint32_t mask;
    int32_t lowestRoute;
    int32_t highestRoute;
    int32_t routePointLimit;
    MagellanText waypointName;
    MagellanText comment;
};

constexpr MagellanText kMagellanNone{-1, NMEACharacterMap::Digits};
// FindMagellanProduct falls back to the last element by position, so the -1 row must stay last and
// new products go above it.
constexpr MagellanProduct kMagellanProducts[] = {
    {19, 0x155, 1, 99, 99, {6, NMEACharacterMap::MagellanName}, kMagellanNone},
    {24, 0x155, 1, 99, 99, {6, NMEACharacterMap::MagellanName}, kMagellanNone},
    {25, 0x155, 1, 99, 99, {6, NMEACharacterMap::MagellanName}, kMagellanNone},
    {118, 0x100, -1, -1, 0, kMagellanNone, kMagellanNone},
    {-1, 0x155, 1, 99, 99, {8, NMEACharacterMap::MagellanText}, {30, NMEACharacterMap::MagellanText}},
};

// Returns the row with this id, else the last one. Id 24 gives six-character names and no comment;
// an id that is not listed, including the 0 of an unreadable field, gives eight-character names
// and 30-character comments.
const MagellanProduct& FindMagellanProduct(int32_t productId)
{
    for (const MagellanProduct& row : kMagellanProducts)
        if (row.productId == productId) return row;
    return kMagellanProducts[std::size(kMagellanProducts) - 1];
}

// The length is tested first so that -1 never reaches MakeNMEATextRule; an unsupported text gets
// the default rule.
CNavMsgTextRule MagellanRule(const MagellanText& text)
{
    return text.length < 0 ? CNavMsgTextRule{} : MakeNMEATextRule(text.length, text.map);
}

// Gives two upper-case hexadecimal digits with the leading zero kept: 10 becomes "0A" and 79
// becomes "4F".
CStr ChecksumText(uint8_t checksum)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    return CStr(std::string_view{&kDigits[checksum >> 4], 1}) + kDigits[checksum & 0xF];
}

bool IsCommand(const CNMEAMagellanMessage& message, const char* word)
{
    return message.Type == "CMD" && CompareTextIgnoreCase(message.Fields.String(0).Left(kMagellanShortField).Text(), word) == 0;
}

// The unit's version text: "1.23", else after a three-letter tag with blanks
// for dots ("VER 1 23"), else 0.
uint32_t ReadMagellanVersion(const CStr& field)
{
    uint32_t version = 0;
    const CStr text = field.Left(kMagellanShortField).Trimmed();
    if (StrToVersion(text, version)) return version;
    // Trimming has to come before the replacement: "VER 1 23" leaves " 1 23" after the tag, and an
    // untrimmed leading blank would turn into a dot of its own.
    CStr rest = text.Mid(3, text.Length()).Trimmed();
    for (int32_t i = 0; i < rest.Length(); ++i)
        if (rest[i] == ' ') rest.Buffer()[i] = '.';
    return StrToVersion(rest, version) ? version : 0;
}

} // namespace

CNMEAMagellanTransfer::CNMEAMagellanTransfer(CNavMsgDevice* device) : CNMEATransfer(device) {}

// ---- sending and acknowledging ---------------------------------------------------------------

bool CNMEAMagellanTransfer::Send(const CNMEAMagellanMessage& message, int32_t subState, bool awaits, int32_t periodMs)
{
    CNMEAPacket packet;
    message.Build(packet);
    // The state is set before sending because a cancelled send means that this object is gone.
    // After SendSentence only the local flag may be read, and a caller that gets false must return
    // without touching a member.
    SubState = subState;
    AwaitingAcknowledgement = awaits;
    bool cancelled = false;
    // SendSentence gets the address of AwaitedChecksum, the value IsAcknowledgement later compares
    // with the unit's "CSM".
    SendSentence(packet, periodMs, NMEAChecksumMode::Normal, &AwaitedChecksum, cancelled);
    return !cancelled;
}

bool CNMEAMagellanTransfer::SendCommand(const char* word, int32_t subState, bool awaits)
{
    CNMEAMagellanMessage message;
    message.Set("CMD", {word});
    // "VERSION" is answered by a "VER" message and not by a "CSM", so it needs the 5 s limit
    // although awaits is false. Commands that expect no reply are sent with period 0.
    const bool waits = awaits || subState == kMgnSentVersion;
    return Send(message, subState, awaits, waits ? kMagellanWaitMs : 0);
}

// Echoes the checksum of the received sentence. SubState is passed through unchanged, so the
// acknowledgement does not move the transfer to another step. The send has period 0, so a caller
// that expects more data must start the timer again.
bool CNMEAMagellanTransfer::Acknowledge(const CNMEAPacket& packet)
{
    CNMEAMagellanMessage message;
    message.Set("CSM", {ChecksumText(packet.Checksum)});
    return Send(message, SubState, false, 0);
}

// True only for a "CSM" whose first field reads as a number below 256 equal to AwaitedChecksum. On
// false the callers leave the step and the timer as they are, so the wait goes on.
bool CNMEAMagellanTransfer::IsAcknowledgement(const CNMEAMagellanMessage& message) const
{
    uint32_t checksum = 0;
    const CStr text = message.Fields.String(0).Left(kMagellanShortField).Trimmed();
    return message.Type == "CSM" && !text.IsEmpty() && StrToIntTryHex(text.Text(), checksum) && checksum < 256 &&
           checksum == AwaitedChecksum;
}

// Reached from both the download and the upload when a matching "CSM" arrives in a step that has
// no follow-up there.
void CNMEAMagellanTransfer::ThrowInvalidState() const
{
    throw CException("CNMEAMagellanTransfer::HandleUploadPacket: Invalid state id=" + IntToStr(SubState));
}

// Reads the packet once and passes it on by the kind of transfer. False means the packet was not
// used: it is no "$PMGN" message, or it does not fit the current step. The handlers return true
// after a cancelled send as well, because the packet was consumed.
bool CNMEAMagellanTransfer::HandlePacket(const CNMEAPacket& packet)
{
    CNMEAMagellanMessage message;
    if (!message.Read(packet)) return false;
    switch (Kind) {
    case kNavMsgTransferConnect: return HandleConnectPacket(message);
    case kNavMsgTransferDownload: return HandleDownloadPacket(packet, message);
    case kNavMsgTransferUpload: return HandleUploadPacket(packet, message);
    default: return false;
    }
}

// ---- the connect -------------------------------------------------------------------------------

void CNMEAMagellanTransfer::ConnectToDevice(bool& done)
{
    done = false;
    // The second command goes out only if the first was not cancelled. done stays false because
    // HandleConnectPacket finishes the connect when the version arrives.
    if (SendCommand("HANDOFF", kMgnSentHandOff, false)) SendCommand("VERSION", kMgnSentVersion, false);
}

// Needs three fields: product id, version and product text. A shorter "VER" is refused before any
// member changes, whereas an unreadable id is accepted as 0 and takes the fallback row.
bool CNMEAMagellanTransfer::TakeVersion(const CNMEAMagellanMessage& message)
{
    if (message.Type != "VER" || message.Fields.Count() < 3) return false;
    ProductTexts.Add(message.Fields.String(2).Left(kMagellanShortField), nullptr);
    int32_t productId = 0;
    ProductId = message.Fields.GetInt(0, productId) ? static_cast<uint32_t>(productId) : 0;
    SoftwareVersion = ReadMagellanVersion(message.Fields.String(1));
    const MagellanProduct& row = FindMagellanProduct(static_cast<int32_t>(ProductId));
    CapabilityMask = row.mask;
    TextRule1 = CNavMsgTextRule{};
    // The limits are unsigned, so the -1 of a product without routes is stored as 0xFFFFFFFF.
    CountLimits = {static_cast<uint32_t>(row.lowestRoute), static_cast<uint32_t>(row.highestRoute),
                   static_cast<uint32_t>(row.routePointLimit)};
    TextRule2 = MagellanRule(row.waypointName);
    TextRule3 = MagellanRule(row.comment);
    RestartTimer(0);
    return true;
}

bool CNMEAMagellanTransfer::HandleConnectPacket(const CNMEAMagellanMessage& message)
{
    if (SubState != kMgnSentVersion || !TakeVersion(message)) return false;
    if (SendCommand("NMEAON", kMgnSentNmeaOn, false)) Finish(ErrNone);
    return true;
}

// ---- download -----------------------------------------------------------------------------------

void CNMEAMagellanTransfer::StartDownload()
{
    // The first two commands are sent without waiting; only "WAYPOINT" awaits a "CSM", and
    // HandleDownloadPacket carries on from there.
    if (SendCommand("NMEAOFF", kMgnSentNmeaOff, false) && SendCommand("HANDON", kMgnSentHandOn, false))
        SendCommand("WAYPOINT", kMgnSentWaypointCommand, true);
}

// Runs the download as a chain: "WAYPOINT" acknowledged, waypoints until "END", then "ROUTE" and
// its messages if routes are wanted, then "HANDOFF", whose acknowledgement leads to "NMEAON" and
// success. While an acknowledgement is awaited, every other message is refused.
bool CNMEAMagellanTransfer::HandleDownloadPacket(const CNMEAPacket& packet, const CNMEAMagellanMessage& message)
{
    bool cancelled = false;
    if (AwaitingAcknowledgement) {
        if (!IsAcknowledgement(message)) return false;
        AwaitingAcknowledgement = false;
        RestartTimer(0);
        switch (SubState) {
        case kMgnSentHandOff:
            if (SendCommand("NMEAON", kMgnSentNmeaOn, false)) Finish(ErrNone);
            return true;
        case kMgnSentRouteCommand: SubState = kMgnReceivingRoutes; break;
        case kMgnSentWaypointCommand: SubState = kMgnReceivingWaypoints; break;
        default: ThrowInvalidState();
        }
        // The request is acknowledged but no data has come yet, so a new 5 s wait starts for the
        // first waypoint or route message.
        RestartTimer(kMagellanWaitMs);
        return true;
    }
    if (SubState == kMgnReceivingWaypoints) {
        if (message.Type == "WPL") {
            if (!ReceiveWaypointMessage(message, cancelled)) return false;
            // Only a message that was taken is acknowledged; one with a bad position or no name
            // returns false above. The timer is started again after the acknowledgement because
            // that send had period 0.
            if (!cancelled && Acknowledge(packet)) {
                SubState = kMgnReceivingWaypoints;
                RestartTimer(kMagellanWaitMs);
            }
            return true;
        }
        if (!IsCommand(message, "END")) return false;
        if (Acknowledge(packet)) {
            // Bit 2 of WantedCategories asks for routes. Without it the download goes straight to
            // "HANDOFF", skipping the route steps.
            if ((WantedCategories & 2) != 0) SendCommand("ROUTE", kMgnSentRouteCommand, true);
            else SendCommand("HANDOFF", kMgnSentHandOff, true);
        }
        return true;
    }
    if (SubState == kMgnReceivingRoutes) {
        if (message.Type == "RTE") {
            if (!ReceiveRouteMessage(message, cancelled)) return false;
            if (!cancelled && Acknowledge(packet)) {
                SubState = kMgnReceivingRoutes;
                RestartTimer(kMagellanWaitMs);
            }
            return true;
        }
        if (!IsCommand(message, "END")) return false;
        SendCommand("HANDOFF", kMgnSentHandOff, true);
        return true;
    }
    return false;
}

// Latitude takes fields 0 and 1, longitude 2 and 3, the name 6 and the comment 7; fields 4 and 5
// are not read. Nothing is stored until position and name have proved usable. With cancelled set
// the result is still true, and the caller must then leave the members alone.
bool CNMEAMagellanTransfer::ReceiveWaypointMessage(const CNMEAMagellanMessage& message, bool& cancelled)
{
    cancelled = false;
    const CNMEAFields& fields = message.Fields;
    double latitude = 0.0;
    double longitude = 0.0;
    if (!fields.GetLatitude(0, latitude) || !fields.GetLongitude(2, longitude)) return false;
    const CStr name = fields.String(6).Left(kNMEAMaxFieldText);
    if (name.IsEmpty()) return false;
    ReceiveWaypoint(name, fields.String(7).Left(kNMEAMaxFieldText), latitude, longitude);
    SetPhase(1);
    ReportProgress(cancelled);
    return true;
}

bool CNMEAMagellanTransfer::ReceiveRouteMessage(const CNMEAMagellanMessage& message, bool& cancelled)
{
    cancelled = false;
    const CNMEAFields& fields = message.Fields;
    int32_t total = 0;
    int32_t number = 0;
    int32_t routeNumber = 0;
    char mode = 0;
    if (!fields.GetInt(0, total) || !fields.GetInt(1, number) || !fields.GetChar(2, mode) ||
        !fields.GetInt(3, routeNumber))
        return false;
    // Sentences must arrive without gaps or repeats: after sentence 1 of 3 the count is 1, so only
    // number 2 is accepted next. A number above the total, a mode other than "c" or a missing
    // first name is refused too.
    if (mode != 'c' || fields.IsEmpty(4) || number != ReceivedSentenceCount + 1 || number > total) return false;
    // The first sentence opens the route and fixes its number and total; the following ones must
    // repeat both, or they are refused as belonging to another route.
    if (number == 1) {
        ReceiveRoute(routeNumber, true, CStr(), false, "Magellan");
        ReceivedRouteNumber = routeNumber;
        ReceivedRouteTotal = total;
    } else if (routeNumber != ReceivedRouteNumber || total != ReceivedRouteTotal) {
        return false;
    }
    // A sentence carries one or two points, with names in fields 4 and 6. Field 6 is empty in the
    // last sentence of a route with an odd number of points. A point is only a name, so its
    // waypoint must already be known, which is why waypoints are requested before routes.
    for (const int32_t field : {4, 6}) {
        if (field == 6 && fields.IsEmpty(6)) break;
        INavMsgWaypoint* waypoint = FindWaypointByName(fields.String(field).Left(kNMEAMaxFieldText));
        if (waypoint == nullptr) return false;
        AddRoutePoint(*waypoint, kNMEAArrivalRadiusM);
    }
    if (number < total) ++ReceivedSentenceCount;
    else EndRoute();                                      // the route is whole; the count starts again
    SetPhase(5);
    ReportProgress(cancelled);
    return true;
}

// ---- upload ---------------------------------------------------------------------------------------

void CNMEAMagellanTransfer::PrepareDevice(bool& done)
{
    // Neither command awaits an acknowledgement, so the unit counts as ready once both are sent;
    // done is false if either send was cancelled.
    done = SendCommand("NMEAOFF", kMgnSentNmeaOff, false) && SendCommand("HANDON", kMgnSentHandOn, false);
}

void CNMEAMagellanTransfer::InitUploadProgress()
{
    constexpr int32_t kCommands = 4;
    const auto waypoints = static_cast<int32_t>(WaypointsToSend.size());
    Progress.StepsTotal = kCommands + waypoints;
    Progress.Waypoints = 0;
    const int32_t routes = Database != nullptr ? Database->RouteCount() : 0;
    if (routes > 0) {
        Progress.Routes = 0;
        Progress.RoutePoints = 0;
    }
    // A route costs one step per two points, rounded up, the same figure SendNextRouteItem sends
    // as its total. Ten waypoints and routes of 5 and 4 points give 4 + 10 + 3 + 2 = 19 steps.
    for (int32_t i = 0; i < routes; ++i) Progress.StepsTotal += (Database->Route(i)->PointCount() + 1) / 2;
    Progress.StepsDone = 0;
    Progress.ItemsTotal = 0;
    Progress.ItemsDone = 0;
}

void CNMEAMagellanTransfer::SendNextWaypoint()
{
    // RoutePointIndex serves here as the position in WaypointsToSend. Past the end nothing is
    // sent: the phase changes and Step goes on, which also covers an empty list.
    if (RoutePointIndex >= static_cast<int32_t>(WaypointsToSend.size())) {
        SetPhase(2);
        Step();
        return;
    }
    const INavMsgWaypoint& waypoint = *WaypointsToSend[static_cast<std::size_t>(RoutePointIndex++)];
    CStr name = NMEAFieldText(waypoint.Name().Trimmed());
    CStr comment = NMEAFieldText(waypoint.GetSubName().Trimmed());
    CNMEAMagellanMessage message;
    CNMEAPacket packet;
    // The texts are passed by address and the lambda captures them by reference, so each run
    // builds the packet from their present contents. Set lays out all nine fields first, then the
    // position fills 0 to 3; fields 4 and 5 stay empty.
    FitTexts(packet, NMEAChecksumMode::Normal, {&name, &comment}, [&](CNMEAPacket& out) {
        message.Set("WPL", {"", "", "", "", "", "", name, comment, "a"});
        message.Fields.SetLatitude(0, waypoint.Latitude(), 3, true);
        message.Fields.SetLongitude(2, waypoint.Longitude(), 3, true);
        message.Build(out);
    });
    ++Progress.Waypoints;
    SubState = kMgnSentWaypointMessage;
    AwaitingAcknowledgement = true;
    bool cancelled = false;
    SendSentence(packet, kMagellanWaitMs, NMEAChecksumMode::Normal, &AwaitedChecksum, cancelled);
}

void CNMEAMagellanTransfer::SendNextRouteItem()
{
    // NextRoute is called only when there is no current route or all its points are sent; when it
    // finds none, the route phase ends.
    if (!((CurrentRoute != nullptr && RoutePointIndex < CurrentRoute->PointCount()) || NextRoute())) {
        SetPhase(6);
        Step();
        return;
    }
    INavMsgRoute& route = *CurrentRoute;
    const int32_t points = route.PointCount();
    const int32_t count = points - RoutePointIndex >= 2 ? 2 : (points > RoutePointIndex ? 1 : 0);
    CStr names[2];
    for (int32_t i = 0; i < count; ++i) {
        const INavMsgWaypoint* waypoint = route.PointWaypoint(RoutePointIndex + i);
        // A point without a waypoint is sent with an empty name, so the points after it keep their
        // places.
        names[i] = NMEAFieldText(waypoint != nullptr ? waypoint->Name().Trimmed() : CStr());
    }
    const bool numbered = RouteIndex >= 0 && RouteIndex < static_cast<int32_t>(RouteNumbers.size());
    // Uses the number chosen for this route if there is one, else its position counted from 1.
    const int32_t routeNumber = numbered ? RouteNumbers[static_cast<std::size_t>(RouteIndex)] : RouteIndex + 1;
    const int32_t total = (points + 1) / 2;
    // Computed before RoutePointIndex moves on. Five points give a total of 3, and the indexes 0,
    // 2 and 4 give sentences 1, 2 and 3 with 2, 2 and 1 points.
    const int32_t number = (RoutePointIndex + 1) / 2 + 1;
    CNMEAMagellanMessage message;
    CNMEAPacket packet;
    FitTexts(packet, NMEAChecksumMode::Normal, {&names[0], &names[1]}, [&](CNMEAPacket& out) {
        message.Set("RTE", {IntToStr(total), IntToStr(number), "c", IntToStr(routeNumber)});
        for (int32_t i = 0; i < count; ++i) {
            message.Fields.Add(names[i].View());
            message.Fields.Add("a");
        }
        message.Build(out);
    });
    // Index and progress advance before the send, since the members must not be touched once it
    // may have been cancelled.
    RoutePointIndex += count;
    Progress.RoutePoints += count;
    SubState = kMgnSentRouteMessage;
    AwaitingAcknowledgement = true;
    bool cancelled = false;
    SendSentence(packet, kMagellanWaitMs, NMEAChecksumMode::Normal, &AwaitedChecksum, cancelled);
}

// Only starts the closing sequence; HandleUploadPacket continues it when the "CSM" arrives.
void CNMEAMagellanTransfer::EndUpload() { SendCommand("END", kMgnSentEndCommand, true); }

// Each acknowledgement triggers the next send: after a waypoint or route message Step continues
// with the next item, "END" leads to "HANDOFF", and "HANDOFF" to "NMEAON" and success. So one
// sentence at most is unacknowledged while items are sent.
bool CNMEAMagellanTransfer::HandleUploadPacket(const CNMEAPacket& packet, const CNMEAMagellanMessage& message)
{
    if (AwaitingAcknowledgement) {
        if (!IsAcknowledgement(message)) return false;
        AwaitingAcknowledgement = false;
        RestartTimer(0);
        switch (SubState) {
        case kMgnSentEndCommand: SendCommand("HANDOFF", kMgnSentHandOff, true); break;
        case kMgnSentHandOff:
            if (SendCommand("NMEAON", kMgnSentNmeaOn, false)) Finish(ErrNone);
            break;
        case kMgnSentRouteMessage:
        case kMgnSentWaypointMessage: Step(); break;
        case kMgnSentVersion: RestartTimer(kMagellanWaitMs); break;
        default: ThrowInvalidState();
        }
        return true;
    }
    if (SubState != kMgnSentVersion || !TakeVersion(message)) return false;
    if (Acknowledge(packet)) SendCommand("NMEAOFF", kMgnSentNmeaOff, false);
    return true;
}

// ---- registration -------------------------------------------------------------------------------------

void RegisterNMEAMagellanTransfer()
{
    // The maker ignores its protocol argument, as the transfer is built from the device alone.
    CNMEAProtocol::SetTransferMaker(NMEATransferKind::Magellan,
                                    [](CNavMsgDevice* device, CNMEAProtocol*) -> std::unique_ptr<CNavMsgTransfer> {
                                        return std::make_unique<CNMEAMagellanTransfer>(device);
                                    });
}
