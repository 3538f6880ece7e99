// QvNavMsgSpeedLog.h: the speed log (device kind 4): the speed through the
// water from VHW, in metres per second. User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgDataAge.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgSourceArbitration.h"

#include <cstdint>

constexpr uint32_t kSpeedLogChangeSpeed = 0x1;      // change bit 1
constexpr int32_t kSpeedLogSourceVHW = 0x8000;

class CNavMsgSpeedLog : public CNavMsgDevice {
public:
    explicit CNavMsgSpeedLog(CNavMsgDeviceManager* manager);

    void OnDisconnected(int32_t error) override;
    void HandlePacket(const CNMEAPacket& packet) override;
    bool IsProtocolSupported(int32_t protocolId) override { return protocolId == kNavMsgProtocolNMEA0183; }

    // The setter rule with change bit 1; metres per second.
    void SetSpeed(float speed, bool valid, int64_t stamp);

    float SpeedThroughWater() const { return m_speed; }
    bool SpeedValid() const { return m_speedValid; }
    int64_t SpeedTimeStamp() const { return m_speedTimeStamp; }

    uint32_t ChangeBits = 0;

private:
    static constexpr float kSpeedTimeoutSeconds = 20.0F;

    int64_t m_speedTimeStamp = 0;
    float m_speed = kNavMsgNoValue;
    bool m_speedValid = false;
    CNavMsgDataAge m_speedTracker{kSpeedTimeoutSeconds};
};
