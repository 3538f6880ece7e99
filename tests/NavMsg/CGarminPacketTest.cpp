// CGarminPacketTest.cpp: the Garmin link's records: product data, D800,
// semicircles, fixed texts, waypoint, route and track records both ways, and
// the serial and USB-style frames.
#include "QvLibC/NavMsg/Garmin/QvGarminFields.h"
#include "QvLibC/NavMsg/Garmin/QvGarminPacket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace garmin_packet_test {

// Builds Garmin packets by hand, runs them through the decoders, and checks what the encoders and
// the frame writer make of them. Put copies a value's raw bytes to any offset, aligned or not, and
// its type decides how many bytes are written, so literals carry an explicit width where that
// matters. It changes neither Size nor the checksum, which the tests set separately or leave
// stale. Most records are checked at their exact shortest size and one byte below it, and outputs
// are often preset to a wrong value so that clearing them shows.
template <typename T>
void Put(CGarminPacket& packet, int32_t offset, T value)
{
    std::memcpy(packet.Data.data() + offset, &value, sizeof value);
}

// Copies the bytes to the front of Data and sets Size to their count; the checksum and Ready are
// left alone, so the result suits the Get methods but not the frame writer. At most 255 bytes fit,
// because Size is one byte.
CGarminPacket PacketOf(std::initializer_list<uint8_t> bytes)
{
    CGarminPacket packet;
    std::copy(bytes.begin(), bytes.end(), packet.Data.begin());
    packet.Size = static_cast<uint8_t>(bytes.size());
    return packet;
}

// One semicircle in radians: 2^31 of them make pi, so this is the finest step an encoded position
// can hold and the tolerance for round trips.
constexpr double kSemicircle = std::numbers::pi / 2147483648.0;

TEST(CGarminPacket, PvtNeedsSixtyFourBytesAndGivesTheUtcTime)
{
    CGarminPacket packet(0x123456789);
    Put(packet, 0, 12.5F);                    // altitude
    Put(packet, 8, 3.0F);                     // horizontal error
    Put(packet, 12, 4.0F);                    // vertical error
    Put(packet, 16, int16_t{3});              // fix: 3D
    Put(packet, 18, 86400.0 + 3600.0);        // time of week: Monday 01:00 (GPS time)
    Put(packet, 26, 0.9);                     // latitude, radians
    Put(packet, 34, -0.1);
    // East and north get different values so that exchanging the two offsets would fail the test.
    Put(packet, 42, 1.0F);                    // east
    Put(packet, 46, 2.0F);                    // north
    Put(packet, 54, -47.0F);                  // msl height
    Put(packet, 58, int16_t{18});             // leap seconds
    // Day 0 is DateTime 32873, so the week starts at 32873 + 12782 = 45655. The 90000 s above less
    // 18 leap seconds make 89982 s, which is one day and 3582 s.
    Put(packet, 60, uint32_t{12782});         // days from 1989-12-31 to the week's Sunday, 2024-12-29
    CGarminPvtData pvt;
    // The buffer already holds a complete record, so Size alone causes the refusal, and the fix of
    // 3 in the data must not leak into the output.
    packet.Size = 63;
    EXPECT_FALSE(packet.GetPvt(pvt));
    EXPECT_EQ(pvt.fix, 0);
    packet.Size = 64;
    ASSERT_TRUE(packet.GetPvt(pvt));
    // 2024-12-30 00:59:42 UTC: DateTime 45656 + (3600 - 18) s.
    EXPECT_NEAR(pvt.time, 45656.0 + 3582.0 / 86400.0, 1e-9);
    EXPECT_EQ(pvt.timeStamp, 0x123456789);
    EXPECT_EQ(pvt.fix, 3);
    EXPECT_EQ(pvt.latitude, 0.9);
    EXPECT_EQ(pvt.longitude, -0.1);
    EXPECT_EQ(pvt.altitude, 12.5);
    EXPECT_EQ(pvt.horizontalPositionError, 3.0F);
    EXPECT_EQ(pvt.verticalPositionError, 4.0F);
    EXPECT_EQ(pvt.north, 2.0F);
    EXPECT_EQ(pvt.east, 1.0F);
    EXPECT_EQ(pvt.mslHeight, -47.0F);
}

TEST(CGarminPacket, ProductDataVersionAndTexts)
{
    // The record is little-endian: 0x9A, 0x01 give product 0x019A, and 250, 0 give version 2.50.
    // The texts follow from byte 4, separated by zeros, and the last one needs no zero of its own.
    CGarminPacket packet = PacketOf({0x9A, 0x01, 250, 0, 'A', 0, 0, 'B'});
    CGarminProductData product;
    CStringList texts;
    ASSERT_TRUE(packet.GetProductData(product, texts));
    EXPECT_EQ(product.productId, 0x19Au);
    // The version is repacked with the major number in bits 24 and up and the hundredths in bits
    // 16 to 23, so 250 splits into 2 and 50. SetCapabilitiesByProduct takes the same packing.
    EXPECT_EQ(product.softwareVersion, (2u << 24) | (50u << 16));
    ASSERT_EQ(texts.Count(), 3);
    EXPECT_EQ(texts.String(0), "A");
    EXPECT_EQ(texts.String(1), "");
    EXPECT_EQ(texts.String(2), "B");

    // Bytes beyond the data size are never read, even without a zero.
    CGarminPacket unterminated = PacketOf({1, 0, 100, 0, 'X', 'Y'});
    // Size stays 6, so a reader that searched for a terminating zero would run on into the Z bytes
    // and return more than "XY".
    std::fill(unterminated.Data.begin() + 6, unterminated.Data.end(), 'Z');
    ASSERT_TRUE(unterminated.GetProductData(product, texts));
    ASSERT_EQ(texts.Count(), 1);
    EXPECT_EQ(texts.String(0), "XY");

    // Three bytes cannot hold the id and the version. The list still has "XY" from the call
    // before, so a count of 0 shows that a refusal clears it.
    CGarminPacket tooShort = PacketOf({1, 0, 100});
    EXPECT_FALSE(tooShort.GetProductData(product, texts));
    EXPECT_EQ(texts.Count(), 0);
}

TEST(CGarminFields, SemicirclesAtTheLatitudeLimit)
{
    CGeoPos position;
    // 2^30 semicircles are exactly pi/2, and the limit itself is still accepted for latitude; one
    // step more on either side is refused below.
    EXPECT_TRUE(GarminRadiansFromSemicircles(1 << 30, -(1 << 30), position));
    EXPECT_DOUBLE_EQ(position.latitude, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(position.longitude, -std::numbers::pi / 2);
    EXPECT_FALSE(GarminRadiansFromSemicircles((1 << 30) + 1, 0, position));
    EXPECT_FALSE(GarminRadiansFromSemicircles(-(1 << 30) - 1, 0, position));

    // The rejected latitude rejects a waypoint and marks a track point's position.
    CGarminPacket waypoint;
    waypoint.SetWaypoint(35, GarminWaypointType::D100, {"AB", "", {0.5, 0.5}, 0.0F}, false);
    // In D100 the latitude follows the six identifier bytes, so this replaces the encoded 0.5 with
    // a value one semicircle past the pole.
    Put(waypoint, 6, (1 << 30) + 1);
    CGarminWaypoint decoded;
    EXPECT_FALSE(waypoint.GetWaypoint(GarminWaypointType::D100, decoded, false));
    CGarminPacket point;
    point.Size = 13;
    Put(point, 0, (1 << 30) + 1);
    CGeoPos trackPosition;
    DateTime time = 0;
    // positionValid starts as true so that the expected false must have been written by the call.
    bool newTrack = false, positionValid = true;
    // Unlike a waypoint, a track point with a bad position still decodes; callers must check
    // positionValid as well as the return value.
    ASSERT_TRUE(point.GetTrackPoint(1, trackPosition, time, newTrack, positionValid));
    EXPECT_FALSE(positionValid);

    // pi/4 is a quarter of 2^31, that is 2^29. The -3 needs rounding to nearest, since a product
    // that lands just short of it would be truncated to -2.
    const GarminSemicircles s = GarminSemicirclesFromRadians({std::numbers::pi / 4, -kSemicircle * 3});
    EXPECT_EQ(s.latitude, 1 << 29);
    EXPECT_EQ(s.longitude, -3);
}

TEST(CGarminFields, FixedTextsAndTimes)
{
    uint8_t field[6];
    // Fixed texts are padded with blanks and carry no terminating zero, so a text that fills the
    // field leaves no mark of its end.
    GarminWriteFixedText(field, 6, "AB");
    EXPECT_EQ(std::memcmp(field, "AB    ", 6), 0);
    GarminWriteFixedText(field, 6, "ABCDEFGH");
    EXPECT_EQ(std::memcmp(field, "ABCDEF", 6), 0);
    // A field of nothing but underscores counts as empty, while the padded field below loses only
    // its outer blanks and keeps the one between X and Y.
    const uint8_t underscores[6] = {'_', '_', '_', '_', '_', '_'};
    EXPECT_EQ(GarminReadFixedText(underscores, 6), "");
    const uint8_t padded[6] = {' ', 'X', ' ', 'Y', ' ', ' '};
    EXPECT_EQ(GarminReadFixedText(padded, 6), "X Y");

    DateTime time = 1.0;
    // These three values all mean that there is no time. The call then returns false and sets the
    // output to 0, which the first round proves because time starts at 1.0.
    for (uint32_t none : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        EXPECT_FALSE(GarminTimeToDateTime(none, time));
        EXPECT_EQ(time, 0.0);
    }
    EXPECT_TRUE(GarminTimeToDateTime(86400, time));
    EXPECT_EQ(time, 32874.0);                 // 1990-01-01
}

TEST(CGarminFields, SerialFrameDoublesDleExceptTheId)
{
    CGarminPacket packet;
    packet.SetU16(0x10, 0x1010);              // id, both data bytes DLE
    // The writer gets a bare pointer and no capacity, so the buffer must be large enough for the
    // longest frame; the number of bytes used comes back in length.
    std::vector<uint8_t> frame(kGarminMaxFrameBytes);
    int32_t length = 0;
    GarminWriteFrame(packet, frame.data(), length, 0);
    // checksum = -(0x10 + 2 + 0x10 + 0x10) = 0xCE
    const std::vector<uint8_t> expected = {0x10, 0x10, 0x02, 0x10, 0x10, 0x10, 0x10, 0xCE, 0x10, 0x03};
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + length), expected);
    EXPECT_TRUE(packet.ChecksumMatches());

    // Size 16 and a checksum of 0x10 are both doubled.
    CGarminPacket sized;
    sized.Size = 0x10;
    sized.Data[0] = 0xCA;                     // 0x01 + 0x10 + 0xCA + 0x25 = 0x100 + 0x10... checksum below
    sized.Id = 0x01;
    sized.UpdateChecksum();
    const uint8_t checksum = sized.Checksum;
    GarminWriteFrame(sized, frame.data(), length, 0);
    EXPECT_EQ(frame[2], 0x10);
    EXPECT_EQ(frame[3], 0x10);
    // The terms are DLE and id, the doubled size, 16 data bytes, the checksum once or twice, and
    // the closing DLE and ETX.
    EXPECT_EQ(length, 2 + 2 + 16 + (checksum == 0x10 ? 2 : 1) + 2);

    // The longest frame: every data byte and the checksum DLE (the size, 255,
    // is not); within the kGarminMaxFrameBytes buffer.
    CGarminPacket worst;
    worst.Size = 255;
    worst.Data.fill(0x10);
    worst.Id = 0x10;
    // The writer sends the stored checksum without computing it anew. The true one here would be
    // 0x01, taking one byte, and the length would be 516 instead of 517.
    worst.Checksum = 0x10;
    GarminWriteFrame(worst, frame.data(), length, 0);
    EXPECT_EQ(length, 1 + 1 + 1 + 510 + 2 + 2);

    // The last argument selects the USB-style block: a 12-byte header with type 20, the id at byte
    // 4 and the size at byte 8, then the data. It has no doubling, checksum or end mark.
    GarminWriteFrame(packet, frame.data(), length, 1);
    const std::vector<uint8_t> usb = {20, 0, 0, 0, 0x10, 0, 0, 0, 2, 0, 0, 0, 0x10, 0x10};
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + length), usb);
}

TEST(CGarminFields, SerialChecksumOfSixteenIsDoubled)
{
    CGarminPacket packet;
    packet.SetU16(0x0A, 0x00D4);              // 0x0A + 2 + 0xD4 = 0xE0: checksum 0x20
    // The second call replaces data and checksum together: 0x100 - 0xF0 = 0x10. In the frame this
    // gives three DLE bytes in a row, two for the checksum and one that closes the frame.
    packet.SetU16(0x0A, 0x00E4);              // 0x0A + 2 + 0xE4 = 0xF0: checksum 0x10
    ASSERT_EQ(packet.Checksum, 0x10);
    std::vector<uint8_t> frame(kGarminMaxFrameBytes);
    int32_t length = 0;
    GarminWriteFrame(packet, frame.data(), length, 0);
    const std::vector<uint8_t> expected = {0x10, 0x0A, 0x02, 0xE4, 0x00, 0x10, 0x10, 0x10, 0x03};
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + length), expected);
}

TEST(CGarminPacket, EveryWaypointTypeDecodesWhatItEncodes)
{
    struct Row {
        const char* name;
        GarminWaypointType type;
        // For fixed-length records this is both the encoded size and the smallest size the decoder
        // accepts; records ending in variable strings have 0 and skip both checks.
        uint8_t size;                 // 0: the end of the strings
        bool hasComment;
        bool hasProximity;
    };
    const Row rows[] = {
        {"D100", GarminWaypointType::D100, 58, true, false},  {"D101", GarminWaypointType::D101, 63, true, true},
        {"D102", GarminWaypointType::D102, 64, true, true},   {"D103", GarminWaypointType::D103, 60, true, false},
        {"D104", GarminWaypointType::D104, 65, true, true},   {"D105", GarminWaypointType::D105, 0, false, false},
        {"D106", GarminWaypointType::D106, 0, false, false},  {"D107", GarminWaypointType::D107, 65, true, true},
        {"D108", GarminWaypointType::D108, 0, true, true},    {"D109", GarminWaypointType::D109, 0, true, true},
        {"D110", GarminWaypointType::D110, 0, true, true},    {"D150", GarminWaypointType::D150, 115, true, false},
        {"D151", GarminWaypointType::D151, 124, true, true},  {"D152", GarminWaypointType::D152, 124, true, true},
        {"D154", GarminWaypointType::D154, 126, true, true},  {"D155", GarminWaypointType::D155, 127, true, true},
        {"D400", GarminWaypointType::D400, 62, true, true},   {"D403", GarminWaypointType::D403, 64, true, true},
        {"D450", GarminWaypointType::D450, 121, true, true},
    };
    // The texts are short enough for the narrowest field of each type, so a difference after
    // decoding comes from the layout and not from cutting.
    const CGarminWaypoint original{"MARS", "Den Helder harbour", {0.9262, 0.0831}, 150.0F};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGarminPacket packet;
        EXPECT_EQ(packet.SetWaypoint(35, row.type, original, true), 35);
        EXPECT_EQ(packet.Ready, 1);
        EXPECT_TRUE(packet.ChecksumMatches());
        if (row.size != 0) {
            EXPECT_EQ(packet.Size, row.size);
        }
        CGarminWaypoint decoded;
        ASSERT_TRUE(packet.GetWaypoint(row.type, decoded, true));
        EXPECT_EQ(decoded.identifier, "MARS");
        // A type without a comment or proximity field must give an empty text or 0, not a
        // leftover.
        EXPECT_EQ(decoded.comment, row.hasComment ? "Den Helder harbour" : "");
        EXPECT_NEAR(decoded.position.latitude, original.position.latitude, kSemicircle);
        EXPECT_NEAR(decoded.position.longitude, original.position.longitude, kSemicircle);
        EXPECT_EQ(decoded.proximityDistance, row.hasProximity ? 150.0F : 0.0F);
        // One byte short of the fixed part is refused with cleared outputs.
        const uint8_t minimum = row.size != 0 ? row.size : 0;
        if (minimum != 0) {
            // decoded still holds "MARS" from the successful call, so the empty identifier below
            // shows that a refusal clears it.
            packet.Size = static_cast<uint8_t>(minimum - 1);
            EXPECT_FALSE(packet.GetWaypoint(row.type, decoded, true));
            EXPECT_EQ(decoded.identifier, "");
        }
    }
}

TEST(CGarminPacket, WaypointDetails)
{
    CGarminPacket packet;
    packet.SetWaypoint(35, GarminWaypointType::D100, {"AB", "", {0.1, 0.2}, 0.0F}, false);
    EXPECT_EQ(std::memcmp(packet.Data.data(), "AB    ", 6), 0);
    EXPECT_EQ(packet.Data[18], ' ');          // comment blank-padded, no zero
    EXPECT_EQ(packet.Data[57], ' ');

    packet.SetWaypoint(35, GarminWaypointType::D108, {"AB", "C", {0.1, 0.2}, 0.0F}, true);
    // A negative proximity in the record reads as 0. The checksum is stale after this write and
    // the decode still succeeds, so GetWaypoint leaves checking it to its caller.
    Put(packet, 40, -1.0F);
    CGarminWaypoint decoded;
    ASSERT_TRUE(packet.GetWaypoint(GarminWaypointType::D108, decoded, true));
    EXPECT_EQ(decoded.proximityDistance, 0.0F);
    EXPECT_EQ(decoded.comment, "C");
    // 48 fixed bytes, "AB" and "C" each with its zero, and four more empty strings of one zero
    // each make 57.
    EXPECT_EQ(packet.Size, 48 + 3 + 2 + 4);

    // Overlong strings are cut so the record fits the 255 bytes.
    const CStr longText(std::string(300, 'x'));
    packet.SetWaypoint(35, GarminWaypointType::D110, {longText, longText, {0.1, 0.2}, 0.0F}, false);
    EXPECT_EQ(packet.Size, 255);
    ASSERT_TRUE(packet.GetWaypoint(GarminWaypointType::D110, decoded, false));
    // Room for the zero of each of the six strings is kept back first: 255 - 62 - 6 = 187
    // characters. The identifier takes them all, which leaves the comment empty.
    EXPECT_EQ(decoded.identifier.Length(), 255 - 62 - 6);
    EXPECT_EQ(decoded.comment, "");

    // An unknown type changes no size but still sets checksum and ready.
    CGarminPacket unknown;
    unknown.SetWaypoint(35, static_cast<GarminWaypointType>(42), {"AB", "", {}, 0.0F}, false);
    EXPECT_EQ(unknown.Size, 0);
    EXPECT_EQ(unknown.Ready, 1);
    EXPECT_FALSE(unknown.GetWaypoint(static_cast<GarminWaypointType>(42), decoded, false));
}

TEST(CGarminPacket, RoutesAndTracks)
{
    CGarminPacket packet;
    int32_t number = 0;
    bool hasNumber = false, hasText = false;
    CStr text;
    packet.SetRouteHeader(29, 2, 7, "Texel");
    // Header type 2 is one number byte and a 20-character text. Type 3 is text alone and type 1
    // the number alone, hence the size of 1 further down.
    EXPECT_EQ(packet.Size, 21);
    ASSERT_TRUE(packet.GetRouteHeader(2, number, hasNumber, text, hasText));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(text, "Texel");
    packet.SetRouteHeader(29, 3, 0, "Route to Vlieland");
    ASSERT_TRUE(packet.GetRouteHeader(3, number, hasNumber, text, hasText));
    // hasNumber tells a header without a number from one whose number is 0.
    EXPECT_FALSE(hasNumber);
    EXPECT_EQ(text, "Route to Vlieland");
    packet.SetRouteHeader(29, 1, 9, "");
    EXPECT_EQ(packet.Size, 1);
    packet.Size = 20;
    EXPECT_FALSE(packet.GetRouteHeader(2, number, hasNumber, text, hasText));
    packet.SetRouteLink(98, 1);
    EXPECT_EQ(packet.Size, 21);

    CGarminPacket point;
    point.Size = 25;
    // One of the values for no time: the point still decodes, with time set to 0.
    Put(point, 8, 0x7FFFFFFFu);
    // The new-track flag is the last of the 25 bytes, so a size of 24 would cut it off and is
    // refused.
    point.Data[24] = 1;
    CGeoPos position;
    DateTime time = 1.0;
    bool newTrack = false, valid = false;
    ASSERT_TRUE(point.GetTrackPoint(3, position, time, newTrack, valid));
    EXPECT_EQ(time, 0.0);
    EXPECT_TRUE(newTrack);
    point.Size = 24;
    EXPECT_FALSE(point.GetTrackPoint(3, position, time, newTrack, valid));

    CGarminPacket header = PacketOf({1, 0xFF, 'T', 'r', 'a', 'c', 'k', 0});
    int32_t index = 0;
    bool hasIndex = false, hasName = false;
    CStr name;
    ASSERT_TRUE(header.GetTrackHeader(1, index, hasIndex, name, hasName));
    EXPECT_EQ(name, "Track");
    // The same bytes read as type 2 begin with a little-endian index: 0x01, 0xFF give 0xFF01 =
    // 65281, unsigned, where a signed read would give -255.
    ASSERT_TRUE(header.GetTrackHeader(2, index, hasIndex, name, hasName));
    EXPECT_EQ(index, 0xFF01);
}

} // namespace garmin_packet_test
