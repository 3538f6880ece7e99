// QvNavAlarmList.h: the alarms and text messages the instruments send: NMEA
// 0183 ALR and TXT (texts spread over several sentences joined) and the AIS
// texts and persons-on-board reports that the AIS target list passes on.
//
// Entries are kept in arrival order, the newest kNavAlarmMaxEntries of them:
// a talkative instrument cannot grow the list without bound. Each entry
// records its port as a source identifier that stays fixed for the list's
// life (the order in which port names were first seen).
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Nav/QvNavAlarm.h"
#include "QvLibC/Nav/QvNavTxtAssembly.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CNavMsgProtocol;
class CNMEAPacket;

constexpr int32_t kNavAlarmMaxEntries = 500;
// TXT messages have a two-digit sentence count.
constexpr int32_t kNavTxtMaxSentences = 99;

// The packed talker of a packet ("GP" = 0x5047, first letter in the low byte) as text.
CStr MakeTalkerString(uint32_t talker);

class CNavAlarmList : public CObject {
public:
    CNavAlarmList() = default;
    CNavAlarmList(const CNavAlarmList&) = delete;
    CNavAlarmList& operator=(const CNavAlarmList&) = delete;

    // The monitor callback of the NMEA 0183 protocols: the port name is that
    // of the port of the protocol's host.
    void OnNMEASentence(CNavMsgProtocol* protocol, const CNMEAPacket* packet);
    // The same with the port name given.
    void HandleSentence(const CStr& portName, const CNMEAPacket& packet);

    void AddAisPersonsOnBoard(int64_t receiveTime, const CStr& portName, const CStr& talker, int32_t messageType,
                              uint32_t destinationMmsi, int32_t persons);
    void AddAisText(int64_t receiveTime, const CStr& portName, const CStr& talker, int32_t safety,
                    int32_t messageType, uint32_t destinationMmsi, const char* text, int32_t sequenceNumber);

    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    const CNavAlarm& Entry(int32_t index) const { return *m_entries[static_cast<std::size_t>(index)]; }
    // Identifier of a port name (added when new).
    int32_t SourceOf(const CStr& portName);
    const CStr& SourceName(int32_t source) const { return m_sources[static_cast<std::size_t>(source)]; }

private:
    void HandleAlr(int32_t source, const CNMEAPacket& packet);
    void HandleTxt(int32_t source, const CNMEAPacket& packet);
    CNavTxtAssembly& AssemblyOf(int32_t source, const CStr& talker);
    void Append(std::unique_ptr<CNavAlarm> entry, int32_t source, const CStr& talker, int64_t receiveTime);

    std::deque<std::unique_ptr<CNavAlarm>> m_entries;
    std::vector<CStr> m_sources;                                // by identifier
    std::vector<std::unique_ptr<CNavTxtAssembly>> m_assemblies;
};
