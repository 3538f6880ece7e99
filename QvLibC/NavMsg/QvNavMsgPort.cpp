/*
 * Passes bytes between a port kind's channel and the host's protocol, with monitors and a log on
 * the way. OpenForHost has to succeed before Write sends anything, while Deliver does not look at
 * the open flag. Received blocks go to the log, the monitor and the receiver in that order. A
 * channel failure closes the host's devices before the event callback hears of it.
 */
#include "QvLibC/NavMsg/QvNavMsgPort.h"

#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvStream.h"
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

#include <array>
#include <vector>

namespace {

// NMEA log record header: u64 stamp, i32 length, little-endian.
constexpr std::size_t kNMEALogHeaderSize = 12;

// Writes the lowest byte first on any machine: 300 in 4 bytes gives 44, 1, 0, 0. At most 8 bytes,
// since a 64-bit value cannot be shifted by 64.
void PutLogLittleEndian(uint8_t* out, uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

CNavMsgPort::CNavMsgPort(CNavMsgDeviceManager* manager, int32_t portClass, const CStr& path, const CStr& name,
                         int32_t portNumber, bool present)
    : m_portClass(portClass), m_deviceManager(manager), m_path(path), m_name(name), m_present(present),
      m_portNumber(portNumber)
{
}

CNavMsgPort::~CNavMsgPort() = default;

void CNavMsgPort::WriteBytes(const uint8_t*, int32_t, int32_t) {}

void CNavMsgPort::RestoreSettings(int32_t& error) { error = ErrNone; }

void CNavMsgPort::SaveSettings() {}

bool CNavMsgPort::SupportsProtocol(int32_t protocolId) { return protocolId != 0; }

bool CNavMsgPort::OpenForHost(const CNavMsgPortEventCallback& callback, CNavMsgHost*)
{
    if (m_open) return true;
    int32_t error = ErrNone;
    Open(error);
    if (error != ErrNone) {
        // Only the caller's callback is told; PortEventCallback and the open flag stay as they
        // were.
        callback(this, error, 1, nullptr);
        return false;
    }
    PortEventCallback = callback;
    m_open = true;
    m_present = true;
    return true;
}

void CNavMsgPort::CloseForHost()
{
    if (!m_open) return;
    Close();
    m_open = false;
}

void CNavMsgPort::Write(const uint8_t* bytes, int32_t length)
{
    if (!m_open) return;
    if (SendMonitor) {
        int64_t now = 0;
        CHighResolutionClock::GetCounter(now);
        SendMonitor(this, bytes, length, now);
    }
    WriteBytes(bytes, length, 0);
}

void CNavMsgPort::Deliver(const uint8_t* bytes, int32_t length, int64_t timeStamp)
{
    if (m_logStream) {
        // A block of 20 bytes makes a record of 32; an empty block still leaves its 12-byte
        // header.
        std::array<uint8_t, kNMEALogHeaderSize> header{};
        PutLogLittleEndian(header.data(), static_cast<uint64_t>(timeStamp), 8);
        PutLogLittleEndian(header.data() + 8, static_cast<uint32_t>(length), 4);
        // A full card must not stop the instruments: log write errors are ignored.
        int32_t ignored = ErrNone;
        m_logStream->Write(header.data(), static_cast<int32_t>(header.size()), ignored);
        if (length > 0) m_logStream->Write(bytes, length, ignored);
    }
    ReceiveMonitor(this, bytes, length, timeStamp);
    // Checked after the monitor has run, so a host detached by it is skipped, and a port without a
    // host still logs.
    if (m_host == nullptr) return;
    CNavMsgProtocol* protocol = m_host->Protocol();
    if (protocol != nullptr && protocol->Receiver() != nullptr) protocol->Receiver()->Receive(bytes, length, timeStamp);
}

void CNavMsgPort::NotifyPortError(int32_t error, CException* exception)
{
    if (m_host != nullptr) {
        // A copy: closing the last device may end the host (and its list).
        const std::vector<CNavMsgDevice*> devices = m_host->Devices();
        // The port is used again after this loop, so it has to outlive the closing of its devices.
        for (auto device = devices.rbegin(); device != devices.rend(); ++device) (*device)->Close(ErrNavPortError);
    }
    PortEventCallback(this, error, 0, exception);
}

void CNavMsgPort::SetLogStream(std::unique_ptr<CStream> stream) { m_logStream = std::move(stream); }

void CNavMsgPort::SetPathAndName(const CStr& path, const CStr& name)
{
    m_path = path;
    m_name = name;
}
