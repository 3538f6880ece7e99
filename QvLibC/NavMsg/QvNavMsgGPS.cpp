// QvNavMsgGPS.cpp: sections: construction and device hooks, sentence
// handlers, the Garmin record, the quantities' arbitration, the setters.
#include "QvLibC/NavMsg/QvNavMsgGPS.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvWaveSound.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/Geodesy/QvDatum.h"
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "QvLibC/Geodesy/QvHorizontalFrame.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"
#include "QvLibC/NavMsg/QvGPSClock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFixTrackerSeconds = 20.0F;
constexpr float kPositionTrackerSeconds = 10.0F;
constexpr float kTimeTrackerSeconds = 10.0F;
constexpr float kVelocityTrackerSeconds = 10.0F;
constexpr float kSatellitesTrackerSeconds = 20.0F;
constexpr float kPrecisionTrackerSeconds = 30.0F;

constexpr float kFactor = 0.75F;               // the usual "clearly faster"
constexpr float kGSACurrentFactor = 1.33F;     // GSA's fix is taken anyway
constexpr float kTimeAfterRMCFactor = 0.1F;    // GGA/GLL time while RMC (with date) is current
constexpr float kRMCTimeFactor = 10.0F;
constexpr float kDerivedAfterMeasuredFactor = 0.4F;
constexpr float kMeasuredOverDerivedFactor = 2.5F;

constexpr float kTurnRateZero = 0.0001F;       // rad/s
constexpr float kStandingSpeed = 0.001F;       // m/s

// GGA quality 1 .. 8 is a fix of some kind (GPS, differential, PPS, RTK,
// float RTK, estimated, manual, simulation).
constexpr uint8_t kHighestFixQuality = 8;

bool IsMeasuredVelocitySource(int32_t source) { return source == kGPSSourceRMC || source == kGPSSourceVTG; }

[[noreturn]] void ThrowUnsupported(const char* method)
{
    throw CException(CStr(method).ConcatText(": unsupported formatter"));
}

} // namespace

// ---- construction and device hooks ----------------------------------------------------------

CNavMsgVelocity CNavMsgVelocity::FromSpeedCourse(float speed, float course)
{
    return {speed * std::cos(course), speed * std::sin(course), speed, course};
}

CNavMsgVelocity CNavMsgVelocity::FromNorthEast(float north, float east, float keptCourse)
{
    const float speed = std::hypot(north, east);
    if (speed < kStandingSpeed) return {north, east, 0.0F, keptCourse};
    return {north, east, speed, std::atan2(east, north)};
}

CNavMsgGPS::CNavMsgGPS(CNavMsgDeviceManager* manager, int64_t ticksPerSecond)
    : CNavMsgDevice(manager, kNavMsgDeviceGPS),
      m_ticksPerSecond(ticksPerSecond > 0 ? ticksPerSecond : 1),
      m_fixTracker(kFixTrackerSeconds, m_ticksPerSecond),
      m_hdopTracker(kPrecisionTrackerSeconds, m_ticksPerSecond),
      m_positionTracker(kPositionTrackerSeconds, m_ticksPerSecond),
      m_satellitesTracker(kSatellitesTrackerSeconds, m_ticksPerSecond),
      m_timeTracker(kTimeTrackerSeconds, m_ticksPerSecond),
      m_vdopTracker(kPrecisionTrackerSeconds, m_ticksPerSecond),
      m_velocityTracker(kVelocityTrackerSeconds, m_ticksPerSecond)
{
    for (const char* formatter : {"GGA", "GLL", "GSA", "GSV", "RMC", "VTG"})
        AcceptSentence(static_cast<uint32_t>(formatter[0]) | static_cast<uint32_t>(formatter[1]) << 8 |
                       static_cast<uint32_t>(formatter[2]) << 16);
}

CGPSClock* CNavMsgGPS::ClockInUse() const { return Clock != nullptr ? Clock : GPSClock; }

double CNavMsgGPS::SecondsBetween(int64_t from, int64_t to) const
{
    return static_cast<double>(to - from) / static_cast<double>(m_ticksPerSecond);
}

void CNavMsgGPS::OnConnected(CNavMsgTransfer& transfer)
{
    m_capabilityMask = transfer.CapabilityMask;
    m_textRule1 = transfer.TextRule1;
    m_countLimits = transfer.CountLimits;
    m_textRule2 = transfer.TextRule2;
    m_textRule3 = transfer.TextRule3;
    if (CGPSClock* clock = ClockInUse()) clock->RestartSettling();
}

void CNavMsgGPS::OnDisconnected(int32_t)
{
    m_capabilityMask = 0;
    SetFixState(0, false, 0, false);
    SetHDOP(kGPSNoValue, false, 0);
    SetVDOP(kGPSNoValue, false, 0);
    CNavMsgVelocity unusedVelocity;
    bool unusedDerived = false;
    SetPosition({}, false, 0.0, 0, unusedVelocity, unusedDerived);
    SetTurnRate(kGPSNoValue, false, 0);
    SetMeasured(m_satellitesInUse, -9999, false, 0, -9999, kGPSChangePrecision);
    SetVelocity({}, false, 0);
    for (CNavMsgDataAge* tracker : {&m_fixTracker, &m_hdopTracker, &m_positionTracker, &m_satellitesTracker,
                                    &m_timeTracker, &m_vdopTracker, &m_velocityTracker})
        tracker->Clear();
    m_satellites.clear();
    m_talkerCycles.clear();
    m_gsaCycle = {};
    m_satellitesValid = false;
    m_gsvCount = 0;
    m_motion = {};
}

// ---- sentence handlers ------------------------------------------------------------------------

void CNavMsgGPS::HandlePacket(const CNMEAPacket& packet)
{
    if (packet.Formatter != NMEAFormatterId("GSA")) CompleteGSACycle();
    if (packet.IsProprietary() || packet.IsQuery()) return;
    struct Row {
        uint32_t formatter;
        void (*handle)(CNavMsgGPS& gps, const CNMEAPacket& packet);
    };
    static constexpr Row kSentences[] = {
        {NMEAFormatterId("GGA"), [](CNavMsgGPS& gps, const CNMEAPacket& p) { NMEAGGAData r; NMEAParseGGA(p, r); gps.HandleGGA(r, p.TimeStamp); }},
        {NMEAFormatterId("GLL"), [](CNavMsgGPS& gps, const CNMEAPacket& p) { NMEAGLLData r; NMEAParseGLL(p, r); gps.HandleGLL(r, p.TimeStamp); }},
        {NMEAFormatterId("GSA"), [](CNavMsgGPS& gps, const CNMEAPacket& p) { NMEAGSAData r; NMEAParseGSA(p, r); gps.HandleGSA(r, p.TimeStamp, p.Talker); }},
        {NMEAFormatterId("GSV"), [](CNavMsgGPS& gps, const CNMEAPacket& p) { NMEAGSVData r; NMEAParseGSV(p, r); gps.HandleGSV(r, p.TimeStamp, p.Talker); }},
        {NMEAFormatterId("RMC"), [](CNavMsgGPS& gps, const CNMEAPacket& p) { NMEARMCData r; NMEAParseRMC(p, r); gps.HandleRMC(r, p.TimeStamp); }},
        {NMEAFormatterId("VTG"), [](CNavMsgGPS& gps, const CNMEAPacket& p) { NMEAVTGData r; NMEAParseVTG(p, r); gps.HandleVTG(r, p.TimeStamp); }},
    };
    for (const Row& row : kSentences) {
        if (row.formatter != packet.Formatter) continue;
        row.handle(*this, packet);
        return;
    }
}

CGeoPos CNavMsgGPS::ToWgs84(double latitude, double longitude) const
{
    if (Datum == nullptr || WGS84Datum == nullptr || Datum == WGS84Datum) return {latitude, longitude};
    CGeoPos3 out;
    DatumTransform3D(out, *WGS84Datum, CGeoPos3{latitude, longitude, 0.0}, *Datum);
    return {out.latitude, out.longitude};
}

void CNavMsgGPS::HandleGGA(const NMEAGGAData& gga, int64_t stamp)
{
    if (gga.fixQualityValid) {
        const bool fix = gga.fixQuality >= 1 && gga.fixQuality <= kHighestFixQuality;
        HandleFix(kGPSSourceGGA, stamp, fix ? 1 : 0);
        if (!fix) return;
    }
    const DateTime fixTime = HandleTime(kGPSSourceGGA, 0.0, false, gga.time, gga.timeValid, stamp);
    if (gga.latitudeValid && gga.longitudeValid && gga.latitude != 0.0 && gga.longitude != 0.0)
        HandlePos(kGPSSourceGGA, fixTime, stamp, ToWgs84(gga.latitude, gga.longitude));
    if (gga.satellitesInUseValid) HandleSatsUsedCount(kGPSSourceGGA, stamp, gga.satellitesInUse);
    if (gga.hdopValid && Arbitrate(m_hdopTracker, kGPSSourceGGA, stamp, kFactor)) SetHDOP(gga.hdop, true, stamp);
}

void CNavMsgGPS::HandleGLL(const NMEAGLLData& gll, int64_t stamp)
{
    if (gll.statusValid) {
        HandleFix(kGPSSourceGLL, stamp, gll.status == 'A' ? 1 : 0);
        if (gll.status == 'V' && (!gll.modeValid || gll.mode == 'N')) return;
    }
    const DateTime fixTime = HandleTime(kGPSSourceGLL, 0.0, false, gll.time, gll.timeValid, stamp);
    if (gll.latitudeValid && gll.longitudeValid && gll.latitude != 0.0 && gll.longitude != 0.0)
        HandlePos(kGPSSourceGLL, fixTime, stamp, ToWgs84(gll.latitude, gll.longitude));
}

void CNavMsgGPS::HandleRMC(const NMEARMCData& rmc, int64_t stamp)
{
    if (rmc.statusValid) {
        HandleFix(kGPSSourceRMC, stamp, rmc.status == 'A' ? 1 : 0);
        // Status "V" with a mode other than "N" ("E" estimated, ...) still
        // carries time, velocity and position.
        if (rmc.status == 'V' && (!rmc.modeValid || rmc.mode == 'N')) return;
    }
    const DateTime fixTime = HandleTime(kGPSSourceRMC, rmc.date, rmc.dateValid, rmc.time, rmc.timeValid, stamp);
    if (rmc.speedValid && rmc.courseValid)
        HandleV(kGPSSourceRMC, stamp, CNavMsgVelocity::FromSpeedCourse(rmc.speed, rmc.course));
    if (rmc.latitudeValid && rmc.longitudeValid && rmc.latitude != 0.0 && rmc.longitude != 0.0)
        HandlePos(kGPSSourceRMC, fixTime, stamp, ToWgs84(rmc.latitude, rmc.longitude));
}

void CNavMsgGPS::HandleVTG(const NMEAVTGData& vtg, int64_t stamp)
{
    if ((vtg.modeValid && vtg.mode == 'N') || !vtg.courseTrueValid) return;
    float speed = 0.0F;
    if (vtg.speedFromKmhValid) speed = vtg.speedFromKmh;
    else if (vtg.speedFromKnotsValid) speed = vtg.speedFromKnots;
    else return;
    HandleV(kGPSSourceVTG, stamp, CNavMsgVelocity::FromSpeedCourse(speed, vtg.courseTrue));
}

// The satellites a GSA lists are in use; those of the cycle's other GSAs
// stay so (QvNavMsgGSACycle.h), and the count is the cycle's. Satellites no
// GSA of the cycle listed leave use when it is complete.
void CNavMsgGPS::HandleGSA(const NMEAGSAData& gsa, int64_t stamp, uint32_t talker)
{
    if (gsa.fixTypeValid) HandleFix(kGPSSourceGSA, stamp, gsa.fixType == 2 ? 2 : gsa.fixType == 3 ? 3 : 0);
    const uint8_t system = CNavMsgGSACycle::SystemOf(gsa, talker);
    if (m_gsaCycle.Take(gsa, system))
        for (CNavMsgSatellite& satellite : m_satellites) satellite.listedByGSA = false;
    for (int32_t i = 0; i < 12; ++i) {
        if (!gsa.satellitesValid[i]) continue;
        CNavMsgSatellite* entry = InUseEntry(system, gsa.satellites[i]);
        if (entry == nullptr) continue;
        if (!entry->inUse) ChangeBits |= kGPSChangePrecision;
        entry->inUse = true;
        entry->listedByGSA = true;
    }
    HandleSatsUsedCount(kGPSSourceGSA, stamp, m_gsaCycle.Count());
    if (gsa.hdopValid && Arbitrate(m_hdopTracker, kGPSSourceGSA, stamp, kFactor)) SetHDOP(gsa.hdop, true, stamp);
    if (gsa.vdopValid && Arbitrate(m_vdopTracker, kGPSSourceGSA, stamp, kFactor)) SetVDOP(gsa.vdop, true, stamp);
}

void CNavMsgGPS::HandleGSV(const NMEAGSVData& gsv, int64_t stamp, uint32_t talker)
{
    // A group is taken sentence by sentence, in order, from one talker; any
    // other sentence empties the buffer and is itself dropped. Receivers
    // tracking several constellations send one group per talker (GP, GL, GA,
    // GB, ...). Groups of more than 9 sentences, which the buffer cannot
    // hold, are refused as a whole.
    const bool inOrder = gsv.sentenceCountValid && gsv.sentenceNumberValid && gsv.sentenceCount >= 1 &&
                         gsv.sentenceCount <= kGPSGroupSentences && gsv.sentenceNumber == m_gsvCount + 1 &&
                         (m_gsvCount == 0 || talker == m_gsvTalker);
    if (!inOrder) {
        m_gsvCount = 0;
        return;
    }
    m_gsvTalker = talker;
    m_gsvGroup[m_gsvCount++] = gsv;
    // At least the total: a group whose later sentences announce a smaller
    // total ends there rather than running past the buffer.
    if (m_gsvCount >= gsv.sentenceCount) ApplySatelliteGroup(stamp);
}

// The group talker's entry for `prn`, appended when the talker has none.
CNavMsgSatellite& CNavMsgGPS::GroupEntry(uint8_t prn)
{
    const auto found = std::find_if(m_satellites.rbegin(), m_satellites.rend(), [&](const CNavMsgSatellite& e) {
        return e.prn == prn && e.talker == m_gsvTalker;
    });
    if (found != m_satellites.rend()) return *found;
    CNavMsgSatellite& entry = m_satellites.emplace_back();
    entry.prn = prn;
    entry.talker = m_gsvTalker;
    entry.stale = true;                            // not yet listed by this group
    return entry;
}

// Whether the complete group (its last sentence given) begins a new cycle of
// its talker. A group without a signal-id field always does; a group of a
// signal the talker's cycle has not had yet continues the cycle (an empty or
// unreadable id counts as one more signal: u-blox sends such a group after
// its L1 group). Keeps the cycles
// bounded: a new talker replaces the one heard longest ago, whose
// satellites go.
bool CNavMsgGPS::BeginsTalkerCycle(const NMEAGSVData& lastSentence, int64_t stamp)
{
    auto cycle = std::find_if(m_talkerCycles.begin(), m_talkerCycles.end(),
                              [&](const TalkerCycle& c) { return c.talker == m_gsvTalker; });
    if (cycle == m_talkerCycles.end()) {
        if (m_talkerCycles.size() >= kGPSSatelliteTalkers) {
            cycle = std::min_element(m_talkerCycles.begin(), m_talkerCycles.end(),
                                     [](const TalkerCycle& a, const TalkerCycle& b) { return a.stamp < b.stamp; });
            std::erase_if(m_satellites, [talker = cycle->talker](const CNavMsgSatellite& e) { return e.talker == talker; });
            *cycle = {m_gsvTalker, 0, stamp};
        } else {
            cycle = m_talkerCycles.insert(m_talkerCycles.end(), {m_gsvTalker, 0, stamp});
        }
    }
    constexpr uint32_t kUnreadableSignal = 1U << 16;
    uint32_t signal = 0;
    if (lastSentence.hasSignalField)
        signal = lastSentence.signalIdValid ? 1U << (lastSentence.signalId & 15U) : kUnreadableSignal;
    const bool begins = signal == 0 || cycle->signals == 0 || (cycle->signals & signal) != 0;
    cycle->signals = (begins ? 0U : cycle->signals) | signal;
    cycle->stamp = stamp;
    return begins;
}

// A complete group that begins its talker's cycle replaces that talker's
// satellites; one that continues the cycle adds to them. Other talkers'
// entries stay until their own next group, or go once their talker has
// sent no complete group for the satellites tracker's time (a constellation
// the receiver no longer reports).
void CNavMsgGPS::ApplySatelliteGroup(int64_t stamp)
{
    const bool replaces = BeginsTalkerCycle(m_gsvGroup[m_gsvCount - 1], stamp);
    for (CNavMsgSatellite& satellite : m_satellites) {
        const bool silent = SecondsBetween(satellite.groupStamp, stamp) > kSatellitesTrackerSeconds;
        satellite.stale = (replaces && satellite.talker == m_gsvTalker) || silent;
    }
    std::erase_if(m_talkerCycles, [&](const TalkerCycle& c) {
        return SecondsBetween(c.stamp, stamp) > kSatellitesTrackerSeconds;
    });
    m_satellitesStamp = stamp;
    m_satellitesValid = true;
    for (int32_t s = 0; s < m_gsvCount; ++s) {
        const NMEAGSVData& sentence = m_gsvGroup[s];
        for (int32_t i = 0; i < 4; ++i) {
            if (!sentence.numbersValid[i]) continue;
            CNavMsgSatellite& entry = GroupEntry(sentence.numbers[i]);
            // A satellite is listed once per signal, the later listings
            // often without elevation and azimuth: a listing replaces only
            // what the cycle has not already given.
            const bool firstListing = entry.stale;
            entry.stale = false;
            entry.groupStamp = stamp;
            if (firstListing || sentence.azimuthsValid[i])
                entry.azimuth = sentence.azimuthsValid[i] ? sentence.azimuths[i] : 0.0F;
            if (firstListing || sentence.elevationsValid[i])
                entry.elevation = sentence.elevationsValid[i] ? sentence.elevations[i] : 0.0F;
            if (firstListing || (sentence.signalToNoiseValid[i] && entry.signalToNoise == 0))
                entry.signalToNoise = sentence.signalToNoiseValid[i] ? sentence.signalToNoise[i] : 0;
        }
    }
    std::erase_if(m_satellites, [](const CNavMsgSatellite& e) { return e.stale; });
    m_gsvCount = 0;
    ChangeBits |= kGPSChangePrecision;
}

// The table entry a GSA means by `prn`, searched from the end: the one of
// the GSA's system when it names one; else one already in use (a GSA without
// a system repeating satellites of the cycle, GPS 2 rather than QZSS 2);
// else any with that number (a receiver may list GLONASS numbers under "GP").
CNavMsgSatellite* CNavMsgGPS::InUseEntry(uint8_t system, uint8_t prn)
{
    const auto last = [&](auto matches) -> CNavMsgSatellite* {
        const auto found = std::find_if(m_satellites.rbegin(), m_satellites.rend(), [&](const CNavMsgSatellite& e) {
            return e.prn == prn && matches(e);
        });
        return found != m_satellites.rend() ? &*found : nullptr;
    };
    CNavMsgSatellite* entry = nullptr;
    if (system != 0) entry = last([&](const CNavMsgSatellite& e) { return NavMsgSystemOfTalker(e.talker) == system; });
    if (entry == nullptr) entry = last([](const CNavMsgSatellite& e) { return e.inUse; });
    if (entry == nullptr) entry = last([](const CNavMsgSatellite&) { return true; });
    return entry;
}

// The sentence after a cycle's GSAs: satellites none of them listed are no
// longer in use.
void CNavMsgGPS::CompleteGSACycle()
{
    if (!m_gsaCycle.Complete()) return;
    for (CNavMsgSatellite& satellite : m_satellites) {
        if (!satellite.inUse || satellite.listedByGSA) continue;
        satellite.inUse = false;
        ChangeBits |= kGPSChangePrecision;
    }
}

// ---- the Garmin record ------------------------------------------------------------------------

void CNavMsgGPS::HandleGarminPvt(const CGarminPvtData& record)
{
    const int64_t stamp = record.timeStamp;
    int32_t state = 0;
    if (record.fix == kGarminFix2D || record.fix == kGarminFix2DDifferential) state = 2;
    if (record.fix == kGarminFix3D || record.fix == kGarminFix3DDifferential) state = 3;
    SetFixState(state, true, stamp, true);
    if (state < 2) return;
    if (CGPSClock* clock = ClockInUse()) {
        const double days = std::floor(record.time);
        clock->HandleTime(days, record.time - days, stamp);
    }
    SetVelocity(CNavMsgVelocity::FromNorthEast(record.north, record.east, m_smoothedVelocity.value.course), true,
                stamp);
    CNavMsgVelocity unusedVelocity;
    bool unusedDerived = false;
    const CGeoPos position{record.latitude, record.longitude};
    if (SetPosition(position, true, record.time, stamp, unusedVelocity, unusedDerived) &&
        OnPosition)
        OnPosition(record.time, m_position.value);
    SetHDOP(record.horizontalPositionError, true, stamp);
    SetVDOP(record.verticalPositionError, true, stamp);
}

// ---- the quantities' arbitration ------------------------------------------------------------

bool CNavMsgGPS::Arbitrate(CNavMsgDataAge& tracker, int32_t source, int64_t stamp, float factor,
                           bool takeWhileOwnIntervalUnknown)
{
    int64_t interval = -1, currentInterval = -1;
    bool isCurrent = false;
    tracker.Update(source, stamp, interval, currentInterval, isCurrent);
    if (!isCurrent && !(takeWhileOwnIntervalUnknown && interval == -1) &&
        !CNavMsgDataAge::IsFasterSource(interval, currentInterval, factor, m_ticksPerSecond))
        return false;
    tracker.SetCurrentSource(source);
    return true;
}

void CNavMsgGPS::HandleFix(int32_t source, int64_t stamp, int32_t state)
{
    if (source == kGPSSourceGSA) {
        // GSA's 2D/3D is always taken; it becomes the current source only when
        // clearly more frequent.
        int64_t interval = -1, currentInterval = -1;
        bool isCurrent = false;
        m_fixTracker.Update(source, stamp, interval, currentInterval, isCurrent);
        if (isCurrent ||
            CNavMsgDataAge::IsFasterSource(interval, currentInterval, kGSACurrentFactor, m_ticksPerSecond))
            m_fixTracker.SetCurrentSource(source);
    } else if (source == kGPSSourceGGA || source == kGPSSourceGLL || source == kGPSSourceRMC) {
        if (!Arbitrate(m_fixTracker, source, stamp, kFactor)) return;
    } else {
        ThrowUnsupported("CNavMsgGPS::HandleFix");
    }
    // A sentence that only says "valid" keeps the 2D/3D that a GSA still heard reported.
    if (m_fixState.valid && (m_fixState.value == 2 || m_fixState.value == 3) && state == 1) {
        m_fixTracker.Purge(stamp);
        if (m_fixTracker.HasSource(kGPSSourceGSA)) state = m_fixState.value;
    }
    SetFixState(state, true, stamp, true);
}

DateTime CNavMsgGPS::HandleTime(int32_t source, DateTime date, bool dateValid, DateTime timeOfDay, bool timeValid,
                                int64_t stamp)
{
    if (source != kGPSSourceGGA && source != kGPSSourceGLL && source != kGPSSourceRMC)
        ThrowUnsupported("CNavMsgGPS::HandleTime");
    CGPSClock* clock = ClockInUse();
    if (!timeValid) {
        if (clock == nullptr) return 0.0;
        clock->CheckSettled(stamp);
        return clock->IsSettled() ? clock->TimeAtStamp(stamp) : 0.0;
    }
    const bool taken = source == kGPSSourceRMC
                           ? Arbitrate(m_timeTracker, source, stamp, kRMCTimeFactor, true)
                           : Arbitrate(m_timeTracker, source, stamp,
                                       m_timeTracker.CurrentSource() == kGPSSourceRMC ? kTimeAfterRMCFactor : kFactor);
    if (clock == nullptr) return 0.0;
    if (taken) clock->HandleTime(dateValid ? date : 0.0, timeOfDay, stamp);
    if (!clock->IsSettled()) return 0.0;
    return RoundToWhole(timeOfDay, clock->Now()) + timeOfDay;
}

void CNavMsgGPS::HandlePos(int32_t source, DateTime fixTime, int64_t stamp, const CGeoPos& position)
{
    if (source != kGPSSourceGGA && source != kGPSSourceGLL && source != kGPSSourceRMC)
        ThrowUnsupported("CNavMsgGPS::HandlePos");
    if (!Arbitrate(m_positionTracker, source, stamp, kFactor)) return;
    CNavMsgVelocity derivedVelocity;
    bool derived = false;
    if (SetPosition(position, true, fixTime, stamp, derivedVelocity, derived) && fixTime != 0.0 &&
        OnPosition)
        OnPosition(fixTime, m_position.value);
    if (derived) HandleV(kGPSSourceDerived, stamp, derivedVelocity);
}

void CNavMsgGPS::HandleV(int32_t source, int64_t stamp, const CNavMsgVelocity& velocity)
{
    const bool measuredIsCurrent = IsMeasuredVelocitySource(m_velocityTracker.CurrentSource());
    float factor = 0.0F;
    if (source == kGPSSourceDerived) factor = measuredIsCurrent ? kDerivedAfterMeasuredFactor : kFactor;
    else if (IsMeasuredVelocitySource(source)) factor = measuredIsCurrent ? kFactor : kMeasuredOverDerivedFactor;
    else ThrowUnsupported("CNavMsgGPS::HandleV");
    if (!Arbitrate(m_velocityTracker, source, stamp, factor)) return;
    ApplyVelocity(velocity, true, stamp, source == kGPSSourceDerived);
}

void CNavMsgGPS::HandleSatsUsedCount(int32_t source, int64_t stamp, int32_t count)
{
    if (source != kGPSSourceGGA && source != kGPSSourceGSA) ThrowUnsupported("CNavMsgGPS::HandleSatsUsedCount");
    if (!Arbitrate(m_satellitesTracker, source, stamp, kFactor)) return;
    m_satellitesInUse = {stamp, count, true};
    ChangeBits |= kGPSChangePrecision;
}

// ---- the setters ------------------------------------------------------------------------------

template <typename T>
void CNavMsgGPS::SetMeasured(CNavMsgMeasured<T>& measured, T value, bool valid, int64_t stamp, T noValue,
                             uint32_t bit)
{
    if (measured.valid != valid) {
        measured.valid = valid;
        if (!valid) measured.value = noValue;
        ChangeBits |= bit;
    }
    if (!valid) return;
    measured.stamp = stamp;
    if (measured.value != value) {
        measured.value = value;
        ChangeBits |= bit;
    }
}

bool CNavMsgGPS::IsFixUsable(int32_t state) const
{
    if (ThreeDOnly) return state == 1 || state == 3;
    return state >= 1 && state <= 3;
}

void CNavMsgGPS::PlayFixSound(bool usable) const
{
    const CWaveSound* sound = usable ? FixRestoredSound : FixLostSound;
    if (sound != nullptr) sound->Play();
}

void CNavMsgGPS::SetFixState(int32_t state, bool valid, int64_t stamp, bool playSounds)
{
    if (m_fixState.valid != valid) {
        m_fixState.valid = valid;
        if (!valid) m_fixState.value = kGPSNoFixState;
        ChangeBits |= kGPSChangeFix;
    }
    if (!valid) return;
    m_fixState.stamp = stamp;
    if (m_fixState.value == state) return;
    const int32_t old = m_fixState.value;
    m_fixState.value = state;
    ChangeBits |= kGPSChangeFix;
    if (playSounds && IsFixUsable(old) != IsFixUsable(state)) PlayFixSound(IsFixUsable(state));
}

bool CNavMsgGPS::SetPosition(const CGeoPos& position, bool valid, DateTime fixTime, int64_t stamp,
                             CNavMsgVelocity& derivedVelocity, bool& derived)
{
    derived = false;
    if (valid && stamp <= m_position.stamp) return false;
    if (valid && ThreeDOnly && m_fixState.value == 2) return false;
    CGeoPos accepted = position;
    if (m_position.valid && valid) {
        CPoint3D displacement;
        GeodeticToHorizontal(displacement, position, m_localFrame);
        const double d = std::sqrt(displacement.x * displacement.x + displacement.y * displacement.y +
                                   displacement.z * displacement.z);
        const double dt = SecondsBetween(m_position.stamp, stamp);
        if (JumpFilter && dt <= JumpTime && d >= JumpDistance) return false;
        derived = DeriveVelocity(position, stamp, derivedVelocity);
        if (PositionSmoothing) {
            const float smoothedSpeed = m_smoothedVelocity.valid ? m_smoothedVelocity.value.speed : 0.0F;
            const double v = std::max(smoothedSpeed, MinimumSpeed);
            const double w = std::min(dt / (PositionSmoothingDistance / v), 1.0);
            displacement = {displacement.x * w, displacement.y * w, displacement.z * w};
            CGeoPos3 moved;
            HorizontalToGeodetic(moved, displacement, m_localFrame);
            accepted = {moved.latitude, moved.longitude};
        }
    } else if (valid) {
        DeriveVelocity(position, stamp, derivedVelocity);   // the first fix: the base
    }
    if (m_position.valid != valid) {
        m_position.valid = valid;
        if (!valid) {
            m_position.value = {kGPSNoValue, kGPSNoValue};
            m_derivationBase.valid = false;
            FixHistory.Clear();
        }
        ChangeBits |= kGPSChangePosition;
    }
    if (!valid) return true;
    m_position.stamp = stamp;
    if (accepted.latitude != m_position.value.latitude || accepted.longitude != m_position.value.longitude) {
        m_position.value = accepted;
        MakeHorizontalCoordinateSystem(m_localFrame, CGeoPos3{accepted.latitude, accepted.longitude, 0.0});
        ChangeBits |= kGPSChangePosition;
        if (FixHistoryOn) FixHistory.Add(accepted, fixTime);
    }
    return true;
}

// The velocity between two measured fixes, the smoothed position not
// involved (it lags the fixes: a speed from it is the smoothing's, not the
// boat's). Over less than kGPSDerivationSeconds the base stays (one fix sent
// by two talkers); from JumpTime on there is no velocity, and one faster
// than kGPSDerivedSpeedLimit is a jump: the fix becomes the next base.
bool CNavMsgGPS::DeriveVelocity(const CGeoPos& fix, int64_t stamp, CNavMsgVelocity& velocity)
{
    const DerivationBase from = m_derivationBase;
    const double dt = SecondsBetween(from.stamp, stamp);
    if (from.valid && dt < kGPSDerivationSeconds) return false;
    m_derivationBase.stamp = stamp;
    m_derivationBase.valid = true;
    MakeHorizontalCoordinateSystem(m_derivationBase.frame, CGeoPos3{fix.latitude, fix.longitude, 0.0});
    if (!from.valid || dt >= JumpTime) return false;
    CPoint3D displacement;
    GeodeticToHorizontal(displacement, fix, from.frame);
    velocity = CNavMsgVelocity::FromNorthEast(static_cast<float>(displacement.x / dt),
                                              static_cast<float>(displacement.y / dt),
                                              m_smoothedVelocity.value.course);
    return velocity.speed <= kGPSDerivedSpeedLimit;
}

void CNavMsgGPS::TrackMovement(bool standing, bool derived, int64_t stamp)
{
    if (standing) {
        m_movingSamples = 0;
        m_courseKnown = false;
        return;
    }
    // The receiver's own velocity (RMC, VTG, a Garmin record) says it moves.
    if (!derived) {
        m_movingSamples = kGPSMovingSamples;
        m_courseKnown = true;
        return;
    }
    if (m_movingSamples == 0) m_movingSince = stamp;
    m_movingSamples = std::min(m_movingSamples + 1, kGPSMovingSamples);
    m_courseKnown = m_movingSamples >= kGPSMovingSamples && SecondsBetween(m_movingSince, stamp) >= kGPSMovingSeconds;
}

bool CNavMsgGPS::SetVelocity(const CNavMsgVelocity& velocity, bool valid, int64_t stamp)
{
    return ApplyVelocity(velocity, valid, stamp, false);
}

bool CNavMsgGPS::ApplyVelocity(const CNavMsgVelocity& velocity, bool valid, int64_t stamp, bool derived)
{
    if (valid && stamp <= m_velocity.stamp) return false;
    // No boat is this fast: a record that says so is broken (and its squares
    // would overflow the smoothing).
    if (valid && !(velocity.speed <= kGPSSpeedLimit && std::isfinite(velocity.north) && std::isfinite(velocity.east)))
        return false;
    if (valid && ThreeDOnly && m_fixState.value == 2) return false;
    const auto dt = static_cast<float>(SecondsBetween(m_velocity.stamp, stamp));
    const CNavMsgVelocity& old = m_smoothedVelocity.value;
    CNavMsgVelocity smoothed = velocity;
    smoothed.course = NormalizeAngleF(velocity.course);
    if (VelocitySmoothing && valid && m_smoothedVelocity.valid) {
        const float w = std::min(dt / VelocitySmoothingTime, 1.0F);
        smoothed.north = (1.0F - w) * old.north + w * velocity.north;
        smoothed.east = (1.0F - w) * old.east + w * velocity.east;
        smoothed.speed = std::hypot(smoothed.north, smoothed.east);
        smoothed.course = std::atan2(smoothed.east, smoothed.north);
    }
    // Below the minimum speed the boat stands: the course of a receiver
    // standing still (or of the jitter between its positions) swings at
    // random, so the course held before stays, smoothing or not. Until the
    // speed has held above the minimum (TrackMovement) it still stands: one
    // faster velocity of a receiver at rest moves nothing.
    const bool courseWasKnown = m_courseKnown;
    if (valid) TrackMovement(smoothed.speed < MinimumSpeed, derived, stamp);
    const bool standing = valid && !m_courseKnown;
    if (standing) {
        smoothed.speed = 0.0F;
        smoothed.course = old.course;
    }
    // A turn is a change between two known courses: while the boat stands
    // (or the course before was still the noise of standing) there is no
    // turn rate, and the motion below is the standing one.
    const float heldCourse = m_velocity.value.course;
    if (m_velocity.valid && valid && dt > 0.0F && courseWasKnown && m_courseKnown)
        SetTurnRate(NormalizeAngleF(velocity.course - heldCourse) / dt, true, stamp);
    else
        SetTurnRate(kGPSNoValue, false, stamp);
    if (TurnCompensation && m_turnRate.valid && m_turnRate.value != 0.0F) {
        const float course =
            NormalizeAngleF(velocity.course + TurnCompensationFactor * NormalizeAngleF(velocity.course - heldCourse));
        const double radius = velocity.speed / m_turnRate.value;
        m_motion = {course, velocity.speed, m_turnRate.value, -std::sin(course) * radius, std::cos(course) * radius};
    } else {
        m_motion = {smoothed.course, smoothed.speed, 0.0F, 0.0, 0.0};
    }
    if (m_velocity.valid != valid) {
        m_velocity.valid = valid;
        m_smoothedVelocity.valid = valid;
        if (!valid) {
            m_courseKnown = false;
            m_movingSamples = 0;
            for (CNavMsgVelocity* record : {&m_velocity.value, &m_smoothedVelocity.value})
                record->north = record->east = record->speed = kGPSNoValue;
        }
        ChangeBits |= kGPSChangeVelocity;
    }
    if (!valid) return true;
    m_velocity.stamp = stamp;
    const auto differs = [](const CNavMsgVelocity& a, const CNavMsgVelocity& b) {
        return a.speed != b.speed || a.course != b.course;
    };
    if (differs(m_velocity.value, velocity)) {
        m_velocity.value = velocity;
        m_velocity.value.course = NormalizeAngleF(velocity.course);
        ChangeBits |= kGPSChangeVelocity;
    }
    if (differs(m_smoothedVelocity.value, smoothed)) {
        m_smoothedVelocity.value = smoothed;
        ChangeBits |= kGPSChangeVelocity;
    }
    m_smoothedVelocity.stamp = stamp;
    return true;
}

void CNavMsgGPS::SetTurnRate(float rate, bool valid, int64_t stamp)
{
    if (TurnRateSmoothing && valid && m_turnRate.valid) {
        const auto dt = static_cast<float>(SecondsBetween(m_turnRate.stamp, stamp));
        const float w = std::min(dt / TurnRateSmoothingTime, 1.0F);
        rate = (1.0F - w) * m_turnRate.value + w * rate;
    }
    if (std::fabs(rate) < kTurnRateZero) rate = 0.0F;
    SetMeasured(m_turnRate, rate, valid, stamp, kGPSNoValue, kGPSChangeTurnRate);
}

void CNavMsgGPS::SetHDOP(float value, bool valid, int64_t stamp)
{
    SetMeasured(m_hdop, value, valid, stamp, kGPSNoValue, kGPSChangePrecision);
}

void CNavMsgGPS::SetVDOP(float value, bool valid, int64_t stamp)
{
    SetMeasured(m_vdop, value, valid, stamp, kGPSNoValue, kGPSChangePrecision);
}

bool CNavMsgGPS::GetPositionAt(CGeoPos& position, DateTime time) const
{
    if (FixHistoryOn) {
        if (FixHistory.PositionAt(time, position)) return true;
        position = {kGPSNoValue, kGPSNoValue};
        return false;
    }
    position = m_position.value;
    return m_position.valid;
}

bool CNavMsgGPS::GetVelocity(float& speed, float& course) const
{
    if (!m_smoothedVelocity.valid) {
        speed = course = kGPSNoValue;
        return false;
    }
    speed = m_smoothedVelocity.value.speed;
    course = m_smoothedVelocity.value.course;
    return true;
}
