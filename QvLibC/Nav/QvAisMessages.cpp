/*
 * Turns the raw bits of AIS messages into records through free functions that keep no state
 * between calls. A message decoder fills the header first and compares its type; on a mismatch it
 * returns at once, with the error set and the remaining fields as they were. Otherwise it reads
 * fields at fixed bit offsets and passes coded values through the validity rules, so the record
 * holds both the raw number and its state. Decoders of variable-length messages test the length
 * before anything else. Application data is wrapped in a buffer of its own, so the same bit
 * readers serve it with offsets counted from its first bit.
 */
#include "QvAisMessages.h"

#include "QvLibC/Base/QvErrors.h"

#include <algorithm>
#include <cstring>

// Sections: validity rules; field readers; decoders of the vessel and station
// reports; decoders that check their length; DAC 1 application data.

namespace {

// --- validity rules -------------------------------------------------------

constexpr int32_t kAisLonLimit = 108000000;        // 180 degrees in 1/10000 minute
constexpr int32_t kAisLonNotAvailable = 108600000; // 181 degrees
constexpr int32_t kAisLatLimit = 54000000;         // 90 degrees
constexpr int32_t kAisLatNotAvailable = 54600000;  // 91 degrees

// The "not available" code lies beyond the limit, so it has to be told apart from other values
// outside the range: 108000000 is valid, 108600000 not available and 108000001 out of range.
int32_t AisLonValidity(int32_t v)
{
    if (v >= -kAisLonLimit && v <= kAisLonLimit) return AisValid;
    return v == kAisLonNotAvailable ? AisNotAvailable : AisOutOfRange;
}

int32_t AisLatValidity(int32_t v)
{
    if (v >= -kAisLatLimit && v <= kAisLatLimit) return AisValid;
    return v == kAisLatNotAvailable ? AisNotAvailable : AisOutOfRange;
}

// The 10-bit speed has two reserved codes at its top: 1022 stands for that speed or more and 1023
// for no speed. The raw value stays in the record, so a reader must look at the validity before
// using it.
int32_t AisSogValidity(int32_t v) { return v == 1023 ? AisNotAvailable : v == 1022 ? AisOutOfRange : AisValid; }
// Twelve bits reach 4095, so 3601 to 4095 can arrive and are out of range; 3599, or 359.9 degrees,
// is the highest valid course.
int32_t AisCogValidity(int32_t v) { return v < 3600 ? AisValid : v == 3600 ? AisNotAvailable : AisOutOfRange; }
// Nine bits reach 511, the "not available" code; 360 to 510 are out of range.
int32_t AisHdgValidity(int32_t v) { return v < 360 ? AisValid : v == 511 ? AisNotAvailable : AisOutOfRange; }

// The three codes at the ends of the signed byte carry no measured rate. -127 and 127 tell only
// the direction of a fast turn, left and right, and each gets a state of its own; -126 to 126 are
// valid.
int32_t AisRotValidity(int32_t v)
{
    switch (v) {
    case -128: return AisNotAvailable;
    case -127: return AisOutOfRange;
    case 127: return AisRotRightFast;
    default: return AisValid;
    }
}

// "1 .. top: valid; 0: not available; else out of range" (years, months, IMO).
int32_t AisRangeFromOne(int32_t v, int32_t top) { return v == 0 ? AisNotAvailable : v <= top ? AisValid : AisOutOfRange; }
// "below limit: valid; limit: not available; else out of range" (hours, minutes).
int32_t AisBelowLimit(int32_t v, int32_t limit) { return v < limit ? AisValid : v == limit ? AisNotAvailable : AisOutOfRange; }
// Days: 1 .. 31 valid, 0 not available (5 bits hold nothing above 31).
int32_t AisDayValidity(int32_t v) { return v == 0 ? AisNotAvailable : AisValid; }

// --- field readers --------------------------------------------------------

int32_t AisBits(int32_t first, int32_t count, const CAisBitBuffer& buffer)
{
    // The cast keeps the value as long as count is below 32; the widest field read through here
    // has 30 bits.
    return static_cast<int32_t>(AisGetBits(first, count, buffer));
}

// Reads 28 bits of longitude and 27 of latitude, 55 in all, so the field after a position starts
// at first + 55: a position at bit 61 is followed by bit 116. Each half gets its own validity, and
// one may be valid without the other.
void AisReadLonLat(int32_t first, const CAisBitBuffer& buffer, int32_t& lon, int32_t& lonValidity, int32_t& lat,
                int32_t& latValidity)
{
    lon = AisGetSignedBits(first, 28, buffer);
    lonValidity = AisLonValidity(lon);
    lat = AisGetSignedBits(first + 28, 27, buffer);
    latValidity = AisLatValidity(lat);
}

// Fills the header even when the type does not match, so the caller can still see type and MMSI
// after a failure. The error is written on both outcomes, which clears whatever an earlier call
// left there.
bool AisHeaderHasType(const CAisBitBuffer& buffer, CAisHeader& header, uint32_t lowest, uint32_t highest, int32_t& error)
{
    AisGetHeader(buffer, header);
    const bool matches = header.messageType >= lowest && header.messageType <= highest;
    error = matches ? ErrNone : ErrConversion;
    return matches;
}

// The bytes from `firstByte` on, whole, as the message holds them.
int32_t AisCopyData(uint8_t* data, int32_t capacity, const CAisBitBuffer& buffer, int32_t firstByte, int32_t dataBits)
{
    // Rounds up so that a partly used last byte is copied too: 20 data bits take 3 bytes. The bits
    // of that byte beyond dataBits come along unmasked, so readers must go by the bit count.
    const int32_t bytes = std::min((dataBits + 7) / 8, capacity);
    // Keeps the copy inside the message buffer as well as the destination; a firstByte beyond the
    // buffer's end gives 0 instead of a negative length, which the cast to size_t would turn into
    // a huge one.
    const int32_t available = std::max(0, std::min(bytes, kAisMaxMessageBytes - firstByte));
    std::memcpy(data, buffer.bytes.data() + firstByte, static_cast<std::size_t>(available));
    // The result is the bit count as given, not the number of bytes copied.
    return dataBits;
}

// Wraps application data in a message buffer so that the bit readers can be used on it. Both
// counts are clamped, and the bit count never exceeds the bytes copied: 5 bytes with a claimed 100
// bits give a bit count of 40.
CAisBitBuffer AisBufferOfData(const uint8_t* data, int32_t dataBytes, int32_t dataBitCount)
{
    CAisBitBuffer buffer;
    const int32_t bytes = std::clamp(dataBytes, 0, kAisMaxMessageBytes);
    std::memcpy(buffer.bytes.data(), data, static_cast<std::size_t>(bytes));
    buffer.byteCount = bytes;
    buffer.bitCount = std::clamp(dataBitCount, 0, 8 * bytes);
    return buffer;
}

} // namespace

// CAisAtoN::SetDimensions relies on this to skip unchanged dimensions. The two flags are compared
// as well, because that method chooses its calculation by them.
bool operator==(const CAisDimensions& a, const CAisDimensions& b)
{
    return a.toBow == b.toBow && a.toStern == b.toStern && a.toPort == b.toPort && a.toStarboard == b.toStarboard &&
           a.sizeKnown == b.sizeKnown && a.referenceKnown == b.referenceKnown;
}

// Returns the validity and leaves the raw code in value. The special codes map onto consecutive
// states: 61 gives 2, 62 gives 3 and 63 gives 4.
int32_t AisGetTimeStamp(int32_t& value, int32_t first, const CAisBitBuffer& buffer)
{
    value = AisBits(first, 6, buffer);
    if (value < 60) return AisValid;
    return value == 60 ? AisNotAvailable : value - 59;   // 61 manual, 62 dead reckoning, 63 inoperative
}

// The header takes 38 bits, which is why the message decoders read their first own field at bit
// 38.
void AisGetHeader(const CAisBitBuffer& buffer, CAisHeader& header)
{
    header.messageType = AisGetBits(0, 6, buffer);
    header.repeat = AisGetBits(6, 2, buffer);
    header.mmsi = AisGetBits(8, 30, buffer);
}

// Takes 30 bits: two 9-bit distances, then two 6-bit ones.
void AisGetDimensions(int32_t first, const CAisBitBuffer& buffer, CAisDimensions& d)
{
    d.toBow = AisGetBits(first, 9, buffer);
    d.toStern = AisGetBits(first + 9, 9, buffer);
    d.toPort = AisGetBits(first + 18, 6, buffer);
    d.toStarboard = AisGetBits(first + 24, 6, buffer);
    // Stern and starboard alone decide whether the size is known, since a station that gives no
    // reference point sends zero for bow and port. Distances 0, 30, 0, 8 thus give sizeKnown 1 and
    // referenceKnown 0: a length of 30 and a beam of 8 metres.
    d.sizeKnown = (d.toStern != 0 && d.toStarboard != 0) ? 1 : 0;
    d.referenceKnown = (d.sizeKnown && d.toBow != 0 && d.toPort != 0) ? 1 : 0;
}

// --- vessel and station reports ------------------------------------------

void AisDecodePositionReportA(CAisPositionReportA& r, const CAisBitBuffer& b, int32_t& error)
{
    // The three position report types share one layout, so a single decoder accepts the range 1 to
    // 3; header.messageType tells which it was.
    if (!AisHeaderHasType(b, r.header, 1, 3, error)) return;
    r.navigationStatus = AisBits(38, 4, b);
    r.rateOfTurn = AisGetSignedBits(42, 8, b);
    r.rateOfTurnValidity = AisRotValidity(r.rateOfTurn);
    r.speed = AisBits(50, 10, b);
    r.speedValidity = AisSogValidity(r.speed);
    r.positionAccuracy = AisBits(60, 1, b);
    AisReadLonLat(61, b, r.longitude, r.longitudeValidity, r.latitude, r.latitudeValidity);
    r.course = AisBits(116, 12, b);
    r.courseValidity = AisCogValidity(r.course);
    r.heading = AisBits(128, 9, b);
    r.headingValidity = AisHdgValidity(r.heading);
    r.timeStampValidity = AisGetTimeStamp(r.timeStamp, 137, b);
    r.regionalReserved = AisBits(143, 4, b);
    r.spare = AisBits(147, 1, b);
    r.raim = AisBits(148, 1, b);
    r.communicationState = AisBits(149, 19, b);
}

// Each date and time part gets its own validity, so a report may have a usable hour and no day.
// Year, month and day use 0 for "not available", while hour, minute and second use the first value
// past their range: 24 or 60.
void AisDecodeBaseStationReport(CAisBaseStationReport& r, const CAisBitBuffer& b, int32_t& error)
{
    if (!AisHeaderHasType(b, r.header, 4, 4, error)) return;
    r.year = AisBits(38, 14, b);
    r.yearValidity = AisRangeFromOne(r.year, 9999);
    r.month = AisBits(52, 4, b);
    r.monthValidity = AisRangeFromOne(r.month, 12);
    r.day = AisBits(56, 5, b);
    r.dayValidity = AisDayValidity(r.day);
    r.hour = AisBits(61, 5, b);
    r.hourValidity = AisBelowLimit(r.hour, 24);
    r.minute = AisBits(66, 6, b);
    r.minuteValidity = AisBelowLimit(r.minute, 60);
    r.second = AisBits(72, 6, b);
    r.secondValidity = AisBelowLimit(r.second, 60);
    r.positionAccuracy = AisBits(78, 1, b);
    AisReadLonLat(79, b, r.longitude, r.longitudeValidity, r.latitude, r.latitudeValidity);
    r.positionFixingDevice = AisBits(134, 4, b);
    r.spare = AisBits(138, 10, b);
    r.raim = AisBits(148, 1, b);
    r.communicationState = AisBits(149, 19, b);
}

// Texts have 6 bits a character, which fixes the offsets: 7 characters from bit 70 end at 112, and
// 20 more end at 232. The arrival time has no year, and its four parts are judged separately.
void AisDecodeStaticVoyageData(CAisStaticVoyageData& r, const CAisBitBuffer& b, int32_t& error)
{
    if (!AisHeaderHasType(b, r.header, 5, 5, error)) return;
    r.aisVersion = AisBits(38, 2, b);
    r.imoNumber = AisBits(40, 30, b);
    r.imoValidity = AisRangeFromOne(r.imoNumber, 999999999);
    r.callSignAvailable = AisGetText(70, 7, r.callSign, b);
    r.nameAvailable = AisGetText(112, 20, r.name, b);
    r.shipType = AisBits(232, 8, b);
    AisGetDimensions(240, b, r.dimensions);
    r.positionFixingDevice = AisBits(270, 4, b);
    r.etaMonth = AisBits(274, 4, b);
    r.etaMonthValidity = AisRangeFromOne(r.etaMonth, 12);
    r.etaDay = AisBits(278, 5, b);
    r.etaDayValidity = AisDayValidity(r.etaDay);
    r.etaHour = AisBits(283, 5, b);
    r.etaHourValidity = AisBelowLimit(r.etaHour, 24);
    r.etaMinute = AisBits(288, 6, b);
    r.etaMinuteValidity = AisBelowLimit(r.etaMinute, 60);
    r.draught = AisBits(294, 8, b);
    // Both ends of the byte are reserved: 0 is no draught and 255 means 25.5 metres or more, so 1
    // to 254 are valid.
    r.draughtValidity = r.draught == 0 ? AisNotAvailable : r.draught == 255 ? AisOutOfRange : AisValid;
    r.destinationAvailable = AisGetText(302, 20, r.destination, b);
    r.dte = AisBits(422, 1, b);
    r.spare = AisBits(423, 1, b);
}

// Speed goes through the same rule as for vessels, as the reserved codes 1022 and 1023 are the
// same; only the unit differs. There is no heading in this report.
void AisDecodeSarAircraftReport(CAisSarAircraftReport& r, const CAisBitBuffer& b, int32_t& error)
{
    if (!AisHeaderHasType(b, r.header, 9, 9, error)) return;
    r.altitude = AisBits(38, 12, b);
    // The top code 4095 is no altitude, and 4094 means that height or more.
    r.altitudeValidity = r.altitude == 4095 ? AisNotAvailable : r.altitude == 4094 ? AisOutOfRange : AisValid;
    r.speed = AisBits(50, 10, b);
    r.speedValidity = AisSogValidity(r.speed);
    r.positionAccuracy = AisBits(60, 1, b);
    AisReadLonLat(61, b, r.longitude, r.longitudeValidity, r.latitude, r.latitudeValidity);
    r.course = AisBits(116, 12, b);
    r.courseValidity = AisCogValidity(r.course);
    r.timeStampValidity = AisGetTimeStamp(r.timeStamp, 128, b);
    r.regionalReserved = AisBits(134, 8, b);
    r.dte = AisBits(142, 1, b);
    r.spare = AisBits(143, 3, b);
    r.assignedMode = AisBits(146, 1, b);
    r.raim = AisBits(147, 1, b);
    r.communicationStateSelector = AisBits(148, 1, b);
    r.communicationState = AisBits(149, 19, b);
}

namespace {

// The fields types 18 and 19 share, up to the time stamp.
template <typename Record>
void AisReadClassBPosition(Record& r, const CAisBitBuffer& b)
{
    // Works for any record that has these field names; the caller must have checked the type
    // already. Both layouts sit four bits lower than the class A report from the speed on: speed
    // at bit 46 instead of 50, position at 57 instead of 61.
    r.regionalReserved = AisBits(38, 8, b);
    r.speed = AisBits(46, 10, b);
    r.speedValidity = AisSogValidity(r.speed);
    r.positionAccuracy = AisBits(56, 1, b);
    AisReadLonLat(57, b, r.longitude, r.longitudeValidity, r.latitude, r.latitudeValidity);
    r.course = AisBits(112, 12, b);
    r.courseValidity = AisCogValidity(r.course);
    r.heading = AisBits(124, 9, b);
    r.headingValidity = AisHdgValidity(r.heading);
    r.timeStampValidity = AisGetTimeStamp(r.timeStamp, 133, b);
    r.regionalReserved2 = AisBits(139, 2, b);
}

} // namespace

void AisDecodePositionReportB(CAisPositionReportB& r, const CAisBitBuffer& b, int32_t& error)
{
    if (!AisHeaderHasType(b, r.header, 18, 18, error)) return;
    AisReadClassBPosition(r, b);
    // From here on the layout is that of type 18 alone; type 19 carries a name in this stretch.
    r.classBUnit = AisBits(141, 1, b);
    r.display = AisBits(142, 1, b);
    r.dsc = AisBits(143, 1, b);
    r.band = AisBits(144, 1, b);
    r.message22 = AisBits(145, 1, b);
    r.assignedMode = AisBits(146, 1, b);
    r.raim = AisBits(147, 1, b);
    r.communicationStateSelector = AisBits(148, 1, b);
    r.communicationState = AisBits(149, 19, b);
}

void AisDecodeExtendedPositionReportB(CAisExtendedPositionReportB& r, const CAisBitBuffer& b, int32_t& error)
{
    if (!AisHeaderHasType(b, r.header, 19, 19, error)) return;
    AisReadClassBPosition(r, b);
    // The name's 120 bits run from 143 to 262, and the 30 bits of dimensions from 271 to 300.
    r.nameAvailable = AisGetText(143, 20, r.name, b);
    r.shipType = AisBits(263, 8, b);
    AisGetDimensions(271, b, r.dimensions);
    r.positionFixingDevice = AisBits(301, 4, b);
    r.raim = AisBits(305, 1, b);
    r.dte = AisBits(306, 1, b);
    r.assignedMode = AisBits(307, 1, b);
    r.spare = AisBits(308, 4, b);
}

void AisDecodeStaticDataA(CAisStaticDataA& r, const CAisBitBuffer& b, int32_t& error)
{
    if (!AisHeaderHasType(b, r.header, 24, 24, error)) return;
    r.partNumber = AisBits(38, 2, b);
    // Both parts share message type 24, so the header check accepts either and the part number
    // decides. On the wrong part the header and partNumber are already filled, and the error set
    // to none by the header check is replaced.
    if (r.partNumber != 0) { error = ErrConversion; return; }
    r.nameAvailable = AisGetText(40, 20, r.name, b);
}

void AisDecodeStaticDataB(CAisStaticDataB& r, const CAisBitBuffer& b, int32_t& error)
{
    if (!AisHeaderHasType(b, r.header, 24, 24, error)) return;
    r.partNumber = AisBits(38, 2, b);
    // Accepts part 1 alone, the counterpart of the test in AisDecodeStaticDataA; parts 2 and 3 are
    // refused by both.
    if (r.partNumber != 1) { error = ErrConversion; return; }
    r.shipType = AisBits(40, 8, b);
    r.vendorIdAvailable = AisGetText(48, 7, r.vendorId, b);
    r.callSignAvailable = AisGetText(90, 7, r.callSign, b);
    AisGetDimensions(132, b, r.dimensions);
    r.spare = AisBits(162, 6, b);
}

// --- decoders that check their length -------------------------------------

namespace {

// The length is checked before the header is read; the shorter of the
// caller's count and the buffer's own bounds what is copied.
bool AisLongEnough(const CAisBitBuffer& b, int32_t bitCount, int32_t minimum, int32_t& error)
{
    // A caller's count of 300 with 200 bits in the buffer fails a minimum of 272, because the
    // smaller count is the one that matters.
    const bool ok = bitCount >= minimum && std::min(bitCount, b.bitCount) >= minimum;
    error = ok ? ErrNone : ErrConversion;
    return ok;
}

} // namespace

void AisDecodeAddressedBinary(CAisAddressedBinary& r, const CAisBitBuffer& b, int32_t bitCount, int32_t& error)
{
    if (!AisLongEnough(b, bitCount, kAisAddressedBinaryMinBits, error)) return;
    if (!AisHeaderHasType(b, r.header, 6, 6, error)) return;
    r.sequenceNumber = AisBits(38, 2, b);
    r.destinationMmsi = AisGetBits(40, 30, b);
    r.retransmit = AisBits(70, 1, b);
    r.spare = AisBits(71, 1, b);
    r.dac = AisBits(72, 10, b);
    r.fi = AisBits(82, 6, b);
    // Cannot be negative, since the length check has passed. It is capped at 8 x 115 = 920 bits,
    // the capacity of data.
    const int32_t dataBits = std::min(std::min(bitCount, b.bitCount) - kAisAddressedBinaryMinBits, 8 * kAisAddressedBinaryDataBytes);
    // Clears what an earlier message left in a reused record, as the copy may fill only part of
    // the array.
    std::memset(r.data, 0, sizeof r.data);
    // The fixed part is 88 bits, exactly 11 bytes, so the data starts on a byte boundary and can
    // be copied without shifting.
    r.dataBitCount = AisCopyData(r.data, kAisAddressedBinaryDataBytes, b, kAisAddressedBinaryMinBits / 8, dataBits);
}

void AisDecodeBinaryBroadcast(CAisBinaryBroadcast& r, const CAisBitBuffer& b, int32_t bitCount, int32_t& error)
{
    if (!AisLongEnough(b, bitCount, kAisBinaryBroadcastMinBits, error)) return;
    if (!AisHeaderHasType(b, r.header, 8, 8, error)) return;
    r.spare = AisBits(38, 2, b);
    r.dac = AisBits(40, 10, b);
    r.fi = AisBits(50, 6, b);
    // Works as for type 6, but the fixed part is shorter: data begins at byte 7 and may hold 8 x
    // 119 = 952 bits.
    const int32_t dataBits = std::min(std::min(bitCount, b.bitCount) - kAisBinaryBroadcastMinBits, 8 * kAisBinaryBroadcastDataBytes);
    std::memset(r.data, 0, sizeof r.data);
    r.dataBitCount = AisCopyData(r.data, kAisBinaryBroadcastDataBytes, b, kAisBinaryBroadcastMinBits / 8, dataBits);
}

void AisDecodeAddressedSafety(CAisAddressedSafety& r, const CAisBitBuffer& b, int32_t bitCount, int32_t& error)
{
    if (!AisLongEnough(b, bitCount, kAisAddressedSafetyMinBits, error)) return;
    if (!AisHeaderHasType(b, r.header, 12, 12, error)) return;
    r.sequenceNumber = AisBits(38, 2, b);
    r.destinationMmsi = AisGetBits(40, 30, b);
    r.retransmit = AisBits(70, 1, b);
    r.spare = AisBits(71, 1, b);
    // Division drops a remainder of fewer than 6 bits. A message of 168 bits has (168 - 72) / 6 =
    // 16 characters; the longest, 1008 bits, has 156.
    const int32_t characters = (std::min(bitCount, b.bitCount) - kAisAddressedSafetyMinBits) / 6;
    r.textAvailable = AisGetText(kAisAddressedSafetyMinBits, characters, r.text, b);
}

void AisDecodeAtoNReport(CAisAtoNReport& r, const CAisBitBuffer& b, int32_t bitCount, int32_t& error)
{
    if (!AisLongEnough(b, bitCount, kAisAtoNMinBits, error)) return;
    if (!AisHeaderHasType(b, r.header, 21, 21, error)) return;
    r.aidType = AisBits(38, 5, b);
    r.nameAvailable = AisGetText(43, 20, r.name, b);
    r.positionAccuracy = AisBits(163, 1, b);
    AisReadLonLat(164, b, r.longitude, r.longitudeValidity, r.latitude, r.latitudeValidity);
    AisGetDimensions(219, b, r.dimensions);
    r.positionFixingDevice = AisBits(249, 4, b);
    r.timeStampValidity = AisGetTimeStamp(r.timeStamp, 253, b);
    r.offPosition = AisBits(259, 1, b);
    r.regionalReserved = AisBits(260, 8, b);
    r.raim = AisBits(268, 1, b);
    r.virtualAid = AisBits(269, 1, b);
    r.assignedMode = AisBits(270, 1, b);
    r.spare = AisBits(271, 1, b);
    // The extension continues a name of twenty characters as it stands (its
    // leading blank included). After a name padded with "@" the bits are no
    // text: stations fill the slot with them.
    const int32_t extensionBits = std::min(bitCount, b.bitCount) - kAisAtoNMinBits;
    // The limit of 14 characters matches nameExtension with its terminator. A message of 288 bits
    // has 16 extension bits, so 2 characters are read and 4 bits are left over.
    const int32_t characters = AisTextHasPadding(43, 20, b) ? 0 : std::min(extensionBits / 6, 14);
    r.nameExtensionAvailable =
        AisGetText(kAisAtoNMinBits, characters, r.nameExtension, b, AisLeadingBlanks::Keep);
}

// --- DAC 1 application data ----------------------------------------------

int32_t AisDecodeTextTelegram(CAisTextTelegram& r, const uint8_t* data, int32_t dataBytes, int32_t dataBitCount,
                              int32_t& error)
{
    // Tested on the count as passed in, before the record is touched; the result 0 equals
    // AisNotAvailable.
    if (dataBitCount < kAisTextTelegramMinBits) {
        error = ErrConversion;
        return 0;
    }
    const CAisBitBuffer b = AisBufferOfData(data, dataBytes, dataBitCount);
    error = ErrNone;
    r.acknowledgeRequired = AisBits(0, 1, b);
    r.sequenceNumber = AisBits(1, 11, b);
    // The text starts after the 12 fixed bits: 72 data bits give (72 - 12) / 6 = 10 characters.
    return AisGetText(kAisTextTelegramMinBits, (b.bitCount - kAisTextTelegramMinBits) / 6, r.text, b);
}

void AisDecodePersonsOnBoard(CAisPersonsOnBoard& r, const uint8_t* data, int32_t dataBytes, int32_t& error)
{
    const CAisBitBuffer b = AisBufferOfData(data, dataBytes, 8 * dataBytes);
    error = ErrNone;
    r.persons = AisBits(0, 13, b);
    // A count of 0 means that no number was given, not an empty ship, and 8191, the largest 13-bit
    // value, stands for that many or more.
    r.personsValidity = r.persons == 0 ? AisNotAvailable : r.persons == 8191 ? AisOutOfRange : AisValid;
    r.spare = AisBits(13, 3, b);
}
