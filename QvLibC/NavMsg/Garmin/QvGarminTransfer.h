// QvGarminTransfer.h: the transfer of a Garmin unit over CGarminProtocol: a
// timed state machine for the connect handshake (product request, product
// data, protocol array), the download of proximity waypoints, waypoints,
// routes and the track log, and the upload of waypoints, proximity
// waypoints and routes.
//
// On a serial link every packet the unit sends is acknowledged (ACK), one
// with a wrong checksum is refused (NAK), and every packet sent waits for
// the unit's ACK; an answer that does not come within the timer period (2 s;
// 1 s for the optional protocol array) ends the transfer with ErrTimeout.
// A USB-style port starts a session first and has no ACK or NAK; its timer
// paces an upload (1 ms). An upload of routes to a unit without a route
// protocol (A200 or A201) ends with ErrNavProtocolUnsupported when the
// routes' turn comes.
//
// States:
//   0 idle (null packet or abort sent)     1 USB session requested
//   2 product request sent                  3 product data received
//   4, 5 waypoints requested / arriving     6, 7 proximity waypoints
//   8 routes requested; 9 route count received, 10 header or waypoint
//     received, 11 waypoint received under A201 (a link follows)
//   12 track log requested; 13 count received under A301/A302, 14 header
//     or point received
//   16..18 sending waypoints (records, waypoint, complete sent)
//   19..21 sending proximity waypoints
//   22..26 sending routes (records, header, waypoint, link, complete)
//
// User-interface thread only.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

#include <cstdint>
#include <memory>

class CGarminPacket;
class CGarminProtocol;

class CGarminTransfer : public CNavMsgTransfer {
public:
    CGarminTransfer(CNavMsgDevice* device, CGarminProtocol* protocol);
    ~CGarminTransfer() override;

    // ---- the transfer base's hooks
    void ConnectToDevice(bool& done) override;     // done = false: goes on with the answers
    void AbortTransfer() override;                  // the abort command; ends at the next timer message
    void StartDownload() override;
    void InitUploadProgress() override;
    void HandleTimeout(bool& handled) override;
    void SendNextProximityWaypoint() override;
    void SendNextRouteItem() override;
    void SendNextWaypoint() override;
    void EndUpload() override;

    // A received packet; false stops it here (not passed to other transfers
    // or the position data). The transfer may have finished on return.
    using CNavMsgTransfer::HandlePacket;
    bool HandlePacket(const CGarminPacket& packet);

    int32_t State() const { return m_state; }
    uint32_t UnitId() const { return m_unitId; }
    bool AwaitingAck() const { return m_awaitingAck; }
    bool AbortSent() const { return m_aborted; }

private:
    enum class Category : int32_t { Proximity, Waypoints, Routes, Tracks, None };

    // ---- sending
    void SendPacketAwaiting(const CGarminPacket& packet, int32_t state, int32_t periodMs);
    // An upload packet: sent, counted and reported; false when a cancel
    // ended the transfer.
    bool SendUploadPacket(const CGarminPacket& packet, int32_t state);
    void SendNullPacket();
    void SendProductRequest();
    void StartSession();
    void SendAbort();
    void SendAck(uint8_t id);
    void SendNak(uint8_t id);
    void AcknowledgeOnce(uint8_t id);

    // ---- the connect
    void OnSessionStarted(const CGarminPacket& packet);
    void OnProductData(const CGarminPacket& packet);
    void OnProtocolArray(const CGarminPacket& packet);
    void OnAck(const CGarminPacket& packet);
    void DispatchApplicationPacket(const CGarminPacket& packet);

    // ---- receiving
    void Request(Category category);
    Category FirstWanted(Category after) const;
    void OnRecords(const CGarminPacket& packet);
    void OnWaypoint(const CGarminPacket& packet);
    void OnRouteHeader(const CGarminPacket& packet);
    void OnRouteLink();
    void OnTrackHeader(const CGarminPacket& packet);
    void OnTrackPoint(const CGarminPacket& packet);
    void OnTransferComplete(const CGarminPacket& packet);
    // Timer restarted, one more item, progress reported.
    void CountReceivedItem();
    CStr SourceName() const;

    // ---- sending to the unit
    struct WaypointUpload;
    // One step of a waypoint category (waypoints or proximity waypoints):
    // the count of records, then one record a step, then the completion
    // command, which ends the category's phase.
    void SendNextWaypointOf(const WaypointUpload& upload);
    void SendRouteRecords();

    uint8_t m_awaitedId = 0;
    CGarminProtocol* m_protocol = nullptr;
    int32_t m_state = 0;
    int32_t m_portClass = 0;
    bool m_sessionStarted = false;
    uint32_t m_unitId = 0;
    bool m_awaitingAck = false;
    bool m_aborted = false;                        // the abort command was sent by a cancel
    bool m_acknowledged = false;                   // the packet in hand was acknowledged
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
