#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"

#include "QvLibC/Geometry/QvAngles.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAText.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAUnits.h"

#include <algorithm>

namespace {


uint8_t Flag(bool valid) { return valid ? 1 : 0; }

// A number times a unit factor.
uint8_t ReadScaled(const CNMEAFields& fields, int32_t index, float factor, float& value)
{
    const bool valid = fields.GetFloat(index, value);
    value = valid ? value * factor : 0.0f;
    return Flag(valid);
}

// A speed over ground is a magnitude: "-2" is not a speed (a velocity built
// from it would point against its own course), nor is one no vessel reaches.
uint8_t ReadGroundSpeed(const CNMEAFields& fields, int32_t index, float factor, float& value)
{
    const uint8_t valid = ReadScaled(fields, index, factor, value);
    if (valid != 0 && value >= 0.0f && value <= kNMEAGroundSpeedLimit) return 1;
    value = 0.0f;
    return 0;
}

// Degrees into radians wrapped into [-pi, pi].
uint8_t ReadAngle(const CNMEAFields& fields, int32_t index, float& radians)
{
    float degrees = 0;
    const bool valid = fields.GetFloat(index, degrees);
    radians = valid ? NormalizeAngleF(degrees * kRadiansPerDegreeF) : 0.0f;
    return Flag(valid);
}

uint8_t ReadInRange(const CNMEAFields& fields, int32_t index, int32_t low, int32_t high, int32_t& value)
{
    const bool valid = fields.GetInt(index, value) && value >= low && value <= high;
    if (!valid) value = 0;
    return Flag(valid);
}

template <typename T>
uint8_t ReadUnsigned(const CNMEAFields& fields, int32_t index, int32_t high, T& value)
{
    int32_t read = 0;
    const uint8_t valid = ReadInRange(fields, index, 0, high, read);
    value = static_cast<T>(read);
    return valid;
}

uint8_t ReadByte(const CNMEAFields& fields, int32_t index, uint8_t& value)
{
    return ReadUnsigned(fields, index, 255, value);
}

uint8_t ReadInt(const CNMEAFields& fields, int32_t index, int32_t& value)
{
    return Flag(fields.GetInt(index, value));
}

uint8_t ReadChar(const CNMEAFields& fields, int32_t index, char& value)
{
    return Flag(fields.GetChar(index, value));
}

// One hexadecimal digit, "0" .. "F".
uint8_t ReadHexDigit(const CNMEAFields& fields, int32_t index, uint8_t& value)
{
    value = 0;
    char c = 0;
    if (!fields.GetChar(index, c)) return 0;
    if (c >= '0' && c <= '9') value = static_cast<uint8_t>(c - '0');
    else if (c >= 'A' && c <= 'F') value = static_cast<uint8_t>(c - 'A' + 10);
    else return 0;
    return 1;
}

uint8_t ReadText(const CNMEAFields& fields, int32_t index, char (&text)[kNMEATextSize], bool trim)
{
    CopyStrToBuf72(fields.Text(index), fields.Length(index), text, trim);
    return Flag(!fields.IsEmpty(index));
}

// "<true>,T,<magnetic>,M" from field `index` on (VHW headings, VTG courses);
// the reference letters are not checked.
void ReadTrueAndMagnetic(const CNMEAFields& f, int32_t index, float& trueAngle, uint8_t& trueValid,
                         float& magneticAngle, uint8_t& magneticValid)
{
    trueValid = ReadAngle(f, index, trueAngle);
    magneticValid = ReadAngle(f, index + 2, magneticAngle);
}

// "<knots>,N,<km/h>,K" from field `index` on, each into metres per second.
void ReadKnotsAndKmh(const CNMEAFields& f, int32_t index, float& fromKnots, uint8_t& knotsValid, float& fromKmh,
                     uint8_t& kmhValid)
{
    knotsValid = ReadScaled(f, index, kKnotsToMetresPerSecond, fromKnots);
    kmhValid = ReadScaled(f, index + 2, kKmhToMetresPerSecond, fromKmh);
}

void ParseDepth(const CNMEAFields& f, NMEADepthData& r)
{
    r = {};
    r.depthFromFeetValid = ReadScaled(f, 0, kFeetToMetres, r.depthFromFeet);
    r.depthMetresValid = ReadScaled(f, 2, 1.0f, r.depthMetres);
    r.depthFromFathomsValid = ReadScaled(f, 4, kFathomsToMetres, r.depthFromFathoms);
}

void ParseHeading(const CNMEAFields& f, NMEAHeadingData& r)
{
    r = {};
    r.headingValid = ReadAngle(f, 0, r.heading);
}

void ParseVDM(const CNMEAFields& f, NMEAVDMData& r)
{
    r = {};
    r.payloadValid = ReadText(f, 4, r.payload, true);
    r.fragmentCountValid = ReadByte(f, 0, r.fragmentCount);
    r.fragmentNumberValid = ReadByte(f, 1, r.fragmentNumber);
    r.messageIdValid = ReadByte(f, 2, r.messageId);
    r.fillBitsValid = ReadByte(f, 5, r.fillBits);
    r.channelValid = ReadChar(f, 3, r.channel);
}

} // namespace

// $IIALR,101530.00,003,A,V,Bilge alarm
//        0 time    1   2 3 4 text
void NMEAParseALR(const CNMEAPacket& packet, NMEAALRData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    r.timeValid = Flag(f.GetTime(0, r.time));
    r.numberValid = ReadInt(f, 1, r.number);
    r.conditionValid = ReadChar(f, 2, r.condition);
    r.acknowledgedValid = ReadChar(f, 3, r.acknowledged);
    r.textValid = ReadText(f, 4, r.text, false);
}

// $GPTXT,01,01,02,ANTSTATUS=OK
//        0 total 1 number 2 identifier 3 text
void NMEAParseTXT(const CNMEAPacket& packet, NMEATXTData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    r.totalValid = ReadInt(f, 0, r.total);
    r.numberValid = ReadInt(f, 1, r.number);
    r.identifierValid = ReadInt(f, 2, r.identifier);
    r.textValid = ReadText(f, 3, r.text, false);
}

// $SDDBT,12.3,f,3.7,M,2.0,F
//        0 feet 2 metres 4 fathoms (unit letters 1, 3, 5 ignored)
void NMEAParseDBK(const CNMEAPacket& packet, NMEADepthData& r) { ParseDepth(packet.Fields, r); }
void NMEAParseDBS(const CNMEAPacket& packet, NMEADepthData& r) { ParseDepth(packet.Fields, r); }
void NMEAParseDBT(const CNMEAPacket& packet, NMEADepthData& r) { ParseDepth(packet.Fields, r); }

// $SDDPT,3.4,-1.5,100
//        0 depth below transducer (m), 1 transducer offset (m), 2 range scale (m)
void NMEAParseDPT(const CNMEAPacket& packet, NMEADPTData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    r.depthValid = ReadScaled(f, 0, 1.0f, r.depth);
    r.offsetValid = ReadScaled(f, 1, 1.0f, r.offset);
    r.maximumRangeValid = ReadScaled(f, 2, 1.0f, r.maximumRange);
}

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,
//        0 time 1,2 latitude 3,4 longitude 5 fix quality 6 satellites
//        7 HDOP 8 altitude (m) 10 geoidal separation (m) 12 age of
//        differential data (s) 13 station id; 9 and 11 unit letters
void NMEAParseGGA(const CNMEAPacket& packet, NMEAGGAData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    r.timeValid = Flag(f.GetTime(0, r.time));
    r.latitudeValid = Flag(f.GetLatitude(1, r.latitude));
    r.longitudeValid = Flag(f.GetLongitude(3, r.longitude));
    r.hdopValid = ReadScaled(f, 7, 1.0f, r.hdop);
    r.altitudeValid = ReadScaled(f, 8, 1.0f, r.altitude);
    r.geoidalSeparationValid = ReadScaled(f, 10, 1.0f, r.geoidalSeparation);
    r.differentialAgeValid = ReadScaled(f, 12, 1.0f, r.differentialAge);
    r.stationIdValid = ReadUnsigned(f, 13, 65535, r.stationId);
    r.fixQualityValid = ReadByte(f, 5, r.fixQuality);
    r.satellitesInUseValid = ReadByte(f, 6, r.satellitesInUse);
}

// $GPGLL,4916.45,N,12311.12,W,225444,A,A
//        0,1 latitude 2,3 longitude 4 time 5 status 6 mode
void NMEAParseGLL(const CNMEAPacket& packet, NMEAGLLData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    r.latitudeValid = Flag(f.GetLatitude(0, r.latitude));
    r.longitudeValid = Flag(f.GetLongitude(2, r.longitude));
    r.timeValid = Flag(f.GetTime(4, r.time));
    r.statusValid = ReadChar(f, 5, r.status);
    r.modeValid = ReadChar(f, 6, r.mode);
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1
//        0 selection 1 fix type 2..13 satellites 14 PDOP 15 HDOP 16 VDOP
// NMEA 4.10 receivers add 17 the system id (one GSA per constellation).
void NMEAParseGSA(const CNMEAPacket& packet, NMEAGSAData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    constexpr int32_t kFirstSatellite = 2;
    for (int32_t j = 0; j < 12; ++j) r.satellitesValid[j] = ReadByte(f, kFirstSatellite + j, r.satellites[j]);
    r.pdopValid = ReadScaled(f, 14, 1.0f, r.pdop);
    r.hdopValid = ReadScaled(f, 15, 1.0f, r.hdop);
    r.vdopValid = ReadScaled(f, 16, 1.0f, r.vdop);
    r.selectionModeValid = ReadChar(f, 0, r.selectionMode);
    r.fixTypeValid = ReadByte(f, 1, r.fixType);
    r.systemIdValid = ReadHexDigit(f, 17, r.systemId);
}

// $GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45
//        0 sentences 1 number 2 in view, then per satellite j (0..3):
//        3+4j number 4+4j elevation (deg) 5+4j azimuth (deg) 6+4j SNR (dB-Hz)
// NMEA 4.10 receivers end the sentence with a signal id
// ($GPGSV,4,3,12,31,29,056,18,1): one field after whole blocks of four is
// that id, not a satellite. Two or three fields are a satellite cut short.
void NMEAParseGSV(const CNMEAPacket& packet, NMEAGSVData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    constexpr int32_t kFirstSatelliteField = 3;
    constexpr int32_t kFieldsPerSatellite = 4;
    const int32_t satelliteFields = std::max(f.Count() - kFirstSatelliteField, 0);
    const bool hasSignalId = satelliteFields % kFieldsPerSatellite == 1;
    const int32_t satellites =
        std::min((satelliteFields - (hasSignalId ? 1 : 0) + kFieldsPerSatellite - 1) / kFieldsPerSatellite, 4);
    for (int32_t j = 0; j < satellites; ++j) {
        const int32_t base = kFirstSatelliteField + kFieldsPerSatellite * j;
        r.numbersValid[j] = ReadByte(f, base, r.numbers[j]);
        int32_t degrees = 0;
        r.elevationsValid[j] = ReadInRange(f, base + 1, 0, 90, degrees);
        r.elevations[j] = static_cast<float>(degrees) * kRadiansPerDegreeF;
        r.azimuthsValid[j] = ReadInRange(f, base + 2, 0, 359, degrees);
        if (degrees >= 180) degrees -= 360;
        r.azimuths[j] = static_cast<float>(degrees) * kRadiansPerDegreeF;
        r.signalToNoiseValid[j] = ReadByte(f, base + 3, r.signalToNoise[j]);
    }
    r.sentenceCountValid = ReadByte(f, 0, r.sentenceCount);
    r.sentenceNumberValid = ReadByte(f, 1, r.sentenceNumber);
    r.satellitesInViewValid = ReadByte(f, 2, r.satellitesInView);
    r.hasSignalField = Flag(hasSignalId);
    if (hasSignalId) r.signalIdValid = ReadHexDigit(f, f.Count() - 1, r.signalId);
}

// $HCHDG,98.3,0.0,E,12.6,W
//        0 magnetic heading 1,2 deviation 3,4 variation
void NMEAParseHDG(const CNMEAPacket& packet, NMEAHDGData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    r.headingValid = ReadAngle(f, 0, r.heading);
    r.deviationValid = Flag(f.GetAngleEW(1, r.deviation));
    r.variationValid = Flag(f.GetAngleEW(3, r.variation));
}

// $HCHDM,238.5,M / $HEHDT,274.07,T: 0 heading (1 reference letter ignored)
void NMEAParseHDM(const CNMEAPacket& packet, NMEAHeadingData& r) { ParseHeading(packet.Fields, r); }
void NMEAParseHDT(const CNMEAPacket& packet, NMEAHeadingData& r) { ParseHeading(packet.Fields, r); }

// $WIMWV,214.8,R,0.1,K,A
//        0 angle 1 reference 2 speed 3 unit 4 status
void NMEAParseMWV(const CNMEAPacket& packet, NMEAMWVData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    r.angleValid = ReadAngle(f, 0, r.angle);
    r.speedValid = Flag(f.GetSpeedWithUnit(2, r.speed, r.unit));
    r.referenceValid = ReadChar(f, 1, r.reference);
    r.statusValid = ReadChar(f, 4, r.status);
}

// $GPRMC,081836,A,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E,A
//        0 time 1 status 2,3 latitude 4,5 longitude 6 speed (kn)
//        7 course (deg true) 8 date 9,10 variation 11 mode (NMEA 2.3 on)
void NMEAParseRMC(const CNMEAPacket& packet, NMEARMCData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    r.dateValid = Flag(f.GetDate(8, r.date));
    r.timeValid = Flag(f.GetTime(0, r.time));
    r.latitudeValid = Flag(f.GetLatitude(2, r.latitude));
    r.longitudeValid = Flag(f.GetLongitude(4, r.longitude));
    r.speedValid = ReadGroundSpeed(f, 6, kKnotsToMetresPerSecond, r.speed);
    r.courseValid = ReadAngle(f, 7, r.course);
    r.variationValid = Flag(f.GetAngleEW(9, r.variation));
    r.statusValid = ReadChar(f, 1, r.status);
    r.modeValid = ReadChar(f, 11, r.mode);
}

// $GPRTE,2,1,c,0,PBRCPK,PBRTO,PTELGR,PPLAND,PYAMBU,PPFAIR,PWARRN
//        0 sentences 1 number 2 mode 3 route name 4.. waypoints (at most 21)
void NMEAParseRTE(const CNMEAPacket& packet, NMEARTEData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    constexpr int32_t kFirstWaypoint = 4;
    r.totalValid = ReadInt(f, 0, r.total);
    r.numberValid = ReadInt(f, 1, r.number);
    r.modeValid = ReadChar(f, 2, r.mode);
    r.routeNameValid = ReadText(f, 3, r.routeName, false);
    const int32_t slots = f.Count() > kFirstWaypoint ? f.Count() - kFirstWaypoint : 0;
    r.waypointCount = static_cast<uint16_t>(slots < kNMEARouteWaypointSlots ? slots : kNMEARouteWaypointSlots);
    for (int32_t j = 0; j < r.waypointCount; ++j)
        r.waypointsValid[j] = ReadText(f, kFirstWaypoint + j, r.waypoints[j], false);
}

// !AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0
//        0 fragments 1 fragment number 2 message id 3 channel 4 payload 5 fill bits
void NMEAParseVDM(const CNMEAPacket& packet, NMEAVDMData& r) { ParseVDM(packet.Fields, r); }
void NMEAParseVDO(const CNMEAPacket& packet, NMEAVDMData& r) { ParseVDM(packet.Fields, r); }

// $VWVHW,,T,,M,3.5,N,6.5,K
//        0 heading true 2 heading magnetic 4 speed (kn) 6 speed (km/h)
void NMEAParseVHW(const CNMEAPacket& packet, NMEAVHWData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    ReadTrueAndMagnetic(f, 0, r.headingTrue, r.headingTrueValid, r.headingMagnetic, r.headingMagneticValid);
    ReadKnotsAndKmh(f, 4, r.speedFromKnots, r.speedFromKnotsValid, r.speedFromKmh, r.speedFromKmhValid);
}

// $GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A
//        0 course true 2 course magnetic 4 speed (kn) 6 speed (km/h) 8 mode
void NMEAParseVTG(const CNMEAPacket& packet, NMEAVTGData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    ReadTrueAndMagnetic(f, 0, r.courseTrue, r.courseTrueValid, r.courseMagnetic, r.courseMagneticValid);
    r.speedFromKnotsValid = ReadGroundSpeed(f, 4, kKnotsToMetresPerSecond, r.speedFromKnots);
    r.speedFromKmhValid = ReadGroundSpeed(f, 6, kKmhToMetresPerSecond, r.speedFromKmh);
    r.modeValid = ReadChar(f, 8, r.mode);
}

// $IIVWR,045.0,L,12.6,N,6.5,M,23.3,K
//        0 angle off the bow 1 side 2 speed (kn) 4 speed (m/s) 6 speed (km/h)
void NMEAParseVWR(const CNMEAPacket& packet, NMEAVWRData& r)
{
    const CNMEAFields& f = packet.Fields;
    r = {};
    r.angleValid = ReadAngle(f, 0, r.angle);
    r.sideValid = ReadChar(f, 1, r.side);
    r.speedFromKnotsValid = ReadScaled(f, 2, kKnotsToMetresPerSecond, r.speedFromKnots);
    r.speedMetresPerSecondValid = ReadScaled(f, 4, 1.0f, r.speedMetresPerSecond);
    r.speedFromKmhValid = ReadScaled(f, 6, kKmhToMetresPerSecond, r.speedFromKmh);
}
