// Sections: the model table and the connect; upload; download; registration.
#include "QvLibC/NavMsg/NMEA/QvNMEAFurunoTransfer.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/NavMsg/NMEA/QvNMEA0183Transfer.h"
#include "QvLibC/NavMsg/NMEA/QvNMEABuilders.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAFurunoMessage.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAText.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"

#include <cstring>

namespace {

// Pause after each waypoint, RTE and rtc sentence of an upload; HandleTimeout sends the next item
// when it expires.
constexpr int32_t kFurunoPeriodMs = 250;
constexpr int32_t kFurunoEndPeriodMs = 10;
// A download that has begun ends when the unit is silent this long.
constexpr int32_t kFurunoSilenceMs = 5000;
// SendRTE hands FitTexts exactly eight name pointers, so changing this number means changing that
// list too.
constexpr int32_t kFurunoNamesPerRte = 8;
// Uploaded names are padded or cut to this width, and ReceiveRTE takes the same number of
// characters when it looks a name up.
constexpr int32_t kFurunoNameLength = 6;
constexpr int32_t kFurunoReceivedNameLength = 15;
constexpr const char* kFurunoSourceFile = "QvNMEAFurunoTransfer";

// The order matters: values 1 to 5 belong to a download and 6 to 9 to an upload, and HandlePacket
// tests the download states as one range.
constexpr int32_t kWaitingFirstWaypoint = 1, kTakingWaypoints = 2, kInsideFurunoRoute = 3, kRouteSentencesDone = 4,
                  kAfterRouteCommand = 5, kSentWaypoint = 6, kSentRouteSentence = 7, kSentRouteCommand = 8,
                  kSentEnd = 9;

// Length limit and permitted characters for one kind of text.
struct FurunoText {
    int32_t length;                    // -1: not supported (the base's record stays)
    NMEACharacterMap map;
};

// What one model accepts. ConnectToDevice copies a row into the transfer's capabilities, and
// HighestRoute reads the route range from it again during a download.
struct FurunoModel {
    int32_t model;
    uint32_t mask;
    FurunoText routeName;
    int32_t lowestRoute;
    int32_t highestRoute;
    int32_t routePointLimit;
    FurunoText waypointName;
    FurunoText comment;
};

constexpr FurunoText kFurunoNone{-1, NMEACharacterMap::Digits};
// Model 0 has no usable route range: its -1 makes HighestRoute return 0, so received route
// sentences are refused, and RouteNumberWidth throws for it on upload.
constexpr FurunoModel kFurunoModels[] = {
    {0, 0x100, kFurunoNone, -1, -1, 0, kFurunoNone, kFurunoNone},
    {1, 0x155, {16, NMEACharacterMap::FurunoText1}, 1, 50, 30, {6, NMEACharacterMap::FurunoName},
     {16, NMEACharacterMap::FurunoText1}},
    {2, 0x155, {16, NMEACharacterMap::FurunoText2}, 1, 200, 32, {6, NMEACharacterMap::FurunoName},
     {13, NMEACharacterMap::FurunoText2}},
};

// Returns null for a model without a row. Callers pass -1 when there is no device, which matches
// no row either.
const FurunoModel* FindFurunoModel(int32_t model)
{
    for (const FurunoModel& row : kFurunoModels)
        if (row.model == model) return &row;
    return nullptr;
}

// A negative length leaves the rule as it was, so a model without a text of its own keeps what the
// base class set up.
void ApplyFurunoText(const FurunoText& text, CNavMsgTextRule& rule)
{
    if (text.length >= 0) rule = MakeNMEATextRule(text.length, text.map);
}

// Rounds up to whole sentences: 16 points give 23 / 8 = 2, 17 give 24 / 8 = 3, and 0 give 0.
int32_t FurunoCeilEighth(int32_t count) { return (count + kFurunoNamesPerRte - 1) / kFurunoNamesPerRte; }

// The talker is not compared, so an RTE sentence from any talker counts.
bool IsRteSentence(const CNMEAPacket& packet)
{
    return !packet.IsProprietary() && !packet.IsQuery() && packet.Formatter == NMEAFormatterId("RTE");
}

} // namespace

CNMEAFurunoTransfer::CNMEAFurunoTransfer(CNavMsgDevice* device) : CNMEATransfer(device) {}

// Sends nothing: the model number alone decides the capabilities. An unknown model leaves them
// unchanged, and the connect is still reported as done.
void CNMEAFurunoTransfer::ConnectToDevice(bool& done)
{
    const FurunoModel* row = FindFurunoModel(Device() != nullptr ? Device()->Model() : -1);
    if (row != nullptr) {
        CapabilityMask = row->mask;
        ApplyFurunoText(row->routeName, TextRule1);
        // The limits are unsigned, so the -1 of model 0 becomes 4294967295 here; HighestRoute
        // therefore reads the signed table instead of these values.
        CountLimits = {static_cast<uint32_t>(row->lowestRoute), static_cast<uint32_t>(row->highestRoute),
                       static_cast<uint32_t>(row->routePointLimit)};
        ApplyFurunoText(row->waypointName, TextRule2);
        ApplyFurunoText(row->comment, TextRule3);
    }
    done = true;
}

// 0 stands for "no routes": the test 1 <= number <= HighestRoute() then fails for every number.
int32_t CNMEAFurunoTransfer::HighestRoute() const
{
    const FurunoModel* row = FindFurunoModel(Device() != nullptr ? Device()->Model() : -1);
    return row != nullptr && row->highestRoute > 0 ? row->highestRoute : 0;
}

// ---- upload ----------------------------------------------------------------------------------

int32_t CNMEAFurunoTransfer::RouteNumberWidth(const char* who) const
{
    // The width fits the highest route in the model table: two digits for 50, three for 200.
    // Without a device the model counts as 0 and the call throws.
    const int32_t model = Device() != nullptr ? Device()->Model() : 0;
    if (model == 1) return 2;
    if (model == 2) return 3;
    throw CException(CStr(who) + ": Model must be mndbFuruno1 or nmdmFuruno2");
}

// Prefers the number listed for the route. Beyond the list it falls back to the one-based
// position, so RouteIndex 4 with three listed numbers gives 5.
int32_t CNMEAFurunoTransfer::CurrentRouteNumber() const
{
    const bool numbered = RouteIndex >= 0 && RouteIndex < static_cast<int32_t>(RouteNumbers.size());
    return numbered ? RouteNumbers[static_cast<std::size_t>(RouteIndex)] : RouteIndex + 1;
}

// Counts one step per sentence: ten waypoints and one route of 17 points give 10 + (3 RTE + 1 rtc)
// + 1 end message = 15.
void CNMEAFurunoTransfer::InitUploadProgress()
{
    const auto waypoints = static_cast<int32_t>(WaypointsToSend.size());
    Progress.StepsTotal = waypoints;
    Progress.Waypoints = 0;
    const int32_t routes = Database != nullptr ? Database->RouteCount() : 0;
    if (routes > 0) {
        // The returned width is not needed here; the call is made for its exception.
        RouteNumberWidth("CNMEAFurunoTransfer::SendRTE");   // refuses the model before anything is sent
        Progress.Routes = 0;
        Progress.RoutePoints = 0;
    }
    for (int32_t i = 0; i < routes; ++i) Progress.StepsTotal += FurunoCeilEighth(Database->Route(i)->PointCount()) + 1;
    Progress.StepsTotal += 1;                                // the end message
    Progress.StepsDone = 0;
    Progress.ItemsTotal = 0;
    Progress.ItemsDone = 0;
}

// An upload is paced by the timer alone, since HandlePacket takes no packets for it. An expired
// period is thus the normal signal to go on, and after the end message it is the successful
// finish.
void CNMEAFurunoTransfer::HandleTimeout(bool& handled)
{
    handled = Kind == kNavMsgTransferUpload;
    if (!handled) return;                                    // a download's silence: ErrTimeout
    if (SubState == kSentEnd) Finish(ErrNone);
    else Step();
}

void CNMEAFurunoTransfer::SendMessage(const CNMEAFurunoMessage& message, int32_t subState, int32_t periodMs)
{
    CNMEAPacket packet;
    message.Build(packet);
    // The state is set before sending because a cancel during SendSentence may end the transfer;
    // no member may be touched after that call. The other send methods keep the same order.
    SubState = subState;
    bool cancelled = false;
    SendSentence(packet, periodMs, NMEAChecksumMode::None, nullptr, cancelled);
}

// In this phase RoutePointIndex counts through WaypointsToSend, not through the points of a route.
void CNMEAFurunoTransfer::SendNextWaypoint()
{
    if (RoutePointIndex >= static_cast<int32_t>(WaypointsToSend.size())) {
        SetPhase(2);
        Step();
        return;
    }
    // The index advances before the send, so the next timeout continues with the following
    // waypoint.
    const INavMsgWaypoint& waypoint = *WaypointsToSend[static_cast<std::size_t>(RoutePointIndex++)];
    CStr name;
    // Pads with blanks to six characters, so "AB" goes out as "AB" and four blanks. A waypoint
    // without a name keeps an empty field.
    if (!waypoint.Name().IsEmpty()) CopyNMEAText(waypoint.Name().Text(), kNMEAMaxFieldText, name, kFurunoNameLength, ' ');
    CStr comment = waypoint.GetSubName().IsEmpty() ? CStr() : NMEAFieldText(waypoint.GetSubName());
    CNMEAFurunoMessage message;
    CNMEAPacket packet;
    // The lambda builds the whole message from the current value of `comment`, so running it again
    // after the comment was shortened gives a consistent packet.
    FitTexts(packet, NMEAChecksumMode::None, {&comment}, [&](CNMEAPacket& out) {
        // Set must come before the two position writers, which change only fields that exist. They
        // fill 0 to 3; the name is field 4 and the comment field 6, the places
        // ReceiveWaypointMessage reads.
        message.Set("wpl", {"", "", "", "", name, "", comment.IsEmpty() ? CStr() : "@q" + comment, "A", "", "", "", ""});
        message.Fields.SetLatitude(0, waypoint.Latitude(), 3, true);
        message.Fields.SetLongitude(2, waypoint.Longitude(), 3, true);
        message.Build(out);
    });
    ++Progress.Waypoints;
    SubState = kSentWaypoint;
    bool cancelled = false;
    SendSentence(packet, kFurunoPeriodMs, NMEAChecksumMode::None, nullptr, cancelled);
}

// Sends a route as its RTE sentences followed by one rtc, then turns to the next route, and leaves
// this phase when NextRoute finds none.
void CNMEAFurunoTransfer::SendNextRouteItem()
{
    if (CurrentRoute == nullptr || RoutePointIndex >= CurrentRoute->PointCount()) {
        // The state tells whether the rtc is still due. Once it has been sent SubState is
        // kSentRouteCommand, so the next call moves to another route instead of repeating it.
        if (CurrentRoute != nullptr && SubState == kSentRouteSentence) {
            SendRTC();
            return;
        }
        if (!NextRoute()) {
            SetPhase(6);
            Step();
            return;
        }
    }
    SendRTE();
}

// Sends up to eight point names, starting at RoutePointIndex. CurrentRoute must be set and have
// points left, which SendNextRouteItem ensures.
void CNMEAFurunoTransfer::SendRTE()
{
    const int32_t width = RouteNumberWidth("CNMEAFurunoTransfer::SendRTE");
    INavMsgRoute& route = *CurrentRoute;
    const int32_t points = route.PointCount();
    CStr names[kFurunoNamesPerRte];
    int32_t count = 0;
    // With 17 points the third sentence starts at index 16 and takes a single name.
    for (; count < kFurunoNamesPerRte && RoutePointIndex + count < points; ++count) {
        const INavMsgWaypoint* waypoint = route.PointWaypoint(RoutePointIndex + count);
        CStr name;
        CopyNMEAText(waypoint != nullptr ? waypoint->Name().Text() : "", kNMEAMaxFieldText, name, kFurunoNameLength, ' ');
        // The leading blank is part of the format here; ReceiveRTE skips one character in front of
        // each name to match.
        names[count] = ' ' + name;
    }
    NMEARTEData record;
    record.total = FurunoCeilEighth(points);
    // Works because the index moves in steps of eight until the last sentence: indexes 0, 8 and 16
    // give numbers 1, 2 and 3.
    record.number = RoutePointIndex / kFurunoNamesPerRte + 1;
    record.mode = 'C';
    const CStr routeId = NMEARouteNumberText(CurrentRouteNumber(), width);
    std::memcpy(record.routeName, routeId.Text(), static_cast<std::size_t>(routeId.Length()));
    record.totalValid = record.numberValid = record.modeValid = record.routeNameValid = 1;
    CNMEAPacket packet;
    // The list is always eight long; slots beyond `count` are empty strings and are not written to
    // the record.
    FitTexts(packet, NMEAChecksumMode::None,
             {&names[0], &names[1], &names[2], &names[3], &names[4], &names[5], &names[6], &names[7]},
             [&](CNMEAPacket& out) {
                 record.waypointCount = static_cast<uint16_t>(count);
                 for (int32_t i = 0; i < count; ++i) {
                     // Clearing first removes the tail of a longer name from an earlier run of the
                     // lambda, as the copy below brings no terminator.
                     std::memset(record.waypoints[i], 0, sizeof record.waypoints[i]);
                     std::memcpy(record.waypoints[i], names[i].Text(), static_cast<std::size_t>(names[i].Length()));
                     record.waypointsValid[i] = 1;
                 }
                 NMEABuildRTE(out, record);
             });
    RoutePointIndex += count;
    Progress.RoutePoints += count;
    SubState = kSentRouteSentence;
    bool cancelled = false;
    SendSentence(packet, kFurunoPeriodMs, NMEAChecksumMode::None, nullptr, cancelled);
}

// Closes the route just sent by giving its number and name. It uses CurrentRoute unchecked, so the
// caller must have tested it.
void CNMEAFurunoTransfer::SendRTC()
{
    const int32_t width = RouteNumberWidth("CNMEAFurunoTransfer::SendRTC");
    CStr name = NMEAFieldText(CurrentRoute->GetName().Trimmed());
    CNMEAFurunoMessage message;
    CNMEAPacket packet;
    FitTexts(packet, NMEAChecksumMode::None, {&name}, [&](CNMEAPacket& out) {
        message.Set("rtc", {NMEARouteNumberText(CurrentRouteNumber(), width), name});
        message.Build(out);
    });
    SubState = kSentRouteCommand;
    bool cancelled = false;
    SendSentence(packet, kFurunoPeriodMs, NMEAChecksumMode::None, nullptr, cancelled);
}

// The kSentEnd state makes the next timeout finish the upload rather than take another step.
void CNMEAFurunoTransfer::EndUpload()
{
    CNMEAFurunoMessage message;
    message.Set("xfr", {"CTL", "E"});
    SendMessage(message, kSentEnd, kFurunoEndPeriodMs);
}

// ---- download --------------------------------------------------------------------------------

void CNMEAFurunoTransfer::StartDownload() { SubState = kWaitingFirstWaypoint; }

// Returns false for packets outside a running download, leaving them to the caller. True also
// covers packets that Download ignored, and no member is read after Download because the transfer
// may have ended there.
bool CNMEAFurunoTransfer::HandlePacket(const CNMEAPacket& packet)
{
    if (Kind != kNavMsgTransferDownload || SubState < kWaitingFirstWaypoint || SubState > kAfterRouteCommand)
        return false;
    Download(packet);
    return true;
}

// Every branch either moves on (and restarts the silence timer) or
// finishes; after a finish or a cancel the transfer is gone.
void CNMEAFurunoTransfer::Download(const CNMEAPacket& packet)
{
    CNMEAFurunoMessage message;
    bool cancelled = false;
    // `cancelled` is captured by reference and filled by the receive call evaluated just before,
    // so a cancelled transfer is neither written to nor given a new timer.
    const auto moveTo = [&](int32_t subState) {
        if (cancelled) return;
        SubState = subState;
        RestartTimer(kFurunoSilenceMs);
    };
    const bool rte = IsRteSentence(packet);
    // Until the first waypoint, proprietary sentences of other manufacturers are unreadable and so
    // ignored. Afterwards any manufacturer's sentence is read, and an unexpected one ends the
    // download with an error.
    const bool readable = packet.IsProprietary() && message.Read(packet, SubState == kWaitingFirstWaypoint);
    // The accepted order is one or more wpl, then any number of routes, each one or more RTE
    // followed by one rtc, then xfr.
    switch (SubState) {
    case kWaitingFirstWaypoint:
        // The timer is not restarted here, so unrelated traffic does not prolong the wait for the
        // first waypoint.
        if (!readable) return;                                   // not the unit's yet: ignored
        if (message.Type == "wpl" && ReceiveWaypointMessage(message, cancelled)) return moveTo(kTakingWaypoints);
        return Finish(ErrNavInvalidData);
    case kTakingWaypoints:
        if (rte) return AfterRTE(packet);
        if (readable && message.Type == "wpl" && ReceiveWaypointMessage(message, cancelled)) return moveTo(kTakingWaypoints);
        if (readable && message.Type == "xfr") return Finish(ErrNone);
        return Finish(ErrNavInvalidData);
    case kInsideFurunoRoute:
        if (rte) return AfterRTE(packet);
        return Finish(ErrNavInvalidData);
    case kRouteSentencesDone:
        if (readable && message.Type == "rtc" && ReceiveRTC(message, cancelled)) return moveTo(kAfterRouteCommand);
        return Finish(ErrNavInvalidData);
    // After a route command only another route or the end may follow; a further wpl is an error.
    default:
        if (rte) return AfterRTE(packet);
        if (readable && message.Type == "xfr") return Finish(ErrNone);
        return Finish(ErrNavInvalidData);
    }
}

void CNMEAFurunoTransfer::AfterRTE(const CNMEAPacket& packet)
{
    bool complete = false;
    bool cancelled = false;
    // ReceiveRTE returns false only before it reports progress, so the transfer still exists and
    // can be finished here.
    if (!ReceiveRTE(packet, complete, cancelled)) return Finish(ErrNavInvalidData);
    if (cancelled) return;
    SubState = complete ? kRouteSentencesDone : kInsideFurunoRoute;
    RestartTimer(kFurunoSilenceMs);
}

// The result tells whether the message was valid, `cancelled` whether the progress report stopped
// the transfer; a valid message can come with both true.
bool CNMEAFurunoTransfer::ReceiveWaypointMessage(const CNMEAFurunoMessage& message, bool& cancelled)
{
    cancelled = false;
    const CNMEAFields& fields = message.Fields;
    double latitude = 0.0;
    double longitude = 0.0;
    if (!fields.GetLatitude(0, latitude) || !fields.GetLongitude(2, longitude)) return false;
    char name[16] = {};
    CopyStrToBuf16(fields.String(4), name, true);
    // A missing name field reads as empty text, so both tests refuse it; routes find their
    // waypoints by name.
    if (fields.Count() < 5 || name[0] == '\0') return false;
    char comment[72] = {};
    CopyStrToBuf72(fields.String(6), comment, true);
    CStr subName(comment);
    // Drops "@" and the character after it, whatever that is: "@qBuoy 7" becomes "Buoy 7". A lone
    // "@" is kept.
    if (subName.Length() > 1 && subName[0] == '@') subName = subName.Mid(2, subName.Length()).Trimmed();
    ReceiveWaypoint(CStr(name).Left(kFurunoReceivedNameLength), subName, latitude, longitude);
    SetPhase(1);
    // Reporting comes last, when the waypoint is stored, because a cancel may end the transfer.
    ReportProgress(cancelled);
    return true;
}

// Takes one sentence of a route. Sentences must arrive in sequence with the same route number and
// total; `complete` turns true with the last one.
bool CNMEAFurunoTransfer::ReceiveRTE(const CNMEAPacket& packet, bool& complete, bool& cancelled)
{
    complete = false;
    cancelled = false;
    NMEARTEData record;
    NMEAParseRTE(packet, record);
    int32_t routeNumber = 0;
    const bool numbered = record.routeNameValid && StrToIntTryDec(record.routeName, routeNumber) && routeNumber >= 1 &&
                          routeNumber <= HighestRoute();
    // Four fields precede the names: total, sentence number, mode and route name.
    const int32_t names = packet.Fields.Count() - 4;
    if (!record.totalValid || !record.numberValid || !numbered) return false;
    // Refuses skipped and repeated sentences: after two accepted ones, only number 3 passes, and
    // only if the total is at least 3.
    if (record.number != ReceivedSentenceCount + 1 || record.number > record.total) return false;
    if (names < 1 || names > kNMEARouteWaypointSlots) return false;
    // The first sentence opens the route and fixes the number and total that later sentences and
    // the rtc are compared with.
    if (record.number == 1) {
        ReceiveRoute(routeNumber, true, CStr(), false, "Furuno");
        ReceivedRouteNumber = routeNumber;
        ReceivedRouteTotal = record.total;
    } else if (routeNumber != ReceivedRouteNumber || record.total != ReceivedRouteTotal) {
        return false;
    }
    for (int32_t i = 0; i < record.waypointCount; ++i) {
        if (!record.waypointsValid[i]) return false;
        CStr allowed;
        StripInvalidNMEAChars(record.waypoints[i], kNMEAMaxFieldText, allowed);
        // Skips the leading blank, takes six characters and trims the padding, so " AB    " looks
        // up "AB".
        INavMsgWaypoint* waypoint = FindWaypointByName(allowed.Mid(1, kFurunoNameLength).Trimmed());
        // Points refer to waypoints already received, which is why the wpl messages must come
        // first.
        if (waypoint == nullptr) return false;
        AddRoutePoint(*waypoint, kNMEAArrivalRadiusM);
    }
    ++ReceivedSentenceCount;
    complete = record.number == record.total;
    SetPhase(5);
    ReportProgress(cancelled);
    return true;
}

// Accepts the command only for the route just received and only when all its sentences have been
// counted.
bool CNMEAFurunoTransfer::ReceiveRTC(const CNMEAFurunoMessage& message, bool& cancelled)
{
    cancelled = false;
    int32_t number = 0;
    if (!message.Fields.GetInt(0, number) || number < 1 || number > HighestRoute()) return false;
    if (number != ReceivedRouteNumber || ReceivedSentenceCount != ReceivedRouteTotal) return false;
    char name[72] = {};
    CopyStrToBuf72(message.Fields.String(1), name, false);
    // A route command without a name keeps the route's "Furuno - Route n".
    if (name[0] != '\0') {
        int32_t error = ErrNone;
        // The name is set while the route is still current, before EndRoute closes it; a name the
        // route refuses raises an exception.
        CurrentRoute->SetName(name, error);
        if (error != ErrNone)
            throw CException(MakeErrorText(error, "Name='" + CStr(name) + "'", kFurunoSourceFile, __LINE__));
    }
    EndRoute();
    SetPhase(5);
    ReportProgress(cancelled);
    return true;
}

// ---- registration ------------------------------------------------------------------------------

void RegisterNMEAFurunoTransfer()
{
    // Must run before a transfer of this kind is requested. Each call of the maker returns a new
    // transfer owned by the caller; the protocol argument is not used.
    CNMEAProtocol::SetTransferMaker(NMEATransferKind::Furuno,
                                    [](CNavMsgDevice* device, CNMEAProtocol*) -> std::unique_ptr<CNavMsgTransfer> {
                                        return std::make_unique<CNMEAFurunoTransfer>(device);
                                    });
}
