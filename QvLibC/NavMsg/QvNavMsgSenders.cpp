// The sentence senders of CNavMsgDevice: values into a sentence record, the
// record through its builder, the packet through SendNMEAPacket.
#include "QvLibC/NavMsg/QvNavMsgDevice.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/NavMsg/NMEA/QvNMEABuilders.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAText.h"

#include <algorithm>
#include <cmath>

namespace {

// Talker for GSA, GSV, HDG, HDM, HDT, MWV, RMC and VTG. The APB, BOD, BWC, RMB, WPL and XTE
// builders are called without a talker argument, so a change here leaves those six sentences as
// they are.
constexpr uint32_t kSenderTalker = NMEATalkerId("GP");
constexpr int32_t kOneDecimal = 1;
constexpr int32_t kNoDecimals = 0;
// RMC positions are built with four decimals, WPL positions with three (the next constant); the
// two are independent of each other.
constexpr int32_t kRMCPositionDecimals = 4;
constexpr int32_t kRoutePositionDecimals = 3;
// SendRMB has no nameLength parameter, so both its names are cut to this fixed length, whatever
// length the other route sentences are given.
constexpr int32_t kRMBNameLength = 6;
constexpr int32_t kGSVGroupsPerSentence = 4;
// Upper limit for the satellite slots SendGSA fills; further PRNs are left out.
constexpr std::size_t kGSAPrnSlots = 12;

uint8_t SenderFlag(bool valid) { return valid ? 1 : 0; }

// Keeps "absent" apart from "zero": an optional holding 0.0 gives field 0 with valid 1, an empty
// one gives field 0 with valid 0. Code reading the record must therefore go by the flag, not by
// the value.
template <typename T>
void PutOptional(const std::optional<T>& value, T& field, uint8_t& valid)
{
    field = value.value_or(T{});
    valid = SenderFlag(value.has_value());
}

// The name cut to `length` characters into a record's text; valid when not empty.
void PutName(const CStr& name, int32_t length, char (&text)[kNMEATextSize], uint8_t& valid)
{
    // A negative length counts as 0 and gives an empty text. With length 6, "HARBOUR" becomes
    // "HARBOU".
    CopyStrToBuf72(name.Left(std::max(length, 0)), text, false);
    // The flag is taken from the copied text, not from the name, so a name cut to nothing is also
    // marked as absent.
    valid = SenderFlag(text[0] != 0);
}

// A cross-track error: its magnitude, and "L" (steer left) when positive.
void PutCrossTrack(const std::optional<float>& error, float& magnitude, uint8_t& magnitudeValid, char& direction,
                   uint8_t& directionValid)
{
    // The sign moves into the direction letter: 0.3 becomes 0.3 with L, -0.3 becomes 0.3 with R.
    // Exactly zero gives R. Without an error the letter is R as well, but both flags are 0.
    magnitude = error ? std::fabs(*error) : 0.0F;
    magnitudeValid = directionValid = SenderFlag(error.has_value());
    direction = error && *error > 0.0F ? 'L' : 'R';
}

// DateTime: whole days are the date, the fraction the time of day.
DateTime DatePart(DateTime utc) { return std::floor(utc); }
// Example: 45000.75 splits into date 45000 and time 0.75, which is 18:00.
DateTime TimeOfDay(DateTime utc) { return utc - std::floor(utc); }

// Common last step of every sender. `build` is called with just the packet and the record:
// builders with these two parameters are passed directly, those that also need a talker or a
// number of decimals are wrapped in a lambda. The senders set `error` to ErrNone beforehand, so a
// failure can only come from SendNMEAPacket.
template <typename Record, typename Build>
void BuildAndSend(CNavMsgDevice& device, const Record& record, Build build, int32_t& error)
{
    CNMEAPacket packet;
    build(packet, record);
    device.SendNMEAPacket(packet, error);
}

}  // namespace

// Fills the autopilot sentence. Each missing optional clears only its own valid flags; the
// sentence is still built and sent. The two status letters and the mode are fixed to A and do not
// depend on which values are present.
void CNavMsgDevice::SendAPB(const CStr& name, std::optional<float> crossTrackError, bool arrivalCircleEntered,
                            bool /*perpendicularPassed: never reported*/,
                            std::optional<float> bearingOriginToDestination,
                            std::optional<float> bearingToDestination, std::optional<float> headingToSteer,
                            int32_t nameLength, int32_t& error)
{
    error = ErrNone;
    NMEAAPBData r;
    r.status1 = r.status2 = 'A';
    r.status1Valid = r.status2Valid = 1;
    PutCrossTrack(crossTrackError, r.crossTrackError, r.crossTrackErrorValid, r.directionToSteer, r.directionValid);
    // This field has no separate valid flag here: it is 0 or 1 and thus always states whether the
    // circle was entered.
    r.arrivalCircleEntered = SenderFlag(arrivalCircleEntered);
    PutOptional(bearingOriginToDestination, r.bearingOriginToDestination, r.bearingOriginValid);
    PutName(name, nameLength, r.destination, r.destinationValid);
    PutOptional(bearingToDestination, r.bearingToDestination, r.bearingValid);
    PutOptional(headingToSteer, r.headingToSteer, r.headingValid);
    // The "T" letters go out even when their bearing is empty.
    r.bearingOriginReference = r.bearingReference = r.headingReference = 'T';
    r.bearingOriginReferenceValid = r.bearingReferenceValid = r.headingReferenceValid = 1;
    r.mode = 'A';
    r.modeValid = 1;
    BuildAndSend(*this, r, &NMEABuildAPB, error);
}

// Both names are cut to the same nameLength, but each has its own flag, so an empty origin does
// not suppress the destination.
void CNavMsgDevice::SendBOD(std::optional<float> bearingTrue, const CStr& destination, const CStr& origin,
                            int32_t nameLength, int32_t& error)
{
    error = ErrNone;
    NMEABODData r;
    PutOptional(bearingTrue, r.bearingTrue, r.bearingTrueValid);
    PutName(destination, nameLength, r.destination, r.destinationValid);
    PutName(origin, nameLength, r.origin, r.originValid);
    BuildAndSend(*this, r, &NMEABuildBOD, error);
}

// Position and time are plain parameters and are always marked valid; only bearing, distance and
// an empty name can be left out. The caller must therefore have a waypoint position before
// calling.
void CNavMsgDevice::SendBWC(DateTime utc, const CGeoPos& waypoint, std::optional<float> bearingTrue,
                            std::optional<float> distance, const CStr& name, int32_t nameLength, int32_t& error)
{
    error = ErrNone;
    NMEABWCData r;
    // Only the time of day goes into this record; the date part of `utc` is dropped.
    r.time = TimeOfDay(utc);
    r.latitude = waypoint.latitude;
    r.longitude = waypoint.longitude;
    r.timeValid = r.latitudeValid = r.longitudeValid = 1;
    PutOptional(bearingTrue, r.bearingTrue, r.bearingTrueValid);
    PutOptional(distance, r.distance, r.distanceValid);
    PutName(name, nameLength, r.waypoint, r.waypointValid);
    r.mode = 'A';
    r.modeValid = 1;
    BuildAndSend(*this, r, &NMEABuildBWC, error);
}

// The selection mode is always sent as A, while the fix type and the three dilution values are
// sent only when given. `prns` may have any length, also none.
void CNavMsgDevice::SendGSA(std::optional<uint8_t> fixType, std::span<const uint8_t> prns, std::optional<float> pdop,
                            std::optional<float> hdop, std::optional<float> vdop, int32_t& error)
{
    error = ErrNone;
    NMEAGSAData r;
    r.selectionMode = 'A';
    r.selectionModeValid = 1;
    PutOptional(fixType, r.fixType, r.fixTypeValid);
    // With 14 PRNs only the first 12 are used; with 5, slots 0 to 4 are filled and the others keep
    // the record's initial state.
    const std::size_t used = std::min(prns.size(), kGSAPrnSlots);
    for (std::size_t i = 0; i < used; ++i) {
        r.satellites[i] = prns[i];
        // Each slot taken from the span counts as valid, whatever its value, so the caller must
        // pass only the satellites it wants listed.
        r.satellitesValid[i] = 1;
    }
    PutOptional(pdop, r.pdop, r.pdopValid);
    PutOptional(hdop, r.hdop, r.hdopValid);
    PutOptional(vdop, r.vdop, r.vdopValid);
    BuildAndSend(*this, r, [](CNMEAPacket& p, const NMEAGSAData& d) { NMEABuildGSA(p, d, kSenderTalker, kOneDecimal); },
                 error);
}

// Sends one sentence of a series. The caller passes the complete satellite lists each time and
// counts sentenceNumber from 1; this method picks out the four entries belonging to that sentence.
// It neither computes totalSentences nor loops over the series.
void CNavMsgDevice::SendGSV(int32_t totalSentences, int32_t sentenceNumber, std::optional<int32_t> satellitesInView,
                            std::span<const uint8_t> prns, std::span<const float> elevations,
                            std::span<const float> azimuths, std::span<const uint8_t> signalToNoise, int32_t& error)
{
    error = ErrNone;
    NMEAGSVData r;
    // The counts are stored in one byte each, so the caller has to keep them within 0 to 255.
    r.sentenceCount = static_cast<uint8_t>(totalSentences);
    r.sentenceNumber = static_cast<uint8_t>(sentenceNumber);
    r.sentenceCountValid = r.sentenceNumberValid = 1;
    r.satellitesInView = static_cast<uint8_t>(satellitesInView.value_or(0));
    r.satellitesInViewValid = SenderFlag(satellitesInView.has_value());
    // The four spans are read in parallel, so the shortest one sets the limit and no index can run
    // past the end of another.
    const std::size_t count = std::min({prns.size(), elevations.size(), azimuths.size(), signalToNoise.size()});
    // Sentence 1 starts at index 0, sentence 2 at 4, sentence 3 at 8. A number of 0 or below
    // starts at `count`, so the loop does not run and no satellite is listed.
    const std::size_t first = sentenceNumber > 0 ? static_cast<std::size_t>(sentenceNumber - 1) * kGSVGroupsPerSentence
                                                 : count;
    // `i` walks through the caller's lists, `slot` through the record. With 10 satellites,
    // sentence 3 takes indexes 8 and 9 into slots 0 and 1 and leaves the last two slots unset.
    for (std::size_t i = first, slot = 0; i < count && slot < kGSVGroupsPerSentence; ++i, ++slot) {
        r.numbers[slot] = prns[i];
        r.elevations[slot] = elevations[i];
        r.azimuths[slot] = azimuths[i];
        r.signalToNoise[slot] = signalToNoise[i];
        r.numbersValid[slot] = r.elevationsValid[slot] = r.azimuthsValid[slot] = r.signalToNoiseValid[slot] = 1;
    }
    BuildAndSend(*this, r, [](CNMEAPacket& p, const NMEAGSVData& d) { NMEABuildGSV(p, d, kSenderTalker); }, error);
}

// Heading, deviation and variation are independent: each is passed on as given and none is added
// to another here.
void CNavMsgDevice::SendHDG(std::optional<float> heading, std::optional<float> deviation,
                            std::optional<float> variation, int32_t& error)
{
    error = ErrNone;
    NMEAHDGData r;
    PutOptional(heading, r.heading, r.headingValid);
    PutOptional(deviation, r.deviation, r.deviationValid);
    PutOptional(variation, r.variation, r.variationValid);
    BuildAndSend(*this, r, [](CNMEAPacket& p, const NMEAHDGData& d) { NMEABuildHDG(p, d, kSenderTalker, kOneDecimal); },
                 error);
}

// HDM carries a magnetic heading. No variation is applied on the way, so the caller must pass a
// magnetic value.
void CNavMsgDevice::SendHDM(std::optional<float> heading, int32_t& error)
{
    error = ErrNone;
    NMEAHeadingData r;
    PutOptional(heading, r.heading, r.headingValid);
    BuildAndSend(*this, r,
                 [](CNMEAPacket& p, const NMEAHeadingData& d) { NMEABuildHDM(p, d, kSenderTalker, kOneDecimal); }, error);
}

// Uses the same record type as SendHDM; only the builder differs. HDT carries a true heading, and
// the caller must pass one, as nothing is converted here.
void CNavMsgDevice::SendHDT(std::optional<float> heading, int32_t& error)
{
    error = ErrNone;
    NMEAHeadingData r;
    PutOptional(heading, r.heading, r.headingValid);
    BuildAndSend(*this, r,
                 [](CNMEAPacket& p, const NMEAHeadingData& d) { NMEABuildHDT(p, d, kSenderTalker, kOneDecimal); }, error);
}

void CNavMsgDevice::SendMWV(std::optional<CNavMsgWind> wind, int32_t& error)
{
    error = ErrNone;
    NMEAMWVData r;
    if (wind) {
        // The direction is turned by half a circle, in radians: 0.5 becomes about 3.64.
        r.angle = wind->direction + kPiF;
        r.speed = wind->speed;
        // M stands for metres per second in this sentence, so the speed is passed on without
        // conversion.
        r.unit = 'M';
    }
    // Angle and speed share one condition, as both come from the same wind value. Without a wind
    // the sentence still goes out, with these two marked absent.
    r.angleValid = r.speedValid = SenderFlag(wind.has_value());
    r.reference = 'R';
    r.status = 'A';
    r.referenceValid = r.statusValid = 1;
    BuildAndSend(*this, r, [](CNMEAPacket& p, const NMEAMWVData& d) { NMEABuildMWV(p, d, kSenderTalker, kOneDecimal); },
                 error);
}

// Sends the minimum navigation data for the active leg. Every optional may be missing on its own;
// status and mode are fixed to A.
void CNavMsgDevice::SendRMB(std::optional<CGeoPos> destination, const CStr& originName, const CStr& destinationName,
                            std::optional<float> crossTrackError, std::optional<float> range,
                            std::optional<float> bearing, std::optional<float> closingVelocity,
                            std::optional<char> arrivalStatus, int32_t& error)
{
    error = ErrNone;
    NMEARMBData r;
    r.status = 'A';
    r.statusValid = 1;
    PutCrossTrack(crossTrackError, r.crossTrackError, r.crossTrackErrorValid, r.directionToSteer, r.directionValid);
    PutName(originName, kRMBNameLength, r.origin, r.originValid);
    PutName(destinationName, kRMBNameLength, r.destination, r.destinationValid);
    r.latitude = destination ? destination->latitude : 0.0;
    r.longitude = destination ? destination->longitude : 0.0;
    // One flag value for both coordinates: a position is sent whole or not at all. The zeros set
    // above are only placeholders and must not be read as a position.
    r.latitudeValid = r.longitudeValid = SenderFlag(destination.has_value());
    PutOptional(range, r.range, r.rangeValid);
    PutOptional(bearing, r.bearing, r.bearingValid);
    PutOptional(closingVelocity, r.closingVelocity, r.closingVelocityValid);
    PutOptional(arrivalStatus, r.arrivalStatus, r.arrivalStatusValid);
    r.mode = 'A';
    r.modeValid = 1;
    BuildAndSend(*this, r, &NMEABuildRMB, error);
}

// Unlike in the other sentences with a status field, the status letter is the caller's and is
// written unchanged. Date and time are always marked valid.
void CNavMsgDevice::SendRMC(DateTime utc, std::optional<CGeoPos> position, std::optional<float> speedOverGround,
                            std::optional<float> courseOverGround, char status, int32_t& error)
{
    error = ErrNone;
    NMEARMCData r;
    // The one sender that uses both halves of `utc`; the date and the time go into separate
    // fields.
    r.date = DatePart(utc);
    r.time = TimeOfDay(utc);
    r.dateValid = r.timeValid = 1;
    r.status = status;
    r.statusValid = 1;
    r.latitude = position ? position->latitude : 0.0;
    r.longitude = position ? position->longitude : 0.0;
    r.latitudeValid = r.longitudeValid = SenderFlag(position.has_value());
    PutOptional(speedOverGround, r.speed, r.speedValid);
    PutOptional(courseOverGround, r.course, r.courseValid);
    r.variation = 0.0F;                            // written as 0.0,E
    // Marked valid so that the zero is written out instead of an empty field.
    r.variationValid = 1;
    r.mode = 'A';
    r.modeValid = 1;
    BuildAndSend(*this, r,
                 [](CNMEAPacket& p, const NMEARMCData& d) {
                     NMEABuildRMC(p, d, kSenderTalker, kNoDecimals, kRMCPositionDecimals, kOneDecimal);
                 },
                 error);
}

// Only one speed field and the true course are set here; the other fields of the record keep their
// initial state.
void CNavMsgDevice::SendVTG(std::optional<float> speedOverGround, std::optional<float> courseOverGround,
                            int32_t& error)
{
    error = ErrNone;
    NMEAVTGData r;
    PutOptional(speedOverGround, r.speedFromKnots, r.speedFromKnotsValid);
    PutOptional(courseOverGround, r.courseTrue, r.courseTrueValid);
    r.mode = 'A';
    r.modeValid = 1;
    BuildAndSend(*this, r, [](CNMEAPacket& p, const NMEAVTGData& d) { NMEABuildVTG(p, d, kSenderTalker, kOneDecimal); },
                 error);
}

// The position is required and always marked valid. An empty name still sends the waypoint, with
// the name marked absent.
void CNavMsgDevice::SendWPL(const CGeoPos& position, const CStr& name, int32_t nameLength, int32_t& error)
{
    error = ErrNone;
    NMEAWPLData r;
    r.latitude = position.latitude;
    r.longitude = position.longitude;
    r.latitudeValid = r.longitudeValid = 1;
    PutName(name, nameLength, r.name, r.nameValid);
    BuildAndSend(*this, r, [](CNMEAPacket& p, const NMEAWPLData& d) { NMEABuildWPL(p, d, kRoutePositionDecimals); },
                 error);
}

// Carries the cross-track error alone, split into magnitude and letter by the same rule as in APB
// and RMB, so the three sentences agree for the same input.
void CNavMsgDevice::SendXTE(std::optional<float> crossTrackError, int32_t& error)
{
    error = ErrNone;
    NMEAXTEData r;
    r.status1 = r.status2 = 'A';
    r.status1Valid = r.status2Valid = 1;
    PutCrossTrack(crossTrackError, r.crossTrackError, r.crossTrackErrorValid, r.directionToSteer, r.directionValid);
    BuildAndSend(*this, r, &NMEABuildXTE, error);
}
