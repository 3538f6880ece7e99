// QvNavMsgSerialPort.h: the port kind for a serial device (class 0). It
// drives an embedded CSerialPort (QvSerialPort.h) whose callbacks run on
// the user-interface thread, and keeps a stack of settings snapshots.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgSerialSettings.h"
#include "QvLibC/NavMsg/QvSerialPort.h"

#include <memory>
#include <vector>

class CNavMsgSerialPort : public CNavMsgPort {
public:
    CNavMsgSerialPort(CNavMsgDeviceManager* manager, const CStr& path, const CStr& name, int32_t portNumber,
                      bool present);
    // Drops the snapshots and closes the device.
    ~CNavMsgSerialPort() override;

    void Close() override;
    // Opens for reading and writing.
    void Open(int32_t& error) override;
    void WriteBytes(const uint8_t* bytes, int32_t length, int32_t tag) override;
    // Pops the newest snapshot and applies it (ApplySettings); the snapshot
    // is consumed also when it could not be applied. Without a snapshot:
    // nothing, error 0.
    void RestoreSettings(int32_t& error) override;
    void SaveSettings() override;

    // error: ErrNavPortOpened while open, ErrNavPortClassMismatch for a
    // snapshot of another port class; nothing changes then. Else the line
    // settings, path and name become the snapshot's.
    void ApplySettings(const CNavMsgPortSettings& settings, int32_t& error);

    CSerialPort& SerialPort() { return m_serialPort; }
    int32_t SavedSettingsCount() const { return static_cast<int32_t>(m_settingsStack.size()); }

private:
    void OnReceive(CSerialPort* port);
    void OnWriteComplete(CSerialPort* port, int32_t length, int32_t written, int32_t tag);
    void OnPortError(CSerialPort* port, int32_t error, CException* exception);

    CSerialPort m_serialPort{nullptr};
    std::vector<std::unique_ptr<CNavMsgPortSettings>> m_settingsStack;     // newest last
};
