/*
 * Forms the display texts of a port and rate and tests the chosen values against lists the Read
 * methods fill. The tests never query the device, so after a change of port BaudRateSettable still
 * answers for the old port until ReadBaudRates runs again.
 */
#include "handheld/wnd/SerialPortChoice.h"

#include "QvLibC/Base/QvNumberConversions.h"
#include "QvLibC/NavMsg/QvSerialPort.h"
#include "platform/Cursor.h"

#include <algorithm>

CStr CSerialPortChoice::PortText(int32_t port)
{
    CStr text("COM");
    text += IntToStr(port);
    return text;
}

CStr CSerialPortChoice::BaudRateText(int32_t baudRate)
{
    CStr text = IntToStr(baudRate);
    text += "bps";
    return text;
}

void CSerialPortChoice::ReadPortsPresent()
{
    GetSerialPorts(portsPresent);
}

void CSerialPortChoice::ReadBaudRates()
{
    // Querying the rates opens the port device.
    const platform::WaitCursor wait;
    GetSettableBaudRates(port, baudRates);
}

bool CSerialPortChoice::PortPresent() const
{
    return std::find(portsPresent.begin(), portsPresent.end(), port) != portsPresent.end();
}

// False until ReadBaudRates has filled the list.
bool CSerialPortChoice::BaudRateSettable() const
{
    return std::find(baudRates.begin(), baudRates.end(), baudRate) != baudRates.end();
}
