// QvNavMsgWindSensor.h: the wind sensor (device kind 7).
//
// Takes the apparent wind from MWV (reference "R") and VWR and keeps it as a
// vector relative to the bow: speed in metres per second and the direction
// toward which the air moves (the angle the wind comes from plus pi), radians
// clockwise from the bow, wrapped into [-pi, pi]. User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgDataAge.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgSourceArbitration.h"
#include "QvLibC/NavMsg/QvNavMsgWind.h"

#include <cstdint>

constexpr uint32_t kWindChangeWind = 0x1;           // change bit 1

// Source ids of the wind tracker.
constexpr int32_t kWindSourceMWV = 0x800;
constexpr int32_t kWindSourceVWR = 0x20000;

class CNavMsgWindSensor : public CNavMsgDevice {
public:
    explicit CNavMsgWindSensor(CNavMsgDeviceManager* manager);

    void OnDisconnected(int32_t error) override;
    void HandlePacket(const CNMEAPacket& packet) override;
    bool IsProtocolSupported(int32_t protocolId) override { return protocolId == kNavMsgProtocolNMEA0183; }

    // Arbitration (factor 0.75), then SetWind. Throws CException for a
    // source that is neither MWV nor VWR.
    void HandleWind(int32_t source, int64_t stamp, const CNavMsgWind& wind);
    // The setter rule with change bit 1; a valid speed is multiplied by the
    // speed factor, the direction wrapped.
    void SetWind(const CNavMsgWind& wind, bool valid, int64_t stamp);

    const CNavMsgWind& Wind() const { return m_wind; }
    bool WindValid() const { return m_windValid; }
    int64_t WindTimeStamp() const { return m_windTimeStamp; }

    uint32_t ChangeBits = 0;
    float SpeedFactor = 1.0F;                     // calibration of the anemometer

private:
    void HandleMWV(const CNMEAPacket& packet);
    void HandleVWR(const CNMEAPacket& packet);

    static constexpr float kWindTimeoutSeconds = 10.0F;

    int64_t m_windTimeStamp = 0;
    CNavMsgWind m_wind;
    bool m_windValid = false;
    CNavMsgDataAge m_windTracker{kWindTimeoutSeconds};
};
