// QvNavMsgSounder.h: the echo sounder (device kind 6).
//
// Takes the depth from DBK, DBS, DBT and DPT and keeps it as the under-keel
// clearance in metres, using two mounting offsets (metres, positive down):
// the transducer below the surface and the keel below the transducer.
// DBS and DPT are preferred to DBK and DBT. User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgDataAge.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgSourceArbitration.h"

#include <cstdint>

constexpr uint32_t kSounderChangeClearance = 0x1;   // change bit 1

// Source ids of the clearance tracker.
constexpr int32_t kSounderSourceDBK = 0x1;
constexpr int32_t kSounderSourceDBT = 0x2;
constexpr int32_t kSounderSourceDBS = 0x4;
constexpr int32_t kSounderSourceDPT = 0x8;

class CNavMsgSounder : public CNavMsgDevice {
public:
    explicit CNavMsgSounder(CNavMsgDeviceManager* manager);

    void OnDisconnected(int32_t error) override;
    void HandlePacket(const CNMEAPacket& packet) override;
    bool IsProtocolSupported(int32_t protocolId) override { return protocolId == kNavMsgProtocolNMEA0183; }

    // Arbitration of the depth sources, then SetClearance. Throws CException
    // for a source that is none of the four.
    void HandleUKC(int32_t source, int64_t stamp, float clearance);
    // The setter rule with change bit 1; metres.
    void SetClearance(float clearance, bool valid, int64_t stamp);

    float Clearance() const { return m_clearance; }
    bool ClearanceValid() const { return m_clearanceValid; }
    int64_t ClearanceTimeStamp() const { return m_clearanceTimeStamp; }
    const CNavMsgDataAge& ClearanceTracker() const { return m_clearanceTracker; }

    uint32_t ChangeBits = 0;
    float KeelDepthBelowTransducer = 0.0F;        // metres
    float TransducerDepth = 0.0F;                 // metres below the surface

private:
    void HandleDepthBelowKeel(const CNMEAPacket& packet);
    void HandleDepthBelowTransducer(const CNMEAPacket& packet);
    void HandleDepthBelowSurface(const CNMEAPacket& packet);
    void HandleDPT(const CNMEAPacket& packet);

    static constexpr float kClearanceTimeoutSeconds = 20.0F;

    int64_t m_clearanceTimeStamp = 0;
    float m_clearance = kNavMsgNoValue;
    bool m_clearanceValid = false;
    CNavMsgDataAge m_clearanceTracker{kClearanceTimeoutSeconds};
};
