/*
 * Feeds AIS sentences to a receiver and checks which messages reach its OnMessage callback, and
 * with what type, MMSI and length. Sentences built by hand go in through the bench's Feed, with a
 * time in seconds where the timeout matters, while lines from fixture files go straight to the
 * port as bytes. A collector bound to the callback copies out the values that the tests compare
 * afterwards, so it has to be bound before the first sentence goes in. Every test, and every table
 * row, gets its own bench, so a half-received message cannot leak from one case into the next.
 */
#include "QvLibC/NavMsg/QvNavMsgAISReceiver.h"
#include "tests/NavMsg/support/NMEADeviceBench.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using AisBench = NMEADeviceBench<CNavMsgAISReceiver>;

struct AisDelivered {
    uint32_t type;
    uint32_t mmsi;
    int32_t bitCount;
};

// Collects the type and MMSI of every delivered message.
class AisCollector {
public:
    // Binding to *this means the callback holds this object's address, so the collector has to
    // stay where it is for as long as sentences are being fed.
    explicit AisCollector(CNavMsgAISReceiver& receiver)
    {
        receiver.OnMessage = CNavMsgAISReceiver::MessageCallback::Bind<&AisCollector::Collect>(*this);
    }
    std::vector<AisDelivered> messages;

private:
    void Collect(CNavMsgAISReceiver*, const CNMEAPacket* packet, const CAisBitBuffer& bits)
    {
        EXPECT_NE(packet, nullptr);
        // The type is the first 6 bits and the MMSI the 30 bits from bit 8; bits 6 and 7 between
        // them are the repeat indicator. The values are copied, so nothing here depends on the bit
        // buffer after the callback returns.
        messages.push_back({AisGetBits(0, 6, bits), AisGetBits(8, 30, bits), bits.bitCount});
    }
};

// Type 1, MMSI 367033650; type 5, MMSI 249190000 (two 71- and one 1-character
// halves below are the published sentence's payload split in two).
constexpr const char* kType1 = "15N1u<PP1FJuvSRHOE6QIwwh0HQ6";
constexpr const char* kType5Part1 = "53eaFL02?;fwTPm7V219E@R1@PE8E<622222221@9hG1A";
constexpr const char* kType5Part2 = "7?@NCPSlm3kc5DhH8888888880";

// Joins the fields in sentence order, all as text, so that a row can leave one empty or put it out
// of range. The result has no "*hh" checksum and no line end.
std::string Vdm(const std::string& count, const std::string& number, const std::string& id, const std::string& channel,
                const std::string& payload, const std::string& fill, const char* formatter = "VDM")
{
    return std::string("!AI") + formatter + "," + count + "," + number + "," + id + "," + channel + "," + payload +
           "," + fill;
}

TEST(CNavMsgAISReceiver, ReassemblyCases)
{
    struct Row {
        const char* name;
        std::vector<std::string> sentences;
        std::vector<uint32_t> mmsis;
    };
    // A fragment joins only a message with the same formatter, count, id and channel; one
    // differing field is enough to deliver nothing. In the bad-character row an 'X' replaces a
    // 'u': the payload alphabet runs from '0' to 'W' and from '`' to 'w', so 'X' falls in the gap.
    // Fill bits pad the last 6-bit character, so 6 is out of range. In the restart row the first
    // fragment is a type 1 payload, and the MMSI 249190000 shows that the later first part
    // replaced it.
    const Row kRows[] = {
        {"single", {Vdm("1", "1", "", "A", kType1, "0")}, {367033650}},
        {"single_numbered_2_ignored", {Vdm("1", "2", "", "A", kType1, "0")}, {}},
        {"two_parts", {Vdm("2", "1", "3", "A", kType5Part1, "0"), Vdm("2", "2", "3", "A", kType5Part2, "2")},
         {249190000}},
        {"first_part_lost", {Vdm("2", "2", "3", "A", kType5Part2, "2")}, {}},
        {"interleaved_ids_3_and_4",
         {Vdm("2", "1", "3", "A", kType5Part1, "0"), Vdm("2", "1", "4", "B", kType5Part1, "0"),
          Vdm("2", "2", "4", "B", kType5Part2, "2"), Vdm("2", "2", "3", "A", kType5Part2, "2")},
         {249190000, 249190000}},
        {"vdo_and_vdm_same_id_apart",
         {Vdm("2", "1", "3", "A", kType5Part1, "0"), Vdm("2", "1", "3", "A", kType5Part1, "0", "VDO"),
          Vdm("2", "2", "3", "A", kType5Part2, "2", "VDO"), Vdm("2", "2", "3", "A", kType5Part2, "2")},
         {249190000, 249190000}},
        {"bad_character_suppressed", {Vdm("1", "1", "", "A", "15N1u<PP1FJXvSRHOE6QIwwh0HQ6", "0")}, {}},
        {"id_above_9_ignored", {Vdm("2", "1", "12", "A", kType5Part1, "0"), Vdm("2", "2", "12", "A", kType5Part2, "2")},
         {}},
        {"fill_bits_6_refused", {Vdm("1", "1", "", "A", kType1, "6")}, {}},
        {"other_channel_never_mixes",
         {Vdm("2", "1", "3", "A", kType5Part1, "0"), Vdm("2", "2", "3", "B", kType5Part2, "2")}, {}},
        {"other_count_never_mixes",
         {Vdm("3", "1", "3", "A", kType5Part1, "0"), Vdm("2", "2", "3", "A", kType5Part2, "2")}, {}},
        {"new_first_part_restarts",
         {Vdm("2", "1", "3", "A", kType1, "0"), Vdm("2", "1", "3", "A", kType5Part1, "0"),
          Vdm("2", "2", "3", "A", kType5Part2, "2")},
         {249190000}},
        {"missing_fill_bits", {Vdm("1", "1", "", "A", kType1, "")}, {}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        AisBench bench;
        AisCollector collector(*bench.device);
        for (const std::string& sentence : row.sentences) bench.Feed(sentence);
        std::vector<uint32_t> mmsis;
        for (const AisDelivered& m : collector.messages) mmsis.push_back(m.mmsi);
        // Comparing whole vectors checks count and order as well as values; an empty list means
        // that nothing at all may be delivered.
        EXPECT_EQ(mmsis, row.mmsis);
    }
}

TEST(CNavMsgAISReceiver, PartnerThatNeverComesIsForgotten)
{
    AisBench bench;
    AisCollector collector(*bench.device);
    bench.Feed(Vdm("2", "1", "3", "A", kType5Part1, "0"), 1.0);
    // Arrives one second after the timeout has run out, so the stored first half no longer counts
    // and this half is left alone.
    bench.Feed(Vdm("2", "2", "3", "A", kType5Part2, "2"), 1.0 + kAisFragmentTimeoutSeconds + 1.0);
    EXPECT_TRUE(collector.messages.empty());
    // The same id and channel work again at once: neither the expired first half nor the orphaned
    // second one blocks the new pair, and exactly one message results.
    bench.Feed(Vdm("2", "1", "3", "A", kType5Part1, "0"), 10.0);
    bench.Feed(Vdm("2", "2", "3", "A", kType5Part2, "2"), 10.05);
    ASSERT_EQ(collector.messages.size(), 1U);
    EXPECT_EQ(collector.messages[0].bitCount, 424);            // 71 characters x 6 - 2 fill bits
}

TEST(CNavMsgAISReceiver, OverlongPayloadDroppedWhileFragmentsAccumulate)
{
    // Each fragment is a legal 60 characters; the third brings the message
    // past the 168 characters (1008 bits) that any AIS message can hold.
    AisBench bench;
    AisCollector collector(*bench.device);
    const std::string sixty(60, '0');
    // After two fragments the message holds 120 characters, or 720 bits, which still fits; the
    // third makes it 180 characters, or 1080 bits, and the whole message is dropped.
    for (const char* number : {"1", "2", "3"}) bench.Feed(Vdm("3", number, "5", "A", sixty, "0"));
    EXPECT_TRUE(collector.messages.empty());
    bench.Feed(Vdm("2", "1", "5", "A", sixty, "0"));             // the slot is usable again
    bench.Feed(Vdm("2", "2", "5", "A", sixty, "0"));
    EXPECT_EQ(collector.messages.size(), 1U);
}

std::vector<std::string> ReadLines(const std::string& path)
{
    // A file that cannot be opened gives an empty list, not an error here, so callers check an
    // expected count before relying on the lines.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

// "mmsi": 367033650 -> 367033650 (the published decode, one object a line).
uint32_t JsonNumber(const std::string& object, const std::string& key)
{
    const std::size_t at = object.find("\"" + key + "\": ");
    // The searched text is the key plus two quotes, a colon and a space, hence key.size() + 4 to
    // reach the first digit; stoul stops at the first character after the number. The value for a
    // missing key fits neither a 6-bit type nor a 30-bit MMSI, so the comparison fails.
    return at == std::string::npos ? 0xFFFFFFFFU : static_cast<uint32_t>(std::stoul(object.substr(at + key.size() + 4)));
}

TEST(CNavMsgAISReceiver, PublicMessagesMatchTheirPublishedDecodes)
{
    const std::string folder = std::string(QV_SOURCE_DIR) + "/tests/fixtures/ais/";
    const std::vector<std::string> sentences = ReadLines(folder + "typeexamples.nmea");
    const std::vector<std::string> decodes = ReadLines(folder + "typeexamples.json");
    ASSERT_EQ(sentences.size(), 26U);
    ASSERT_EQ(decodes.size(), sentences.size());
    AisBench bench;
    AisCollector collector(*bench.device);
    for (const std::string& line : sentences) {
        // The receiver's tag fields after "*hh" are no part of the sentence.
        const std::string sentence = line.substr(0, line.find('*') + 3) + "\r\n";
        bench.port.Deliver(reinterpret_cast<const uint8_t*>(sentence.data()), static_cast<int32_t>(sentence.size()),
                           1);
    }
    // Line i of one file belongs to line i of the other, so the counts must agree before the loop
    // may index both lists.
    ASSERT_EQ(collector.messages.size(), decodes.size());
    for (std::size_t i = 0; i < decodes.size(); ++i) {
        SCOPED_TRACE(sentences[i]);
        EXPECT_EQ(collector.messages[i].type, JsonNumber(decodes[i], "type"));
        EXPECT_EQ(collector.messages[i].mmsi, JsonNumber(decodes[i], "mmsi"));
    }
}

TEST(CNavMsgAISReceiver, InstrumentLogTwoPartMessagesReassemble)
{
    const std::vector<std::string> lines =
        ReadLines(std::string(QV_SOURCE_DIR) + "/tests/fixtures/nmea/instruments/gofree-merrimac.log");
    std::size_t singles = 0, pairs = 0;
    AisBench bench;
    AisCollector collector(*bench.device);
    for (const std::string& line : lines) {
        // rfind with position 0 is a "starts with" test. A pair is counted by its second half, the
        // sentence that completes the message.
        if (line.rfind("!AIVDM,1,1,", 0) == 0) ++singles;
        if (line.rfind("!AIVDM,2,2,", 0) == 0) ++pairs;
        const std::string sentence = line + "\r\n";
        bench.port.Deliver(reinterpret_cast<const uint8_t*>(sentence.data()), static_cast<int32_t>(sentence.size()),
                           1);
    }
    EXPECT_EQ(pairs, 48U);
    // Equality works both ways: each counted second half must have found its partner, and no
    // fragment may be delivered on its own.
    EXPECT_EQ(collector.messages.size(), singles + pairs);
    for (const AisDelivered& m : collector.messages) {
        EXPECT_GE(m.type, 1U);
        EXPECT_LE(m.type, 27U);
        if (m.type == 5) {
            EXPECT_EQ(m.bitCount, 424);
        }
    }
}

}  // namespace
