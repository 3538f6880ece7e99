/*
 * Keeps the AIS targets sorted by MMSI and drives them from two sides. A message enters at
 * HandleMessage, which picks a table row by type; the row's handler decodes it and either applies
 * the record to a found or newly created target, or passes a text to the alarm list. Update ages
 * and predicts the targets, drops the expired ones and sounds the alarm while one is dangerous.
 * Both sides share the sorted vector, on whose order every lookup and insertion relies, and the
 * own position, from which distances are computed.
 */
#include "QvAisTargetList.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Nav/QvAisAtoN.h"
#include "QvLibC/Nav/QvAisBaseStation.h"
#include "QvLibC/Nav/QvAisSarAircraft.h"
#include "QvLibC/Nav/QvAisShip.h"
#include "QvLibC/Nav/QvNavAlarmList.h"

#include <algorithm>
#include <type_traits>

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
    // Compared rather than subtracted, because the difference of two unsigned MMSIs wraps around.
    return a.mmsi < b.mmsi ? -1 : a.mmsi > b.mmsi ? 1 : 0;
}

// --- construction and lookup ----------------------------------------------

CAisTargetList::CAisTargetList(int64_t ticksPerSecond)
{
    // Without a usable rate from the caller the counter's own is taken; the final 1 keeps the
    // division below from dividing by zero.
    if (ticksPerSecond <= 0) ticksPerSecond = CHighResolutionClock::Frequency;
    if (ticksPerSecond <= 0) ticksPerSecond = 1;
    m_ticksPerSecond = ticksPerSecond;
    m_secondsPerTick = 1.0 / static_cast<double>(ticksPerSecond);
}

CAisTargetList::~CAisTargetList() = default;

// Index of the first target whose MMSI is not below the given one, or the size when there is none.
// It is thus both the place of a match and the insertion point that keeps the order.
std::size_t CAisTargetList::LowerBound(uint32_t mmsi) const
{
    const auto it = std::lower_bound(m_targets.begin(), m_targets.end(), mmsi,
                                     [](const std::unique_ptr<CAisTarget>& t, uint32_t key) { return t->mmsi < key; });
    return static_cast<std::size_t>(it - m_targets.begin());
}

// Gives index and target together, or -1 and null. The index holds only until an insertion or
// removal shifts the vector.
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

// Null when the list is full or the MMSI is already present, whatever its kind; a maximumTargets
// of 0 sets no limit. With 100, 200 and 300 in the list, 250 is inserted at index 2.
template <typename Target>
Target* CAisTargetList::Create(uint32_t mmsi, int32_t kind)
{
    (void)kind;
    if (maximumTargets > 0 && Count() >= maximumTargets) return nullptr;
    const std::size_t index = LowerBound(mmsi);
    if (index < m_targets.size() && m_targets[index]->mmsi == mmsi) return nullptr;
    auto target = std::make_unique<Target>(this, mmsi);
    // Taken before the move empties the unique_ptr. The target itself stays in place when the
    // vector shifts, so the pointer holds until the target is removed.
    Target* raw = target.get();
    m_targets.insert(m_targets.begin() + static_cast<std::ptrdiff_t>(index), std::move(target));
    return raw;
}

CAisShip* CAisTargetList::CreateShip(uint32_t mmsi) { return Create<CAisShip>(mmsi, AisKindShip); }
CAisBaseStation* CAisTargetList::CreateBaseStation(uint32_t mmsi) { return Create<CAisBaseStation>(mmsi, AisKindBaseStation); }
CAisAtoN* CAisTargetList::CreateAtoN(uint32_t mmsi) { return Create<CAisAtoN>(mmsi, AisKindAtoN); }
CAisSarAircraft* CAisTargetList::CreateSarAircraft(uint32_t mmsi) { return Create<CAisSarAircraft>(mmsi, AisKindSarAircraft); }

// The downcast relies on `kind` alone, so Target and kind must belong together in every call.
// `created` stays false when the list refuses a new target.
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

// The record type a decoder fills (its first parameter).
template <typename Decoder>
struct DecodedRecord;
// Matches the decoder's function pointer type and picks the type behind its first reference
// parameter, so a table row names just the decoder and the record follows from it.
template <typename Record, typename... Rest>
struct DecodedRecord<void (*)(Record&, Rest...)> {
    using type = Record;
};

} // namespace

// One message on its way to its handler: the header fields and where it came from.
struct CAisTargetList::Message {
    // Source and buffer are references to the caller's objects, so a Message must not be kept
    // beyond the call.
    const CAisMessageSource& source;
    const CAisBitBuffer& buffer;
    uint32_t type;
    uint32_t mmsi;
    int32_t bits;
};

// A message type the list decodes: the bits below which it is refused,
// whether it only feeds the alarm list's texts (dropped without one), and
// its handler, which returns the target that needs its distance at once.
struct CAisTargetList::MessageRow {
    uint32_t type;
    int32_t minimumBits;
    bool textsOnly;
    CAisTarget* (CAisTargetList::*handle)(const Message& message, int32_t& error);
};

// Decodes first and looks up the target afterwards, so a message that fails to decode creates
// none. A full list or an MMSI held by another kind also gives null, but leaves `error` at
// ErrNone.
template <typename Target, int32_t Kind, auto Decode, auto Apply, bool Locates>
CAisTarget* CAisTargetList::ApplyReport(const Message& message, int32_t& error)
{
    typename DecodedRecord<decltype(Decode)>::type record;
    // Some decoders take the message's bit count and others do not; the signature decides at
    // compile time which call is built.
    if constexpr (std::is_invocable_v<decltype(Decode), decltype(record)&, const CAisBitBuffer&, int32_t, int32_t&>)
        Decode(record, message.buffer, message.bits, error);
    else
        Decode(record, message.buffer, error);
    if (error != ErrNone) return nullptr;
    bool created = false;
    Target* target = FindOrCreate<Target>(message.mmsi, Kind, created);
    if (target == nullptr) return nullptr;
    // Read before Apply, which may set reportTime. A ship created by a type 5 message still has 0
    // here, so its first position report counts as new.
    const bool hadNoPosition = target->reportTime == 0;
    (target->*Apply)(record, message.source.time);
    // Only a target new to the list or without an earlier position is returned; the others get
    // their distance from the next Update.
    return Locates && (created || hadNoPosition) ? target : nullptr;
}

CAisTarget* CAisTargetList::HandleStaticData(const Message& message, int32_t& error)
{
    // The part number follows directly on the MMSI, which fills bits 8 .. 37.
    switch (AisGetBits(38, 2, message.buffer)) {
    case 0:
        return ApplyReport<CAisShip, AisKindShip, &AisDecodeStaticDataA, &CAisShip::ApplyStaticDataA, false>(message, error);
    case 1:
        // The table row admits type 24 from 160 bits, enough for part A. A part B of 160 .. 167
        // bits ends in the conversion error below.
        if (message.bits < kAisStaticDataBBits) break;
        return ApplyReport<CAisShip, AisKindShip, &AisDecodeStaticDataB, &CAisShip::ApplyStaticDataB, false>(message, error);
    default:
        break;      // parts 2 and 3 are not defined
    }
    error = ErrConversion;
    return nullptr;
}

// Serves types 6 and 8. No target is touched, so the result is null in every case.
template <auto Decode>
CAisTarget* CAisTargetList::HandleBinaryMessage(const Message& message, int32_t& error)
{
    typename DecodedRecord<decltype(Decode)>::type r;
    Decode(r, message.buffer, message.bits, error);
    if (error != ErrNone) return nullptr;
    uint32_t destination = 0;                   // a broadcast has none
    // Checked at compile time, so one body serves records with and without a destination field.
    if constexpr (requires { r.destinationMmsi; }) destination = r.destinationMmsi;
    HandleBinary(message.source, message.type, destination, r.dac, r.fi, r.data, static_cast<int32_t>(sizeof r.data),
                 r.dataBitCount, error);
    return nullptr;
}

CAisTarget* CAisTargetList::HandleAddressedSafety(const Message& message, int32_t& error)
{
    CAisAddressedSafety r;
    AisDecodeAddressedSafety(r, message.buffer, message.bits, error);
    // The alarm list needs no null check here: the type's row is textsOnly, and HandleMessage
    // returns before calling the handler when there is none.
    if (error == ErrNone)
        alarmList->AddAisText(message.source.time, message.source.portName, message.source.talker, 1,
                              static_cast<int32_t>(message.type), r.destinationMmsi, r.text, r.sequenceNumber);
    return nullptr;
}

void CAisTargetList::HandleMessage(const CAisMessageSource& source, const CAisBitBuffer& buffer, int32_t& error)
{
    using L = CAisTargetList;
    // Types 7, 10, 11, 13 .. 17, 20, 22, 23 and those beyond 24 are nothing
    // the program shows and are ignored.
    static constexpr MessageRow kMessages[] = {
        {1, kAisPositionReportBits, false,
         &L::ApplyReport<CAisShip, AisKindShip, &AisDecodePositionReportA, &CAisShip::ApplyPositionReportA, true>},
        {2, kAisPositionReportBits, false,
         &L::ApplyReport<CAisShip, AisKindShip, &AisDecodePositionReportA, &CAisShip::ApplyPositionReportA, true>},
        {3, kAisPositionReportBits, false,
         &L::ApplyReport<CAisShip, AisKindShip, &AisDecodePositionReportA, &CAisShip::ApplyPositionReportA, true>},
        {4, kAisPositionReportBits, false,
         &L::ApplyReport<CAisBaseStation, AisKindBaseStation, &AisDecodeBaseStationReport, &CAisBaseStation::ApplyReport, true>},
        {5, kAisStaticVoyageBits, false,
         &L::ApplyReport<CAisShip, AisKindShip, &AisDecodeStaticVoyageData, &CAisShip::ApplyStaticVoyageData, false>},
        {6, kAisAddressedBinaryMinBits, true, &L::HandleBinaryMessage<&AisDecodeAddressedBinary>},
        {8, kAisBinaryBroadcastMinBits, true, &L::HandleBinaryMessage<&AisDecodeBinaryBroadcast>},
        {9, kAisPositionReportBits, false,
         &L::ApplyReport<CAisSarAircraft, AisKindSarAircraft, &AisDecodeSarAircraftReport, &CAisSarAircraft::ApplyReport, true>},
        {12, kAisAddressedSafetyMinBits, true, &L::HandleAddressedSafety},
        {18, kAisPositionReportBits, false,
         &L::ApplyReport<CAisShip, AisKindShip, &AisDecodePositionReportB, &CAisShip::ApplyPositionReportB, true>},
        {19, kAisExtendedClassBBits, false,
         &L::ApplyReport<CAisShip, AisKindShip, &AisDecodeExtendedPositionReportB, &CAisShip::ApplyExtendedPositionReportB, true>},
        {21, kAisAtoNMinBits, false,
         &L::ApplyReport<CAisAtoN, AisKindAtoN, &AisDecodeAtoNReport, &CAisAtoN::ApplyReport, true>},
        {24, kAisStaticDataABits, false, &L::HandleStaticData},
    };

    // Cleared first, because the handlers compare it with ErrNone after decoding.
    error = ErrNone;
    // The header holds the type and MMSI: nothing is read of a shorter or overlong message.
    if (buffer.bitCount < kAisHeaderBits || buffer.bitCount > kAisMaxMessageBits) {
        error = ErrConversion;
        return;
    }
    const Message message{source, buffer, AisGetBits(0, 6, buffer), AisGetBits(8, 30, buffer), buffer.bitCount};
    // A type without a row runs through the loop and leaves ErrNone: being ignored is not an
    // error.
    for (const MessageRow& row : kMessages) {
        if (row.type != message.type) continue;
        if (message.bits < row.minimumBits) {
            error = ErrConversion;
            return;
        }
        // Tested after the length, so a text message that is too short is reported even without an
        // alarm list.
        if (row.textsOnly && alarmList == nullptr) return;
        // Lets a newly located target show a distance before the next Update, measured from the
        // own position of the last one.
        if (CAisTarget* needsDistance = (this->*row.handle)(message, error)) needsDistance->UpdateDistance();
        return;
    }
}

void CAisTargetList::HandleBinary(const CAisMessageSource& source, uint32_t type, uint32_t destination, int32_t dac,
                                  int32_t fi, const uint8_t* data, int32_t dataBytes, int32_t dataBits, int32_t& error)
{
    // Any other dac, like any fi other than the two below, is dropped without an error. The alarm
    // list must be set for the two that are handled.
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
    // Set before the loop, since the targets read both through their list pointer. An invalid
    // position leaves the old one stored, and the flag keeps the targets from using it.
    ownPositionValid = ownValid ? 1 : 0;
    if (ownValid) ownPosition = position;
    CAisUpdateAges ages;
    ages.stale = static_cast<int64_t>(staleAge) * m_ticksPerSecond;
    // The removal age counts on top of the stale age: 360 s and 180 s remove a target 540 s after
    // its last message. At 10,000,000 ticks per second that is 5,400,000,000 ticks, more than 32
    // bits hold, hence the widening before the product.
    ages.removal = (static_cast<int64_t>(staleAge) + removalAge) * m_ticksPerSecond;
    ages.maximumPrediction = static_cast<int64_t>(predictionAgeLimit) * m_ticksPerSecond;
    const CAisOwnShip own{&ownFrame, ownGroundVelocity};

    bool anyNow = false;
    bool becameDangerous = false;
    // Last to first: a removal never skips the next target. Removed targets
    // are compacted in one pass afterwards, so a mass expiry costs O(n).
    for (std::size_t i = m_targets.size(); i-- > 0;) {
        CAisTarget& target = *m_targets[i];
        // Read before the target's Update, which computes the flag anew.
        const bool wasDangerous = target.dangerous != 0;
        if (!target.Update(channel.tick, lookAheadS, ages, own)) {
            // Leaves an empty slot, so the indices still to be visited do not move.
            m_targets[i].reset();
            continue;
        }
        if (target.dangerous) {
            anyNow = true;
            becameDangerous = becameDangerous || !wasDangerous;
        }
    }
    // std::remove keeps the order of the remaining targets, on which LowerBound depends.
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), nullptr), m_targets.end());

    // anyDangerous still holds the previous update's result here. Once the last danger has gone,
    // the acknowledgement and the countdown are dropped, so the next danger sounds at once.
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
    // From 3 s, updates 1 s apart leave 2, 1 and 0, and the third one plays again.
    soundCountdown -= channel.elapsed[0];
    if (soundCountdown > 0.0f) return;
    if (!alarmSound->wave.empty() && alarmSound->enabled && alarmSound->play) alarmSound->play(alarmSound->wave);
    // Restarts whether or not a sound could be played.
    soundCountdown = kAisSoundRepeatS;
}
