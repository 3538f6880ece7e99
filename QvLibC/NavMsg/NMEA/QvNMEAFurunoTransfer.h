// QvNMEAFurunoTransfer.h: the transfer of Furuno units (device brand 2):
// the standard RTE sentence and the proprietary "$PFEC" messages "wpl"
// (a waypoint), "rtc" (names and closes a route) and "xfr" (end of the
// transfer). Models 1 and 2; model 0 declares no waypoints or routes.
//
// The connect sends nothing and fills the capabilities of the model. An
// upload sends every sentence without checksum, one every 250 ms, with no
// answer from the unit. A download takes waypoints, routes and their route
// commands in the unit's order and ends with success at "xfr"; anything
// unexpected after the first waypoint ends it with ErrNavInvalidData, and a
// unit that falls silent after its first waypoint ends it with ErrTimeout
// after 5 s. Every ending but success takes back what the download
// received (QvNMEATransfer.h).
//
// User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEATransfer.h"

#include <cstdint>

class CNMEAFurunoMessage;

class CNMEAFurunoTransfer : public CNMEATransfer {
public:
    explicit CNMEAFurunoTransfer(CNavMsgDevice* device);

    void ConnectToDevice(bool& done) override;

    // ---- upload
    // Progress total: waypoints, per route its RTE sentences (8 names each)
    // and its route command, and the end message. Throws before anything is
    // sent when routes are to go to a model other than 1 and 2.
    void InitUploadProgress() override;
    // Upload: the next item (or the finish after the end message). Download:
    // the unit fell silent (not handled: ErrTimeout).
    void HandleTimeout(bool& handled) override;
    void SendNextWaypoint() override;
    void SendNextRouteItem() override;
    void EndUpload() override;

    // ---- download
    void StartDownload() override;
    bool HandlePacket(const CNMEAPacket& packet) override;

    // The highest route number of the model (50 model 1, 200 model 2, 0 else).
    int32_t HighestRoute() const;

    // 0 idle; download: 1 waiting for the first waypoint, 2 taking waypoints
    // and routes, 3 inside a route, 4 route sentences complete (waiting for
    // the route command), 5 waiting for the next route or the end; upload:
    // 6 a waypoint, 7 a route sentence, 8 a route command, 9 the end sent.
    int32_t SubState = 0;

private:
    void SendMessage(const CNMEAFurunoMessage& message, int32_t subState, int32_t periodMs);
    void SendRTE();
    void SendRTC();
    int32_t RouteNumberWidth(const char* who) const;
    int32_t CurrentRouteNumber() const;
    // The download's table: the next sub-state, or a result to finish with.
    void Download(const CNMEAPacket& packet);
    bool ReceiveWaypointMessage(const CNMEAFurunoMessage& message, bool& cancelled);
    bool ReceiveRTE(const CNMEAPacket& packet, bool& complete, bool& cancelled);
    bool ReceiveRTC(const CNMEAFurunoMessage& message, bool& cancelled);
    void AfterRTE(const CNMEAPacket& packet);
};

// Makes CNMEAProtocol create CNMEAFurunoTransfer for brand 2.
void RegisterNMEAFurunoTransfer();
