// QvAisMessages.h: the AIS message records (ITU-R M.1371) and their decoders.
//
// Each decoder reads the bit fields of one message type from a CAisBitBuffer
// (QvAisBitBuffer.h) into a plain record; a field with a value reserved for
// "not available" or a limited range carries a validity state (CAisValidity).
// Values stay in the standard's units: positions in 1/10000 minute, speeds in
// 1/10 knot (whole knots for the SAR aircraft), courses in 1/10 degree,
// headings in degrees, dimensions in metres, draught in 1/10 metre.
//
// Decoding allocates nothing; texts are fixed arrays. All reads are bounded
// by the buffer (bits beyond the message read as 0). Errors come through the
// last out-parameter: 0, or ErrConversion (5) when the message type (or the
// type 24 part number) is not the decoder's, or the message is shorter than
// the decoder's minimum.
#pragma once

#include "QvLibC/NavMsg/QvAisBitBuffer.h"

#include <cstdint>

// Validity state of a field.
enum : int32_t {
    AisNotAvailable = 0,
    AisValid = 1,
    AisOutOfRange = 2,      // or the top value ("or more"); rate of turn: left > 5 deg/30 s; time stamp: manual
    AisRotRightFast = 3,    // rate of turn: right > 5 deg/30 s; time stamp: dead reckoning
    AisTimeInoperative = 4, // time stamp: positioning system inoperative
};

// Minimum bit counts of the messages the decoders check themselves.
constexpr int32_t kAisAddressedBinaryMinBits = 88;
constexpr int32_t kAisBinaryBroadcastMinBits = 56;
constexpr int32_t kAisAddressedSafetyMinBits = 72;
constexpr int32_t kAisAtoNMinBits = 272;
constexpr int32_t kAisTextTelegramMinBits = 12;

struct CAisHeader {
    uint32_t messageType = 0;   // bits 0-5
    uint32_t repeat = 0;        // bits 6-7
    uint32_t mmsi = 0;          // bits 8-37
};

struct CAisDimensions {
    uint32_t toBow = 0;         // A, metres
    uint32_t toStern = 0;       // B
    uint32_t toPort = 0;        // C
    uint32_t toStarboard = 0;   // D
    int32_t sizeKnown = 0;      // B != 0 and D != 0
    int32_t referenceKnown = 0; // size known and A != 0 and C != 0
};

bool operator==(const CAisDimensions& a, const CAisDimensions& b);

struct CAisPositionReportA {    // types 1, 2, 3
    CAisHeader header;
    int32_t navigationStatus = 0;
    int32_t rateOfTurn = 0, rateOfTurnValidity = 0;    // coded value -128 .. 127
    int32_t speed = 0, speedValidity = 0;              // 1/10 knot
    int32_t positionAccuracy = 0;
    int32_t longitude = 0, longitudeValidity = 0;      // 1/10000 minute
    int32_t latitude = 0, latitudeValidity = 0;
    int32_t course = 0, courseValidity = 0;            // 1/10 degree
    int32_t heading = 0, headingValidity = 0;          // degrees
    int32_t timeStamp = 0, timeStampValidity = 0;      // second of the minute
    int32_t regionalReserved = 0;
    int32_t spare = 0;
    int32_t raim = 0;
    int32_t communicationState = 0;
};

struct CAisBaseStationReport {  // type 4
    CAisHeader header;
    int32_t year = 0, yearValidity = 0;
    int32_t month = 0, monthValidity = 0;
    int32_t day = 0, dayValidity = 0;
    int32_t hour = 0, hourValidity = 0;
    int32_t minute = 0, minuteValidity = 0;
    int32_t second = 0, secondValidity = 0;
    int32_t positionAccuracy = 0;
    int32_t longitude = 0, longitudeValidity = 0;
    int32_t latitude = 0, latitudeValidity = 0;
    int32_t positionFixingDevice = 0;
    int32_t spare = 0;
    int32_t raim = 0;
    int32_t communicationState = 0;
};

struct CAisStaticVoyageData {   // type 5
    CAisHeader header;
    int32_t aisVersion = 0;
    int32_t imoNumber = 0, imoValidity = 0;
    char callSign[8] = {};
    int32_t callSignAvailable = 0;
    char name[21] = {};
    int32_t nameAvailable = 0;
    int32_t shipType = 0;
    CAisDimensions dimensions;
    int32_t positionFixingDevice = 0;
    int32_t etaMonth = 0, etaMonthValidity = 0;
    int32_t etaDay = 0, etaDayValidity = 0;
    int32_t etaHour = 0, etaHourValidity = 0;
    int32_t etaMinute = 0, etaMinuteValidity = 0;
    int32_t draught = 0, draughtValidity = 0;          // 1/10 metre
    char destination[21] = {};
    int32_t destinationAvailable = 0;
    int32_t dte = 0;
    int32_t spare = 0;
};

// The standard's longest message (1008 bits) less the fixed fields.
constexpr int32_t kAisAddressedBinaryDataBytes = 115;
constexpr int32_t kAisBinaryBroadcastDataBytes = 119;
constexpr int32_t kAisSafetyTextChars = 156;

struct CAisAddressedBinary {    // type 6
    CAisHeader header;
    int32_t sequenceNumber = 0;
    uint32_t destinationMmsi = 0;
    int32_t retransmit = 0;
    int32_t spare = 0;
    int32_t dac = 0;
    int32_t fi = 0;
    uint8_t data[kAisAddressedBinaryDataBytes] = {};
    int32_t dataBitCount = 0;
};

struct CAisBinaryBroadcast {    // type 8
    CAisHeader header;
    int32_t spare = 0;
    int32_t dac = 0;
    int32_t fi = 0;
    uint8_t data[kAisBinaryBroadcastDataBytes] = {};
    int32_t dataBitCount = 0;
};

struct CAisSarAircraftReport {  // type 9
    CAisHeader header;
    int32_t altitude = 0, altitudeValidity = 0;        // metres
    int32_t speed = 0, speedValidity = 0;              // whole knots
    int32_t positionAccuracy = 0;
    int32_t longitude = 0, longitudeValidity = 0;
    int32_t latitude = 0, latitudeValidity = 0;
    int32_t course = 0, courseValidity = 0;
    int32_t timeStamp = 0, timeStampValidity = 0;
    int32_t regionalReserved = 0;
    int32_t dte = 0;
    int32_t spare = 0;
    int32_t assignedMode = 0;
    int32_t raim = 0;
    int32_t communicationStateSelector = 0;
    int32_t communicationState = 0;
};

struct CAisAddressedSafety {    // type 12
    CAisHeader header;
    int32_t sequenceNumber = 0;
    uint32_t destinationMmsi = 0;
    int32_t retransmit = 0;
    int32_t spare = 0;
    char text[kAisSafetyTextChars + 1] = {};
    int32_t textAvailable = 0;
};

struct CAisPositionReportB {    // type 18
    CAisHeader header;
    int32_t regionalReserved = 0;
    int32_t speed = 0, speedValidity = 0;
    int32_t positionAccuracy = 0;
    int32_t longitude = 0, longitudeValidity = 0;
    int32_t latitude = 0, latitudeValidity = 0;
    int32_t course = 0, courseValidity = 0;
    int32_t heading = 0, headingValidity = 0;
    int32_t timeStamp = 0, timeStampValidity = 0;
    int32_t regionalReserved2 = 0;
    int32_t classBUnit = 0;     // 1: a class B "CS" unit
    int32_t display = 0;
    int32_t dsc = 0;
    int32_t band = 0;
    int32_t message22 = 0;
    int32_t assignedMode = 0;
    int32_t raim = 0;
    int32_t communicationStateSelector = 0;
    int32_t communicationState = 0;
};

struct CAisExtendedPositionReportB {   // type 19
    CAisHeader header;
    int32_t regionalReserved = 0;
    int32_t speed = 0, speedValidity = 0;
    int32_t positionAccuracy = 0;
    int32_t longitude = 0, longitudeValidity = 0;
    int32_t latitude = 0, latitudeValidity = 0;
    int32_t course = 0, courseValidity = 0;
    int32_t heading = 0, headingValidity = 0;
    int32_t timeStamp = 0, timeStampValidity = 0;
    int32_t regionalReserved2 = 0;
    char name[21] = {};
    int32_t nameAvailable = 0;
    int32_t shipType = 0;
    CAisDimensions dimensions;
    int32_t positionFixingDevice = 0;
    int32_t raim = 0;
    int32_t dte = 0;
    int32_t assignedMode = 0;
    int32_t spare = 0;
};

struct CAisAtoNReport {         // type 21
    CAisHeader header;
    int32_t aidType = 0;
    char name[21] = {};
    int32_t nameAvailable = 0;
    int32_t positionAccuracy = 0;
    int32_t longitude = 0, longitudeValidity = 0;
    int32_t latitude = 0, latitudeValidity = 0;
    CAisDimensions dimensions;
    int32_t positionFixingDevice = 0;
    int32_t timeStamp = 0, timeStampValidity = 0;
    int32_t offPosition = 0;
    int32_t regionalReserved = 0;
    int32_t raim = 0;
    int32_t virtualAid = 0;
    int32_t assignedMode = 0;
    int32_t spare = 0;
    char nameExtension[15] = {};
    int32_t nameExtensionAvailable = 0;
};

struct CAisStaticDataA {        // type 24 part A
    CAisHeader header;
    int32_t partNumber = 0;
    char name[21] = {};
    int32_t nameAvailable = 0;
};

struct CAisStaticDataB {        // type 24 part B
    CAisHeader header;
    int32_t partNumber = 0;
    int32_t shipType = 0;
    char vendorId[8] = {};
    int32_t vendorIdAvailable = 0;
    char callSign[8] = {};
    int32_t callSignAvailable = 0;
    CAisDimensions dimensions;
    int32_t spare = 0;
};

// Application data of DAC 1.
struct CAisTextTelegram {       // FI 0
    int32_t acknowledgeRequired = 0;
    int32_t sequenceNumber = 0;
    char text[kAisSafetyTextChars + 1] = {};
};

struct CAisPersonsOnBoard {     // FI 40
    int32_t persons = 0, personsValidity = 0;
    int32_t spare = 0;
};

// Field readers shared by the decoders.
int32_t AisGetTimeStamp(int32_t& value, int32_t first, const CAisBitBuffer& buffer);
void AisGetHeader(const CAisBitBuffer& buffer, CAisHeader& header);
void AisGetDimensions(int32_t first, const CAisBitBuffer& buffer, CAisDimensions& dimensions);

// Types 1-5, 9, 18, 19 and 24 do not check the bit count: the target list does.
void AisDecodePositionReportA(CAisPositionReportA& record, const CAisBitBuffer& buffer, int32_t& error);
void AisDecodeBaseStationReport(CAisBaseStationReport& record, const CAisBitBuffer& buffer, int32_t& error);
void AisDecodeStaticVoyageData(CAisStaticVoyageData& record, const CAisBitBuffer& buffer, int32_t& error);
void AisDecodeSarAircraftReport(CAisSarAircraftReport& record, const CAisBitBuffer& buffer, int32_t& error);
void AisDecodePositionReportB(CAisPositionReportB& record, const CAisBitBuffer& buffer, int32_t& error);
void AisDecodeExtendedPositionReportB(CAisExtendedPositionReportB& record, const CAisBitBuffer& buffer, int32_t& error);
void AisDecodeStaticDataA(CAisStaticDataA& record, const CAisBitBuffer& buffer, int32_t& error);
void AisDecodeStaticDataB(CAisStaticDataB& record, const CAisBitBuffer& buffer, int32_t& error);

// These check their minimum bit count (bitCount; the buffer's own count
// bounds every read).
void AisDecodeAddressedBinary(CAisAddressedBinary& record, const CAisBitBuffer& buffer, int32_t bitCount, int32_t& error);
void AisDecodeBinaryBroadcast(CAisBinaryBroadcast& record, const CAisBitBuffer& buffer, int32_t bitCount, int32_t& error);
void AisDecodeAddressedSafety(CAisAddressedSafety& record, const CAisBitBuffer& buffer, int32_t bitCount, int32_t& error);
void AisDecodeAtoNReport(CAisAtoNReport& record, const CAisBitBuffer& buffer, int32_t bitCount, int32_t& error);

// DAC 1 application data (bit 0 = first data bit), at most dataBytes bytes.
// Result: availability of the text; error 5 below 12 data bits.
int32_t AisDecodeTextTelegram(CAisTextTelegram& record, const uint8_t* data, int32_t dataBytes, int32_t dataBitCount,
                              int32_t& error);
// The caller checks that at least 16 data bits are present.
void AisDecodePersonsOnBoard(CAisPersonsOnBoard& record, const uint8_t* data, int32_t dataBytes, int32_t& error);
