#include "QvAisTargetList.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Nav/QvAisAtoN.h"
#include "QvLibC/Nav/QvAisBaseStation.h"
#include "QvLibC/Nav/QvAisSarAircraft.h"
#include "QvLibC/Nav/QvAisShip.h"
#include "QvLibC/Nav/QvNavAlarmList.h"

#include <algorithm>

// Sections: construction and lookup; message handling by type; the update
// with the alarm sound.

namespace {

// Minimum bit counts of the messages the list decodes without a check of their own.
constexpr int32_t kAisPositionReportBits = 168;
constexpr int32_t kAisStaticVoyageBits = 424;
constexpr int32_t kAisExtendedClassBBits = 312;
constexpr int32_t kAisStaticDataABits = 160;
constexpr int32_t kAisStaticDataBBits = 168;
constexpr int32_t kAisPersonsOnBoardBits = 16;
constexpr int32_t kAisInternationalDac = 1;
constexpr int32_t kAisTextTelegramFi = 0;
constexpr int32_t kAisPersonsOnBoardFi = 40;
constexpr float kAisSoundRepeatS = 3.0f;

} // namespace

int32_t CompareTargetsByMmsi(const CAisTarget& a, const CAisTarget& b)
{
    return a.mmsi < b.mmsi ? -1 : a.mmsi > b.mmsi ? 1 : 0;
}

// --- construction and lookup ----------------------------------------------

CAisTargetList::CAisTargetList(int64_t ticksPerSecond)
{
    if (ticksPerSecond <= 0) ticksPerSecond = CHighResolutionClock::Frequency;
    if (ticksPerSecond <= 0) ticksPerSecond = 1;
    m_ticksPerSecond = ticksPerSecond;
    m_secondsPerTick = 1.0 / static_cast<double>(ticksPerSecond);
}

CAisTargetList::~CAisTargetList() = default;

std::size_t CAisTargetList::LowerBound(uint32_t mmsi) const
{
    const auto it = std::lower_bound(m_targets.begin(), m_targets.end(), mmsi,
                                     [](const std::unique_ptr<CAisTarget>& t, uint32_t key) { return t->mmsi < key; });
    return static_cast<std::size_t>(it - m_targets.begin());
}

int32_t CAisTargetList::FindByMmsi(uint32_t mmsi, CAisTarget*& target) const
{
    const std::size_t index = LowerBound(mmsi);
    if (index < m_targets.size() && m_targets[index]->mmsi == mmsi) {
        target = m_targets[index].get();
        return static_cast<int32_t>(index);
    }
    target = nullptr;
    return -1;
}

template <typename Target>
Target* CAisTargetList::Create(uint32_t mmsi, int32_t kind)
{
    (void)kind;
    if (maximumTargets > 0 && Count() >= maximumTargets) return nullptr;
    const std::size_t index = LowerBound(mmsi);
    if (index < m_targets.size() && m_targets[index]->mmsi == mmsi) return nullptr;
    auto target = std::make_unique<Target>(this, mmsi);
    Target* raw = target.get();
    m_targets.insert(m_targets.begin() + static_cast<std::ptrdiff_t>(index), std::move(target));
    return raw;
}

CAisShip* CAisTargetList::CreateShip(uint32_t mmsi) { return Create<CAisShip>(mmsi, AisKindShip); }
CAisBaseStation* CAisTargetList::CreateBaseStation(uint32_t mmsi) { return Create<CAisBaseStation>(mmsi, AisKindBaseStation); }
CAisAtoN* CAisTargetList::CreateAtoN(uint32_t mmsi) { return Create<CAisAtoN>(mmsi, AisKindAtoN); }
CAisSarAircraft* CAisTargetList::CreateSarAircraft(uint32_t mmsi) { return Create<CAisSarAircraft>(mmsi, AisKindSarAircraft); }

template <typename Target>
Target* CAisTargetList::FindOrCreate(uint32_t mmsi, int32_t kind, bool& created)
{
    created = false;
    CAisTarget* found = nullptr;
    if (FindByMmsi(mmsi, found) >= 0) {
        // An MMSI held by another kind keeps its target; the message is dropped.
        return found->kind == kind ? static_cast<Target*>(found) : nullptr;
    }
    Target* target = Create<Target>(mmsi, kind);
    created = target != nullptr;
    return target;
}

// --- messages -------------------------------------------------------------

namespace {

// Applies one decoded record to the target of its MMSI and kind. Returns
// the target (null when none) and whether it needs its distance at once.
template <typename Target, typename Record, typename Apply>
CAisTarget* AisApplyToTarget(Target* target, bool created, const Record& record, int64_t t, Apply apply)
{
    if (target == nullptr) return nullptr;
    const bool hadNoPosition = target->reportTime == 0;
    apply(*target, record, t);
    return (created || hadNoPosition) ? target : nullptr;
}

} // namespace

void CAisTargetList::HandleMessage(const CAisMessageSource& source, const CAisBitBuffer& buffer, int32_t& error)
{
    error = ErrNone;
    const int32_t bits = buffer.bitCount;
    // The header holds the type and MMSI: nothing is read of a shorter or overlong message.
    if (bits < kAisHeaderBits || bits > kAisMaxMessageBits) {
        error = ErrConversion;
        return;
    }
    const uint32_t type = AisGetBits(0, 6, buffer);
    const uint32_t mmsi = AisGetBits(8, 30, buffer);
    const int64_t t = source.time;
    auto tooShort = [&](int32_t minimum) {
        if (bits >= minimum) return false;
        error = ErrConversion;
        return true;
    };
    bool created = false;
    CAisTarget* needsDistance = nullptr;
    switch (type) {
    case 1: case 2: case 3: {
        if (tooShort(kAisPositionReportBits)) return;
        CAisPositionReportA r;
        AisDecodePositionReportA(r, buffer, error);
        if (error != ErrNone) return;
        CAisShip* ship = FindOrCreate<CAisShip>(mmsi, AisKindShip, created);
        needsDistance = AisApplyToTarget(ship, created, r, t, [](CAisShip& s, const auto& m, int64_t tt) { s.ApplyPositionReportA(m, tt); });
        break;
    }
    case 4: {
        if (tooShort(kAisPositionReportBits)) return;
        CAisBaseStationReport r;
        AisDecodeBaseStationReport(r, buffer, error);
        if (error != ErrNone) return;
        CAisBaseStation* station = FindOrCreate<CAisBaseStation>(mmsi, AisKindBaseStation, created);
        needsDistance = AisApplyToTarget(station, created, r, t, [](CAisBaseStation& s, const auto& m, int64_t tt) { s.ApplyReport(m, tt); });
        break;
    }
    case 5: {
        if (tooShort(kAisStaticVoyageBits)) return;
        CAisStaticVoyageData r;
        AisDecodeStaticVoyageData(r, buffer, error);
        if (error != ErrNone) return;
        if (CAisShip* ship = FindOrCreate<CAisShip>(mmsi, AisKindShip, created)) ship->ApplyStaticVoyageData(r, t);
        break;
    }
    case 6: {
        if (tooShort(kAisAddressedBinaryMinBits) || alarmList == nullptr) return;
        CAisAddressedBinary r;
        AisDecodeAddressedBinary(r, buffer, bits, error);
        if (error != ErrNone) return;
        HandleBinary(source, type, r.destinationMmsi, r.dac, r.fi, r.data, kAisAddressedBinaryDataBytes, r.dataBitCount, error);
        break;
    }
    case 8: {
        if (tooShort(kAisBinaryBroadcastMinBits) || alarmList == nullptr) return;
        CAisBinaryBroadcast r;
        AisDecodeBinaryBroadcast(r, buffer, bits, error);
        if (error != ErrNone) return;
        HandleBinary(source, type, 0, r.dac, r.fi, r.data, kAisBinaryBroadcastDataBytes, r.dataBitCount, error);
        break;
    }
    case 9: {
        if (tooShort(kAisPositionReportBits)) return;
        CAisSarAircraftReport r;
        AisDecodeSarAircraftReport(r, buffer, error);
        if (error != ErrNone) return;
        CAisSarAircraft* aircraft = FindOrCreate<CAisSarAircraft>(mmsi, AisKindSarAircraft, created);
        needsDistance = AisApplyToTarget(aircraft, created, r, t, [](CAisSarAircraft& s, const auto& m, int64_t tt) { s.ApplyReport(m, tt); });
        break;
    }
    case 12: {
        if (tooShort(kAisAddressedSafetyMinBits) || alarmList == nullptr) return;
        CAisAddressedSafety r;
        AisDecodeAddressedSafety(r, buffer, bits, error);
        if (error != ErrNone) return;
        alarmList->AddAisText(t, source.portName, source.talker, 1, 12, r.destinationMmsi, r.text, r.sequenceNumber);
        break;
    }
    case 18: {
        if (tooShort(kAisPositionReportBits)) return;
        CAisPositionReportB r;
        AisDecodePositionReportB(r, buffer, error);
        if (error != ErrNone) return;
        CAisShip* ship = FindOrCreate<CAisShip>(mmsi, AisKindShip, created);
        needsDistance = AisApplyToTarget(ship, created, r, t, [](CAisShip& s, const auto& m, int64_t tt) { s.ApplyPositionReportB(m, tt); });
        break;
    }
    case 19: {
        if (tooShort(kAisExtendedClassBBits)) return;
        CAisExtendedPositionReportB r;
        AisDecodeExtendedPositionReportB(r, buffer, error);
        if (error != ErrNone) return;
        CAisShip* ship = FindOrCreate<CAisShip>(mmsi, AisKindShip, created);
        needsDistance = AisApplyToTarget(ship, created, r, t, [](CAisShip& s, const auto& m, int64_t tt) { s.ApplyExtendedPositionReportB(m, tt); });
        break;
    }
    case 21: {
        if (tooShort(kAisAtoNMinBits)) return;
        CAisAtoNReport r;
        AisDecodeAtoNReport(r, buffer, bits, error);
        if (error != ErrNone) return;
        CAisAtoN* aid = FindOrCreate<CAisAtoN>(mmsi, AisKindAtoN, created);
        needsDistance = AisApplyToTarget(aid, created, r, t, [](CAisAtoN& s, const auto& m, int64_t tt) { s.ApplyReport(m, tt); });
        break;
    }
    case 24: {
        if (tooShort(kAisStaticDataABits)) return;
        const uint32_t part = AisGetBits(38, 2, buffer);
        if (part == 0) {
            CAisStaticDataA r;
            AisDecodeStaticDataA(r, buffer, error);
            if (error != ErrNone) return;
            if (CAisShip* ship = FindOrCreate<CAisShip>(mmsi, AisKindShip, created)) ship->ApplyStaticDataA(r, t);
        } else if (part == 1) {
            if (tooShort(kAisStaticDataBBits)) return;
            CAisStaticDataB r;
            AisDecodeStaticDataB(r, buffer, error);
            if (error != ErrNone) return;
            if (CAisShip* ship = FindOrCreate<CAisShip>(mmsi, AisKindShip, created)) ship->ApplyStaticDataB(r, t);
        } else {
            error = ErrConversion;
        }
        break;
    }
    default:
        break;   // 7, 10, 11, 13 .. 17, 20, 22, 23 and types beyond 24: nothing the program shows
    }
    if (needsDistance != nullptr) needsDistance->UpdateDistance();
}

void CAisTargetList::HandleBinary(const CAisMessageSource& source, uint32_t type, uint32_t destination, int32_t dac,
                                  int32_t fi, const uint8_t* data, int32_t dataBytes, int32_t dataBits, int32_t& error)
{
    if (dac != kAisInternationalDac) return;
    const int32_t messageType = static_cast<int32_t>(type);
    if (fi == kAisTextTelegramFi) {
        CAisTextTelegram telegram;
        AisDecodeTextTelegram(telegram, data, dataBytes, dataBits, error);
        if (error != ErrNone) return;
        alarmList->AddAisText(source.time, source.portName, source.talker, 0, messageType, destination, telegram.text,
                              telegram.sequenceNumber);
    } else if (fi == kAisPersonsOnBoardFi) {
        if (dataBits < kAisPersonsOnBoardBits) {
            error = ErrConversion;
            return;
        }
        CAisPersonsOnBoard persons;
        AisDecodePersonsOnBoard(persons, data, dataBytes, error);
        alarmList->AddAisPersonsOnBoard(source.time, source.portName, source.talker, messageType, destination,
                                        persons.persons);
    }
}

// --- update ---------------------------------------------------------------

void CAisTargetList::Update(const CNavSchedulerChannel& channel, float lookAheadS, const CGeoPos& position,
                            bool ownValid, const CCoordinateSystem& ownFrame, const CPoint2F& ownGroundVelocity)
{
    ownPositionValid = ownValid ? 1 : 0;
    if (ownValid) ownPosition = position;
    CAisUpdateAges ages;
    ages.stale = static_cast<int64_t>(staleAge) * m_ticksPerSecond;
    ages.removal = (static_cast<int64_t>(staleAge) + removalAge) * m_ticksPerSecond;
    ages.maximumPrediction = static_cast<int64_t>(predictionAgeLimit) * m_ticksPerSecond;
    const CAisOwnShip own{&ownFrame, ownGroundVelocity};

    bool anyNow = false;
    bool becameDangerous = false;
    // Last to first: a removal never skips the next target. Removed targets
    // are compacted in one pass afterwards, so a mass expiry costs O(n).
    for (std::size_t i = m_targets.size(); i-- > 0;) {
        CAisTarget& target = *m_targets[i];
        const bool wasDangerous = target.dangerous != 0;
        if (!target.Update(channel.tick, lookAheadS, ages, own)) {
            m_targets[i].reset();
            continue;
        }
        if (target.dangerous) {
            anyNow = true;
            becameDangerous = becameDangerous || !wasDangerous;
        }
    }
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), nullptr), m_targets.end());

    if (anyDangerous && !anyNow) {
        acknowledged = 0;
        soundCountdown = 0.0f;
    }
    anyDangerous = anyNow ? 1 : 0;
    if (anyNow) SoundAlarm(channel, becameDangerous);
}

// The sound plays on the first update after a target becomes dangerous and
// then every 3 s while any target stays dangerous; an acknowledgement holds it
// (and its countdown) until another target becomes dangerous.
void CAisTargetList::SoundAlarm(const CNavSchedulerChannel& channel, bool becameDangerous)
{
    if (alarmSound == nullptr || !(flags & AisAlarmSoundOn)) return;
    if (acknowledged && !becameDangerous) return;
    acknowledged = 0;
    soundCountdown -= channel.elapsed[0];
    if (soundCountdown > 0.0f) return;
    if (!alarmSound->wave.empty() && alarmSound->enabled && alarmSound->play) alarmSound->play(alarmSound->wave);
    soundCountdown = kAisSoundRepeatS;
}
