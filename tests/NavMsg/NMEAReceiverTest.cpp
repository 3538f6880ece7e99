/*
 * Feeds raw text to a receiver and checks which packets come out and what they hold. A table
 * covers single inputs, each with a new receiver, by comparing the packet count and the last
 * packet. The tests after it cut a sentence into chunks, or reset the receiver midway, to show
 * what it carries from one call to the next. Checksums are computed by the test helpers, so a
 * wrong sum in the receiver cannot hide itself.
 */
#include "NMEATestSupport.h"

#include <gtest/gtest.h>

namespace {

// Has no checksum or line end, so it serves both as input to WithChecksum and NMEAChecksumOf and
// as a sentence with seven fields.
constexpr const char* kGLL = "$GPGLL,5222.500,N,00453.250,E,123519,A,A";

// One input with its expected result. When delivered is 0 the columns after it are not looked at.
struct ReceiverRow {
    const char* name;
    std::string input;
    int32_t delivered;            // packets delivered
    uint32_t flags;               // of the last one
    const char* talker;           // of the last one
    uint32_t formatter;
    std::string fields;           // "|"-separated
};

// Unpacks an identifier starting at the low byte: 0x5047 gives 'G' (0x47), then 'P' (0x50). It
// stops when no bits remain, so shorter identifiers work and 0 gives an empty text.
std::string Letters(uint32_t packed)
{
    std::string text;
    for (; packed != 0; packed >>= 8) text += static_cast<char>(packed & 0xFF);
    return text;
}

// Needs text that ends in two checksum digits, CR and LF, and changes the second digit. The result
// is still a hex digit, so the sentence parses but its sum no longer matches.
std::string Corrupt(std::string text) { text[text.size() - 3] = text[text.size() - 3] == '0' ? '1' : '0'; return text; }

// The checksum of the sentence given must hold a letter digit.
std::string LowerCaseChecksum(std::string text)
{
    // Covers the last four characters: the two digits, which change from 3C to 3c for the sentence
    // used below, and CR LF, which tolower leaves alone.
    for (size_t i = text.size() - 4; i < text.size(); ++i) text[i] = static_cast<char>(std::tolower(text[i]));
    return text;
}

// The longest proprietary field that is accepted; one more X gets the sentence dropped.
std::string Proprietary127() { return "$PGRM" + std::string(127, 'X'); }

// Ordinary fields may hold 74 characters, a proprietary one 127. A proprietary sentence keeps its
// text unsplit: "$PGRMZ,1234,f,3" gives formatter GRM and the single field "Z,1234,f,3". An escape
// is decoded after the split, so "A^2CB" is one field "A,B"; a second field would show as "|". A
// start character inside a sentence abandons it and begins a new one. A wrong checksum is
// delivered with a flag, whereas malformed text yields no packet.
const ReceiverRow kRows[] = {
    {"gll_with_checksum", WithChecksum(kGLL), 1, 0, "GP", NMEAFormatterId("GLL"),
     "5222.500|N|00453.250|E|123519|A|A"},
    {"wrong_checksum_flagged", Corrupt(WithChecksum(kGLL)), 1, kNMEAFlagChecksumError, "GP", NMEAFormatterId("GLL"),
     "5222.500|N|00453.250|E|123519|A|A"},
    {"lower_case_checksum_dropped", LowerCaseChecksum(WithChecksum("$GPHDT,9.0,T")), 0, 0, "", 0, ""},
    {"no_checksum_cr_lf", "$GPHDT,123.4,T\r\n", 1, 0, "GP", NMEAFormatterId("HDT"), "123.4|T"},
    {"cr_then_start_drops_and_restarts", "$GPHDT,123.4,T\r" + WithChecksum("$GPHDT,5.0,T"), 1, 0, "GP",
     NMEAFormatterId("HDT"), "5.0|T"},
    {"start_inside_field_restarts", "$GPGGA,1234" + WithChecksum("$GPHDT,7.0,T"), 1, 0, "GP",
     NMEAFormatterId("HDT"), "7.0|T"},
    {"doubled_start_character", "$" + WithChecksum("$GPHDT,7.0,T"), 1, 0, "GP", NMEAFormatterId("HDT"), "7.0|T"},
    {"ais_bang_start", WithChecksum("!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0"), 1, 0, "AI",
     NMEAFormatterId("VDM"), "1|1||A|13u?etPv2;0n:dDPwUM1U1Cb069D|0"},
    {"proprietary_single_field", WithChecksum("$PGRMZ,1234,f,3"), 1, kNMEAFlagProprietary, "P",
     NMEAFormatterId("GRM"), "Z,1234,f,3"},
    {"query", WithChecksum("$GPECQ,RMC"), 1, kNMEAFlagQuery, "GP", 0, "RMC"},
    {"field_of_74_accepted", WithChecksum("$GPTXT," + std::string(74, 'a')), 1, 0, "GP", NMEAFormatterId("TXT"),
     std::string(74, 'a')},
    {"field_of_75_dropped", WithChecksum("$GPTXT," + std::string(75, 'a')), 0, 0, "", 0, ""},
    {"proprietary_127_accepted", WithChecksum(Proprietary127()), 1, kNMEAFlagProprietary, "P",
     NMEAFormatterId("GRM"), std::string(127, 'X')},
    {"proprietary_128_dropped", WithChecksum(Proprietary127() + "X"), 0, 0, "", 0, ""},
    {"escaped_comma", WithChecksum("$GPTXT,A^2CB"), 1, 0, "GP", NMEAFormatterId("TXT"), "A,B"},
    {"escape_lower_case_dropped", WithChecksum("$GPTXT,A^2cB"), 0, 0, "", 0, ""},
    {"no_comma_one_empty_field", WithChecksum("$GPGGA"), 1, 0, "GP", NMEAFormatterId("GGA"), ""},
    {"lower_case_address_dropped", WithChecksum("$gpgga,1"), 0, 0, "", 0, ""},
    {"short_address_dropped", WithChecksum("$GP,1"), 0, 0, "", 0, ""},
    {"long_address_dropped", WithChecksum("$GPGGAX,1"), 0, 0, "", 0, ""},
    {"numeric_talker", WithChecksum("$02MWV,10.0,R,5.0,N,A"), 1, 0, "02", NMEAFormatterId("MWV"),
     "10.0|R|5.0|N|A"},
    {"lf_inside_field_dropped", WithChecksum("$GPHDT,1\n2,T"), 0, 0, "", 0, ""},
    {"byte_above_7f_dropped", WithChecksum("$GPHDT,1\xB0,T"), 0, 0, "", 0, ""},
    {"tilde_dropped", WithChecksum("$GPHDT,1~,T"), 0, 0, "", 0, ""},
    {"cr_without_lf_dropped", "$GPHDT,1.0,T\rX", 0, 0, "", 0, ""},
    {"noise_between_sentences", "garbage\r\n\r\n" + WithChecksum("$GPHDT,2.0,T") + "\xFF\x00 " +
     WithChecksum("$GPHDT,3.0,T"), 2, 0, "GP", NMEAFormatterId("HDT"), "3.0|T"},
};

TEST(CNMEAReceiver, EdgeCases)
{
    for (const ReceiverRow& row : kRows) {
        SCOPED_TRACE(row.name);
        // A new receiver per row, so a sentence left unfinished by one row cannot affect the next.
        CollectingReceiver receiver;
        const auto& packets = receiver.Feed(row.input, 77);
        // ASSERT leaves the whole test, so rows after a wrong count are not run; the trace names
        // the row that stopped it.
        ASSERT_EQ(static_cast<int32_t>(packets.size()), row.delivered);
        if (packets.empty()) continue;
        // With several packets the last one is checked: the noise row delivers 2.0 and then 3.0,
        // and expects 3.0.
        const CNMEAPacket& packet = packets.back();
        EXPECT_EQ(packet.Flags, row.flags);
        EXPECT_EQ(Letters(packet.Talker), row.talker);
        EXPECT_EQ(packet.Formatter, row.formatter);
        EXPECT_EQ(FieldsText(packet.Fields), row.fields);
        EXPECT_EQ(packet.TimeStamp, 77);
    }
}

TEST(CNMEAReceiver, DeliversAfterTheSecondChecksumDigitAndIgnoresTheLineEnd)
{
    const std::string sentence = WithChecksum(kGLL);
    CollectingReceiver receiver;
    // Index of the second checksum digit, with CR and LF behind it. The first chunk therefore ends
    // after the first digit, and the second chunk is a single character.
    const size_t beforeLastDigit = sentence.size() - 3;
    receiver.Feed(sentence.substr(0, beforeLastDigit));
    EXPECT_TRUE(receiver.packets.empty());
    receiver.Feed(sentence.substr(beforeLastDigit, 1));
    ASSERT_EQ(receiver.packets.size(), 1u);
    EXPECT_EQ(receiver.packets[0].Fields.Count(), 7);
    EXPECT_EQ(receiver.packets[0].Checksum, NMEAChecksumOf(kGLL));
    // The packet is already out, so the line end must neither repeat it nor start another.
    receiver.Feed("\r\n");
    EXPECT_EQ(receiver.packets.size(), 1u);
}

TEST(CNMEAReceiver, QueryKeepsTheListener)
{
    CollectingReceiver receiver;
    const auto& packets = receiver.Feed(WithChecksum("$GPECQ,RMC"));
    ASSERT_EQ(packets.size(), 1u);
    // In "$GPECQ,RMC" GP is the talker asking, EC the listener asked, and Q marks the query. The
    // wanted formatter arrives as the field, while Formatter stays 0.
    EXPECT_EQ(packets[0].Listener, NMEATalkerId("EC"));
}

TEST(CNMEAReceiver, TimeStampIsThatOfTheChunkWithTheStartCharacter)
{
    const std::string sentence = WithChecksum("$GPHDT,1.0,T");
    CollectingReceiver receiver;
    // The first chunk is "$GPH", so the time 100 is fixed there and the later 200 does not replace
    // it.
    receiver.Feed(sentence.substr(0, 4), 100);
    receiver.Feed(sentence.substr(4), 200);
    ASSERT_EQ(receiver.packets.size(), 1u);
    EXPECT_EQ(receiver.packets[0].TimeStamp, 100);
}

TEST(CNMEAReceiver, ResetAbandonsTheSentenceInProgress)
{
    const std::string sentence = WithChecksum("$GPHDT,1.0,T");
    CollectingReceiver receiver;
    receiver.Feed(sentence.substr(0, 8));
    // Drops the "$GPHDT,1" received so far. What follows has no start character, so it is skipped
    // as noise although its checksum digits are correct.
    receiver.Receiver().Reset();
    receiver.Feed(sentence.substr(8));
    EXPECT_TRUE(receiver.packets.empty());
}

TEST(CNMEAReceiver, SentenceBeyondTheFieldStorageIsDropped)
{
    // Thousands of empty fields: bounded storage, the sentence is dropped and
    // the next one still arrives.
    std::string flood = "$GPGGA" + std::string(5000, ',');
    CollectingReceiver receiver;
    // The long sentence carries a correct checksum, so its size is the reason it is dropped.
    receiver.Feed(WithChecksum(flood) + WithChecksum("$GPHDT,1.0,T"));
    ASSERT_EQ(receiver.packets.size(), 1u);
    EXPECT_EQ(receiver.packets[0].Formatter, NMEAFormatterId("HDT"));
}

} // namespace
