// CNMEA0183Transfer's upload and download: WPL and RTE sentences of the
// generic NMEA 0183 brands 1, 5 and 6 (the connect is in
// QvNMEA0183Transfer.cpp).
#include "QvLibC/NavMsg/NMEA/QvNMEA0183Transfer.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/NavMsg/NMEA/QvNMEABuilders.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAText.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"

#include <cstring>

namespace {

// Sends waypoints and routes as paced WPL and RTE sentences and rebuilds them from the sentences a
// unit sends. In an upload each timer message leads through Step to the next sentence, and
// RoutePointIndex is the cursor, first into WaypointsToSend and then into the current route. In a
// download HandlePacket is driven by SubState, which opens the way for routes only after a first
// waypoint, because route points are looked up by name. A route is taken sentence by sentence in
// strict order, tracked by ReceivedSentenceCount. The name layout table serves both directions, so
// composing and splitting a name field stay in step.
constexpr int32_t kWplRtePeriodMs = 250;
constexpr int32_t kBrand1NamesPerRte = 7;
constexpr int32_t kBrand5NamesPerRte = 5;
constexpr int32_t kBrand5Sentences = 4;
constexpr int32_t kBrand5RoutePoints = 20;
constexpr int32_t kWholeFieldIsName = -1;
constexpr int32_t kLayoutAnyModel = -1;
constexpr const char* kBrand5NoPoint = "------";

// HandlePacket tests the three download states as one range, so they must stay adjacent, with the
// upload states outside it.
constexpr int32_t kGenericSentRte = 1, kGenericSentWpl = 2, kGenericWaitingWaypoints = 3, kGenericWaitingAny = 4, kGenericInsideRoute = 5;

// The name field of a brand (and model): name, separator, comment width;
// the separator, when there is one, is the character "1".
struct NameLayout {
    int32_t brand;
    int32_t model;
    int32_t nameLength;          // kWholeFieldIsName: the whole field is the name
    bool numbered;               // the name is the last 4 characters of "000" + name
    // Serves both as a flag when composing and as a width when splitting, so only 0 and 1 fit.
    int32_t separator;
    int32_t commentWidth;
};

// Brand 5 fields are 6 + 1 + 22 = 29 characters wide, those of brand 6 model 3 are 4 + 1 + 20 =
// 25. Brand 6 has no row for other models, so callers of FindNameLayout must handle null for it.
constexpr NameLayout kNameLayouts[] = {
    {1, kLayoutAnyModel, kWholeFieldIsName, false, 0, 0},
    {5, kLayoutAnyModel, 6, false, 1, 22},
    {6, 1, 6, false, 0, 22},
    {6, 2, 4, true, 0, 22},
    {6, 3, 4, true, 1, 20},
    {6, 4, 4, true, 0, 20},
};

const NameLayout* FindNameLayout(int32_t brand, int32_t model)
{
    for (const NameLayout& row : kNameLayouts)
        if (row.brand == brand && (row.model == model || row.model == kLayoutAnyModel)) return &row;
    return nullptr;
}

// Fixed widths matter because SplitWaypointAndComment finds the comment by position alone.
CStr CutOrPadNMEAText(const CStr& text, int32_t width)
{
    CStr out;
    CopyNMEAText(text.Text(), kNMEAMaxFieldText, out, width, ' ');
    return out;
}

// Rounds up: 15 names at 7 a sentence give (15 + 6) / 7 = 3, 14 give 2 and 0 gives 0.
int32_t CeilDivide(int32_t count, int32_t per) { return (count + per - 1) / per; }

// Cuts at kNMEAMaxFieldText and adds the terminator itself, so kNMEATextSize must be larger than
// kNMEAMaxFieldText.
void CopyToRecordText(const CStr& text, char (&buffer)[kNMEATextSize])
{
    const auto length = static_cast<std::size_t>(text.Length() < kNMEAMaxFieldText ? text.Length() : kNMEAMaxFieldText);
    std::memcpy(buffer, text.Text(), length);
    buffer[length] = '\0';
}

bool IsDecimalRouteId(const CStr& text)
{
    int32_t value = 0;
    return !text.IsEmpty() && StrToIntTryDec(text.Text(), value);
}

bool IsPlainSentence(const CNMEAPacket& packet, const char (&formatter)[4])
{
    return packet.Flags == 0 && packet.Formatter == NMEAFormatterId(formatter);
}

} // namespace

// Without a device the brand is 0, which matches no layout row and so takes the paths for an
// unhandled brand.
int32_t CNMEA0183Transfer::Brand() const { return Device() != nullptr ? Device()->Brand() : 0; }
int32_t CNMEA0183Transfer::Model() const { return Device() != nullptr ? Device()->Model() : 0; }

// ---- upload -------------------------------------------------------------------------------

void CNMEA0183Transfer::InitUploadProgress()
{
    const auto waypoints = static_cast<int32_t>(WaypointsToSend.size());
    if (waypoints > 0 && Brand() != 1 && Brand() != 5 && Brand() != 6)
        throw CException("CNMEA0183Transfer::SendWPL: unhandled device brand in case.");
    Progress.StepsTotal = 0;
    if (waypoints > 0) {
        Progress.StepsTotal = waypoints;
        Progress.Waypoints = 0;
    }
    const int32_t routes = Database != nullptr ? Database->RouteCount() : 0;
    if (routes > 0) {
        Progress.Routes = 0;
        Progress.RoutePoints = 0;
        Progress.Waypoints = 0;
        for (int32_t i = 0; i < routes; ++i) {
            // Brand 1 with 10 waypoints and routes of 15 and 7 points totals 10 + 3 + 1 = 14
            // steps. Brand 5 with 10 waypoints and two routes totals 10 + 4 + 4 = 18, whatever the
            // routes' lengths.
            if (Brand() == 1) Progress.StepsTotal += CeilDivide(Database->Route(i)->PointCount(), kBrand1NamesPerRte);
            else if (Brand() == 5) Progress.StepsTotal += kBrand5Sentences;
            else throw CException("CNMEA0183Transfer::InitUploadProgress: The device does not support uploading of routes");
        }
    }
    Progress.StepsDone = 0;
    Progress.ItemsTotal = 0;
    Progress.ItemsDone = 0;
}

void CNMEA0183Transfer::HandleTimeout(bool& handled)
{
    // No answer is expected, so the period running out is the cue for the next sentence and not a
    // failure.
    handled = true;
    Step();
}

void CNMEA0183Transfer::SendNextWaypoint()
{
    if (RoutePointIndex < static_cast<int32_t>(WaypointsToSend.size())) {
        SendWPL();
        return;
    }
    // Once the list is used up, or when it was empty from the start, the phase changes and Step
    // runs at once, without waiting another period.
    SetPhase(2);
    Step();
}

CStr CNMEA0183Transfer::ComposeWaypointName(const INavMsgWaypoint& waypoint) const
{
    const NameLayout* layout = FindNameLayout(Brand(), Model());
    if (layout == nullptr) {
        // An unlisted model of brand 6 gets an empty name; SendWPL then marks the name field as
        // not valid and still sends the position.
        if (Brand() == 6) return CStr();
        throw CException("CNMEA0183Transfer::SendWPL: unhandled device brand in case.");
    }
    if (layout->nameLength == kWholeFieldIsName) return waypoint.Name();
    // Numbered layouts keep the last four characters: "7" becomes "0007", "123" becomes "0123" and
    // "12345" becomes "2345". For model 3 the separator and 20 characters of comment follow.
    CStr field = layout->numbered ? ("000" + waypoint.Name()).Right(layout->nameLength)
                                  : CutOrPadNMEAText(waypoint.Name(), layout->nameLength);
    if (layout->separator > 0) field += '1';
    return field + CutOrPadNMEAText(waypoint.GetSubName(), layout->commentWidth);
}

void CNMEA0183Transfer::SendWPL()
{
    // The cursor moves on before the sentence is sent, so the next step takes the next waypoint.
    const INavMsgWaypoint& waypoint = *WaypointsToSend[static_cast<std::size_t>(RoutePointIndex++)];
    CStr name = NMEAFieldText(ComposeWaypointName(waypoint));
    const int32_t decimals = Brand() == 1 ? 4 : 3;
    CNMEAPacket packet;
    // The builder reads name by reference each time it runs, so a text changed through the pointer
    // handed to FitTexts reaches the record. Copying it beforehand would lose that.
    FitTexts(packet, NMEAChecksumMode::Normal, {&name}, [&](CNMEAPacket& out) {
        NMEAWPLData record;
        record.latitude = waypoint.Latitude();
        record.longitude = waypoint.Longitude();
        record.latitudeValid = record.longitudeValid = 1;
        CopyToRecordText(name, record.name);
        record.nameValid = name.IsEmpty() ? 0 : 1;
        NMEABuildWPL(out, record, decimals);
    });
    ++Progress.Waypoints;
    SendAndCount(packet, kGenericSentWpl);
}

// SubState becomes 1 or 2 here, which makes HandlePacket decline incoming sentences while an
// upload runs. SendWPL and SendRTE make this their last call, so nothing of theirs runs after a
// cancel.
void CNMEA0183Transfer::SendAndCount(CNMEAPacket& packet, int32_t subState)
{
    SubState = subState;
    bool cancelled = false;
    SendSentence(packet, kWplRtePeriodMs, NMEAChecksumMode::Normal, nullptr, cancelled);
}

// Brand 1 goes on until its points are used up. Brand 5 counts to 20 even for a shorter route,
// because its four sentences of five names are sent in full.
void CNMEA0183Transfer::SendNextRouteItem()
{
    int32_t limit = 0;
    if (Brand() == 1) limit = CurrentRoute != nullptr ? CurrentRoute->PointCount() : 0;
    else if (Brand() == 5) limit = kBrand5RoutePoints;
    else throw CException("CNMEA0183Transfer::SendRtePacket: The device does not support uploading of routes.");
    // NextRoute runs only when no route is open or the open one is used up. SendRTE dereferences
    // CurrentRoute, so success must leave one set.
    if ((CurrentRoute != nullptr && RoutePointIndex < limit) || NextRoute()) {
        SendRTE();
        return;
    }
    SetPhase(6);
    Step();
}

// Builds one sentence from the cursor onwards and moves the cursor past it. The number comes from
// the cursor, so it must be worked out before the cursor moves.
void CNMEA0183Transfer::SendRTE()
{
    INavMsgRoute& route = *CurrentRoute;
    const int32_t points = route.PointCount();
    const auto pointName = [&](int32_t index) {
        const INavMsgWaypoint* waypoint = route.PointWaypoint(index);
        return waypoint != nullptr ? waypoint->Name() : CStr();
    };
    NMEARTEData record;
    record.totalValid = record.numberValid = record.modeValid = record.routeNameValid = 1;
    CStr routeId;
    CStr names[kBrand1NamesPerRte];
    int32_t count = 0;
    if (Brand() == 1) {
        record.total = CeilDivide(points, kBrand1NamesPerRte);
        // With 15 points the cursor stands at 0, 7 and 14, which gives sentences 1, 2 and 3 of 3,
        // the last with a single name.
        record.number = RoutePointIndex / kBrand1NamesPerRte + 1;
        record.mode = 'c';
        routeId = NMEAFieldText(route.GetName());
        for (; count < kBrand1NamesPerRte && RoutePointIndex + count < points; ++count)
            names[count] = NMEAFieldText(pointName(RoutePointIndex + count));
        RoutePointIndex += count;
        Progress.RoutePoints += count;
    } else if (Brand() == 5) {
        record.total = kBrand5Sentences;
        record.number = RoutePointIndex / kBrand5NamesPerRte + 1;
        record.mode = 'C';
        // RouteNumbers may be shorter than the list of routes; a route without an entry is
        // numbered by its position, the first as 1.
        const bool numbered = RouteIndex >= 0 && RouteIndex < static_cast<int32_t>(RouteNumbers.size());
        routeId = NMEARouteNumberText(numbered ? RouteNumbers[static_cast<std::size_t>(RouteIndex)] : RouteIndex + 1, 2);
        int32_t taken = 0;
        for (; count < kBrand5NamesPerRte; ++count) {
            const int32_t index = RoutePointIndex + count;
            // A route of 7 points fills sentence 1, puts two names and three "------" in sentence
            // 2, and only dashes in sentences 3 and 4.
            const bool real = index < points && index < kBrand5RoutePoints;
            names[count] = real ? MakeFixedName6(NMEAFieldText(pointName(index))) : CStr(kBrand5NoPoint);
            taken += real ? 1 : 0;
        }
        // Advances by all five slots, fillers included, so that the cursor reaches 20 after four
        // sentences; the progress counts only real points.
        RoutePointIndex += kBrand5NamesPerRte;
        Progress.RoutePoints += taken;
    } else {
        throw CException("CNMEA0183Transfer::SendRTE: The device does not support uploading of routes.");
    }
    CNMEAPacket packet;
    // All seven slots are passed for either brand; with brand 5 the last two stay empty, and count
    // keeps them out of the record.
    FitTexts(packet, NMEAChecksumMode::Normal,
             {&routeId, &names[0], &names[1], &names[2], &names[3], &names[4], &names[5], &names[6]},
             [&](CNMEAPacket& out) {
                 CopyToRecordText(routeId, record.routeName);
                 record.waypointCount = static_cast<uint16_t>(count);
                 for (int32_t i = 0; i < count; ++i) {
                     CopyToRecordText(names[i], record.waypoints[i]);
                     record.waypointsValid[i] = 1;
                 }
                 NMEABuildRTE(out, record);
             });
    SendAndCount(packet, kGenericSentRte);
}

// The units confirm nothing, so the upload counts as successful once the last step is done.
void CNMEA0183Transfer::EndUpload() { Finish(ErrNone); }

// ---- download --------------------------------------------------------------------------

void CNMEA0183Transfer::StartDownload()
{
    if (Brand() != 1 && Brand() != 5 && Brand() != 6)
        throw CException("CNMEA0183Transfer::SplitWaypointAndComment: Unhandled device brand.");
    // Waypoints must come first: RTE sentences are dropped in this state, since their names could
    // not yet be matched to received waypoints.
    SubState = kGenericWaitingWaypoints;
}

// Reverses ComposeWaypointName by position. A brand without a layout row, or with a whole-field
// name, yields the trimmed text as name and an empty comment.
void CNMEA0183Transfer::SplitWaypointAndComment(const CStr& text, CStr& name, CStr& comment) const
{
    const NameLayout* layout = FindNameLayout(Brand(), Model());
    comment.Clear();
    if (layout == nullptr || layout->nameLength == kWholeFieldIsName) {
        name = text.Trimmed();
        return;
    }
    name = text.Left(layout->nameLength).Trimmed();
    // The separator is skipped without being checked. For brand 5 the comment starts at 6 + 1 = 7,
    // so a field of 7 characters or fewer has none.
    const int32_t start = layout->nameLength + layout->separator;
    if (text.Length() <= start) return;
    const int32_t width = layout->commentWidth;
    // At most the comment's width; anything after it does not belong to the layout.
    CStr buffer = text.Mid(start, width);
    while (buffer.Length() < width) buffer += ' ';
    // Dashes that fill either half of the comment up to its text become blanks.
    for (int32_t i = width / 2 - 1; i >= 0 && buffer[i] == '-'; --i) buffer.Buffer()[i] = ' ';
    // With a width of 22 the halves are 0..10 and 11..21, each cleared from its end.
    // "REEF-------EAST-------" becomes "REEF", seven blanks and "EAST"; a dash inside the text, as
    // in "A-B", stays because the loop stops at the first other character.
    for (int32_t i = width - 1; i >= width / 2 && buffer[i] == '-'; --i) buffer.Buffer()[i] = ' ';
    comment = buffer.Trimmed();
}

bool CNMEA0183Transfer::HandlePacket(const CNMEAPacket& packet)
{
    if (SubState < kGenericWaitingWaypoints || SubState > kGenericInsideRoute) return false;
    bool cancelled = false;
    bool complete = false;
    const bool wpl = IsPlainSentence(packet, "WPL");
    const bool rte = IsPlainSentence(packet, "RTE");
    switch (SubState) {
    case kGenericWaitingWaypoints:
        // Only an accepted waypoint opens the way for routes, and only when bit 2 of
        // WantedCategories asks for them; otherwise the state stays and RTE sentences go on being
        // ignored. After a cancel SubState is left alone.
        if (wpl && ReceiveWPL(packet, cancelled) && !cancelled && (WantedCategories & 2) != 0) SubState = kGenericWaitingAny;
        break;
    case kGenericWaitingAny:
        // A route that fits in one sentence is already complete, so the state does not change for
        // it.
        if (wpl) ReceiveWPL(packet, cancelled);
        else if (rte && ReceiveRTE(packet, complete, cancelled) && !cancelled && !complete) SubState = kGenericInsideRoute;
        break;
    default:
        // Inside a route WPL sentences are swallowed without being stored. A refused RTE keeps the
        // state, so the route waits for its next sentence or for a new sentence 1.
        if (rte && ReceiveRTE(packet, complete, cancelled) && !cancelled && complete) SubState = kGenericWaitingAny;
        break;
    }
    return true;
}

bool CNMEA0183Transfer::ReceiveWPL(const CNMEAPacket& packet, bool& cancelled)
{
    cancelled = false;
    const CNMEAFields& fields = packet.Fields;
    double latitude = 0.0;
    double longitude = 0.0;
    if (!fields.GetLatitude(0, latitude) || !fields.GetLongitude(2, longitude)) return false;
    // A waypoint without a name is refused, as no route could refer to it.
    if (fields.Count() < 5 || fields.IsEmpty(4)) return false;
    CStr name;
    CStr comment;
    SplitWaypointAndComment(fields.String(4).Left(kNMEAMaxFieldText), name, comment);
    ReceiveWaypoint(name, comment, latitude, longitude);
    SetPhase(1);
    // True is returned even when the report cancels, so callers must look at both results.
    ReportProgress(cancelled);
    return true;
}

// Checks the sentence before touching the open route. False means it was not taken, and
// HandlePacket then keeps its state.
bool CNMEA0183Transfer::ReceiveRTE(const CNMEAPacket& packet, bool& complete, bool& cancelled)
{
    complete = false;
    cancelled = false;
    NMEARTEData record;
    NMEAParseRTE(packet, record);
    if (!record.totalValid || !record.numberValid || !record.modeValid || !record.routeNameValid) return false;
    const CStr routeId(record.routeName);
    // Total, number, mode and route id fill fields 0 to 3, so a sentence of 11 fields carries 7
    // names.
    const int32_t names = packet.Fields.Count() - 4;
    if (record.mode != 'c' && record.mode != 'C') return false;
    if (names < 1 || names > kNMEARouteWaypointSlots || routeId.Trimmed().IsEmpty()) return false;
    // A new route while one is open: the open one lost a sentence and will
    // never complete, so it goes and the new one starts.
    if (record.number == 1 && ReceivedSentenceCount > 0) DiscardReceivedRoute();
    // Sentences must follow without gap or repeat: after two, only number 3 passes. Number 1 needs
    // a count of 0, which is why an open route is discarded first.
    if (record.number != ReceivedSentenceCount + 1 || record.number > record.total) return false;
    if (record.number == 1) {
        // A brand 5 id that reads as a decimal number becomes the route's number, matching what
        // SendRTE sends; other ids, and those of brand 1, are kept as names.
        if (Brand() == 5 && IsDecimalRouteId(routeId)) {
            int32_t number = 0;
            StrToIntTryDec(routeId.Text(), number);
            ReceiveRoute(number, true, CStr(), false, "MLR");
        } else {
            ReceiveRoute(0, false, routeId, true, Brand() == 5 ? "MLR" : "NMEA");
        }
        ReceivedRouteId = routeId;
        ReceivedRouteTotal = record.total;
    }
    // Keeps a sentence of another route from being mixed into the open one; for sentence 1 it
    // holds because both values were just stored.
    if (!routeId.Equals(ReceivedRouteId) || record.total != ReceivedRouteTotal) return false;
    if (!AppendRouteNames(packet, record.waypointCount)) return false;
    ++ReceivedSentenceCount;
    complete = record.number == record.total;
    // The route is closed before progress is reported, so a cancel from the report finds it
    // already ended.
    if (complete) EndRoute();
    SetPhase(5);
    ReportProgress(cancelled);
    return true;
}

bool CNMEA0183Transfer::AppendRouteNames(const CNMEAPacket& packet, int32_t count)
{
    constexpr int32_t kFirstName = 4;
    for (int32_t i = 0; i < count; ++i) {
        if (packet.Fields.IsEmpty(kFirstName + i)) return false;
        const CStr name = packet.Fields.String(kFirstName + i).Left(kNMEAMaxFieldText).Trimmed();
        // The first filler ends the list, since SendRTE puts fillers only after real names. A
        // sentence of fillers alone adds no point but still counts as received.
        if (Brand() == 5 && name == kBrand5NoPoint) break;
        INavMsgWaypoint* waypoint = FindWaypointByName(name);
        // A name that matches no waypoint refuses the sentence, because a route point needs a
        // waypoint to refer to.
        if (waypoint == nullptr) return false;
        AddRoutePoint(*waypoint, kNMEAArrivalRadiusM);
    }
    return true;
}
