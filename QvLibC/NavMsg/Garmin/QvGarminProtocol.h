// QvGarminProtocol.h: the protocol of a host whose devices speak the Garmin
// device interface (protocol id 1; link protocols L000, L001 and L002).
//
// Owns a CGarminReceiver (serial frames or USB-style packets by the port's
// class) and hands every received packet to the received-packet observer,
// then to the running transfers (last to first; one that answers false ends
// its way) and, while position data is on, a D800 record with a correct
// checksum to the first device of the host when it is an open GPS.
//
// The supported-protocol record is filled by a connect transfer, from the
// unit's protocol array or from the built-in product table, and gives the
// link packet ids, the device command ids and the capabilities that the
// transfer hands to the device.
//
// User-interface thread only.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/NavMsg/Garmin/QvGarminPacket.h"
#include "QvLibC/NavMsg/Garmin/QvGarminReceiver.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

#include <cstdint>
#include <memory>

class CGarminTransfer;

// What the unit speaks; every field 0 when absent. Protocol flags are 1 when
// present; data types are the numbers of QvGarminPacket.h.
struct CGarminSupportedProtocols {
    int32_t Physical = 0;               // 1 P000
    int32_t LinkSet = 0;                // bits: 1 L000, 2 L001, 4 L002
    int32_t BasicSet = 0;               // bits: 1 A000 product data, 2 A001 protocol array
    int32_t CommandProtocol = 0;        // 1 A010, 2 A011
    int32_t Waypoint = 0;               // A100
    int32_t WaypointType = 0;
    int32_t Category = 0;               // A101
    int32_t CategoryType = 0;           // D120
    int32_t Route = 0;                  // 1 A200, 2 A201
    int32_t RouteHeaderType = 0;        // 1 D200, 2 D201, 3 D202
    int32_t RouteWaypointType = 0;
    int32_t RouteLinkType = 0;          // D210
    int32_t Track = 0;                  // 1 A300, 2 A301, 3 A302
    int32_t TrackPointType = 0;         // 1 D300, 2 D301, 3 D302
    int32_t TrackHeaderType = 0;        // 1 D310, 2 D311, 3 D312
    int32_t Proximity = 0;              // A400
    int32_t ProximityType = 0;
    int32_t Almanac = 0;                // A500
    int32_t AlmanacType = 0;            // 1 D500, 2 D501, 3 D550, 4 D551
    int32_t DateTime = 0, DateTimeType = 0;          // A600, D600
    int32_t FlightBook = 0, FlightBookType = 0;      // A650, D650
    int32_t Position = 0, PositionType = 0;          // A700, D700
    int32_t Pvt = 0, PvtType = 0;                    // A800, D800
    int32_t Laps = 0, LapsType = 0;                  // A906, D906
};

// Packet ids of the link protocol (L001 or L002; 0 where L002 has none).
struct CGarminLinkIds {
    uint8_t CommandData = 0;
    uint8_t TransferComplete = 0;
    uint8_t DateTimeData = 0;
    uint8_t PositionData = 0;
    uint8_t ProximityWaypointData = 0;
    uint8_t Records = 0;
    uint8_t RouteHeader = 0;
    uint8_t RouteWaypointData = 0;
    uint8_t AlmanacData = 0;
    uint8_t TrackData = 0;
    uint8_t WaypointData = 0;
    uint8_t PvtData = 0;
    uint8_t RouteLinkData = 0;
    uint8_t TrackHeader = 0;
    uint8_t FlightBookRecord = 0;
    uint8_t Lap = 0;
    uint8_t WaypointCategory = 0;
};

// Device command ids (A010 or A011; 0 where A011 has none).
struct CGarminCommandIds {
    uint16_t AbortTransfer = 0;
    uint16_t TransferAlmanac = 0;
    uint16_t TransferPosition = 0;
    uint16_t TransferProximityWaypoints = 0;
    uint16_t TransferRoutes = 0;
    uint16_t TransferTime = 0;
    uint16_t TransferTrackLog = 0;
    uint16_t TransferWaypoints = 0;
    uint16_t TurnOffPower = 0;
    uint16_t StartPvtData = 0;
    uint16_t StopPvtData = 0;
    uint16_t FlightBookTransfer = 0;
    uint16_t TransferLaps = 0;
    uint16_t TransferWaypointCategories = 0;
};

// Categories of IsCategorySupported.
enum class GarminCategory : int32_t {
    Waypoints = 0, WaypointCategories, Routes, Tracks, Proximity, Almanac, DateTime, FlightBook, Position, Pvt, Laps,
};

// Packet ids of the application and link layers the protocol itself knows.
constexpr uint8_t kGarminPidAck = 6;
constexpr uint8_t kGarminPidNak = 21;
constexpr uint8_t kGarminPidProtocolArray = 253;
constexpr uint8_t kGarminPidProductRequest = 254;
constexpr uint8_t kGarminPidProductData = 255;
constexpr uint8_t kGarminPidPvtL001 = 51;

class CGarminProtocol : public CNavMsgProtocol {
public:
    // (packet)
    using PacketObserver = CCallback<void(const CGarminPacket* packet)>;

    // The host's port class gives the framing: 0 serial, 1 USB-style; any
    // other throws "CGarminProtocol::CGarminProtocol: unsupported port class".
    explicit CGarminProtocol(CNavMsgHost* host);
    ~CGarminProtocol() override;

    // A CGarminTransfer for the device; it becomes the current transfer.
    std::unique_ptr<CNavMsgTransfer> TransferCreate(CNavMsgDevice* device) override;
    // A transfer that ended is no longer current; one cancelled by its
    // progress listener sends the abort command.
    void OnTransferFinished(CNavMsgTransfer* transfer, int32_t result) override;

    // ---- packets
    // The receiver's delivery target.
    void OnPacket(const CGarminPacket& packet);
    // Renders the packet in the port's framing, writes it to the host's port
    // and tells the sent-packet observer.
    void SendPacket(const CGarminPacket& packet);
    // A command packet (link id for command data) with the command id.
    void SendCommand(uint16_t command);

    // ---- capabilities
    void ResetCapabilities();
    void ParseProtocolArray(const CGarminPacket& packet);
    // softwareVersion: major << 24 | hundredths << 16.
    void SetCapabilitiesByProduct(uint32_t productId, uint32_t softwareVersion);
    void SetLinkIds();
    void SetCommandIds();
    bool IsCategorySupported(GarminCategory category) const;
    // The transfer base's mask, waypoint records (name, comment) and route
    // record (name and the three route limits; the point limit is kept).
    void GetCapabilities(uint32_t& mask, CNavMsgTextRule& waypointName, CNavMsgTextRule& waypointComment,
                         CNavMsgTextRule& routeName, std::array<uint32_t, 3>& routeLimits) const;

    // ---- position data
    void StartPvtData(int32_t& error);
    void StopPvtData(int32_t& error);

    CGarminReceiver& GarminReceiver() const { return *m_receiver; }
    const CGarminSupportedProtocols& Supported() const { return m_supported; }
    const CGarminLinkIds& LinkIds() const { return m_linkIds; }
    const CGarminCommandIds& CommandIds() const { return m_commandIds; }
    const CStr& ProtocolText() const { return m_protocolText; }
    bool PvtActive() const { return m_pvtActive; }
    int32_t PortClass() const { return m_portClass; }
    CGarminTransfer* CurrentTransfer() const { return m_currentTransfer; }
    bool HasL001() const { return (m_supported.LinkSet & 2) != 0; }
    bool HasL002() const { return (m_supported.LinkSet & 4) != 0; }

    PacketObserver ReceivedPacketObserver;
    PacketObserver SentPacketObserver;

private:
    void OnReceived(CGarminReceiver& receiver, const CGarminPacket& packet);
    bool OfferToTransfers(const CGarminPacket& packet);
    void DispatchPvt(const CGarminPacket& packet);
    void DeliverPvtToDevice(const CGarminPvtData& record);
    void AppendProtocolText(char tag, uint16_t number);
    void ApplyProductRow(uint32_t productId, uint32_t softwareVersion);

    CGarminReceiver* m_receiver = nullptr;       // owned by the base
    CStr m_protocolText;
    bool m_pvtActive = false;
    int32_t m_portClass = 0;
    CGarminTransfer* m_currentTransfer = nullptr; // owned by the transfer list
    CGarminSupportedProtocols m_supported;
    CGarminLinkIds m_linkIds;
    CGarminCommandIds m_commandIds;
};

// Makes hosts of protocol id 1 speak the Garmin protocol
// (SetNavMsgProtocolMaker): the program calls it at start-up.
void RegisterGarminProtocol();
