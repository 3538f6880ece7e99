// QvNavMsgDevice.h: the base of the eight navigation-message devices.
//
// Kinds: 0 AIS receiver, 1 route output, 2 heading sensor, 3 GPS, 4 speed
// log, 5 data output, 6 echo sounder, 7 wind sensor. A device is attached to
// a host (QvNavMsgHost.h), which owns one port and one protocol; it opens
// through the protocol's connect transfer, takes the sentences it accepts
// (talker and manufacturer filters, formatter ids), watches for silence and
// sends NMEA 0183 sentences.
//
// Open state: 0 closed -> 1 opening (Open) -> 2 open (connect finished
// with 0) -> 0 (Close, failed connect, port error).
// No-data state: 0 data flowing or not watched; 1 nothing received since the
// watch started; 2 data stopped.
// Time stamps: performance-counter ticks with the clock's offset
// (CHighResolutionClock::GetCounter). User-interface thread only.
#pragma once

#include "QvLibC/Base/QvDateTime.h"
#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStringList.h"
#include "QvLibC/Geodesy/QvGeoPos.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/QvNavMsgWind.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class CNavMsgDevice;
class CNavMsgDeviceManager;
class CNavMsgHost;
class CNavMsgPort;
class CNavMsgTransfer;

// Device kinds.
constexpr int32_t kNavMsgDeviceAISReceiver = 0;
constexpr int32_t kNavMsgDeviceRouteOutput = 1;
constexpr int32_t kNavMsgDeviceCompass = 2;
constexpr int32_t kNavMsgDeviceGPS = 3;
constexpr int32_t kNavMsgDeviceSpeedLog = 4;
constexpr int32_t kNavMsgDeviceDataOutput = 5;
constexpr int32_t kNavMsgDeviceSounder = 6;
constexpr int32_t kNavMsgDeviceWindSensor = 7;

// Open states.
constexpr int32_t kNavMsgDeviceClosed = 0;
constexpr int32_t kNavMsgDeviceOpening = 1;
constexpr int32_t kNavMsgDeviceOpen = 2;

// No-data states.
constexpr int32_t kNavMsgDataFlowing = 0;
constexpr int32_t kNavMsgDataNeverReceived = 1;
constexpr int32_t kNavMsgDataStopped = 2;

class CNavMsgDevice : public CObject {
public:
    // (device, open state before closing, error code)
    using ClosedCallback = CCallback<void(CNavMsgDevice* device, int32_t stateBefore, int32_t error)>;
    // (device)
    using DeviceCallback = CCallback<void(CNavMsgDevice* device)>;
    // (device, packet)
    using PacketCallback = CCallback<void(CNavMsgDevice* device, const CNMEAPacket* packet)>;
    // (device, no-data state entered or ended)
    using StateCallback = CCallback<void(CNavMsgDevice* device, int32_t state)>;

    // Brand 1, model 0, protocol NMEA 0183, data timeout 10 s, enabled.
    CNavMsgDevice(CNavMsgDeviceManager* manager, int32_t kind);
    // When attached: closes with error 0 and leaves the host (a host left
    // without devices is forgotten by the manager and deleted).
    ~CNavMsgDevice() override;
    CNavMsgDevice(const CNavMsgDevice&) = delete;
    CNavMsgDevice& operator=(const CNavMsgDevice&) = delete;

    // ---- kind hooks
    // The connection ended (error 0: a normal close); kinds with measured
    // values invalidate them.
    virtual void OnDisconnected(int32_t error);
    // A dispatched sentence this device accepted.
    virtual void HandlePacket(const CNMEAPacket& packet);
    // The connect transfer succeeded.
    virtual void OnConnected(CNavMsgTransfer& transfer);
    // Whether the kind speaks the protocol (1 Garmin, 2 NMEA 0183).
    virtual bool IsProtocolSupported(int32_t protocolId) = 0;

    // ---- ports and hosts
    // Validates a change of enabled flag, port and protocol without changing
    // anything; the host to join (null: a new one, or none needed).
    CNavMsgHost* CheckPort(bool enabled, CNavMsgPort* port, int32_t protocolId, int32_t& error);
    // Attaches to the port's host (made when missing); null detaches.
    void SetPort(CNavMsgPort* port, int32_t& error);
    void SetHost(CNavMsgHost* host);
    CNavMsgPort* Port() const;

    // ---- opening and closing
    // Starts the connection; its end comes through exactly one callback.
    void Open(const DeviceCallback& opened, const ClosedCallback& closed);
    // Ends an opening or open connection; error 0 is a normal close.
    void Close(int32_t error);
    // From CNavMsgTransfer::Finish when the connect transfer ended.
    void OnConnectFinished(CNavMsgTransfer& transfer, int32_t error);

    // ---- received data
    bool AcceptsPacket(const CNMEAPacket& packet) const;
    // The last receive time becomes now; a no-data state ends.
    void NotifyDataReceived();
    void SetDataMonitoring(bool on);
    // `now`: a GetCounter value; called once a second.
    void CheckDataTimeout(int64_t now);
    void SetDataTimeoutState(int32_t state);
    void ClearDataTimeout();

    // ---- sending
    // Renders with checksum and writes to the host's port: ErrNavDeviceNotOpened
    // when not open, ErrNavNotSupported when the protocol is not NMEA.
    void SendNMEAPacket(const CNMEAPacket& packet, int32_t& error);

    // ---- sentence senders (QvNavMsgSenders.cpp)
    // Each builds one sentence with the talker "GP" and writes it through
    // SendNMEAPacket (same errors). A value that is std::nullopt leaves its
    // field, and the letter that belongs to it, empty. Units in: metres,
    // metres per second, radians (true, clockwise from north; sent as degrees
    // 0 up to 360), positions in radians, date-times UTC. Names are cut to
    // nameLength characters (RMB: always 6). Cross-track errors: positive
    // means steer left.
    void SendAPB(const CStr& name, std::optional<float> crossTrackError, bool arrivalCircleEntered,
                 bool perpendicularPassed, std::optional<float> bearingOriginToDestination,
                 std::optional<float> bearingToDestination, std::optional<float> headingToSteer, int32_t nameLength,
                 int32_t& error);
    void SendBOD(std::optional<float> bearingTrue, const CStr& destination, const CStr& origin, int32_t nameLength,
                 int32_t& error);
    void SendBWC(DateTime utc, const CGeoPos& waypoint, std::optional<float> bearingTrue,
                 std::optional<float> distance, const CStr& name, int32_t nameLength, int32_t& error);
    // prns: at most 12 used. The precision values in field order (PDOP,
    // HDOP, VDOP), so that a caller cannot put one into the other's field.
    void SendGSA(std::optional<uint8_t> fixType, std::span<const uint8_t> prns, std::optional<float> pdop,
                 std::optional<float> hdop, std::optional<float> vdop, int32_t& error);
    // The satellites of sentence `sentenceNumber` (1-based): indexes
    // 4 x (number - 1) up to 4 x number of the lists (as long as the shortest).
    void SendGSV(int32_t totalSentences, int32_t sentenceNumber, std::optional<int32_t> satellitesInView,
                 std::span<const uint8_t> prns, std::span<const float> elevations, std::span<const float> azimuths,
                 std::span<const uint8_t> signalToNoise, int32_t& error);
    // Heading magnetic; deviation and variation east positive.
    void SendHDG(std::optional<float> heading, std::optional<float> deviation, std::optional<float> variation,
                 int32_t& error);
    void SendHDM(std::optional<float> heading, int32_t& error);
    void SendHDT(std::optional<float> heading, int32_t& error);
    // The wind angle sent is the direction the wind comes from (direction + pi).
    void SendMWV(std::optional<CNavMsgWind> wind, int32_t& error);
    void SendRMB(std::optional<CGeoPos> destination, const CStr& originName, const CStr& destinationName,
                 std::optional<float> crossTrackError, std::optional<float> range, std::optional<float> bearing,
                 std::optional<float> closingVelocity, std::optional<char> arrivalStatus, int32_t& error);
    void SendRMC(DateTime utc, std::optional<CGeoPos> position, std::optional<float> speedOverGround,
                 std::optional<float> courseOverGround, char status, int32_t& error);
    void SendVTG(std::optional<float> speedOverGround, std::optional<float> courseOverGround, int32_t& error);
    void SendWPL(const CGeoPos& position, const CStr& name, int32_t nameLength, int32_t& error);
    void SendXTE(std::optional<float> crossTrackError, int32_t& error);

    // ---- identity and settings
    int32_t Kind() const { return m_kind; }
    CNavMsgDeviceManager* DeviceManager() const { return m_deviceManager; }
    CNavMsgHost* Host() const { return m_host; }
    int32_t OpenState() const { return m_openState; }
    int32_t NoDataState() const { return m_noDataState; }
    bool DataMonitoring() const { return m_dataWatchOn; }
    bool ReceivedSinceWatch() const { return m_receivedSinceWatch; }
    int64_t LastReceiveTime() const { return m_lastReceiveTime; }
    int32_t Brand() const { return m_brand; }
    // A different brand also sets the model to 0x7FFFFFFF and clears the
    // manufacturer filter.
    void SetBrand(int32_t brand);
    int32_t Model() const { return m_model; }
    void SetModel(int32_t model) { m_model = model; }
    bool Enabled() const { return m_enabled; }
    // Use CheckPort first: no change while open.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    int32_t Protocol() const { return m_protocol; }
    void SetProtocol(int32_t protocolId) { m_protocol = protocolId; }
    const std::vector<uint32_t>& AcceptedSentences() const { return m_acceptedSentences; }
    const CStringList& ProductTexts() const { return m_productTexts; }
    uint32_t ProductId() const { return m_productId; }
    uint32_t SoftwareVersion() const { return m_softwareVersion; }
    const CStr& Name() const { return m_name; }
    void SetName(const CStr& name) { m_name = name; }

    float DataTimeout = 10.0F;                 // seconds of silence before a no-data state
    uint32_t TalkerFilter = 0;                 // 0: every talker
    uint32_t ManufacturerFilter = 0;           // proprietary sentences; 0: every maker

    // Written by the owner directly.
    DeviceCallback TickCallback;
    PacketCallback OnPacket;
    StateCallback NoDataCallback;
    StateCallback DataResumedCallback;

protected:
    // The derived constructor lists the formatters its kind takes.
    void AcceptSentence(uint32_t formatterId) { m_acceptedSentences.push_back(formatterId); }

private:
    void DetachFromHost();
    void StampNow();

    int32_t m_noDataState = kNavMsgDataFlowing;
    bool m_dataWatchOn = false;
    int64_t m_lastReceiveTime = 0;
    bool m_receivedSinceWatch = false;
    int32_t m_kind = 0;
    CStringList m_productTexts;
    int32_t m_brand = 1;
    CNavMsgDeviceManager* m_deviceManager = nullptr;
    int32_t m_model = 0;
    bool m_enabled = true;
    std::vector<uint32_t> m_acceptedSentences;
    CNavMsgHost* m_host = nullptr;
    int32_t m_openState = kNavMsgDeviceClosed;
    CStr m_name;
    ClosedCallback m_closed;
    DeviceCallback m_opened;
    uint32_t m_productId = 0;
    int32_t m_protocol = 2;
    uint32_t m_softwareVersion = 0;
};
