/*
 * Checks how text sentences, alarm sentences and AIS messages become entries of one list, ordered
 * from oldest to newest. FeedAlarmList wraps a sentence body in a packet and hands it over with a
 * port name. Multi-part texts are collected by port and talker, and an entry appears once the last
 * part is in. AIS entries skip the sentence path and are added directly. The tests read entries by
 * index and cast them to their concrete type.
 */
#include "QvLibC/Nav/QvNavAlarmList.h"

#include "tests/NavMsg/NMEATestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void FeedAlarmList(CNavAlarmList& list, const char* port, const std::string& body, int64_t time = 0)
{
    // The packet is built without the last two characters of WithChecksum's result.
    CNMEAPacket packet = MakePacket(WithChecksum(body).substr(0, WithChecksum(body).size() - 2));
    // The packet's time stamp is what the entry later reports as its receive time.
    packet.TimeStamp = time;
    list.HandleSentence(CStr(port), packet);
}

// Entries of other types give a null cast and are skipped, so the result holds only the texts, in
// list order.
std::vector<std::string> AlarmTxtTexts(const CNavAlarmList& list)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const auto* txt = dynamic_cast<const CNavTxtAlarm*>(&list.Entry(i));
        if (txt != nullptr) texts.emplace_back(txt->text.View());
    }
    return texts;
}

TEST(CNavAlarmList, TxtAssembly)
{
    struct Row {
        const char* name;
        std::vector<std::string> sentences;     // bodies, all from port "COM1:"
        std::vector<std::string> entries;
    };
    // The fields are total, number, identifier and text. The total must be 1 to 99, and the parts
    // must come as 1, 2 and so on under one identifier. A new part 1 starts over, so A, B, C with
    // numbers 1, 1, 2 gives BC. A gap or a changed identifier drops what was collected.
    const Row rows[] = {
        {"single", {"$GPTXT,01,01,02,ANTENNA OK"}, {"ANTENNA OK"}},
        {"total_1_number_2", {"$GPTXT,01,02,02,X"}, {}},
        {"total_0", {"$GPTXT,00,01,02,X"}, {}},
        {"total_above_99", {"$GPTXT,100,01,02,X"}, {}},
        {"total_negative", {"$GPTXT,-3,01,02,X"}, {}},
        {"two_parts", {"$GPTXT,02,01,07,FIRST ", "$GPTXT,02,02,07,SECOND"}, {"FIRST SECOND"}},
        {"second_alone", {"$GPTXT,02,02,07,SECOND"}, {}},
        {"restart", {"$GPTXT,02,01,07,A", "$GPTXT,02,01,07,B", "$GPTXT,02,02,07,C"}, {"BC"}},
        {"gap_resets", {"$GPTXT,03,01,07,A", "$GPTXT,03,03,07,C"}, {}},
        {"other_identifier_resets", {"$GPTXT,02,01,07,A", "$GPTXT,02,02,08,B"}, {}},
        {"interleaved_talkers",
         {"$GPTXT,02,01,01,G1", "$IITXT,02,01,01,I1", "$GPTXT,02,02,01,G2", "$IITXT,02,02,01,I2"},
         {"G1G2", "I1I2"}},
        {"99_parts_bound", {"$GPTXT,99,01,01,A", "$GPTXT,99,02,01,B"}, {}},
        {"missing_number", {"$GPTXT,01,,01,A"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new list for each row keeps a half-collected text from leaking into the next one.
        CNavAlarmList list;
        for (const std::string& body : row.sentences) FeedAlarmList(list, "COM1:", body);
        EXPECT_EQ(AlarmTxtTexts(list), row.entries);
    }
}

// Both ports send the same talker and identifier, so only the port name keeps the parts apart.
// Source numbers follow the order in which the ports were first seen.
TEST(CNavAlarmList, TxtFromTwoPortsAssembleApart)
{
    CNavAlarmList list;
    FeedAlarmList(list, "COM1:", "$GPTXT,02,01,01,A");
    FeedAlarmList(list, "COM2:", "$GPTXT,02,01,01,X");
    FeedAlarmList(list, "COM1:", "$GPTXT,02,02,01,B");
    FeedAlarmList(list, "COM2:", "$GPTXT,02,02,01,Y");
    EXPECT_EQ(AlarmTxtTexts(list), (std::vector<std::string>{"AB", "XY"}));
    EXPECT_EQ(list.Entry(0).source, 0);
    EXPECT_EQ(list.Entry(1).source, 1);
    EXPECT_EQ(list.Entry(0).talker, "GP");
}

TEST(CNavAlarmList, AlarmSentences)
{
    CNavAlarmList list;
    // Repeats of the same alarm are not merged: each sentence adds an entry with its own receive
    // time.
    for (int i = 0; i < 3; ++i) FeedAlarmList(list, "COM1:", "$IIALR,101530.00,007,A,V,BILGE HIGH", 100 + i);
    FeedAlarmList(list, "COM1:", "$PGRMZ,93,f,3");                     // proprietary: ignored
    FeedAlarmList(list, "COM1:", "$GPRMC,,V,,,,,,,,,");                 // other formatter: ignored
    ASSERT_EQ(list.Count(), 3);
    // A cast to a reference throws if the entry has another type, so a wrong type ends the test
    // here.
    const auto& alr = dynamic_cast<const CNavAlrAlarm&>(list.Entry(2));
    // The condition letter A is stored as 2, and the acknowledge letter V as 1.
    EXPECT_EQ(alr.condition, 2);
    EXPECT_EQ(alr.acknowledgeState, 1);
    EXPECT_EQ(alr.alarmNumber, 7);
    EXPECT_EQ(alr.alarmNumberValid, 1);
    EXPECT_EQ(alr.description, "BILGE HIGH");
    EXPECT_EQ(alr.receiveTime, 102);
    EXPECT_EQ(alr.talker, "II");
    EXPECT_EQ(alr.family, NavAlarmNmea);
}

// Twenty entries more than the list holds: the first twenty are dropped, so index 0 carries time
// 20 and the last index the newest time.
TEST(CNavAlarmList, KeepsTheNewestEntries)
{
    CNavAlarmList list;
    for (int i = 0; i < kNavAlarmMaxEntries + 20; ++i) {
        list.AddAisText(i, CStr("COM1:"), CStr("AI"), 0, 8, 0, "TEXT", i);
    }
    ASSERT_EQ(list.Count(), kNavAlarmMaxEntries);
    EXPECT_EQ(list.Entry(0).receiveTime, 20);
    EXPECT_EQ(list.Entry(kNavAlarmMaxEntries - 1).receiveTime, kNavAlarmMaxEntries + 19);
}

TEST(CNavAlarmList, AisEntries)
{
    CNavAlarmList list;
    list.AddAisPersonsOnBoard(5, CStr("COM3:"), CStr("AI"), 6, 123456789, 42);
    // The numbers after the talker are the safety flag, the message type and the MMSI, and the
    // last one is the sequence number.
    list.AddAisText(6, CStr("COM3:"), CStr("AI"), 1, 12, 987654321, "MAYDAY RELAY", 3);
    ASSERT_EQ(list.Count(), 2);
    const auto& persons = dynamic_cast<const CNavAisPersonsAlarm&>(list.Entry(0));
    EXPECT_EQ(persons.family, NavAlarmAis);
    EXPECT_EQ(persons.aisKind, NavAisPersonsOnBoard);
    EXPECT_EQ(persons.persons, 42);
    EXPECT_EQ(persons.destinationMmsi, 123456789U);
    const auto& text = dynamic_cast<const CNavAisTextAlarm&>(list.Entry(1));
    EXPECT_EQ(text.safety, 1);
    EXPECT_EQ(text.messageType, 12);
    EXPECT_EQ(text.text, "MAYDAY RELAY");
    EXPECT_EQ(text.sequenceNumber, 3);
    // Entries store the port as a number, and SourceName turns it back into the name.
    EXPECT_EQ(list.SourceName(text.source), "COM3:");
}

} // namespace
