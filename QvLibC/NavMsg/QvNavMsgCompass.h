// QvNavMsgCompass.h: the heading sensor (device kind 2).
//
// Turns HDG, HDM and HDT into one true heading of the own ship: radians
// clockwise from true north, wrapped into [-pi, pi]. Magnetic headings are
// corrected by the deviation (the sentence's, or the device's own table when
// switched on) and the variation (the sentence's or the own one), both east
// positive. The three sentences compete through the source arbitration.
// User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgDataAge.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgSourceArbitration.h"

#include <array>
#include <cstdint>

constexpr uint32_t kCompassChangeHeading = 0x1;     // change bit 1

// Source ids of the heading tracker.
constexpr int32_t kCompassSourceHDG = 0x100;
constexpr int32_t kCompassSourceHDM = 0x200;
constexpr int32_t kCompassSourceHDT = 0x400;

class CNavMsgCompass : public CNavMsgDevice {
public:
    explicit CNavMsgCompass(CNavMsgDeviceManager* manager);

    void OnDisconnected(int32_t error) override;
    void HandlePacket(const CNMEAPacket& packet) override;
    bool IsProtocolSupported(int32_t protocolId) override { return protocolId == kNavMsgProtocolNMEA0183; }

    // Linear interpolation in the 16-entry table (entry i at i x 22.5
    // degrees, wrapping from 337.5 back to 0); heading in radians.
    float GetDeviation(float heading) const;
    // The setter rule: a change of validity or of the wrapped value sets
    // change bit 1; an invalid heading holds -9999.0.
    void SetHeading(float heading, bool valid, int64_t stamp);

    // The magnetic variation the heading was corrected by (radians, east
    // positive): the own one while it is switched on, else the last HDG
    // sentence's; false when there is none.
    bool GetVariation(float& variation) const;

    float Heading() const { return m_heading; }
    bool HeadingValid() const { return m_headingValid; }
    int64_t HeadingTimeStamp() const { return m_headingTimeStamp; }
    const CNavMsgDataAge& HeadingTracker() const { return m_headingTracker; }

    uint32_t ChangeBits = 0;
    std::array<float, 16> DeviationTable{};       // radians, east positive
    bool UseDeviationTable = false;
    bool UseOwnVariation = false;
    float OwnVariation = 0.0F;                    // radians, east positive

private:
    void HandleHDG(const CNMEAPacket& packet);
    void HandleHDM(const CNMEAPacket& packet);
    void HandleHDT(const CNMEAPacket& packet);
    void Take(int32_t source, float heading, int64_t stamp);

    static constexpr float kHeadingTimeoutSeconds = 10.0F;

    int64_t m_headingTimeStamp = 0;
    float m_sentenceVariation = 0.0F;             // radians, east positive
    bool m_sentenceVariationValid = false;
    float m_heading = kNavMsgNoValue;
    bool m_headingValid = false;
    CNavMsgDataAge m_headingTracker{kHeadingTimeoutSeconds};
};
