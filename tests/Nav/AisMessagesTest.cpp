// Decoders against the published decodes of real messages (tests/fixtures/ais,
// values copied from typeexamples.json) and the validity rules at their edges.
#include "AisTestSupport.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Nav/QvAisMessages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Positions are sent in 1/10,000 of a minute, and 60 * 10,000 gives this factor.
constexpr double kAisRawPerDegree = 600000.0;   // raw units per degree
// 2e-5 degrees is 12 raw units, so a wrong bit above the lowest few still fails the comparison.
constexpr double kAisDegreeTolerance = 2e-5;            // the published floats are single precision

void ExpectAisDegrees(int32_t raw, double degrees)
{
    EXPECT_NEAR(raw / kAisRawPerDegree, degrees, kAisDegreeTolerance);
}

// The 26 fixture lines hold each message type from 1 to 27 once, except 19. Some MMSIs here exceed
// nine digits, such as 1065113482, so the header must return the 30-bit field as sent, without a
// range check.
TEST(AisMessages, HeadersOfEveryFixtureMessage)
{
    struct Row {
        int32_t line;
        uint32_t type, mmsi;
    };
    const Row rows[] = {
        {1, 4, 3669713U},
        {2, 1, 367033650U},
        {3, 5, 249190000U},
        {4, 3, 636091044U},
        {5, 8, 3669739U},
        {6, 18, 366764000U},
        {7, 24, 366764000U},
        {8, 6, 3669971U},
        {9, 13, 462700317U},
        {10, 7, 85876707U},
        {11, 27, 974291422U},
        {12, 17, 1065113482U},
        {13, 14, 654173679U},
        {14, 15, 1021648591U},
        {15, 20, 271485220U},
        {16, 25, 752864929U},
        {17, 12, 996574371U},
        {18, 26, 1025342127U},
        {19, 23, 844285387U},
        {20, 21, 852992994U},
        {21, 2, 277315048U},
        {22, 10, 786291892U},
        {23, 11, 367342360U},
        {24, 9, 400214919U},
        {25, 22, 3160122U},
        {26, 16, 292499393U},
    };
    for (const Row& row : rows) {
        // Adds the fixture line to any failure message, since all rows share the same checks.
        SCOPED_TRACE(row.line);
        CAisHeader header;
        AisGetHeader(AisFixtureBuffer(row.line), header);
        EXPECT_EQ(header.messageType, row.type);
        EXPECT_EQ(header.mmsi, row.mmsi);
    }
}

TEST(AisMessages, PositionReportsOfClassA)
{
    // The numbers are raw field values: speed in tenths of a knot, course in tenths of a degree.
    // Only longitude and latitude are given in degrees, to be compared through ExpectAisDegrees.
    // Course and time stamp have no validity column because they are valid in each of these rows.
    struct Row {
        int32_t line;
        uint32_t type, mmsi;
        int32_t status, rot, rotValidity, speed, speedValidity;
        double lon;
        int32_t lonValidity;
        double lat;
        int32_t latValidity, course, heading, headingValidity, second;
    };
    const Row rows[] = {
        // line 2: turn null (-128), heading 511: neither is available
        {2, 1, 367033650, 0, -128, AisNotAvailable, 86, AisValid, -70.34690856933594, AisValid, 42.79854965209961,
         AisValid, 359, 511, AisNotAvailable, 56},
        {4, 3, 636091044, 1, 0, AisValid, 1, AisValid, -70.78727722167969, AisValid, 42.41001510620117, AisValid, 2338,
         311, AisValid, 26},
        // line 21: latitude -101.5 and heading 472 are out of range; turn -42.9 deg/min is code -31
        {21, 2, 277315048, 14, -31, AisValid, 670, AisValid, -12.425178527832031, AisValid, -101.54704284667969,
         AisOutOfRange, 1458, 472, AisOutOfRange, 27},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        CAisPositionReportA r;
        // Preset to a value other than success, so the check below needs the decoder to have
        // written its result.
        int32_t error = -1;
        AisDecodePositionReportA(r, AisFixtureBuffer(row.line), error);
        EXPECT_EQ(error, ErrNone);
        EXPECT_EQ(r.header.messageType, row.type);
        EXPECT_EQ(r.header.mmsi, row.mmsi);
        EXPECT_EQ(r.navigationStatus, row.status);
        // The code is not degrees per minute but 4.733 times the square root of that rate, with
        // the sign of the turn: for 42.9 this is 4.733 * 6.55 = 31, hence -31.
        EXPECT_EQ(r.rateOfTurn, row.rot);
        EXPECT_EQ(r.rateOfTurnValidity, row.rotValidity);
        EXPECT_EQ(r.speed, row.speed);
        EXPECT_EQ(r.speedValidity, row.speedValidity);
        ExpectAisDegrees(r.longitude, row.lon);
        EXPECT_EQ(r.longitudeValidity, row.lonValidity);
        // The raw value is kept even when its validity says out of range, so -101.5 still comes
        // back as sent.
        ExpectAisDegrees(r.latitude, row.lat);
        EXPECT_EQ(r.latitudeValidity, row.latValidity);
        EXPECT_EQ(r.course, row.course);
        EXPECT_EQ(r.courseValidity, AisValid);
        EXPECT_EQ(r.heading, row.heading);
        EXPECT_EQ(r.headingValidity, row.headingValidity);
        EXPECT_EQ(r.timeStamp, row.second);
        EXPECT_EQ(r.timeStampValidity, AisValid);
    }
}

TEST(AisMessages, BaseStationWithoutPosition)
{
    CAisBaseStationReport r;
    int32_t error = -1;
    AisDecodeBaseStationReport(r, AisFixtureBuffer(1), error);
    // A report with neither position nor time is still a proper message, so success is expected
    // while the validities carry the news.
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(r.header.mmsi, 3669713U);
    // lat 91, lon 181 and the time 0000-00-00T24:60:60 are all "not available"
    EXPECT_EQ(r.longitude, 108600000);
    // 181 * 600,000 = 108,600,000 lies outside the range of real longitudes and is reserved for
    // "not available"; it must not be reported as out of range. Latitude does the same with 91 *
    // 600,000 = 54,600,000.
    EXPECT_EQ(r.longitudeValidity, AisNotAvailable);
    EXPECT_EQ(r.latitude, 54600000);
    EXPECT_EQ(r.latitudeValidity, AisNotAvailable);
    // Each part of the date and time has its own validity, so a sender may leave out some of them
    // and still give the rest.
    EXPECT_EQ(r.yearValidity, AisNotAvailable);
    EXPECT_EQ(r.monthValidity, AisNotAvailable);
    EXPECT_EQ(r.dayValidity, AisNotAvailable);
    EXPECT_EQ(r.hourValidity, AisNotAvailable);
    EXPECT_EQ(r.minuteValidity, AisNotAvailable);
    EXPECT_EQ(r.secondValidity, AisNotAvailable);
    EXPECT_EQ(r.positionFixingDevice, 1);
}

TEST(AisMessages, StaticAndVoyageData)
{
    CAisStaticVoyageData r;
    int32_t error = -1;
    AisDecodeStaticVoyageData(r, AisFixtureBuffer(3), error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(r.header.mmsi, 249190000U);
    EXPECT_EQ(r.imoNumber, 9383663);
    EXPECT_EQ(r.imoValidity, AisValid);
    // The text fields have a fixed width in the message. The decoded strings must be terminated
    // and free of the filler after the last character, or these comparisons fail.
    EXPECT_STREQ(r.callSign, "9HMQ9");
    EXPECT_STREQ(r.name, "RUTH THERESA");
    EXPECT_EQ(r.nameAvailable, 1);
    EXPECT_EQ(r.shipType, 80);
    // The four distances run from the reference point to the sides: 78 + 23 gives a length of 101
    // metres and 1 + 17 a beam of 18.
    EXPECT_EQ(r.dimensions.toBow, 78U);
    EXPECT_EQ(r.dimensions.toStern, 23U);
    EXPECT_EQ(r.dimensions.toPort, 1U);
    EXPECT_EQ(r.dimensions.toStarboard, 17U);
    EXPECT_EQ(r.dimensions.referenceKnown, 1);
    // Draught is in tenths of a metre, so 78 means 7.8 m.
    EXPECT_EQ(r.draught, 78);
    EXPECT_EQ(r.draughtValidity, AisValid);
    EXPECT_STREQ(r.destination, "BOSTON,USA");
    EXPECT_EQ(r.destinationAvailable, 1);
}

TEST(AisMessages, ClassBReportAndStaticDataA)
{
    CAisPositionReportB b;
    int32_t error = -1;
    AisDecodePositionReportB(b, AisFixtureBuffer(6), error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(b.header.mmsi, 366764000U);
    // Zero is a real speed and has to stay valid; the code for a missing speed is 1023.
    EXPECT_EQ(b.speed, 0);
    EXPECT_EQ(b.speedValidity, AisValid);
    ExpectAisDegrees(b.longitude, -70.71106719970703);
    ExpectAisDegrees(b.latitude, 43.07215881347656);
    EXPECT_EQ(b.course, 0);
    EXPECT_EQ(b.headingValidity, AisNotAvailable);
    EXPECT_EQ(b.timeStamp, 52);
    EXPECT_EQ(b.classBUnit, 1);

    CAisStaticDataA a;
    AisDecodeStaticDataA(a, AisFixtureBuffer(7), error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(a.header.mmsi, 366764000U);
    EXPECT_STREQ(a.name, "R/V GULF CHALLENGER");
    CAisStaticDataB wrongPart;
    AisDecodeStaticDataB(wrongPart, AisFixtureBuffer(7), error);
    EXPECT_EQ(error, ErrConversion);
}

TEST(AisMessages, SarAircraftAndAidToNavigation)
{
    CAisSarAircraftReport sar;
    int32_t error = -1;
    AisDecodeSarAircraftReport(sar, AisFixtureBuffer(24), error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(sar.header.mmsi, 400214919U);
    EXPECT_EQ(sar.altitude, 3704);
    EXPECT_EQ(sar.altitudeValidity, AisValid);
    EXPECT_EQ(sar.speed, 168);          // whole knots by the standard; the published decode shows it divided by 10
    ExpectAisDegrees(sar.longitude, 60.969932556152344);
    ExpectAisDegrees(sar.latitude, -99.42364501953125);
    // At -99.4 degrees the latitude is beyond the pole, yet altitude, speed and course of the same
    // message remain usable.
    EXPECT_EQ(sar.latitudeValidity, AisOutOfRange);
    EXPECT_EQ(sar.course, 2964);
    EXPECT_EQ(sar.timeStamp, 31);

    // This message has a variable length, so the decoder takes a bit count besides the buffer; the
    // buffer is named so that both come from the same one.
    const CAisBitBuffer aton = AisFixtureBuffer(20);
    CAisAtoNReport r;
    AisDecodeAtoNReport(r, aton, aton.bitCount, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(r.header.mmsi, 852992994U);
    EXPECT_EQ(r.aidType, 5);
    // Published as "9%&//3*37-+P][`<RD^6": that decoder's 6-bit table writes
    // "-" for value 31 ("_") and "`" for value 39 (the apostrophe).
    EXPECT_STREQ(r.name, "9%&//3*37_+P]['<RD^6");
    ExpectAisDegrees(r.longitude, -51.758460998535156);
    ExpectAisDegrees(r.latitude, -77.43352508544922);
    // Bow and stern are 9-bit fields and port and starboard 6-bit ones, so 395 and 351 would be
    // cut if read at the narrower width.
    EXPECT_EQ(r.dimensions.toBow, 395U);
    EXPECT_EQ(r.dimensions.toStern, 351U);
    EXPECT_EQ(r.dimensions.toPort, 59U);
    EXPECT_EQ(r.dimensions.toStarboard, 38U);
    EXPECT_EQ(r.timeStamp, 58);
    EXPECT_EQ(r.virtualAid, 0);
}

TEST(AisMessages, BinaryAndSafetyMessages)
{
    int32_t error = -1;
    const CAisBitBuffer six = AisFixtureBuffer(8);
    CAisAddressedBinary binary;
    AisDecodeAddressedBinary(binary, six, six.bitCount, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(binary.header.mmsi, 3669971U);
    EXPECT_EQ(binary.destinationMmsi, 923156U);
    EXPECT_EQ(binary.sequenceNumber, 0);
    EXPECT_EQ(binary.retransmit, 0);     // the bit as sent; the published decode shows it inverted
    EXPECT_EQ(binary.dac, 1);
    EXPECT_EQ(binary.fi, 0);
    // The fixed part takes 88 bits: 38 for the header, 2 for the sequence number, 30 for the
    // destination, 2 for the retransmit flag and a spare, and 16 for the two application numbers.
    // What follows is the data.
    EXPECT_EQ(binary.dataBitCount, six.bitCount - 88);
    // The telegram is decoded in a second step, from the data bits that the addressed message
    // carried, not from the message buffer. The size in bytes bounds the array and the bit count
    // says how much of it was filled.
    CAisTextTelegram telegram;
    // The published text "@@@" is three characters of value 0: empty, not available.
    EXPECT_EQ(AisDecodeTextTelegram(telegram, binary.data, sizeof binary.data, binary.dataBitCount, error), 0);
    // A return of 0 together with ErrNone means a well-formed telegram without text; a refused one
    // also returns 0, so the error is what tells them apart.
    EXPECT_EQ(error, ErrNone);
    EXPECT_STREQ(telegram.text, "");

    const CAisBitBuffer eight = AisFixtureBuffer(5);
    CAisBinaryBroadcast broadcast;
    AisDecodeBinaryBroadcast(broadcast, eight, eight.bitCount, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(broadcast.header.mmsi, 3669739U);
    EXPECT_EQ(broadcast.dac, 1);
    EXPECT_EQ(broadcast.fi, 22);

    const CAisBitBuffer twelve = AisFixtureBuffer(17);
    CAisAddressedSafety safety;
    AisDecodeAddressedSafety(safety, twelve, twelve.bitCount, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(safety.header.mmsi, 996574371U);
    EXPECT_EQ(safety.destinationMmsi, 273501299U);
    EXPECT_EQ(safety.sequenceNumber, 3);
    EXPECT_STREQ(safety.text, "9&CO97\"5");
}

// Each decoder checks the type number itself, so a caller that picks the wrong one gets
// ErrConversion, not fields read from a foreign layout.
TEST(AisMessages, DecodersRefuseOtherTypes)
{
    int32_t error = -1;
    CAisPositionReportA a;
    AisDecodePositionReportA(a, AisFixtureBuffer(1), error);       // a type 4
    EXPECT_EQ(error, ErrConversion);
    EXPECT_EQ(a.header.messageType, 4U);                          // the header is written first
    CAisBaseStationReport base;
    AisDecodeBaseStationReport(base, AisFixtureBuffer(2), error);
    EXPECT_EQ(error, ErrConversion);
    // Types 6 and 12 both begin with a sequence number, a destination and a retransmit flag, so
    // only the type number can tell this decoder that the message is not its own.
    const CAisBitBuffer twelve = AisFixtureBuffer(17);
    CAisAddressedBinary binary;
    AisDecodeAddressedBinary(binary, twelve, twelve.bitCount, error);
    EXPECT_EQ(error, ErrConversion);
}

TEST(AisMessages, ValidityRules)
{
    // The member pointers let one loop test any field together with its validity; first and bits
    // say where that field lies in the message.
    struct Row {
        const char* name;
        int32_t first, bits;
        int64_t value;
        int32_t CAisPositionReportA::*field;
        int32_t CAisPositionReportA::*validity;
        int32_t expected;
    };
    using R = CAisPositionReportA;
    // The positions follow the class A report, where each field starts at the end of the one
    // before: longitude 61 + 28 = 89, latitude 89 + 27 = 116, course 116 + 12 = 128, heading 128 +
    // 9 = 137. The reserved code wins over the range check: heading 511 is not available, while
    // 360 is out of range because headings end at 359.
    const Row rows[] = {
        {"lon_181", 61, 28, 108600000, &R::longitude, &R::longitudeValidity, AisNotAvailable},
        {"lon_minus_180", 61, 28, -108000000, &R::longitude, &R::longitudeValidity, AisValid},
        {"lon_above_180", 61, 28, 108000001, &R::longitude, &R::longitudeValidity, AisOutOfRange},
        {"lat_91", 89, 27, 54600000, &R::latitude, &R::latitudeValidity, AisNotAvailable},
        {"lat_minus_90", 89, 27, -54000000, &R::latitude, &R::latitudeValidity, AisValid},
        {"rot_minus_128", 42, 8, -128, &R::rateOfTurn, &R::rateOfTurnValidity, AisNotAvailable},
        {"rot_minus_127", 42, 8, -127, &R::rateOfTurn, &R::rateOfTurnValidity, AisOutOfRange},
        {"rot_127", 42, 8, 127, &R::rateOfTurn, &R::rateOfTurnValidity, AisRotRightFast},
        {"rot_0", 42, 8, 0, &R::rateOfTurn, &R::rateOfTurnValidity, AisValid},
        {"sog_1023", 50, 10, 1023, &R::speed, &R::speedValidity, AisNotAvailable},
        {"sog_1022", 50, 10, 1022, &R::speed, &R::speedValidity, AisOutOfRange},
        {"cog_3600", 116, 12, 3600, &R::course, &R::courseValidity, AisNotAvailable},
        {"cog_3601", 116, 12, 3601, &R::course, &R::courseValidity, AisOutOfRange},
        {"hdg_511", 128, 9, 511, &R::heading, &R::headingValidity, AisNotAvailable},
        {"hdg_360", 128, 9, 360, &R::heading, &R::headingValidity, AisOutOfRange},
        {"ts_59", 137, 6, 59, &R::timeStamp, &R::timeStampValidity, AisValid},
        {"ts_60", 137, 6, 60, &R::timeStamp, &R::timeStampValidity, AisNotAvailable},
        {"ts_61", 137, 6, 61, &R::timeStamp, &R::timeStampValidity, AisOutOfRange},
        {"ts_63", 137, 6, 63, &R::timeStamp, &R::timeStampValidity, AisTimeInoperative},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAisBitWriter writer(168);
        // Type 1 has to be written as well, or the decoder would refuse the message before
        // reaching the field under test.
        writer.Put(0, 6, 1).Put(row.first, row.bits, row.value);
        CAisPositionReportA r;
        int32_t error = -1;
        AisDecodePositionReportA(r, writer.Buffer(), error);
        EXPECT_EQ(error, ErrNone);
        // The expression reads the member of r that row.field points to. The value must come back
        // unchanged whatever its validity, and negative ones only match if the field's sign bit is
        // extended.
        EXPECT_EQ(r.*row.field, row.value);
        EXPECT_EQ(r.*row.validity, row.expected);
    }
}

TEST(AisMessages, DraughtAndDimensions)
{
    // Zero stands for a draught that was not given, not for a ship without draught; 254, or 25.4
    // m, is an ordinary value.
    const struct {
        int32_t draught, validity;
    } draughts[] = {{0, AisNotAvailable}, {254, AisValid}, {255, AisOutOfRange}};
    for (const auto& row : draughts) {
        CAisStaticVoyageData r;
        int32_t error = -1;
        // The writer is a temporary that lives until the end of this statement, so its buffer can
        // be used during the call but not after it. Draught sits at bit 294 of the 424-bit
        // message.
        AisDecodeStaticVoyageData(r, CAisBitWriter(424).Put(0, 6, 5).Put(294, 8, row.draught).Buffer(), error);
        EXPECT_EQ(r.draughtValidity, row.validity) << row.draught;
    }
    CAisDimensions d;
    // Bow and port are 0 while stern is 30 and starboard 8. The sums still give a ship of 30 by 8
    // metres, so the size is known, but the position of the reference point in it is not. The
    // leading 0 is the bit at which the four fields start.
    AisGetDimensions(0, CAisBitWriter(30).Put(0, 9, 0).Put(9, 9, 30).Put(18, 6, 0).Put(24, 6, 8).Buffer(), d);
    EXPECT_EQ(d.sizeKnown, 1);
    EXPECT_EQ(d.referenceKnown, 0);
}

TEST(AisMessages, AidNameExtensionAndLengths)
{
    struct Row {
        const char* name;
        int32_t bits;
        int32_t decodeError;
        const char* extension;
        int32_t available;
    };
    // The extension starts at bit 272, so 271 bits are too few and 272 leave it empty. At 356 bits
    // there is room for 84 / 6 = 14 characters. At 400 bits 21 would fit, but the field ends at
    // 14, so the result must not grow.
    const Row rows[] = {
        {"too_short", 271, ErrConversion, "", 0},
        {"exactly_272", 272, ErrNone, "", 0},
        {"14_characters", 356, ErrNone, "ABCDEFGHIJKLMN", 1},
        {"still_14", 400, ErrNone, "ABCDEFGHIJKLMN", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAisBitWriter writer(row.bits);
        writer.Put(0, 6, 21).PutText(43, "FORT PIERCE INLET LB");    // twenty characters: the extension continues it
        if (row.bits > 272) writer.PutText(272, "ABCDEFGHIJKLMNOPQRSTU");
        // the writer fills bits beyond a short message too; the decoder must not read them
        CAisBitBuffer buffer = writer.Buffer();
        CAisAtoNReport r;
        int32_t error = -1;
        AisDecodeAtoNReport(r, buffer, row.bits, error);
        EXPECT_EQ(error, row.decodeError);
        // After a refusal only the error is checked; the extension fields are compared for
        // accepted messages alone.
        if (row.decodeError != ErrNone) continue;
        EXPECT_STREQ(r.nameExtension, row.extension);
        EXPECT_EQ(r.nameExtensionAvailable, row.available);
    }
}

TEST(AisMessages, StaticDataPartNumbers)
{
    for (int32_t part = 0; part < 4; ++part) {
        // The part number occupies bits 38 and 39, right after the header, so the loop covers all
        // four values. 2 and 3 belong to neither part, and both decoders must refuse them.
        const CAisBitBuffer buffer = CAisBitWriter(168).Put(0, 6, 24).Put(38, 2, part).Buffer();
        CAisStaticDataA a;
        CAisStaticDataB b;
        int32_t errorA = -1, errorB = -1;
        AisDecodeStaticDataA(a, buffer, errorA);
        AisDecodeStaticDataB(b, buffer, errorB);
        EXPECT_EQ(errorA, part == 0 ? ErrNone : ErrConversion) << part;
        EXPECT_EQ(errorB, part == 1 ? ErrNone : ErrConversion) << part;
    }
}

// The first three counts are one bit below the fixed part of their message: 87 of 88, 55 of 56 and
// 71 of 72. The 72-bit safety message is just long enough and is accepted with an empty text.
TEST(AisMessages, ShortBinaryAndSafetyMessagesAreRefused)
{
    int32_t error = -1;
    CAisAddressedBinary binary;
    AisDecodeAddressedBinary(binary, CAisBitWriter(87).Put(0, 6, 6).Buffer(), 87, error);
    EXPECT_EQ(error, ErrConversion);
    CAisBinaryBroadcast broadcast;
    AisDecodeBinaryBroadcast(broadcast, CAisBitWriter(55).Put(0, 6, 8).Buffer(), 55, error);
    EXPECT_EQ(error, ErrConversion);
    CAisAddressedSafety safety;
    AisDecodeAddressedSafety(safety, CAisBitWriter(71).Put(0, 6, 12).Buffer(), 71, error);
    EXPECT_EQ(error, ErrConversion);
    // A caller's count beyond the buffer's own is bounded by the buffer.
    AisDecodeAddressedSafety(safety, CAisBitWriter(72).Put(0, 6, 12).Buffer(), 1008, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(safety.textAvailable, 0);
    CAisTextTelegram telegram;
    // The text of a telegram follows a flag and an 11-bit sequence number, 12 bits together, so 11
    // bits are refused. The outcome rests on the count, not on what the data array holds.
    EXPECT_EQ(AisDecodeTextTelegram(telegram, binary.data, sizeof binary.data, 11, error), 0);
    EXPECT_EQ(error, ErrConversion);
}

} // namespace
