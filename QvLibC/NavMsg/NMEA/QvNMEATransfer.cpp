// Sections: sending; received items and taking them back; fitting texts.
#include "QvLibC/NavMsg/NMEA/QvNMEATransfer.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAText.h"

#include <algorithm>

namespace {

// Rebuilds while cutting; each round removes at least the excess it saw.
constexpr int32_t kMaxTextFitRounds = 8;

} // namespace

CStr NMEAFieldText(const CStr& text)
{
    CStr out;
    StripInvalidNMEAChars(text.Text(), kNMEAMaxFieldText, out);
    return out;
}

CStr NMEARouteNumberText(int32_t number, int32_t width)
{
    // Numbers wider than the field lose their leading digits: 123 with width 2 gives "00123" and
    // then "23".
    return ("00" + IntToStr(number)).Right(width);
}

// The cast gives null when the device's protocol is not a CNMEAProtocol; SendSentence tests for
// that and then sends nothing, though its timer and progress steps still run.
CNMEATransfer::CNMEATransfer(CNavMsgDevice* device)
    : CNavMsgTransfer(device), m_nmeaProtocol(dynamic_cast<CNMEAProtocol*>(Protocol()))
{
}

void CNMEATransfer::OnRouteEnded()
{
    ReceivedRouteNumber = 0;
    ReceivedRouteTotal = 0;
    ReceivedSentenceCount = 0;
}

// ---- sending ---------------------------------------------------------------------------

void CNMEATransfer::SendSentence(const CNMEAPacket& packet, int32_t periodMs, NMEAChecksumMode checksumMode,
                                 uint8_t* checksumOut, bool& cancelled)
{
    cancelled = false;
    if (m_nmeaProtocol != nullptr) m_nmeaProtocol->SendPacket(packet, checksumMode, checksumOut);
    RestartTimer(periodMs);                     // a period of 0 starts no timer
    if (Kind == kNavMsgTransferConnect) return;
    ++Progress.StepsDone;
    ++Progress.ItemsDone;
    // Has to stay the last step: a cancel during the report ends this transfer's life, so no
    // member may be touched afterwards. That is why the timer and the counters are handled first.
    ReportProgress(cancelled);
}

// ---- received items and taking them back ---------------------------------------------------

INavMsgWaypoint* CNMEATransfer::ReceiveWaypoint(const CStr& name, const CStr& subName, double latitude,
                                                double longitude)
{
    // The returned pointer does not tell a new waypoint from an existing one, so the counter is
    // compared around the call. Remembering an existing waypoint would let TakeBackReceived delete
    // one that was there before the download.
    const int32_t before = Progress.Waypoints;
    INavMsgWaypoint* waypoint = CreateWaypoint(name, subName, latitude, longitude, 0.0F);
    if (Progress.Waypoints != before) m_receivedWaypoints.push_back(waypoint);   // new, not an existing one
    return waypoint;
}

void CNMEATransfer::ReceiveRoute(int32_t number, bool hasNumber, const CStr& text, bool hasText,
                                 const char* sourceName)
{
    CreateRoute(number, hasNumber, text, hasText, sourceName);
    m_receivedRoutes.push_back(CurrentRoute);
}

void CNMEATransfer::DiscardReceivedRoute()
{
    // The pointer is kept locally so that CurrentRoute and the sequence fields are already reset
    // when the route is deleted. The reset also happens when no route is open.
    INavMsgRoute* route = CurrentRoute;
    CurrentRoute = nullptr;
    OnRouteEnded();
    if (route == nullptr) return;
    // Forgotten before it is deleted; otherwise TakeBackReceived would call Delete on the same
    // route a second time.
    std::erase(m_receivedRoutes, route);
    int32_t error = ErrNone;
    route->Delete(error);
}

INavMsgWaypoint* CNMEATransfer::FindWaypointByName(const CStr& name) const
{
    if (Database == nullptr) return nullptr;
    const int32_t count = Database->WaypointCount();
    // Linear search in database order, so with duplicate names the lowest index wins.
    for (int32_t i = 0; i < count; ++i) {
        INavMsgWaypoint* waypoint = Database->Waypoint(i);
        if (CompareTextIgnoreCase(waypoint->Name().Text(), name.Text()) == 0) return waypoint;
    }
    return nullptr;
}

void CNMEATransfer::OnFinishing(int32_t result)
{
    // Order matters: the open route leaves the list first, then a failed all-or-nothing download
    // is taken back, and the lists are emptied last because TakeBackReceived walks them. After a
    // success, or in a dialect that keeps partial downloads, completed routes stay and are merely
    // no longer remembered.
    if (Kind != kNavMsgTransferDownload) return;
    DiscardReceivedRoute();                     // still open: it never completed
    if (result != ErrNone && DownloadIsAllOrNothing()) TakeBackReceived();
    m_receivedRoutes.clear();
    m_receivedWaypoints.clear();
}

// Routes first (their points hold the waypoints), newest first.
void CNMEATransfer::TakeBackReceived()
{
    int32_t error = ErrNone;
    for (auto route = m_receivedRoutes.rbegin(); route != m_receivedRoutes.rend(); ++route) (*route)->Delete(error);
    for (auto waypoint = m_receivedWaypoints.rbegin(); waypoint != m_receivedWaypoints.rend(); ++waypoint)
        (*waypoint)->Delete(error);
}

// ---- fitting texts ----------------------------------------------------------------------

void CNMEATransfer::FitTexts(CNMEAPacket& packet, NMEAChecksumMode checksumMode, std::initializer_list<CStr*> texts,
                             const std::function<void(CNMEAPacket&)>& build)
{
    // One flag per text, so a text that loses several characters, even over several rounds, counts
    // once in TextsShortened.
    std::vector<bool> cut(texts.size(), false);
    // Built before the test for texts, so the packet is filled even when there is nothing that
    // could be cut.
    build(packet);
    if (texts.size() == 0) return;
    for (int32_t round = 0; round < kMaxTextFitRounds; ++round) {
        // The length is measured on the built packet, not on the texts, so every round of cuts
        // needs a new build before the excess can be judged again.
        int32_t excess = packet.GetSentenceLength(checksumMode) - kNMEAMaxSentenceLength;
        if (excess <= 0) break;
        bool shortened = false;
        for (; excess > 0; --excess) {
            // Cutting one character at a time evens the texts out; on a tie the first in the list
            // is cut. With an excess of 5 and lengths 10 and 8, the first goes to 7, the second to
            // 7, then the first to 6. The caller's strings themselves are shortened.
            const auto longest = std::max_element(texts.begin(), texts.end(),
                                                  [](const CStr* a, const CStr* b) { return a->Length() < b->Length(); });
            if ((*longest)->Length() == 0) break;               // nothing left to cut
            (*longest)->SetLeft((*longest)->Length() - 1);
            cut[static_cast<std::size_t>(longest - texts.begin())] = true;
            shortened = true;
        }
        // All texts are empty, so another build could not be shorter; the packet stays as last
        // built, still over the limit.
        if (!shortened) break;
        build(packet);
    }
    Progress.TextsShortened += static_cast<int32_t>(std::count(cut.begin(), cut.end(), true));
}
