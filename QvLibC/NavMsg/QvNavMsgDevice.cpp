// Sections: construction; ports and hosts; opening and closing; the
// data-silence watch; received and sent sentences; identity.
#include "QvLibC/NavMsg/QvNavMsgDevice.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int32_t kModelUnknown = 0x7FFFFFFF;

} // namespace

// ---- construction ---------------------------------------------------------------

CNavMsgDevice::CNavMsgDevice(CNavMsgDeviceManager* manager, int32_t kind)
    : m_kind(kind), m_deviceManager(manager)
{
}

// The derived part is already gone here, so a Close on this path reaches the empty base
// OnDisconnected and not an override; the closed callback still runs.
CNavMsgDevice::~CNavMsgDevice() { DetachFromHost(); }

void CNavMsgDevice::OnDisconnected(int32_t) {}

void CNavMsgDevice::HandlePacket(const CNMEAPacket&) {}

void CNavMsgDevice::OnConnected(CNavMsgTransfer&) {}

// ---- ports and hosts ------------------------------------------------------------------

CNavMsgPort* CNavMsgDevice::Port() const { return m_host != nullptr ? m_host->Port() : nullptr; }

// Tests a planned combination of enabled flag, port and protocol without changing anything. Null
// with ErrNone means there is no other host to join, because the port is unchanged, null or not
// yet served; null with an error is a refusal. Otherwise the result is the host already serving
// the port, which SetPort joins.
CNavMsgHost* CNavMsgDevice::CheckPort(bool enabled, CNavMsgPort* port, int32_t protocolId, int32_t& error)
{
    error = ErrNone;
    // The enabled flag may change only while the device is closed; opening counts as open.
    if (enabled != m_enabled && m_openState != kNavMsgDeviceClosed) {
        error = ErrNavDeviceOpened;
        return nullptr;
    }
    CNavMsgHost* existing = nullptr;
    if (port != Port() && port != nullptr) {
        const int32_t index = m_deviceManager != nullptr ? m_deviceManager->FindHost(port) : -1;
        if (index >= 0) {
            // A served port can be shared only for NMEA 0183, and only if its host already runs
            // that protocol.
            CNavMsgHost* found = m_deviceManager->Hosts()[static_cast<std::size_t>(index)];
            if (protocolId != kNavMsgProtocolNMEA0183) error = ErrNavPortAttached;
            else if (found->Protocol() == nullptr || found->Protocol()->ProtocolId() != protocolId)
                error = ErrNavProtocolMismatch;
            else existing = found;
        } else if (!port->SupportsProtocol(protocolId)) {
            error = ErrNavProtocolUnsupported;
        }
        if (error != ErrNone) return nullptr;
    }
    if (protocolId != m_protocol) {
        if (!IsProtocolSupported(protocolId)) error = ErrNavProtocolUnsupported;
        else if (existing != nullptr && existing->Devices().size() > 1) error = ErrNavPortAttached;
        if (error != ErrNone) return nullptr;
    }
    return existing;
}

void CNavMsgDevice::SetPort(CNavMsgPort* port, int32_t& error)
{
    error = ErrNone;
    if (port == Port()) return;
    // Checked before anything is touched, so a refusal leaves the device on its present host and
    // does not close it.
    CNavMsgHost* host = CheckPort(m_enabled, port, m_protocol, error);
    if (error != ErrNone) return;
    if (port != nullptr && host == nullptr) {
        auto made = std::make_unique<CNavMsgHost>(m_deviceManager, port, m_protocol);
        // The host is a raw pointer from here on; the last device to leave it deletes it in
        // DetachFromHost.
        host = made.release();
        if (m_deviceManager != nullptr) m_deviceManager->AddHost(host);
    }
    SetHost(host);
}

void CNavMsgDevice::SetHost(CNavMsgHost* host)
{
    // More than a shortcut: detaching first could delete the very host passed in.
    if (host == m_host) return;
    DetachFromHost();
    m_host = host;
    if (m_host != nullptr) m_host->AddDevice(this);
}

// Closes the device, leaves the host's list and deletes a host left empty
// (which closes its port when still open).
void CNavMsgDevice::DetachFromHost()
{
    if (m_host == nullptr) return;
    // Close must come first, as it lowers OpenCount through m_host. Further down, the manager has
    // to drop the host before it is deleted.
    Close(ErrNone);
    CNavMsgHost* old = std::exchange(m_host, nullptr);
    old->RemoveDevice(this);
    if (!old->Devices().empty()) return;
    if (m_deviceManager != nullptr) m_deviceManager->RemoveHost(old);
    delete old;
}

// ---- opening and closing ---------------------------------------------------------------

void CNavMsgDevice::Open(const DeviceCallback& opened, const ClosedCallback& closed)
{
    // A call while opening or open does nothing, and its callbacks are not kept.
    if (m_openState != kNavMsgDeviceClosed) return;
    if (m_host == nullptr) {
        closed(this, kNavMsgDeviceOpening, ErrNavDeviceNotAttached);
        return;
    }
    // Devices on one host share the port, and OpenCount counts them: the first opens the port and
    // makes it 1, a second makes it 2, and only the close that brings it back to 0 closes the
    // port.
    if (m_host->OpenCount == 0) {
        // The port's own error goes to no one: the device reports the port error.
        const CNavMsgPortEventCallback none;
        if (!m_host->Port()->OpenForHost(none, m_host)) {
            closed(this, kNavMsgDeviceOpening, ErrNavPortError);
            return;
        }
    }
    ++m_host->OpenCount;
    // Set before the connect starts, since ConnectToDevice may finish at once (done) within this
    // call.
    m_opened = opened;
    m_closed = closed;
    m_openState = kNavMsgDeviceOpening;
    CNavMsgProtocol* protocol = m_host->Protocol();
    std::unique_ptr<CNavMsgTransfer> made = protocol->TransferCreate(this);
    CNavMsgTransfer* transfer = made.get();
    protocol->Transfers().Add(std::move(made));
    transfer->Kind = kNavMsgTransferConnect;
    bool done = false;
    transfer->ConnectToDevice(done);
    if (done) transfer->Finish(ErrNone);
}

void CNavMsgDevice::Close(int32_t error)
{
    if (m_openState == kNavMsgDeviceClosed) return;
    const int32_t stateBefore = m_openState;
    // Set first, so that a Close made from a hook or callback below returns at once.
    m_openState = kNavMsgDeviceClosed;
    if (m_host != nullptr && --m_host->OpenCount <= 0) {
        m_host->OpenCount = 0;
        m_host->Port()->CloseForHost();
    }
    OnDisconnected(error);
    // A silence already reported is withdrawn through the resumed callback, although no data came.
    if (m_noDataState != kNavMsgDataFlowing) ClearDataTimeout();
    // Taken out of the member before the call, so the callback may open the device again without
    // its new callbacks being wiped. stateBefore lets the owner tell a failed opening from the end
    // of an open connection.
    const ClosedCallback closed = std::exchange(m_closed, ClosedCallback{});
    m_opened = DeviceCallback{};
    closed(this, stateBefore, error);
}

void CNavMsgDevice::OnConnectFinished(CNavMsgTransfer& transfer, int32_t error)
{
    if (error != ErrNone) {
        Close(error);
        return;
    }
    m_openState = kNavMsgDeviceOpen;
    m_productId = transfer.ProductId;
    m_softwareVersion = transfer.SoftwareVersion;
    m_productTexts.Clear();
    for (int32_t i = 0; i < transfer.ProductTexts.Count(); ++i)
        m_productTexts.Add(transfer.ProductTexts.String(i), transfer.ProductTexts.Object(i));
    // Silence is counted from the opening. With the flag cleared, a timeout before any data is
    // reported as never received, not as stopped.
    StampNow();
    m_receivedSinceWatch = false;
    OnConnected(transfer);
    const DeviceCallback opened = std::exchange(m_opened, DeviceCallback{});
    opened(this);
}

// ---- the data-silence watch ----------------------------------------------------------------

void CNavMsgDevice::StampNow() { CHighResolutionClock::GetCounter(m_lastReceiveTime); }

void CNavMsgDevice::NotifyDataReceived()
{
    StampNow();
    m_receivedSinceWatch = true;
    if (m_noDataState != kNavMsgDataFlowing) ClearDataTimeout();
}

// Switching on restarts the count, so time spent unwatched is not held against the device;
// switching off withdraws a reported silence.
void CNavMsgDevice::SetDataMonitoring(bool on)
{
    if (on == m_dataWatchOn) return;
    m_dataWatchOn = on;
    if (on) {
        StampNow();
        m_receivedSinceWatch = false;
    } else if (m_noDataState != kNavMsgDataFlowing) {
        ClearDataTimeout();
    }
}

// now is in counter ticks, like m_lastReceiveTime. A silence is reported once: SetDataTimeoutState
// leaves the flowing state, which blocks the test until ClearDataTimeout. TickCallback runs on
// every call, even for a closed device.
void CNavMsgDevice::CheckDataTimeout(int64_t now)
{
    if (m_openState == kNavMsgDeviceOpen && m_dataWatchOn && m_noDataState == kNavMsgDataFlowing) {
        const double elapsedS = static_cast<double>(now - m_lastReceiveTime) * CHighResolutionClock::SecondsPerTick;
        if (elapsedS > DataTimeout)
            SetDataTimeoutState(m_receivedSinceWatch ? kNavMsgDataStopped : kNavMsgDataNeverReceived);
    }
    TickCallback(this);
}

void CNavMsgDevice::SetDataTimeoutState(int32_t state)
{
    m_noDataState = state;
    NoDataCallback(this, state);
}

// The state is flowing again before the callback runs, so that what it
// redraws shows the data as current.
void CNavMsgDevice::ClearDataTimeout()
{
    const int32_t stateBefore = std::exchange(m_noDataState, kNavMsgDataFlowing);
    DataResumedCallback(this, stateBefore);
}

// ---- received and sent sentences ------------------------------------------------------

// Proprietary: the manufacturer filter is 0 or the sentence's code. Others:
// the talker filter is 0 or the sentence's talker, and the formatter is one
// the kind takes (a query, formatter 0, is taken by none).
bool CNavMsgDevice::AcceptsPacket(const CNMEAPacket& packet) const
{
    if (packet.IsProprietary()) return ManufacturerFilter == 0 || ManufacturerFilter == packet.Formatter;
    if (TalkerFilter != 0 && TalkerFilter != packet.Talker) return false;
    return std::find(m_acceptedSentences.begin(), m_acceptedSentences.end(), packet.Formatter) !=
           m_acceptedSentences.end();
}

// Sends only from an open NMEA 0183 device; error tells of these two conditions alone.
void CNavMsgDevice::SendNMEAPacket(const CNMEAPacket& packet, int32_t& error)
{
    error = ErrNone;
    if (m_openState != kNavMsgDeviceOpen) {
        error = ErrNavDeviceNotOpened;
        return;
    }
    if (m_protocol != kNavMsgProtocolNMEA0183) {
        error = ErrNavNotSupported;
        return;
    }
    char buffer[kNMEAMaxSentenceLength];
    const int32_t length = packet.PrepareForSend(buffer, kNMEAMaxSentenceLength, NMEAChecksumMode::Normal, nullptr);
    if (CNavMsgPort* port = Port(); port != nullptr) port->Write(reinterpret_cast<const uint8_t*>(buffer), length);
}

// ---- identity ---------------------------------------------------------------------------------

void CNavMsgDevice::SetBrand(int32_t brand)
{
    // Model and manufacturer filter go with the brand, so a change drops both, while setting the
    // same brand again keeps them. Filter 0 lets proprietary sentences of every manufacturer
    // through AcceptsPacket.
    if (brand == m_brand) return;
    m_brand = brand;
    m_model = kModelUnknown;
    ManufacturerFilter = 0;
}
