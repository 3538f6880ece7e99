// QvAisTargetList.h: the own ship's AIS targets, sorted by MMSI.
//
// HandleMessage decodes every message an AIS receiver delivers and applies
// it to the target of its MMSI (created on its first message); texts and
// persons-on-board reports go to the alarm list. Update, once a second from
// the scheduler's device channel, ages and removes targets, lets each
// compute distance, bearing, CPA, TCPA and danger, and sounds the alarm.
//
// Lookups are binary searches over the sorted targets (O(log n)); a new
// target is inserted at its sorted place, so a burst of new MMSIs costs one
// move of the pointer array per target and nothing per message afterwards.
// Times are performance counter ticks; ages and limits are seconds.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/Nav/QvAisTarget.h"
#include "QvLibC/Nav/QvNavSchedulerChannel.h"
#include "QvLibC/NavMsg/QvAisBitBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CAisAtoN;
class CAisBaseStation;
class CAisSarAircraft;
class CAisShip;
class CNavAlarmList;

// Flag bits of CAisTargetList::flags.
enum : uint32_t {
    AisPredictPositions = 0x1,
    AisPredictWithinAgeLimit = 0x2,
    AisEstimateRateOfTurn = 0x4,
    AisAlarmSoundOn = 0x8,
};

// Where and when a message was received: the time stamp of its last
// sentence, the name of the port of the receiving device's host and the
// sentence's talker ("AI").
struct CAisMessageSource {
    int64_t time = 0;
    CStr portName;
    CStr talker;
};

// The AIS alarm sound: a .wav image played asynchronously from memory.
struct CAisAlarmSound {
    std::vector<uint8_t> wave;
    bool enabled = true;
    std::function<void(const std::vector<uint8_t>& wave)> play;   // the platform's sound call
};

int32_t CompareTargetsByMmsi(const CAisTarget& a, const CAisTarget& b);

class CAisTargetList : public CObject {
public:
    // ticksPerSecond 0: the performance counter's frequency (CHighResolutionClock).
    explicit CAisTargetList(int64_t ticksPerSecond = 0);
    ~CAisTargetList() override;
    CAisTargetList(const CAisTargetList&) = delete;
    CAisTargetList& operator=(const CAisTargetList&) = delete;

    // Error 0, or ErrConversion (5) for a message that is too short (fewer
    // than 38 bits, or below its type's minimum), longer than 1008 bits, or
    // a type 24 part 2 or 3. Other types are ignored with error 0.
    void HandleMessage(const CAisMessageSource& source, const CAisBitBuffer& buffer, int32_t& error);

    void Update(const CNavSchedulerChannel& channel, float lookAheadS, const CGeoPos& ownPosition, bool ownValid,
                const CCoordinateSystem& ownFrame, const CPoint2F& ownGroundVelocity);

    // Index of the target, or -1 (target then null).
    int32_t FindByMmsi(uint32_t mmsi, CAisTarget*& target) const;
    // Null when the list is full (maximumTargets above 0 and reached) or the
    // MMSI is already held.
    CAisShip* CreateShip(uint32_t mmsi);
    CAisBaseStation* CreateBaseStation(uint32_t mmsi);
    CAisAtoN* CreateAtoN(uint32_t mmsi);
    CAisSarAircraft* CreateSarAircraft(uint32_t mmsi);

    int32_t Count() const { return static_cast<int32_t>(m_targets.size()); }
    CAisTarget& Target(int32_t index) const { return *m_targets[static_cast<std::size_t>(index)]; }
    double SecondsPerTick() const { return m_secondsPerTick; }
    int64_t TicksPerSecond() const { return m_ticksPerSecond; }

    // State and settings; the program keeps the defaults.
    uint8_t anyDangerous = 0;
    uint8_t acknowledged = 0;
    float soundCountdown = 0.0f;         // seconds
    float cpaLimit = 250.0f;             // metres
    int32_t maximumTargets = 0;          // 0: no limit
    int32_t predictionAgeLimit = 0;      // seconds
    uint8_t dangerSwitchOff = 0;
    uint32_t flags = 0;
    CGeoPos ownPosition;
    uint8_t ownPositionValid = 0;
    CAisAlarmSound* alarmSound = nullptr;    // borrowed
    float tcpaLimit = 600.0f;            // seconds
    uint32_t staleAge = 360;             // seconds
    uint32_t removalAge = 1440;          // seconds after stale
    CNavAlarmList* alarmList = nullptr;      // borrowed; null: texts are not collected

private:
    // The target of the MMSI when it has this kind; a new one when absent
    // (null when the list is full); null when the MMSI is held by another
    // kind, so that no message is applied to a target of another kind.
    template <typename Target>
    Target* FindOrCreate(uint32_t mmsi, int32_t kind, bool& created);
    template <typename Target>
    Target* Create(uint32_t mmsi, int32_t kind);
    std::size_t LowerBound(uint32_t mmsi) const;

    // Message handling by type (QvAisTargetList.cpp): one row per type.
    struct Message;
    struct MessageRow;
    // Decodes a report with Decode and applies it to the target of its MMSI
    // and Kind with Apply; a report that Locates the target returns it when
    // it needs its distance at once (new, or without a position until now).
    template <typename Target, int32_t Kind, auto Decode, auto Apply, bool Locates>
    CAisTarget* ApplyReport(const Message& message, int32_t& error);
    CAisTarget* HandleStaticData(const Message& message, int32_t& error);      // type 24, parts A and B
    // Types 6 and 8: the binary payload, with its destination when addressed.
    template <auto Decode>
    CAisTarget* HandleBinaryMessage(const Message& message, int32_t& error);
    CAisTarget* HandleAddressedSafety(const Message& message, int32_t& error);
    void HandleBinary(const CAisMessageSource& source, uint32_t type, uint32_t destination, int32_t dac, int32_t fi,
                      const uint8_t* data, int32_t dataBytes, int32_t dataBits, int32_t& error);
    void SoundAlarm(const CNavSchedulerChannel& channel, bool becameDangerous);

    std::vector<std::unique_ptr<CAisTarget>> m_targets;     // ascending MMSI, no duplicates
    int64_t m_ticksPerSecond = 1;
    double m_secondsPerTick = 1.0;
};
