// QvNavMsgPort.h: a data channel of the instrument link, as hosts and
// protocols see it.
//
// A port carries a device path ("COM1:") and a display name, opens and
// closes its channel for the host that uses it (QvNavMsgHost.h), sends
// bytes for the protocol (Write) and hands every received block to the
// optional NMEA log, the optional receive monitor and the host protocol's
// link receiver (Deliver). Port kinds: the serial port (QvNavMsgSerialPort.h,
// class 0) and the NMEA simulator port (class 2).
//
// Everything here runs on the user-interface thread; no lock is taken.
// Time stamps are performance-counter ticks (CHighResolutionClock::GetCounter).
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>
#include <memory>

class CException;
class CNavMsgDeviceManager;
class CNavMsgHost;
class CNavMsgPort;
class CStream;

// Port classes (GetPortClass of the settings snapshots uses the same numbers).
constexpr int32_t kNavMsgPortClassSerial = 0;
constexpr int32_t kNavMsgPortClassUsb = 1;          // USB-style packets (Garmin framing)
constexpr int32_t kNavMsgPortClassSimulator = 2;

// Called as (port, error code, openFailed (0 or 1), error object or null)
// when the channel could not be opened (openFailed 1, only to the callback
// given to OpenForHost) or failed later (openFailed 0).
using CNavMsgPortEventCallback =
    CCallback<void(CNavMsgPort* port, int32_t error, uint8_t openFailed, CException* exception)>;

// Called for every received block (receive monitor) or written block (send
// monitor): (port, bytes, length, time stamp).
using CNavMsgPortDataMonitor =
    CCallback<void(CNavMsgPort* port, const uint8_t* bytes, int32_t length, int64_t timeStamp)>;

class CNavMsgPort : public CObject {
public:
    CNavMsgPort(CNavMsgDeviceManager* manager, int32_t portClass, const CStr& path, const CStr& name,
                int32_t portNumber, bool present);
    ~CNavMsgPort() override;
    CNavMsgPort(const CNavMsgPort&) = delete;
    CNavMsgPort& operator=(const CNavMsgPort&) = delete;

    // ---- the port kind's channel
    virtual void Close() = 0;
    virtual void Open(int32_t& error) = 0;
    // Queues `length` bytes for sending; the base sends nothing.
    virtual void WriteBytes(const uint8_t* bytes, int32_t length, int32_t tag);
    // Pops the newest settings snapshot and applies it; the base: error 0.
    virtual void RestoreSettings(int32_t& error);
    // Pushes a snapshot of the line settings; the base does nothing.
    virtual void SaveSettings();
    // True for any protocol id but 0.
    virtual bool SupportsProtocol(int32_t protocolId);

    // ---- the host's use
    // Open at once: true, callback untouched. Else Open; on an error
    // callback(..., error, 1, null) and false; on success the callback is
    // kept as the port-event callback, the port is open and present.
    bool OpenForHost(const CNavMsgPortEventCallback& callback, CNavMsgHost* host);
    // Closes the channel and clears the open flag (the host's last device
    // closed, or the host goes); nothing when the port is not open.
    void CloseForHost();
    // Nothing when the port is not open; else the send monitor (stamped now),
    // then WriteBytes with tag 0. Protocols send everything through here.
    void Write(const uint8_t* bytes, int32_t length);
    // A received block: NMEA log record {stamp u64, length i32, bytes}, the
    // receive monitor, then the host protocol's link receiver.
    void Deliver(const uint8_t* bytes, int32_t length, int64_t timeStamp);
    // The channel failed: every device of the host closes with
    // ErrNavPortError (the last to the first), then the port-event callback
    // gets (error, 0, exception).
    void NotifyPortError(int32_t error, CException* exception);

    // ---- fields
    int32_t PortClass() const { return m_portClass; }
    CNavMsgDeviceManager* DeviceManager() const { return m_deviceManager; }
    const CStr& Path() const { return m_path; }
    const CStr& Name() const { return m_name; }
    int32_t PortNumber() const { return m_portNumber; }
    bool IsOpen() const { return m_open; }
    bool IsPresent() const { return m_present; }
    void SetPresent(bool present) { m_present = present; }
    CNavMsgHost* Host() const { return m_host; }
    // Set by the host that attaches itself (null when it goes).
    void SetHost(CNavMsgHost* host) { m_host = host; }

    // The NMEA log: the port owns the stream; null switches logging off.
    void SetLogStream(std::unique_ptr<CStream> stream);
    CStream* LogStream() const { return m_logStream.get(); }
    CNavMsgPortEventCallback PortEventCallback;
    CNavMsgPortDataMonitor ReceiveMonitor;
    CNavMsgPortDataMonitor SendMonitor;

protected:
    // The port kinds' settings restore changes path and name.
    void SetPathAndName(const CStr& path, const CStr& name);

private:
    std::unique_ptr<CStream> m_logStream;
    int32_t m_portClass = kNavMsgPortClassSerial;
    CNavMsgDeviceManager* m_deviceManager = nullptr;
    CStr m_path;
    CNavMsgHost* m_host = nullptr;
    CStr m_name;
    bool m_open = false;
    bool m_present = false;
    int32_t m_portNumber = 0;
};
