// QvNavMsgSerialSettings.h: the line settings of a serial port, as a
// snapshot (SaveSettings/RestoreSettings of the port) and in the registry.
//
// Registry values under HKEY_CURRENT_USER\<key path>:
//   "BaudRate"             DWORD   default 4800
//   "DataBits"             DWORD   default 8
//   "FlowControl"          string  "Off" / "Hardware" / "Software" (case-insensitive; other: off)
//   "Parity"               string  "Off" / "Odd" / "Even" / "Mark" / "Space" (case-insensitive; other: off)
//   "StopBits"             string  "1" / "1.5" / "2" (exact; other: one)
//   "ParityErrorChar"      1 byte  default 0
//   "ParityReplaceOnError" DWORD   non-zero: on; default off
// Codes as in QvSerialPort.h.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgPortSettings.h"

#include <cstdint>

class CSerialPort;

class CNavMsgSerialSettings : public CNavMsgPortSettings {
public:
    bool IsPortClass(int32_t portClass) const override { return portClass == 0; }
    // Missing values keep their defaults; the error is the one of opening
    // the key and reading "ParityErrorChar" (so a missing key gives the
    // defaults and the registry's error).
    void Load(const CStr& keyPath, int32_t& error) override;
    // Writes the seven values in the order above; the first failure ends it.
    // A flow-control, parity or stop-bit code outside the table throws
    // "unknown case".
    void Save(const CStr& keyPath, int32_t& error) override;
    int32_t GetPortClass() const override { return 0; }

    // Copies the seven line settings from / into a serial port.
    void CopyFrom(const CSerialPort& port);
    void CopyTo(CSerialPort& port) const;

    uint32_t BaudRate = 4800;
    uint32_t DataBits = 8;
    int32_t FlowControl = 0;
    int32_t Parity = 0;
    char ErrorChar = 0;
    bool ReplaceOnParityError = false;
    int32_t StopBits = 0;
};
