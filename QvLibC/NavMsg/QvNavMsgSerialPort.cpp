/*
 * Connects an embedded CSerialPort to the port layer. Received records go to Deliver, write
 * results to the host's protocol and device errors to NotifyPortError, while opening, closing and
 * writing are passed down to the device. Settings snapshots are kept on a stack and can be applied
 * only while the port is closed, so a caller must close it before restoring.
 */
#include "QvLibC/NavMsg/QvNavMsgSerialPort.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

#include <array>

CNavMsgSerialPort::CNavMsgSerialPort(CNavMsgDeviceManager* manager, const CStr& path, const CStr& name,
                                     int32_t portNumber, bool present)
    : CNavMsgPort(manager, kNavMsgPortClassSerial, path, name, portNumber, present)
{
    m_serialPort.Path = path;
    m_serialPort.OnReceive = CSerialPort::ReceiveCallback::Bind<&CNavMsgSerialPort::OnReceive>(*this);
    m_serialPort.OnWriteComplete = CSerialPort::WriteCompleteCallback::Bind<&CNavMsgSerialPort::OnWriteComplete>(*this);
    m_serialPort.OnError = CSerialPort::ErrorCallback::Bind<&CNavMsgSerialPort::OnPortError>(*this);
}

CNavMsgSerialPort::~CNavMsgSerialPort()
{
    m_settingsStack.clear();
    m_serialPort.Close();
}

void CNavMsgSerialPort::Close() { m_serialPort.Close(); }

void CNavMsgSerialPort::Open(int32_t& error) { m_serialPort.Open(SerialPortMode::ReadWrite, error); }

void CNavMsgSerialPort::WriteBytes(const uint8_t* bytes, int32_t length, int32_t tag)
{
    // Without a writer, or with nothing to send, the call is dropped and no error is reported.
    if (m_serialPort.HasWriter() && length > 0) m_serialPort.Write(bytes, length, tag);
}

void CNavMsgSerialPort::SaveSettings()
{
    auto snapshot = std::make_unique<CNavMsgSerialSettings>();
    snapshot->PortName = Name();
    snapshot->PortPath = Path();
    snapshot->CopyFrom(m_serialPort);
    m_settingsStack.push_back(std::move(snapshot));
}

void CNavMsgSerialPort::RestoreSettings(int32_t& error)
{
    error = ErrNone;
    if (m_settingsStack.empty()) return;
    // The snapshot is moved out first because pop_back destroys its slot; the local pointer then
    // keeps it alive until it has been applied.
    const std::unique_ptr<CNavMsgPortSettings> snapshot = std::move(m_settingsStack.back());
    m_settingsStack.pop_back();
    ApplySettings(*snapshot, error);
}

void CNavMsgSerialPort::ApplySettings(const CNavMsgPortSettings& settings, int32_t& error)
{
    error = ErrNone;
    if (IsOpen()) {
        error = ErrNavPortOpened;
        return;
    }
    const auto* serial = dynamic_cast<const CNavMsgSerialSettings*>(&settings);
    // Both the reported class and the real type must match, since CopyTo needs the derived object.
    if (settings.GetPortClass() != kNavMsgPortClassSerial || serial == nullptr) {
        error = ErrNavPortClassMismatch;
        return;
    }
    serial->CopyTo(m_serialPort);
    // The path is held twice, in the embedded port and in the base class; both must change
    // together.
    m_serialPort.Path = settings.PortPath;
    SetPathAndName(settings.PortPath, settings.PortName);
}

void CNavMsgSerialPort::OnReceive(CSerialPort* port)
{
    std::array<uint8_t, CSerialPort::kRecordSize> buffer;
    int32_t length = 0;
    int64_t stamp = 0;
    if (port->ReadRecord(buffer.data(), length, stamp)) Deliver(buffer.data(), length, stamp);
}

void CNavMsgSerialPort::OnWriteComplete(CSerialPort*, int32_t length, int32_t written, int32_t tag)
{
    CNavMsgHost* host = Host();
    // A completion that arrives without a host or protocol is ignored.
    if (host != nullptr && host->Protocol() != nullptr) host->Protocol()->OnWriteComplete(length, written, tag);
}

void CNavMsgSerialPort::OnPortError(CSerialPort*, int32_t error, CException* exception)
{
    NotifyPortError(error, exception);
}
