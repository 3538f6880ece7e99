/*
 * Checks the bytes that CNMEAPacket produces for sending: header, fields, checksum and line end,
 * for standard, proprietary and query sentences. Packets are either put together by hand or taken
 * from a receiver that was fed a sentence, then rendered through PrepareForSend into a local
 * buffer. GetSentenceLength must agree with the rendered length. A sentence that does not fit the
 * given size raises an exception before the buffer is touched.
 */
#include "NMEATestSupport.h"

#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string Render(const CNMEAPacket& packet, NMEAChecksumMode mode, uint8_t* checksum = nullptr)
{
    char buffer[kNMEAMaxSentenceLength + 1];
    const int32_t length = packet.PrepareForSend(buffer, sizeof buffer - 1, mode, checksum);
    // Built from the returned length and not from a terminator, so a 0 byte inside a field does
    // not end the text early.
    return std::string(buffer, static_cast<size_t>(length));
}

// Taking a reference to an array of four characters makes the compiler refuse a formatter literal
// that is not three letters long.
CNMEAPacket StandardPacket(const char (&formatter)[4], std::initializer_list<std::string_view> fields)
{
    CNMEAPacket packet;
    packet.Talker = NMEATalkerId("GP");
    packet.Formatter = NMEAFormatterId(formatter);
    packet.Fields = MakeFields(fields);
    return packet;
}

TEST(CNMEAPacket, PrepareForSendByteExact)
{
    const CNMEAPacket packet = StandardPacket("GGA", {"1", "", "3"});
    uint8_t checksum = 0;
    const std::string text = Render(packet, NMEAChecksumMode::Normal, &checksum);
    EXPECT_EQ(text, WithChecksum("$GPGGA,1,,3"));
    // 11 characters up to the last field, 3 for the star and two hex digits, 2 for the line end.
    EXPECT_EQ(text.size(), 16u);
    EXPECT_EQ(checksum, NMEAChecksumOf("$GPGGA,1,,3"));
    EXPECT_EQ(packet.GetSentenceLength(NMEAChecksumMode::Normal), 16);
    EXPECT_EQ(Render(packet, NMEAChecksumMode::None), "$GPGGA,1,,3\r\n");
    // Mode 1 sends the checksum plus one: a transmission error on purpose.
    char wrong[3];
    // The mask turns FF + 1 into 00; without it the value would need three digits and be cut to
    // "10".
    std::snprintf(wrong, sizeof wrong, "%02X", (NMEAChecksumOf("$GPGGA,1,,3") + 1) & 0xFF);
    EXPECT_EQ(Render(packet, NMEAChecksumMode::Wrong), std::string("$GPGGA,1,,3*") + wrong + "\r\n");
}

// The fields are rendered from their storage in one piece: empty fields at
// either end, an escaped 0 byte inside a field, and fields rewritten to the
// same, a shorter and a longer length all come out in place.
TEST(CNMEAPacket, RenderedFieldsFollowTheirStorage)
{
    EXPECT_EQ(Render(StandardPacket("GGA", {}), NMEAChecksumMode::None), "$GPGGA\r\n");
    EXPECT_EQ(Render(StandardPacket("GGA", {"", "2", ""}), NMEAChecksumMode::None), "$GPGGA,,2,\r\n");
    CNMEAPacket packet = StandardPacket("TXT", {std::string_view("a\0b", 3), "cd", "ef"});
    // The length 18 is spelled out because the literal holds a 0 byte, at which the string would
    // otherwise end.
    EXPECT_EQ(Render(packet, NMEAChecksumMode::None), std::string("$GPTXT,a\0b,cd,ef\r\n", 18));
    // The middle field keeps its length, then the first shrinks and the last grows, so the texts
    // behind the first one must still be found afterwards.
    packet.Fields.Set(1, "XY");
    packet.Fields.Set(0, "");
    packet.Fields.Set(2, "long");
    EXPECT_EQ(Render(packet, NMEAChecksumMode::None), "$GPTXT,,XY,long\r\n");
    EXPECT_EQ(packet.GetSentenceLength(NMEAChecksumMode::None), 17);
}

TEST(CNMEAPacket, PublishedSentencesRoundTrip)
{
    // The widely published GGA and RMC examples with their published checksums.
    for (const char* sentence : {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
                                 "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"}) {
        SCOPED_TRACE(sentence);
        CollectingReceiver receiver;
        ASSERT_EQ(receiver.Feed(sentence).size(), 1u);
        EXPECT_EQ(receiver.packets[0].Flags, 0u);
        // Equal bytes mean that the fields keep their original spelling: 022.4 with its leading
        // zero would be lost if numbers were parsed and formatted again.
        EXPECT_EQ(Render(receiver.packets[0], NMEAChecksumMode::Normal), sentence);
    }
}

TEST(CNMEAPacket, OverLongSentenceThrowsAndWritesNothing)
{
    // 8 + 1 + 71 = 80 characters, + 3 for the checksum: 83.
    const CNMEAPacket packet = StandardPacket("TXT", {std::string(71, 'A')});
    char buffer[100];
    // A known filler lets the check after the failed call show that the first byte was not
    // written.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(ExceptionMessageOf([&] { packet.PrepareForSend(buffer, 82, NMEAChecksumMode::Normal, nullptr); }),
              "CNMEAPacket::PrepareForSend: Buffer too small for sentence. (SentenceLen = 83, aBufferSize = 82)");
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(packet.PrepareForSend(buffer, 82, NMEAChecksumMode::None, nullptr), 80);
    // A caller's smaller buffer is never overrun.
    EXPECT_EQ(ExceptionMessageOf([&] { packet.PrepareForSend(buffer, 40, NMEAChecksumMode::None, nullptr); }),
              "CNMEAPacket::PrepareForSend: Buffer too small for sentence. (SentenceLen = 80, aBufferSize = 40)");
}

TEST(CNMEAPacket, ProprietaryRendering)
{
    CNMEAPacket packet;
    packet.Talker = 'P';
    packet.Flags = kNMEAFlagProprietary;
    packet.Formatter = NMEAFormatterId("GRM");
    // A proprietary body is one field with its own commas, joined to the formatter without a
    // separator: GRM and "Z,1" give $PGRMZ,1. With no field, or with two, only the header is
    // written, as the cases below show.
    packet.Fields = MakeFields({"Z,1"});
    EXPECT_EQ(Render(packet, NMEAChecksumMode::Normal), WithChecksum("$PGRMZ,1"));
    packet.Fields.Clear();
    EXPECT_EQ(Render(packet, NMEAChecksumMode::Normal), WithChecksum("$PGRM"));
    packet.Fields = MakeFields({"Z,1", "2"});
    EXPECT_EQ(Render(packet, NMEAChecksumMode::Normal), WithChecksum("$PGRM"));
    EXPECT_EQ(packet.GetSentenceLength(NMEAChecksumMode::None), 7);
}

TEST(CNMEAPacket, QueryRendersItsListener)
{
    CollectingReceiver receiver;
    // GP is the talker, EC the listener and Q marks the query. The listener has to survive
    // parsing, or the rendered header could not be the same.
    ASSERT_EQ(receiver.Feed(WithChecksum("$GPECQ,RMC")).size(), 1u);
    EXPECT_EQ(Render(receiver.packets[0], NMEAChecksumMode::Normal), WithChecksum("$GPECQ,RMC"));
}

} // namespace
