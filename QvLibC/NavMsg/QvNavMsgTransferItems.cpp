// QvNavMsgTransferItems.cpp: the parts of CNavMsgTransfer that walk an
// upload's categories and turn received records into waypoints, routes and
// tracks of the navigation model (QvNavMsgTransferData.h).
#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvNumberConversions.h"

namespace {

constexpr const char* kTransferSourceFile = "QvNavMsgTransfer";
constexpr int32_t kMaxNameLength = 255;

constexpr int32_t kMinTrackPoints = 2;

// `line` is the caller's __LINE__, so the error text points at the operation that failed and not
// at this helper.
void ThrowOnError(int32_t error, const CStr& detail, int32_t line)
{
    if (error != ErrNone) throw CException(MakeErrorText(error, detail, kTransferSourceFile, line));
}

// The detail is made only for a failure (it formats numbers).
template <typename Detail>
void ThrowOnErrorWith(int32_t error, Detail detail, int32_t line)
{
    if (error != ErrNone) ThrowOnError(error, detail(), line);
}

bool SameWaypointName(const CStr& a, const CStr& b) { return CompareTextIgnoreCase(a.Text(), b.Text()) == 0; }

} // namespace

// ---- uploads -----------------------------------------------------------------------

void CNavMsgTransfer::EnterCategory(int32_t phase)
{
    // The set-up runs only on entry. Later calls with the same phase skip it and just send the
    // next item, so the item count and the current route survive from step to step.
    if (m_phase != phase) {
        Progress.ItemsDone = 0;
        Progress.ItemsTotal = phase == 1 ? WaypointTotal : phase == 3 ? ProximityWaypointTotal
                            : phase == 5 ? RouteTotal : TrackTotal;
        SetPhase(phase);
        if (phase == 1) RoutePointIndex = 0;
        // The first route has to be current before SendNextRouteItem runs below. Step has already
        // checked that there is a route.
        if (phase == 5) NextRoute();
    }
    switch (phase) {
    case 1: SendNextWaypoint(); break;
    case 3: SendNextProximityWaypoint(); break;
    case 5: SendNextRouteItem(); break;
    default: SendNextTrackItem(); break;
    }
}

// Chooses the work from the phase: an odd phase stays in its category until the phase is changed
// elsewhere, an even one means that category has ended and the next one with content is entered.
// For example, phase 2 with no proximity waypoints and two routes goes straight to phase 5.
void CNavMsgTransfer::Step()
{
    const bool waypoints = !WaypointsToSend.empty();
    const bool proximity = !ProximityWaypointsToSend.empty();
    const bool tracks = TrackList != nullptr;
    // The categories after the phase that ended, in their order.
    const auto next = [&](bool fromProximity, bool fromRoutes) {
        // The flags keep the walk going forward: after phase 4 fromProximity is false, so
        // proximity waypoints are not sent a second time. Tracks need only an attached list,
        // whatever its count.
        if (fromProximity && proximity) return EnterCategory(3);
        if (fromRoutes && HasRoutes()) return EnterCategory(5);
        if (tracks) return EnterCategory(7);
        EndUpload();
    };
    switch (m_phase) {
    case 0:
        if (waypoints) EnterCategory(1);
        else if (proximity) EnterCategory(3);
        else if (HasRoutes()) EnterCategory(5);
        else if (tracks) EnterCategory(7);
        break;
    case 1:
    case 3:
    case 5:
    case 7: EnterCategory(m_phase); break;
    case 2: next(true, true); break;
    case 4: next(false, true); break;
    case 6: next(false, false); break;
    default: EndUpload(); break;
    }
}

// A null CurrentRoute means "start at route 0", otherwise the index moves on by one. With two
// routes, three calls give index 0, index 1 and then false; the last also resets the state, so
// that a further call would begin again at route 0.
bool CNavMsgTransfer::NextRoute()
{
    if (Database == nullptr) return false;
    if (CurrentRoute == nullptr) {
        RouteIndex = 0;
    } else {
        ++RouteIndex;
    }
    if (RouteIndex >= Database->RouteCount()) {
        CurrentRoute = nullptr;
        RouteIndex = -1;
        RoutePointIndex = -1;
        return false;
    }
    CurrentRoute = Database->Route(RouteIndex);
    RoutePointIndex = 0;
    ++Progress.Routes;
    return true;
}

// ---- received items --------------------------------------------------------------------

CStr CNavMsgTransfer::MakeItemName(const char* kindWord, int32_t number, bool hasNumber, const CStr& text, bool hasText,
                                   const CStr& sourceName) const
{
    // Any word other than "Route" takes the track count. Both callers create the item first, so an
    // unnumbered one counts itself: the first route in an empty database becomes "Source - Route
    // 1", and with the text "Home" it is "Source - Route 1 - Home".
    const bool route = CStr(kindWord) == "Route";
    const int32_t count = route ? (Database != nullptr ? Database->RouteCount() : 0)
                                : (TrackList != nullptr ? TrackList->Count() : 0);
    CStr name = sourceName + " - " + kindWord + " " + IntToStr(hasNumber ? number : count, 10);
    if (hasText) name += " - " + text;
    return name;
}

INavMsgWaypoint* CNavMsgTransfer::CreateWaypoint(const CStr& name, const CStr& subName, double latitude,
                                                 double longitude, float proximityM)
{
    INavMsgWaypoint* waypoint = Database->CreateWaypointAt(latitude, longitude);
    if (waypoint == nullptr) throw CException("CNavMsgTransfer::CreateWaypoint: the database refused a new waypoint");
    int32_t error = ErrNone;
    waypoint->SetName(name, error);
    ThrowOnError(error, "CNavMsgTransfer::CreateWaypoint: Cannot set waypoint name to '" + name + "'", __LINE__);
    waypoint->SetSubName(subName, error);
    ThrowOnError(error, "CNavMsgTransfer::CreateWaypoint: Cannot set waypoint subname to '" + subName + "'", __LINE__);
    waypoint->SetProximityDistance(proximityM, error);
    ThrowOnErrorWith(
        error,
        [&] {
            return "CNavMsgTransfer::CreateWaypoint: Cannot set waypoint proximity distance to '" +
                   FloatToStrF(proximityM, 0, 2, kLocaleKindUser) + "'";
        },
        __LINE__);
    // Looks for an older twin of the new waypoint. The positions must be equal to the last bit, so
    // a tiny difference in the radians keeps both. On a match the new waypoint is deleted and the
    // older one returned with its own subname and proximity distance, and Progress.Waypoints does
    // not grow.
    for (int32_t i = Database->WaypointCount() - 1; i >= 0; --i) {
        INavMsgWaypoint* other = Database->Waypoint(i);
        // The new waypoint is in the database already and would otherwise match itself.
        if (other == waypoint) continue;
        if (SameWaypointName(other->Name(), name) && other->Latitude() == latitude && other->Longitude() == longitude) {
            waypoint->Delete(error);
            return other;
        }
    }
    ++Progress.Waypoints;
    return waypoint;
}

INavMsgRoute* CNavMsgTransfer::CreateRoute(int32_t number, bool hasNumber, const CStr& text, bool hasText,
                                           const CStr& sourceName)
{
    // Closes the previous route before CurrentRoute is replaced, deleting it if it got no points.
    // This also runs OnRouteEnded before the very first route, so an override must cope with no
    // route having been open.
    EndRoute();
    CurrentRoute = Database->CreateRoute();
    if (CurrentRoute == nullptr) throw CException("CNavMsgTransfer::CreateRoute: the database refused a new route");
    ++Progress.Routes;
    // Cut here because the route reports a name that is too long as an error, which would throw
    // below; a track cuts its name itself.
    const CStr name = MakeItemName("Route", number, hasNumber, text, hasText, sourceName).Left(kMaxNameLength);
    int32_t error = ErrNone;
    CurrentRoute->SetName(name, error);
    ThrowOnError(error, "Cannot set name of route to '" + name + "'", __LINE__);
    return CurrentRoute;
}

void CNavMsgTransfer::AddRoutePoint(INavMsgWaypoint& waypoint, double value)
{
    int32_t error = ErrNone;
    // Inserting at PointCount() appends, so the points keep the order in which they are received.
    CurrentRoute->InsertPoint(CurrentRoute->PointCount(), waypoint, std::array<uint8_t, 16>{}, value, error);
    ThrowOnError(error, "", __LINE__);
    ++Progress.RoutePoints;
}

void CNavMsgTransfer::EndRoute()
{
    if (CurrentRoute != nullptr && CurrentRoute->PointCount() == 0) {
        int32_t error = ErrNone;
        INavMsgRoute* empty = CurrentRoute;
        // Cleared before the deletion, so that CurrentRoute does not point to a deleted route if
        // the error check below throws.
        CurrentRoute = nullptr;
        empty->Delete(error);
        ThrowOnError(error, "", __LINE__);
    }
    CurrentRoute = nullptr;
    OnRouteEnded();
}

// Lets go of the current track, first removing it from the list if it has 0 or 1 points; a track
// with 2 stays. CreateTrack and EndTrack both come through here, so a track that was never ended
// explicitly is treated the same way.
void CNavMsgTransfer::DiscardShortTrack()
{
    if (CurrentTrack != nullptr && CurrentTrack->PointCount() < kMinTrackPoints && TrackList != nullptr)
        TrackList->Discard(CurrentTrack);
    CurrentTrack = nullptr;
}

INavMsgTrack* CNavMsgTransfer::CreateTrack(int32_t number, bool hasNumber, const CStr& text, bool hasText,
                                           const CStr& sourceName)
{
    DiscardShortTrack();
    CurrentTrack = TrackList->CreateTrack();
    ++Progress.Tracks;
    CurrentTrack->SetName(MakeItemName("Track", number, hasNumber, text, hasText, sourceName));
    return CurrentTrack;
}

void CNavMsgTransfer::AddTrackPoint(const CNavMsgTrackPoint& point)
{
    // The first point decides for the whole track: a Time of 0.0 makes it untimed, and later
    // points do not change that. It has to be done while the track is still empty, as the count is
    // no longer 0 afterwards.
    if (CurrentTrack->PointCount() == 0) CurrentTrack->SetTimed(point.Time != 0.0);
    if (!CurrentTrack->IsRecording()) throw CException(MakeErrorText(ErrTrackNotLogging, "", kTransferSourceFile, __LINE__));
    CurrentTrack->AddTrackPoint(point);
    ++Progress.TrackPoints;
}

void CNavMsgTransfer::EndTrack() { DiscardShortTrack(); }
