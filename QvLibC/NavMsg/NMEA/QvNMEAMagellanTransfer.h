// QvNMEAMagellanTransfer.h: the transfer of Magellan units (device brand
// 4), over the proprietary "$PMGN" messages only: commands "CMD", checksum
// acknowledgements "CSM", the version answer "VER", waypoints "WPL" and
// routes "RTE".
//
// Handshake: most messages sent wait for a "CSM" that echoes their checksum,
// and the transfer acknowledges the unit's waypoints and routes the same way.
// Every wait ends after 5 s with ErrTimeout; nothing is sent again. The
// connect asks for the version and takes the capabilities from the product
// id of the answer. A download keeps what it received only when the unit
// acknowledged "HANDOFF" at its end (QvNMEATransfer.h).
//
// Sub-states (the last step): 1 "END" sent, 2 "HANDOFF", 3 "HANDON", 4
// "NMEAOFF", 5 "NMEAON", 6 "ROUTE", 7 a route message, 8 "VERSION", 9
// "WAYPOINT", 10 a waypoint message, 11 receiving waypoints, 13 receiving
// routes.
//
// User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEATransfer.h"

#include <cstdint>

class CNMEAMagellanMessage;

class CNMEAMagellanTransfer : public CNMEATransfer {
public:
    explicit CNMEAMagellanTransfer(CNavMsgDevice* device);

    // "HANDOFF", then "VERSION"; done when the version answer comes.
    void ConnectToDevice(bool& done) override;
    void StartDownload() override;
    // "NMEAOFF", "HANDON"; ready.
    void PrepareDevice(bool& done) override;
    void InitUploadProgress() override;
    void SendNextWaypoint() override;
    void SendNextRouteItem() override;
    void EndUpload() override;
    bool HandlePacket(const CNMEAPacket& packet) override;

    // The checksum of the last sentence sent, which the "CSM" must echo.
    uint8_t AwaitedChecksum = 0;
    int32_t SubState = 0;
    bool AwaitingAcknowledgement = false;

private:
    // Sends a message; cancelled: the transfer no longer exists.
    bool Send(const CNMEAMagellanMessage& message, int32_t subState, bool awaits, int32_t periodMs);
    bool SendCommand(const char* word, int32_t subState, bool awaits);
    bool Acknowledge(const CNMEAPacket& packet);
    bool IsAcknowledgement(const CNMEAMagellanMessage& message) const;
    bool TakeVersion(const CNMEAMagellanMessage& message);
    bool HandleConnectPacket(const CNMEAMagellanMessage& message);
    bool HandleDownloadPacket(const CNMEAPacket& packet, const CNMEAMagellanMessage& message);
    bool HandleUploadPacket(const CNMEAPacket& packet, const CNMEAMagellanMessage& message);
    bool ReceiveWaypointMessage(const CNMEAMagellanMessage& message, bool& cancelled);
    bool ReceiveRouteMessage(const CNMEAMagellanMessage& message, bool& cancelled);
    [[noreturn]] void ThrowInvalidState() const;
};

// Makes CNMEAProtocol create CNMEAMagellanTransfer for brand 4.
void RegisterNMEAMagellanTransfer();
