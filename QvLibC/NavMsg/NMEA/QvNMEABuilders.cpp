/*
 * Fills a CNMEAPacket with the fields of one NMEA sentence from a record of values and valid
 * flags. Each public builder calls Reset, directly or through BuildDepth or BuildHeading, before
 * it writes a field, because the CNMEAFields writers ignore an index outside the current field
 * count. After that the fields are independent and their order of writing does not matter. Records
 * hold metres, metres per second and radians; lengths and most speeds are converted here, while
 * angles, positions and speeds with a selectable unit are converted inside the writers. No state
 * is kept between calls, so the packet and the record are all a builder depends on.
 */
#include "QvLibC/NavMsg/NMEA/QvNMEABuilders.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAUnits.h"

namespace {

constexpr float kMetresPerNauticalMile = 1852.0f;
// Used by the builders that take no talker parameter; the others pass on the caller's talker id.
constexpr uint32_t kTalkerGP = NMEATalkerId("GP");

// Clear has to come before SetCount: SetCount adds empty fields only beyond the present count, and
// a smaller or equal count merely truncates, which would leave old texts in the fields that
// remain. The count must cover the highest index the builder writes, and it also fixes how many
// commas are sent when values are missing.
void Reset(CNMEAPacket& packet, const char (&formatter)[4], uint32_t talker, int32_t fieldCount)
{
    packet.Clear();
    packet.Formatter = NMEAFormatterId(formatter);
    packet.Talker = talker;
    packet.Fields.SetCount(fieldCount);
}

// A letter that belongs to a value: written only when the value is.
void SetUnit(CNMEAFields& f, int32_t index, char letter, bool valueValid) { f.SetChar(index, letter, valueValid); }

// "<true>,T,<magnetic>,M" from field `index` on (VHW headings, VTG courses,
// BOD and BWC bearings).
void SetTrueAndMagnetic(CNMEAFields& f, int32_t index, float trueAngle, bool trueValid, float magneticAngle,
                        bool magneticValid, int32_t decimals)
{
    // SetAngle wraps into [0, 360) degrees, so -10 degrees becomes 350, and 359.97 with one
    // decimal is written as 0.0 rather than 360.0. The true and magnetic halves are separate
    // values; neither is computed from the other when one is missing.
    f.SetAngle(index, trueAngle, decimals, trueValid);
    SetUnit(f, index + 1, 'T', trueValid);
    f.SetAngle(index + 2, magneticAngle, decimals, magneticValid);
    SetUnit(f, index + 3, 'M', magneticValid);
}

// "<knots>,N,<km/h>,K" from field `index` on, each from its own value.
void SetKnotsAndKmh(CNMEAFields& f, int32_t index, float fromKnots, bool knotsValid, float fromKmh, bool kmhValid,
                    int32_t decimals)
{
    // Both inputs are already in metres per second despite their names, which tell only which
    // field they go to. Dividing by the factor gives the sent unit: 5.144 m/s is written as 10.0
    // knots with one decimal.
    f.SetFloat(index, fromKnots / kKnotsToMetresPerSecond, decimals, knotsValid);
    SetUnit(f, index + 1, 'N', knotsValid);
    f.SetFloat(index + 2, fromKmh / kKmhToMetresPerSecond, decimals, kmhValid);
    SetUnit(f, index + 3, 'K', kmhValid);
}

// "<status 1>,<status 2>,<error>,<L|R>,N": the cross-track fields 0 to 4 that
// APB and XTE share (error in nautical miles, 3 decimals).
template <typename CrossTrackData>
void SetCrossTrack(CNMEAFields& f, const CrossTrackData& r)
{
    // A template, because the APB and XTE records are different types that share these member
    // names. Renaming one of them in either record breaks this function for that sentence.
    f.SetChar(0, r.status1, r.status1Valid);
    f.SetChar(1, r.status2, r.status2Valid);
    // The record holds metres: 926 m is written as 0.500. SetFloat keeps a minus sign, and the
    // side to steer to comes from its own member, not from the sign of the error.
    f.SetFloat(2, r.crossTrackError / kMetresPerNauticalMile, 3, r.crossTrackErrorValid);
    f.SetChar(3, r.directionToSteer, r.directionValid);
    SetUnit(f, 4, 'N', r.crossTrackErrorValid);
}

// The three depths are all in metres and each has its own valid flag, so a record may fill one
// pair and leave the others empty. A depthFromFeet of 3.048 is written as 10.0 and a
// depthFromFathoms of 1.8288 as 1.0 with one decimal. The letter case matters: 'f' marks feet and
// 'F' fathoms.
void BuildDepth(CNMEAPacket& packet, const char (&formatter)[4], const NMEADepthData& r, uint32_t talker,
                int32_t decimals)
{
    Reset(packet, formatter, talker, 6);
    CNMEAFields& f = packet.Fields;
    f.SetFloat(0, r.depthFromFeet / kFeetToMetres, decimals, r.depthFromFeetValid);
    SetUnit(f, 1, 'f', r.depthFromFeetValid);
    f.SetFloat(2, r.depthMetres, decimals, r.depthMetresValid);
    SetUnit(f, 3, 'M', r.depthMetresValid);
    f.SetFloat(4, r.depthFromFathoms / kFathomsToMetres, decimals, r.depthFromFathomsValid);
    SetUnit(f, 5, 'F', r.depthFromFathomsValid);
}

// The reference letter comes from the calling builder, not from the record, so nothing here can
// tell a true heading from a magnetic one. The caller must pick the builder that fits the heading
// it holds.
void BuildHeading(CNMEAPacket& packet, const char (&formatter)[4], char reference, const NMEAHeadingData& r,
                  uint32_t talker, int32_t decimals)
{
    Reset(packet, formatter, talker, 2);
    packet.Fields.SetAngle(0, r.heading, decimals, r.headingValid);
    SetUnit(packet.Fields, 1, reference, r.headingValid);
}

} // namespace

void NMEABuildAPB(CNMEAPacket& packet, const NMEAAPBData& r)
{
    Reset(packet, "APB", kTalkerGP, 15);
    CNMEAFields& f = packet.Fields;
    SetCrossTrack(f, r);
    // These two flags have no separate valid flag: a nonzero value writes 'A' and zero leaves the
    // field empty.
    f.SetChar(5, 'A', r.arrivalCircleEntered != 0);
    f.SetChar(6, 'A', r.perpendicularPassed != 0);
    f.SetAngle(7, r.bearingOriginToDestination, 1, r.bearingOriginValid);
    f.SetChar(8, r.bearingOriginReference, r.bearingOriginReferenceValid);
    f.SetText(9, r.destination, r.destinationValid);
    f.SetAngle(10, r.bearingToDestination, 1, r.bearingValid);
    f.SetChar(11, r.bearingReference, r.bearingReferenceValid);
    f.SetAngle(12, r.headingToSteer, 1, r.headingValid);
    f.SetChar(13, r.headingReference, r.headingReferenceValid);
    f.SetChar(14, r.mode, r.modeValid);
}

void NMEABuildBOD(CNMEAPacket& packet, const NMEABODData& r)
{
    Reset(packet, "BOD", kTalkerGP, 6);
    CNMEAFields& f = packet.Fields;
    // Takes fields 0 to 3, so the two names follow at 4 and 5.
    SetTrueAndMagnetic(f, 0, r.bearingTrue, r.bearingTrueValid, r.bearingMagnetic, r.bearingMagneticValid, 1);
    f.SetText(4, r.destination, r.destinationValid);
    f.SetText(5, r.origin, r.originValid);
}

void NMEABuildBWC(CNMEAPacket& packet, const NMEABWCData& r)
{
    Reset(packet, "BWC", kTalkerGP, 13);
    CNMEAFields& f = packet.Fields;
    // With 0 decimals the time is written as hhmmss, and milliseconds are dropped, not rounded
    // into the seconds.
    f.SetTime(0, r.time, 0, r.timeValid);
    // SetLatitude and SetLongitude each fill two fields, the angle and its hemisphere letter. That
    // is why the index steps from 1 to 3 and then to 5.
    f.SetLatitude(1, r.latitude, 3, r.latitudeValid);
    f.SetLongitude(3, r.longitude, 3, r.longitudeValid);
    SetTrueAndMagnetic(f, 5, r.bearingTrue, r.bearingTrueValid, r.bearingMagnetic, r.bearingMagneticValid, 1);
    f.SetFloat(9, r.distance / kMetresPerNauticalMile, 1, r.distanceValid);
    SetUnit(f, 10, 'N', r.distanceValid);
    f.SetText(11, r.waypoint, r.waypointValid);
    f.SetChar(12, r.mode, r.modeValid);
}

// The three depth sentences differ only in their formatter. The record does not say where the
// depth was measured from, so that meaning rests on which builder is called.
void NMEABuildDBK(CNMEAPacket& p, const NMEADepthData& r, uint32_t t, int32_t d) { BuildDepth(p, "DBK", r, t, d); }
void NMEABuildDBS(CNMEAPacket& p, const NMEADepthData& r, uint32_t t, int32_t d) { BuildDepth(p, "DBS", r, t, d); }
void NMEABuildDBT(CNMEAPacket& p, const NMEADepthData& r, uint32_t t, int32_t d) { BuildDepth(p, "DBT", r, t, d); }

void NMEABuildDPT(CNMEAPacket& packet, const NMEADPTData& r, uint32_t talker, int32_t decimals)
{
    Reset(packet, "DPT", talker, 3);
    CNMEAFields& f = packet.Fields;
    // Depth, offset and range go out in metres without conversion or unit letter. A negative
    // offset keeps its minus sign, so the sign carries meaning to the receiver.
    f.SetFloat(0, r.depth, decimals, r.depthValid);
    f.SetFloat(1, r.offset, decimals, r.offsetValid);
    f.SetFloat(2, r.maximumRange, decimals, r.maximumRangeValid);
}

void NMEABuildGGA(CNMEAPacket& packet, const NMEAGGAData& r, uint32_t talker, int32_t timeDecimals,
                  int32_t positionDecimals, int32_t valueDecimals)
{
    Reset(packet, "GGA", talker, 14);
    CNMEAFields& f = packet.Fields;
    f.SetTime(0, r.time, timeDecimals, r.timeValid);
    f.SetLatitude(1, r.latitude, positionDecimals, r.latitudeValid);
    f.SetLongitude(3, r.longitude, positionDecimals, r.longitudeValid);
    f.SetInt(5, r.fixQuality, 1, r.fixQualityValid);
    // The width is a minimum filled with leading zeros: 7 satellites become "07", and a station id
    // of 12 further down becomes "0012". Larger numbers are not cut.
    f.SetInt(6, r.satellitesInUse, 2, r.satellitesInUseValid);
    f.SetFloat(7, r.hdop, valueDecimals, r.hdopValid);
    f.SetFloat(8, r.altitude, valueDecimals, r.altitudeValid);
    SetUnit(f, 9, 'M', r.altitudeValid);
    f.SetFloat(10, r.geoidalSeparation, valueDecimals, r.geoidalSeparationValid);
    SetUnit(f, 11, 'M', r.geoidalSeparationValid);
    f.SetFloat(12, r.differentialAge, valueDecimals, r.differentialAgeValid);
    f.SetInt(13, r.stationId, 4, r.stationIdValid);
}

void NMEABuildGLL(CNMEAPacket& packet, const NMEAGLLData& r, uint32_t talker, int32_t timeDecimals,
                  int32_t positionDecimals)
{
    Reset(packet, "GLL", talker, 7);
    CNMEAFields& f = packet.Fields;
    f.SetLatitude(0, r.latitude, positionDecimals, r.latitudeValid);
    f.SetLongitude(2, r.longitude, positionDecimals, r.longitudeValid);
    f.SetTime(4, r.time, timeDecimals, r.timeValid);
    f.SetChar(5, r.status, r.statusValid);
    f.SetChar(6, r.mode, r.modeValid);
}

void NMEABuildGSA(CNMEAPacket& packet, const NMEAGSAData& r, uint32_t talker, int32_t decimals)
{
    Reset(packet, "GSA", talker, 17);
    CNMEAFields& f = packet.Fields;
    f.SetChar(0, r.selectionMode, r.selectionModeValid);
    f.SetInt(1, r.fixType, 1, r.fixTypeValid);
    // Satellite slots keep their position: an invalid slot leaves an empty field in 2 to 13
    // instead of moving later ones forward, so the three dilution values stay at 14 to 16.
    for (int32_t j = 0; j < 12; ++j) f.SetInt(2 + j, r.satellites[j], 2, r.satellitesValid[j]);
    f.SetFloat(14, r.pdop, decimals, r.pdopValid);
    f.SetFloat(15, r.hdop, decimals, r.hdopValid);
    f.SetFloat(16, r.vdop, decimals, r.vdopValid);
}

void NMEABuildGSV(CNMEAPacket& packet, const NMEAGSVData& r, uint32_t talker)
{
    int32_t slots = 0;
    // Finds the last slot with a valid satellite number, so that trailing unused slots are not
    // sent while gaps before it are kept. With slots 0 and 2 valid, slots is 3 and the sentence
    // has 15 fields, four of them for slot 1. With none valid only the three header fields remain.
    // A slot after the last valid number is dropped even if its elevation or azimuth is marked
    // valid.
    for (int32_t j = 0; j < 4; ++j)
        if (r.numbersValid[j]) slots = j + 1;
    Reset(packet, "GSV", talker, 3 + 4 * slots);
    CNMEAFields& f = packet.Fields;
    f.SetInt(0, r.sentenceCount, 1, r.sentenceCountValid);
    f.SetInt(1, r.sentenceNumber, 1, r.sentenceNumberValid);
    f.SetInt(2, r.satellitesInView, 2, r.satellitesInViewValid);
    for (int32_t j = 0; j < slots; ++j) {
        const int32_t base = 3 + 4 * j;
        f.SetInt(base, r.numbers[j], 2, r.numbersValid[j]);
        // The valid flag is not enough here: an elevation that does not round to 0 to 90 degrees,
        // or an azimuth that is not finite, also leaves its field empty. Both are written as whole
        // degrees, and an azimuth that rounds to 360 becomes "000".
        f.SetElevation(base + 1, r.elevations[j], r.elevationsValid[j]);
        f.SetAzimuth(base + 2, r.azimuths[j], r.azimuthsValid[j]);
        f.SetInt(base + 3, r.signalToNoise[j], 2, r.signalToNoiseValid[j]);
    }
}

void NMEABuildHDG(CNMEAPacket& packet, const NMEAHDGData& r, uint32_t talker, int32_t decimals)
{
    Reset(packet, "HDG", talker, 5);
    CNMEAFields& f = packet.Fields;
    f.SetAngle(0, r.heading, decimals, r.headingValid);
    // SetAngleEW fills two fields, the magnitude and a letter taken from the sign: -3.1 degrees
    // gives "3.1" and "W", and zero gives "E". Variation therefore starts at field 3.
    f.SetAngleEW(1, r.deviation, decimals, r.deviationValid);
    f.SetAngleEW(3, r.variation, decimals, r.variationValid);
}

void NMEABuildHDM(CNMEAPacket& p, const NMEAHeadingData& r, uint32_t talker, int32_t decimals)
{
    BuildHeading(p, "HDM", 'M', r, talker, decimals);
}

void NMEABuildHDT(CNMEAPacket& p, const NMEAHeadingData& r, uint32_t talker, int32_t decimals)
{
    BuildHeading(p, "HDT", 'T', r, talker, decimals);
}

void NMEABuildMWV(CNMEAPacket& packet, const NMEAMWVData& r, uint32_t talker, int32_t decimals)
{
    Reset(packet, "MWV", talker, 5);
    CNMEAFields& f = packet.Fields;
    f.SetAngle(0, r.angle, decimals, r.angleValid);
    f.SetChar(1, r.reference, r.referenceValid);
    // Writes the speed and its letter into fields 2 and 3, converted to the unit the record asks
    // for: 10 m/s with 'K' gives 36.0. A unit other than K, M, N or S leaves both fields empty
    // even when the speed is valid.
    f.SetSpeedWithUnit(2, r.speed, r.unit, decimals, r.speedValid);
    f.SetChar(4, r.status, r.statusValid);
}

void NMEABuildRMB(CNMEAPacket& packet, const NMEARMBData& r)
{
    Reset(packet, "RMB", kTalkerGP, 14);
    CNMEAFields& f = packet.Fields;
    f.SetChar(0, r.status, r.statusValid);
    // Same scaling as in SetCrossTrack, but RMB has a single status and no unit letter, so that
    // helper's layout does not fit. Range and closing velocity below also go out without a letter,
    // in nautical miles and knots: a range of 2778 m is written as 1.500.
    f.SetFloat(1, r.crossTrackError / kMetresPerNauticalMile, 3, r.crossTrackErrorValid);
    f.SetChar(2, r.directionToSteer, r.directionValid);
    f.SetText(3, r.origin, r.originValid);
    f.SetText(4, r.destination, r.destinationValid);
    f.SetLatitude(5, r.latitude, 3, r.latitudeValid);
    f.SetLongitude(7, r.longitude, 3, r.longitudeValid);
    f.SetFloat(9, r.range / kMetresPerNauticalMile, 3, r.rangeValid);
    f.SetAngle(10, r.bearing, 1, r.bearingValid);
    f.SetFloat(11, r.closingVelocity / kKnotsToMetresPerSecond, 1, r.closingVelocityValid);
    f.SetChar(12, r.arrivalStatus, r.arrivalStatusValid);
    f.SetChar(13, r.mode, r.modeValid);
}

void NMEABuildRMC(CNMEAPacket& packet, const NMEARMCData& r, uint32_t talker, int32_t timeDecimals,
                  int32_t positionDecimals, int32_t valueDecimals)
{
    Reset(packet, "RMC", talker, 12);
    CNMEAFields& f = packet.Fields;
    f.SetTime(0, r.time, timeDecimals, r.timeValid);
    f.SetChar(1, r.status, r.statusValid);
    f.SetLatitude(2, r.latitude, positionDecimals, r.latitudeValid);
    f.SetLongitude(4, r.longitude, positionDecimals, r.longitudeValid);
    // Sent in knots with no unit letter beside it, so the receiver relies on this conversion.
    f.SetFloat(6, r.speed / kKnotsToMetresPerSecond, valueDecimals, r.speedValid);
    f.SetAngle(7, r.course, valueDecimals, r.courseValid);
    // Written as ddmmyy; the century is lost, and a reader has to place the two-digit year itself.
    f.SetDate(8, r.date, r.dateValid);
    f.SetAngleEW(9, r.variation, valueDecimals, r.variationValid);
    f.SetChar(11, r.mode, r.modeValid);
}

void NMEABuildRTE(CNMEAPacket& packet, const NMEARTEData& r)
{
    constexpr int32_t kFirstWaypoint = 4;
    // Waypoints beyond the slot limit are left out without notice, so a longer route has to be
    // split by the caller over several records with matching total and number. Unlike GSV, the
    // count comes from waypointCount and not from the valid flags, so an invalid last waypoint
    // still takes an empty field.
    const int32_t slots = r.waypointCount < kNMEARouteWaypointSlots ? r.waypointCount : kNMEARouteWaypointSlots;
    Reset(packet, "RTE", kTalkerGP, kFirstWaypoint + slots);
    CNMEAFields& f = packet.Fields;
    // Width 0 means no zero padding: 3 is written as "3".
    f.SetInt(0, r.total, 0, r.totalValid);
    f.SetInt(1, r.number, 0, r.numberValid);
    f.SetChar(2, r.mode, r.modeValid);
    f.SetText(3, r.routeName, r.routeNameValid);
    for (int32_t j = 0; j < slots; ++j) f.SetText(kFirstWaypoint + j, r.waypoints[j], r.waypointsValid[j]);
}

void NMEABuildVHW(CNMEAPacket& packet, const NMEAVHWData& r, uint32_t talker, int32_t decimals)
{
    Reset(packet, "VHW", talker, 8);
    SetTrueAndMagnetic(packet.Fields, 0, r.headingTrue, r.headingTrueValid, r.headingMagnetic,
                       r.headingMagneticValid, decimals);
    // Starts at 4 because the heading pairs take fields 0 to 3; VTG has the same first eight
    // fields and adds a mode.
    SetKnotsAndKmh(packet.Fields, 4, r.speedFromKnots, r.speedFromKnotsValid, r.speedFromKmh, r.speedFromKmhValid,
                   decimals);
}

void NMEABuildVTG(CNMEAPacket& packet, const NMEAVTGData& r, uint32_t talker, int32_t decimals)
{
    Reset(packet, "VTG", talker, 9);
    SetTrueAndMagnetic(packet.Fields, 0, r.courseTrue, r.courseTrueValid, r.courseMagnetic, r.courseMagneticValid,
                       decimals);
    SetKnotsAndKmh(packet.Fields, 4, r.speedFromKnots, r.speedFromKnotsValid, r.speedFromKmh, r.speedFromKmhValid,
                   decimals);
    packet.Fields.SetChar(8, r.mode, r.modeValid);
}

void NMEABuildVWR(CNMEAPacket& packet, const NMEAVWRData& r, uint32_t talker, int32_t decimals)
{
    Reset(packet, "VWR", talker, 8);
    CNMEAFields& f = packet.Fields;
    // SetAngle wraps a negative angle, so -30 degrees would be written as 330 and not as 30 on the
    // other side. The side letter is a member of its own, so the record must hold the angle from
    // the bow as a positive value that matches it.
    f.SetAngle(0, r.angle, decimals, r.angleValid);
    f.SetChar(1, r.side, r.sideValid);
    f.SetFloat(2, r.speedFromKnots / kKnotsToMetresPerSecond, decimals, r.speedFromKnotsValid);
    SetUnit(f, 3, 'N', r.speedFromKnotsValid);
    // Already in metres per second, so it is not scaled. This pair sits between knots and km/h,
    // which is why SetKnotsAndKmh cannot write this sentence.
    f.SetFloat(4, r.speedMetresPerSecond, decimals, r.speedMetresPerSecondValid);
    SetUnit(f, 5, 'M', r.speedMetresPerSecondValid);
    f.SetFloat(6, r.speedFromKmh / kKmhToMetresPerSecond, decimals, r.speedFromKmhValid);
    SetUnit(f, 7, 'K', r.speedFromKmhValid);
}

void NMEABuildWPL(CNMEAPacket& packet, const NMEAWPLData& r, int32_t positionDecimals)
{
    Reset(packet, "WPL", kTalkerGP, 5);
    CNMEAFields& f = packet.Fields;
    f.SetLatitude(0, r.latitude, positionDecimals, r.latitudeValid);
    f.SetLongitude(2, r.longitude, positionDecimals, r.longitudeValid);
    // Goes to field 4 because each coordinate before it takes two fields.
    f.SetText(4, r.name, r.nameValid);
}

void NMEABuildXTE(CNMEAPacket& packet, const NMEAXTEData& r)
{
    Reset(packet, "XTE", kTalkerGP, 6);
    // Fills fields 0 to 4, leaving only the mode at 5.
    SetCrossTrack(packet.Fields, r);
    packet.Fields.SetChar(5, r.mode, r.modeValid);
}
