// QvNavAlarm.h: the entries of the alarm and message list (CNavAlarmList):
// NMEA 0183 alarms (ALR) and texts (TXT), AIS texts and persons on board.
//
// Receive times are performance counter ticks of the received sentence.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

class CNavAlarmList;

enum NavAlarmFamily : int32_t { NavAlarmAis = 0, NavAlarmNmea = 1 };
enum NavAisAlarmKind : int32_t { NavAisPersonsOnBoard = 0, NavAisText = 1 };

class CNavAlarm : public CObject {
public:
    CNavAlarmList* list = nullptr;
    int32_t source = 0;          // identifier of the port name in the list's sources
    CStr talker;                 // two letters
    int64_t receiveTime = 0;
    int32_t family = NavAlarmNmea;
};

class CNavAisAlarm : public CNavAlarm {
public:
    uint8_t isNew = 1;           // set when made; nothing reads it
    int32_t aisKind = NavAisText;
    uint32_t destinationMmsi = 0;    // 0: broadcast
    int32_t messageType = 0;     // 6, 8 or 12
    int32_t safety = 0;          // 1 for a message 12
};

class CNavAisPersonsAlarm : public CNavAisAlarm {
public:
    int32_t persons = 0;
};

class CNavAisTextAlarm : public CNavAisAlarm {
public:
    CStr text;
    int32_t sequenceNumber = 0;
};

class CNavAlrAlarm : public CNavAlarm {
public:
    int32_t acknowledgeState = 0;    // 0 not given, 1 unacknowledged "V", 2 acknowledged "A"
    int32_t alarmNumber = 0;
    uint8_t alarmNumberValid = 0;
    DateTime time = 0;               // of the condition change
    uint8_t timeValid = 0;
    int32_t condition = 0;           // 0 not given, 1 not exceeded "V", 2 threshold exceeded "A"
    CStr description;
};

class CNavTxtAlarm : public CNavAlarm {
public:
    int32_t identifier = 0;
    uint8_t identifierValid = 0;
    CStr text;
};
