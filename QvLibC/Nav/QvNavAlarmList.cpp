/*
 * Collects alarms and messages from several sources into one bounded list, oldest first. NMEA
 * sentences enter through OnNMEASentence, which finds the port name, and HandleSentence, which
 * passes ALR and TXT on to their handlers; AIS entries come in through the two Add methods. All
 * these paths end in Append, which fills the common fields and enforces the limit. SourceOf turns
 * port names into small identifiers, and these, with the talker, also keep apart the TXT messages
 * still being assembled.
 */
#include "QvNavAlarmList.h"

#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAParsers.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

#include <cstring>

namespace {

constexpr uint32_t kAlarmAlr = NMEAFormatterId("ALR");
constexpr uint32_t kAlarmTxt = NMEAFormatterId("TXT");

// "A" 2, "V" 1, anything else 0 (acknowledge state and condition alike).
int32_t AlarmLetterState(char letter, uint8_t valid)
{
    if (!valid) return 0;
    return letter == 'A' ? 2 : letter == 'V' ? 1 : 0;
}

CStr AlarmFieldText(const char* text, std::size_t capacity)
{
    // The length is bounded by the array size, so a text that fills its array without a
    // terminating zero is not read past the end.
    return CStr(text, static_cast<int32_t>(strnlen(text, capacity)));
}

} // namespace

CStr MakeTalkerString(uint32_t talker)
{
    // The talker is packed with its first letter in the lowest byte: 0x5047 gives 0x47 'G', then
    // 0x50 'P', and the zero bytes after them end the string. The fifth element ends it when all
    // four bytes are used.
    char letters[5] = {static_cast<char>(talker & 0xFF), static_cast<char>((talker >> 8) & 0xFF),
                       static_cast<char>((talker >> 16) & 0xFF), static_cast<char>((talker >> 24) & 0xFF), 0};
    return CStr(letters);
}

void CNavAlarmList::OnNMEASentence(CNavMsgProtocol* protocol, const CNMEAPacket* packet)
{
    if (packet == nullptr) return;
    CStr portName;
    // Any link from protocol to port may be absent; the sentence is then still handled, under the
    // empty port name as its source.
    if (protocol != nullptr && protocol->Host() != nullptr && protocol->Host()->Port() != nullptr) {
        portName = protocol->Host()->Port()->Name();
    }
    HandleSentence(portName, *packet);
}

void CNavAlarmList::HandleSentence(const CStr& portName, const CNMEAPacket& packet)
{
    if (packet.Flags != 0) return;       // proprietary or query sentence
    // SourceOf is called only for the two handled formatters, so other sentences add no port to
    // the sources.
    if (packet.Formatter == kAlarmAlr) HandleAlr(SourceOf(portName), packet);
    else if (packet.Formatter == kAlarmTxt) HandleTxt(SourceOf(portName), packet);
}

int32_t CNavAlarmList::SourceOf(const CStr& portName)
{
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        if (m_sources[i] == portName) return static_cast<int32_t>(i);
    }
    // New names go to the end, so identifiers already stored in entries keep their meaning.
    m_sources.push_back(portName);
    return static_cast<int32_t>(m_sources.size() - 1);
}

void CNavAlarmList::Append(std::unique_ptr<CNavAlarm> entry, int32_t source, const CStr& talker, int64_t receiveTime)
{
    entry->list = this;
    entry->source = source;
    entry->talker = talker;
    entry->receiveTime = receiveTime;
    // The new entry goes in before the limit is applied, so a full list loses its oldest entry
    // from the front.
    m_entries.push_back(std::move(entry));
    while (m_entries.size() > static_cast<std::size_t>(kNavAlarmMaxEntries)) m_entries.pop_front();
}

void CNavAlarmList::HandleAlr(int32_t source, const CNMEAPacket& packet)
{
    NMEAALRData r;
    NMEAParseALR(packet, r);
    auto entry = std::make_unique<CNavAlrAlarm>();
    entry->family = NavAlarmNmea;
    // A field that was not given becomes 0, the same as an unknown letter.
    entry->acknowledgeState = AlarmLetterState(r.acknowledged, r.acknowledgedValid);
    entry->condition = AlarmLetterState(r.condition, r.conditionValid);
    entry->alarmNumber = r.number;
    entry->alarmNumberValid = r.numberValid;
    entry->time = r.time;
    entry->timeValid = r.timeValid;
    entry->description = AlarmFieldText(r.text, sizeof r.text);
    Append(std::move(entry), source, MakeTalkerString(packet.Talker), packet.TimeStamp);
}

CNavTxtAssembly& CNavAlarmList::AssemblyOf(int32_t source, const CStr& talker)
{
    // Searched from the newest assembly back; one is made when this source and talker have none,
    // so the caller gets a usable reference in both cases.
    for (auto it = m_assemblies.rbegin(); it != m_assemblies.rend(); ++it) {
        if ((*it)->source == source && (*it)->talker == talker) return **it;
    }
    auto assembly = std::make_unique<CNavTxtAssembly>();
    assembly->source = source;
    assembly->talker = talker;
    m_assemblies.push_back(std::move(assembly));
    return *m_assemblies.back();
}

void CNavAlarmList::HandleTxt(int32_t source, const CNMEAPacket& packet)
{
    NMEATXTData r;
    NMEAParseTXT(packet, r);
    // Without both total and number the sentence cannot be placed in a message, so it is dropped
    // without an entry.
    if (!r.totalValid || !r.numberValid) return;
    // Totals and numbers have two digits; anything else is not a TXT message.
    if (r.total < 1 || r.total > kNavTxtMaxSentences || r.number < 1) return;
    const CStr talker = MakeTalkerString(packet.Talker);
    CStr text;
    // A single-sentence message skips the assembly and leaves any unfinished one for the same
    // talker untouched.
    if (r.total == 1) {
        if (r.number != 1) return;
        text = AlarmFieldText(r.text, sizeof r.text);
    } else {
        CNavTxtAssembly& assembly = AssemblyOf(source, talker);
        // A refused sentence or a message with parts outstanding makes no entry yet. The entry
        // below takes its identifier and receive time from the sentence that completed the text.
        if (!assembly.Add(r) || !assembly.IsComplete()) return;
        text = assembly.text;
    }
    auto entry = std::make_unique<CNavTxtAlarm>();
    entry->family = NavAlarmNmea;
    entry->identifier = r.identifier;
    entry->identifierValid = r.identifierValid;
    entry->text = text;
    Append(std::move(entry), source, talker, packet.TimeStamp);
}

void CNavAlarmList::AddAisPersonsOnBoard(int64_t receiveTime, const CStr& portName, const CStr& talker,
                                         int32_t messageType, uint32_t destinationMmsi, int32_t persons)
{
    auto entry = std::make_unique<CNavAisPersonsAlarm>();
    // The family has to be set here, because a new entry starts as NavAlarmNmea.
    entry->family = NavAlarmAis;
    entry->aisKind = NavAisPersonsOnBoard;
    entry->messageType = messageType;
    entry->destinationMmsi = destinationMmsi;
    entry->safety = 0;
    entry->persons = persons;
    Append(std::move(entry), SourceOf(portName), talker, receiveTime);
}

void CNavAlarmList::AddAisText(int64_t receiveTime, const CStr& portName, const CStr& talker, int32_t safety,
                               int32_t messageType, uint32_t destinationMmsi, const char* text, int32_t sequenceNumber)
{
    auto entry = std::make_unique<CNavAisTextAlarm>();
    entry->family = NavAlarmAis;
    entry->aisKind = NavAisText;
    entry->messageType = messageType;
    entry->destinationMmsi = destinationMmsi;
    // Taken from the caller as given, not derived from messageType, so the two must be passed in
    // agreement.
    entry->safety = safety;
    entry->text = text;
    entry->sequenceNumber = sequenceNumber;
    Append(std::move(entry), SourceOf(portName), talker, receiveTime);
}
