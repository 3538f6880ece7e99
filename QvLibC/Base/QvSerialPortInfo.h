// QvSerialPortInfo.h: one serial device the platform offers ("COM1:").
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"

#include <cstdint>

class CSerialPortInfo : public CObject {
public:
    CStr PortName;              // the device name as the platform gives it, colon included
    CStr DeviceName;            // the same name
    int32_t Skip = 0;           // not 0: the port host makes no port for this record
    int32_t PortNumber = 0;     // the number between "COM" and the colon
    bool Present = false;
};
