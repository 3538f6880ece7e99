// QvNMEASentenceData.h: the typed records of the NMEA 0183 sentences that
// the program reads (parsers) and sends (builders).
//
// Every value has its own valid flag (0 or 1); a value whose flag is 0 has no
// meaning (the parsers leave it 0). Units: angles in radians (single
// precision; wrapped into [-pi, pi] unless noted), latitudes and longitudes
// in radians (double, north and east positive), speeds in metres per second,
// depths and distances in metres, times of day as DateTime day fractions,
// dates as DateTime whole days. Texts are at most 71 Windows-1252 bytes and a 0.
#pragma once

#include "QvLibC/Base/QvDateTime.h"

#include <cstdint>

constexpr int32_t kNMEATextSize = 72;
constexpr int32_t kNMEARouteWaypointSlots = 21;
// The fastest speed over ground a sentence can state (300 knots, in m/s):
// beyond any vessel's (the water speed record is 275 knots); a faster one
// is a broken field, not valid.
constexpr float kNMEAGroundSpeedLimit = 154.33335F;

// ---- Records of received (and sent) sentences ----

struct NMEAALRData {
    DateTime time = 0;                   // of the alarm condition change
    int32_t number = 0;
    char condition = 0;                  // "A" threshold exceeded, "V" not
    char acknowledged = 0;               // "A" acknowledged, "V" not
    char text[kNMEATextSize] = {};       // not trimmed
    uint8_t timeValid = 0, numberValid = 0, conditionValid = 0, acknowledgedValid = 0, textValid = 0;
};

struct NMEATXTData {
    int32_t total = 0;                   // sentences of the message
    int32_t number = 0;
    int32_t identifier = 0;
    char text[kNMEATextSize] = {};       // not trimmed
    uint8_t totalValid = 0, numberValid = 0, identifierValid = 0, textValid = 0;
};

// DBK (below keel), DBS (below surface), DBT (below transducer).
struct NMEADepthData {
    float depthFromFeet = 0;
    float depthMetres = 0;
    float depthFromFathoms = 0;
    uint8_t depthFromFeetValid = 0, depthMetresValid = 0, depthFromFathomsValid = 0;
};

struct NMEADPTData {
    float depth = 0;                     // relative to the transducer
    float offset = 0;                    // of the transducer; negative: keel below it
    float maximumRange = 0;
    uint8_t depthValid = 0, offsetValid = 0, maximumRangeValid = 0;
};

struct NMEAGGAData {
    DateTime time = 0;
    double latitude = 0;
    double longitude = 0;
    float hdop = 0;
    float altitude = 0;                  // antenna above mean sea level
    float geoidalSeparation = 0;
    float differentialAge = 0;           // seconds
    uint16_t stationId = 0;
    uint8_t fixQuality = 0;
    uint8_t satellitesInUse = 0;
    uint8_t timeValid = 0, latitudeValid = 0, longitudeValid = 0, hdopValid = 0, altitudeValid = 0,
            geoidalSeparationValid = 0, differentialAgeValid = 0, stationIdValid = 0, fixQualityValid = 0,
            satellitesInUseValid = 0;
};

struct NMEAGLLData {
    double latitude = 0;
    double longitude = 0;
    DateTime time = 0;
    char status = 0;
    char mode = 0;
    uint8_t latitudeValid = 0, longitudeValid = 0, timeValid = 0, statusValid = 0, modeValid = 0;
};

struct NMEAGSAData {
    uint8_t satellites[12] = {};         // numbers used in the solution
    float pdop = 0;
    float hdop = 0;
    float vdop = 0;
    char selectionMode = 0;              // "A" automatic, "M" manual
    uint8_t fixType = 0;                 // 1 none, 2 2D, 3 3D
    uint8_t systemId = 0;                // NMEA 4.10: the constellation the numbers belong to (1 GPS .. 6 NavIC)
    uint8_t satellitesValid[12] = {};
    uint8_t pdopValid = 0, hdopValid = 0, vdopValid = 0, selectionModeValid = 0, fixTypeValid = 0;
    uint8_t systemIdValid = 0;
};

struct NMEAGSVData {
    uint8_t numbers[4] = {};
    float elevations[4] = {};            // 0 .. pi/2, not wrapped
    float azimuths[4] = {};              // -pi .. about pi: 180 degrees and above made negative
    uint8_t signalToNoise[4] = {};       // dB-Hz
    uint8_t sentenceCount = 0;
    uint8_t sentenceNumber = 0;
    uint8_t satellitesInView = 0;
    uint8_t signalId = 0;                // NMEA 4.10: the signal the group lists (0 .. 15)
    uint8_t hasSignalField = 0;          // 1: the sentence ends with a signal-id field, maybe empty
    uint8_t numbersValid[4] = {}, elevationsValid[4] = {}, azimuthsValid[4] = {}, signalToNoiseValid[4] = {};
    uint8_t sentenceCountValid = 0, sentenceNumberValid = 0, satellitesInViewValid = 0;
    uint8_t signalIdValid = 0;
};

struct NMEAHDGData {
    float heading = 0;                   // magnetic sensor heading
    float deviation = 0;                 // west negative, not wrapped
    float variation = 0;                 // west negative, not wrapped
    uint8_t headingValid = 0, deviationValid = 0, variationValid = 0;
};

// HDM (magnetic) and HDT (true).
struct NMEAHeadingData {
    float heading = 0;
    uint8_t headingValid = 0;
};

struct NMEAMWVData {
    float angle = 0;
    float speed = 0;
    char reference = 0;                  // "R" relative, "T" true
    char unit = 0;                       // "K", "M", "N" or "S", valid with the speed
    char status = 0;
    uint8_t angleValid = 0, speedValid = 0, referenceValid = 0, statusValid = 0;
};

struct NMEARMCData {
    DateTime date = 0;
    DateTime time = 0;
    double latitude = 0;
    double longitude = 0;
    float speed = 0;                     // over ground
    float course = 0;                    // over ground, true
    float variation = 0;                 // west negative, not wrapped
    char status = 0;
    char mode = 0;
    uint8_t dateValid = 0, timeValid = 0, latitudeValid = 0, longitudeValid = 0, speedValid = 0,
            courseValid = 0, variationValid = 0, statusValid = 0, modeValid = 0;
};

struct NMEARTEData {
    char routeName[kNMEATextSize] = {};
    char waypoints[kNMEARouteWaypointSlots][kNMEATextSize] = {};
    int32_t total = 0;                   // sentences of the route
    int32_t number = 0;
    uint16_t waypointCount = 0;          // slots read
    char mode = 0;                       // "c" complete, "w" working route
    uint8_t totalValid = 0, numberValid = 0, modeValid = 0, routeNameValid = 0;
    uint8_t waypointsValid[kNMEARouteWaypointSlots] = {};
};

// VDM (other ships) and VDO (own ship).
struct NMEAVDMData {
    char payload[kNMEATextSize] = {};    // armoured six-bit text, blanks removed
    uint8_t fragmentCount = 0;
    uint8_t fragmentNumber = 0;
    uint8_t messageId = 0;
    uint8_t fillBits = 0;
    char channel = 0;
    uint8_t payloadValid = 0, fragmentCountValid = 0, fragmentNumberValid = 0, messageIdValid = 0,
            channelValid = 0, fillBitsValid = 0;
};

struct NMEAVHWData {
    float headingTrue = 0;
    float headingMagnetic = 0;
    float speedFromKnots = 0;            // through water
    float speedFromKmh = 0;
    uint8_t headingTrueValid = 0, headingMagneticValid = 0, speedFromKnotsValid = 0, speedFromKmhValid = 0;
};

struct NMEAVTGData {
    float speedFromKnots = 0;            // over ground
    float speedFromKmh = 0;
    float courseTrue = 0;
    float courseMagnetic = 0;
    char mode = 0;
    uint8_t speedFromKnotsValid = 0, speedFromKmhValid = 0, courseTrueValid = 0, courseMagneticValid = 0,
            modeValid = 0;
};

struct NMEAVWRData {
    float angle = 0;                     // off the bow, 0 .. pi, side in `side`
    float speedFromKnots = 0;
    float speedMetresPerSecond = 0;
    float speedFromKmh = 0;
    char side = 0;                       // "L" or "R"
    uint8_t angleValid = 0, sideValid = 0, speedFromKnotsValid = 0, speedMetresPerSecondValid = 0,
            speedFromKmhValid = 0;
};

// ---- Records of sentences the program only sends ----

struct NMEAAPBData {
    char destination[kNMEATextSize] = {};
    float crossTrackError = 0;           // metres
    float bearingOriginToDestination = 0;
    float bearingToDestination = 0;      // from the present position
    float headingToSteer = 0;
    char status1 = 0;
    char status2 = 0;
    char directionToSteer = 0;           // "L" or "R"
    char bearingOriginReference = 0;     // "M" or "T"
    char bearingReference = 0;
    char headingReference = 0;
    char mode = 0;
    uint8_t status1Valid = 0, status2Valid = 0, crossTrackErrorValid = 0, directionValid = 0;
    uint8_t arrivalCircleEntered = 0;    // a value, not a validity
    uint8_t perpendicularPassed = 0;     // a value, not a validity
    uint8_t bearingOriginValid = 0, bearingOriginReferenceValid = 0, destinationValid = 0, bearingValid = 0,
            bearingReferenceValid = 0, headingValid = 0, headingReferenceValid = 0, modeValid = 0;
};

struct NMEABODData {
    char destination[kNMEATextSize] = {};
    char origin[kNMEATextSize] = {};
    float bearingTrue = 0;
    float bearingMagnetic = 0;
    uint8_t destinationValid = 0, originValid = 0, bearingTrueValid = 0, bearingMagneticValid = 0;
};

struct NMEABWCData {
    char waypoint[kNMEATextSize] = {};
    double latitude = 0;
    double longitude = 0;
    DateTime time = 0;
    float bearingTrue = 0;
    float bearingMagnetic = 0;
    float distance = 0;                  // metres
    char mode = 0;
    uint8_t waypointValid = 0, latitudeValid = 0, longitudeValid = 0, timeValid = 0, bearingTrueValid = 0,
            bearingMagneticValid = 0, distanceValid = 0, modeValid = 0;
};

struct NMEARMBData {
    char origin[kNMEATextSize] = {};
    char destination[kNMEATextSize] = {};
    double latitude = 0;                 // of the destination
    double longitude = 0;
    float crossTrackError = 0;           // metres
    float range = 0;                     // metres
    float bearing = 0;
    float closingVelocity = 0;
    char status = 0;
    char directionToSteer = 0;
    char arrivalStatus = 0;
    char mode = 0;
    uint8_t originValid = 0, destinationValid = 0, latitudeValid = 0, longitudeValid = 0,
            crossTrackErrorValid = 0, rangeValid = 0, bearingValid = 0, closingVelocityValid = 0,
            statusValid = 0, directionValid = 0, arrivalStatusValid = 0, modeValid = 0;
};

struct NMEAWPLData {
    char name[kNMEATextSize] = {};
    double latitude = 0;
    double longitude = 0;
    uint8_t nameValid = 0, latitudeValid = 0, longitudeValid = 0;
};

struct NMEAXTEData {
    float crossTrackError = 0;           // metres
    char status1 = 0;
    char status2 = 0;
    char directionToSteer = 0;
    char mode = 0;
    uint8_t crossTrackErrorValid = 0, status1Valid = 0, status2Valid = 0, directionValid = 0, modeValid = 0;
};
