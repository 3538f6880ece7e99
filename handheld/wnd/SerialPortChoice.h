// SerialPortChoice.h: a serial port and baud rate being chosen in the GPS
// and port settings forms, with what the device offers: the ports present
// and the rates settable on the chosen port. A value the device does not
// offer is kept (and shown red by the forms): the user may set up a port
// before its adapter is plugged in. The lists are read only when asked,
// never while painting, since reading the rates opens the port.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "platform/DrawingTypes.h"

#include <cstdint>
#include <vector>

// Port and rate texts the device does not offer: pure red (RGB 255, 0, 0).
constexpr platform::ColourRef kUnofferedSerialValueColour = 0x0000FF;

class CSerialPortChoice {
public:
    // "COM" followed by the port number.
    static CStr PortText(int32_t port);
    // The rate followed by "bps".
    static CStr BaudRateText(int32_t baudRate);

    void ReadPortsPresent();
    // The rates settable on the chosen port (empty when it cannot be opened).
    void ReadBaudRates();

    // An empty list of ports counts as missing.
    bool PortPresent() const;
    bool BaudRateSettable() const;

    int32_t port = 0;
    int32_t baudRate = 0;                      // bits per second
    std::vector<int32_t> portsPresent;
    std::vector<int32_t> baudRates;            // bits per second, ascending
};
