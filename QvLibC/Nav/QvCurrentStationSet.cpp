// QvCurrentStationSet.cpp. Sections: the set; the event reader; spring and
// neap; the station sample; station weights.
#include "QvLibC/Nav/QvCurrentStationSet.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvDatum.h"
#include "QvLibC/Geodesy/QvGeocentric.h"
#include "QvLibC/Geometry/QvMatrixTransforms.h"
#include "QvLibC/Geometry/QvPoint3D.h"
#include "QvLibC/Nav/QvTimeDifference.h"
#include "QvLibC/Nav/QvWaypointGuids.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kCycleHours = 12.416667f;       // 12 h 25 min
constexpr float kHalfCycleHours = 6.2083335f;
// The half cycle ends about 0.208 h past hour 6, so dividing by this span keeps the blend towards
// the slack entry just below 1.
constexpr float kSlackSpan = 0.21f;             // hours from +-6 to the slack entry
constexpr DateTime kPhaseDelayDays = 2.0;
constexpr float kMaxDistanceSquared = 3.6e9f;   // (60 km)^2
constexpr float kSameSpotSquared = 1.0f;        // (1 m)^2

bool SameGuid(const GUID& a, const GUID& b)
{
    return CompareGuids(a, b) == 0;
}

// One event record, read whole.
struct EventRecord {
    GUID guid;
    double time = 0.0;
    uint8_t kind = 0;
};

// Separate from the GUID because the block search has already consumed the GUID of a block's first
// record when the event loop starts.
bool ReadRecordRest(CStream& file, EventRecord& record, int32_t& error)
{
    return StreamRead64c(file, record.time, error) && StreamRead8(file, record.kind, error);
}

bool ReadRecord(CStream& file, EventRecord& record, int32_t& error)
{
    return StreamRead128(file, record.guid, error) && ReadRecordRest(file, record, error);
}

} // namespace

// -- the set --

CCurrentStationSet::CCurrentStationSet(const CStr& dataFile, int32_t eventBlockOffset, DateTime startTime,
                                       DateTime endTime, bool halfCycle, const CGeoPos3& origin)
    : m_startTime(startTime), m_endTime(endTime), m_dataFile(dataFile), m_eventBlockOffset(eventBlockOffset),
      m_halfCycle(halfCycle)
{
    CCoordinateSystem frame;
    MakeHorizontalCoordinateSystem(frame, origin);
    m_datum = frame.datum;
    m_localFrame = frame.toLocal;
}

CCurrentStationSet::~CCurrentStationSet() = default;

void CCurrentStationSet::ToLocal(const CGeoPos& position, double& x, double& y) const
{
    x = y = 0.0;
    // Without a datum there is no ellipsoid to convert with, so both coordinates stay zero.
    if (m_datum == nullptr) return;
    CPoint3D geocentric;
    GeodeticToGeocentric(geocentric, position, *m_datum->ellipsoid);
    CPoint3D local;
    TransformPoint3D(local, geocentric, m_localFrame);
    x = local.x;
    y = local.y;
}

CCurrentStation& CCurrentStationSet::AddStation(std::unique_ptr<CCurrentStation> station)
{
    // The back pointer lets CurrentStationSampleAt reach the windows and phases from the station
    // alone. The local coordinates are computed once here, so a later change of Position does not
    // reach them.
    station->Set = this;
    ToLocal(station->Position, station->LocalX, station->LocalY);
    m_stations.push_back(std::move(station));
    return *m_stations.back();
}

void CCurrentStationSet::AddPhase(const CTidePhase& phase)
{
    // Inserts after phases of equal time. SpringNeapFactor scans from the front and relies on this
    // ascending order.
    auto position = std::upper_bound(m_phases.begin(), m_phases.end(), phase.time,
                                     [](DateTime t, const CTidePhase& p) { return t < p.time; });
    m_phases.insert(position, phase);
}

const CTideReferencePort* CCurrentStationSet::FindTideReferencePort(const GUID& guid) const
{
    for (const CTideReferencePort& port : m_ports)
        if (SameGuid(port.guid, guid)) return &port;
    return nullptr;
}

const CTideEventWindow* CCurrentStationSet::FindTideEventWindow(const GUID& port, DateTime t, int32_t& error)
{
    error = ErrNone;
    for (const auto& window : m_windows) {
        if (!SameGuid(window->port, port)) continue;
        // A window serves every time between its two events, ends included, so the file is read
        // again only when t leaves that range. The reload overwrites the port's entry in place,
        // which also changes what earlier returned pointers show.
        if (t < window->previous || t > window->next) {
            LoadTideEventWindow(*window, t, error);
            if (error != ErrNone) return nullptr;
        }
        return window.get();
    }
    auto window = std::make_unique<CTideEventWindow>();
    window->port = port;
    LoadTideEventWindow(*window, t, error);
    if (error != ErrNone) return nullptr;
    // Added only after a successful load, so a port that failed leaves no entry and the next query
    // tries the file again.
    m_windows.push_back(std::move(window));
    return m_windows.back().get();
}

// -- the event reader --

void CCurrentStationSet::LoadTideEventWindow(CTideEventWindow& window, DateTime t, int32_t& error)
{
    // Counts attempts, including those that fail below.
    ++m_windowLoads;
    const GUID port = window.port;
    const CTideReferencePort* portRecord = FindTideReferencePort(port);
    CFileStream file(m_dataFile, kFileModeReadShareRead, error);
    if (error != ErrNone) return;
    const int64_t size = file.GetSize();
    // Widened to 64 bits before the addition, so a large offset cannot overflow.
    const int64_t blocks = static_cast<int64_t>(m_eventBlockOffset) + 4;
    if (portRecord == nullptr || m_eventBlockOffset < 0 || blocks >= size) {
        error = ErrFileFormat;
        return;
    }
    file.Seek(blocks, 0, error);
    if (error != ErrNone) return;

    // The port's block: every other block is skipped by its port's count.
    EventRecord record;
    bool found = false;
    // Bounded by the number of known ports, so a damaged file cannot keep the search going. When
    // the port is found, the stream stands just behind the GUID of its first record.
    for (std::size_t i = 0; i < m_ports.size() && !found; ++i) {
        if (!StreamRead128(file, record.guid, error)) return;
        if (SameGuid(record.guid, port)) { found = true; break; }
        const CTideReferencePort* other = FindTideReferencePort(record.guid);
        // Without a known, positive event count the length of this block is unknown and the next
        // one cannot be located.
        if (other == nullptr || other->eventCount < 1) break;
        // The 16 GUID bytes are already read: a block of 100 events is 2500 bytes, of which 2484
        // remain to be skipped.
        const int64_t skip = int64_t{other->eventCount} * kRecordBytes - 16;
        if (file.GetPosition() + skip >= size) break;
        file.Seek(skip, 1, error);
        if (error != ErrNone) return;
    }
    if (!found) {
        error = ErrFileFormat;
        return;
    }

    const int32_t kind = portRecord->referenceKind;
    const int64_t limit = m_halfCycle ? kHalfCycleLimitSeconds : kFullLimitSeconds;
    bool havePrevious = false;   // L below: an event of the reference kind before the current one
    DateTime last = 0.0;
    DateTime best = 0.0;
    for (int32_t n = 0; n < portRecord->eventCount; ++n) {
        if (n > 0 && !ReadRecord(file, record, error)) break;
        // Only a failure in the first record is reported with its own read error; later ones leave
        // the loop and end as ErrFileFormat.
        if (n == 0 && !ReadRecordRest(file, record, error)) return;
        if (!SameGuid(record.guid, port)) break;                 // the block ended
        if (record.kind != kind || !std::isfinite(record.time)) continue;
        const DateTime eventTime = record.time;
        const int64_t distance = WholeSecondsBetween(eventTime, t);
        // Close enough to be the event nearest to t. With events of the kind at 00:00 and 12:25
        // and the 21600 s limit, 05:00 matches the first (18000 s) and 08:00 the second (15900 s).
        if (distance <= limit) {
            window.nearest = eventTime;
            window.seconds = distance;
            if (t >= eventTime) {
                // The next event of the same kind is two records on; both
                // records must belong to the port and the second be of the kind.
                EventRecord between;
                EventRecord following;
                // These reads go past the loop's count; the GUID checks keep records of the
                // following port's block out of the window.
                if (!ReadRecord(file, between, error) || !ReadRecord(file, following, error)) break;
                if (!SameGuid(between.guid, port) || !SameGuid(following.guid, port) || following.kind != kind ||
                    !(following.time >= t))
                    break;
                window.previous = eventTime;
                window.next = following.time;
            } else {
                // t lies before the first event of the kind, so nothing bounds the window on the
                // left.
                if (!havePrevious) break;
                window.previous = last;
                window.next = eventTime;
            }
            error = ErrNone;
            return;
        }
        // best starts at DateTime 0, far from any present-day time, so the first event of the kind
        // replaces it.
        if (distance < WholeSecondsBetween(best, t)) best = eventTime;
        // Reached when t falls between two events but beyond the limit from both. In the example
        // above, 06:10 is 22200 s after the first and 22500 s before the second, so the first
        // becomes the nearest.
        if (t < eventTime) {
            if (!havePrevious) break;
            window.nearest = best;
            window.seconds = WholeSecondsBetween(best, t);
            window.previous = last;
            window.next = eventTime;
            error = ErrNone;
            return;
        }
        last = eventTime;
        havePrevious = true;
    }
    // No event of the kind brackets t (or the block is damaged).
    error = ErrFileFormat;
}

// -- spring and neap --

float CCurrentStationSet::SpringNeapFactor(DateTime t) const
{
    std::size_t i = 0;
    while (i < m_phases.size() && !(m_phases[i].time + kPhaseDelayDays >= t)) ++i;
    // No phase has taken effect before t, so the neap value applies.
    if (i == 0) return 0.0f;
    const CTidePhase& previous = m_phases[i - 1];
    const bool springBefore = previous.kind == 0 || previous.kind == 2;
    const bool neapBefore = previous.kind == 1 || previous.kind == 3;
    if (i == m_phases.size()) return springBefore ? 1.0f : 0.0f;   // after the last phase: it holds
    const DateTime from = previous.time + kPhaseDelayDays;
    const DateTime to = m_phases[i].time + kPhaseDelayDays;
    const float span = static_cast<float>(WholeSecondsBetween(from, to));
    // Phases less than a second apart would otherwise divide by zero.
    if (!(span > 0.0f)) return springBefore ? 1.0f : 0.0f;
    // With a spring phase on day 100 and a neap phase on day 107, the ramp runs from day 102 to
    // 109; day 103.75 gives fraction 0.25 and factor 0.75. Only the earlier phase's kind sets the
    // direction, so spring and neap must alternate.
    const float fraction = static_cast<float>(WholeSecondsBetween(from, t)) / span;
    if (springBefore) return 1.0f - fraction;
    if (neapBefore) return fraction;
    return 0.0f;
}

// -- the station sample --

CCurrentVector CurrentStationSampleAt(const CCurrentStation& station, DateTime t)
{
    CCurrentStationSet* set = station.Set;
    // A station that was never added to a set has no events to refer to.
    if (set == nullptr || t < set->StartTime() || t > set->EndTime()) return {};
    int32_t error = ErrNone;
    const CTideEventWindow* window = set->FindTideEventWindow(station.ReferencePort, t, error);
    if (window == nullptr) return {};
    const float s = static_cast<float>(WholeSecondsBetween(window->previous, t));
    const float span = static_cast<float>(WholeSecondsBetween(window->previous, window->next));
    if (!(span > 0.0f)) return {};
    // Stretches the actual interval between the events to the nominal cycle, whatever its length.
    // With 44700 s between them, 11175 s after the first gives u = 3.104.
    float u = s / span * kCycleHours;
    // The second half counts back from the next event: 33525 s gives 9.3125, which becomes -3.104.
    if (u > kHalfCycleHours) u -= kCycleHours;
    if (!(u >= -kHalfCycleHours && u <= kHalfCycleHours)) return {};
    // v is the whole hour nearer the event and w the one farther away: 3 and 4 for 3.104, -3 and
    // -4 for -3.104.
    const auto v = static_cast<int32_t>(u);   // toward zero
    const auto w = static_cast<int32_t>(u < 0.0f ? std::floor(u) : std::ceil(u));
    int32_t second = w;
    if (set->HalfCycle()) {
        // Past hour 6 in either direction the table has no further hour, so the blend runs towards
        // the slack entry.
        if (u > 6.0f || u < -6.0f) second = CCurrentStation::kSlackHour;
    } else if (w >= 7) {
        second = -6;   // the table wraps from +6 to -6
    } else if (w <= -7) {
        second = 6;
    }
    const float factor = set->SpringNeapFactor(t);
    const CCurrentVector v1 = CurrentStationTableEntry(station, v, factor);
    // On a whole hour v and w coincide and no blend is needed.
    if (second == v) return v1;
    const CCurrentVector v2 = CurrentStationTableEntry(station, second, factor);
    // Measured away from zero, so d is the share of the second entry for negative hours too. For u
    // = 6.1 towards slack, 0.1 / 0.21 gives about 0.48.
    float d = std::fabs(u - std::trunc(u));
    if (second == CCurrentStation::kSlackHour) d /= kSlackSpan;
    return {v1.east + (v2.east - v1.east) * d, v1.north + (v2.north - v1.north) * d};
}

CCurrentValue CurrentStationValueAt(const CCurrentStation& station, DateTime t)
{
    const CCurrentVector vector = CurrentStationSampleAt(station, t);
    CCurrentValue value;
    value.speed = std::sqrt(vector.east * vector.east + vector.north * vector.north);
    // East comes first so that the angle runs clockwise from north: a current setting due west
    // gives -pi/2, which the next step turns into 3 pi/2.
    float direction = NormalizeAngleF(std::atan2(vector.east, vector.north));
    if (direction < 0.0f) direction += static_cast<float>(2.0 * std::numbers::pi);
    value.direction = direction;
    return value;
}

// -- station weights --

bool FindCurrentStationWeights(const CCurrentStationSet& set, CStationWeights& weights, const CGeoPos& position)
{
    weights = CStationWeights{};
    double px = 0.0;
    double py = 0.0;
    set.ToLocal(position, px, py);
    // Larger than any accepted squared distance, so the first station in range takes its quadrant.
    float best[4] = {1.0e20f, 1.0e20f, 1.0e20f, 1.0e20f};
    for (int32_t i = set.StationCount() - 1; i >= 0; --i) {
        CCurrentStation& station = set.Station(i);
        const double dx = station.LocalX - px;
        const double dy = station.LocalY - py;
        const auto d2 = static_cast<float>(dx * dx + dy * dy);
        // Written as a negation so that a distance that is not a number is rejected as well.
        if (!(d2 <= kMaxDistanceSquared)) continue;
        // A station within a metre stands alone with weight 1, discarding quadrants already
        // filled; this also keeps the reciprocal below from growing without bound.
        if (d2 < kSameSpotSquared) {
            weights = CStationWeights{};
            weights.stations[0] = &station;
            weights.weights[0] = 1.0f;
            return true;
        }
        // 0 is south-west, 1 south-east, 2 north-west and 3 north-east of the position; a station
        // exactly level with it counts as north or east.
        const int quadrant = (station.LocalX < px ? 0 : 2) + (station.LocalY >= py ? 1 : 0);
        // The strict comparison keeps the station met first on a tie, which is the one added later
        // because the loop runs backwards.
        if (d2 < best[quadrant]) {
            best[quadrant] = d2;
            weights.stations[quadrant] = &station;
        }
    }
    float sum = 0.0f;
    for (int q = 0; q < 4; ++q) {
        if (weights.stations[q] == nullptr) continue;
        // Inverse distance: stations at 10 km and 30 km end up with 0.75 and 0.25 after the
        // division by the sum.
        weights.weights[q] = 1.0f / std::sqrt(best[q]);
        sum += weights.weights[q];
    }
    // The sum stays zero only when no quadrant found a station; the weights are then returned
    // empty.
    if (sum == 0.0f) return false;
    for (float& weight : weights.weights) weight /= sum;
    return true;
}
