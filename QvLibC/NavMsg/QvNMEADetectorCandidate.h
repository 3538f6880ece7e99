// QvNMEADetectorCandidate.h: one serial port and line setting that the
// auto-detection tries. Codes as CSerialPort's (QvSerialPort.h).
#pragma once

#include <cstdint>

struct CNMEADetectorCandidate {
    int32_t PortNumber = 0;                       // "COMn:"
    uint32_t BaudRate = 4800;
    uint8_t DataBits = 8;
    int32_t StopBits = 0;                         // 0 one, 1 one and a half, 2 two
    int32_t Parity = 0;                           // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int32_t FlowControl = 0;                      // 0 none, 1 RTS/CTS, 2 XON/XOFF

    bool operator==(const CNMEADetectorCandidate&) const = default;
};
