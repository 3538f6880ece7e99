// QvNavMsgDataOutput.h: the data output (device kind 5), the channel for the
// own ship's GPS and heading sentences, with one enable flag per sentence
// (Enable...) that the navigation model's senders check.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

#include <cstdint>

class CNavMsgDataOutput : public CNavMsgDevice {
public:
    // Makes a data output and lists it with the device manager, which owns it
    // from then on (it deletes the devices still listed when it goes).
    static CNavMsgDataOutput* Create(CNavMsgDeviceManager* manager);

    bool IsProtocolSupported(int32_t protocolId) override { return protocolId == kNavMsgProtocolNMEA0183; }

    bool EnableGSA = true;
    bool EnableGSV = true;
    bool EnableHDG = true;
    bool EnableHDM = true;
    bool EnableHDT = true;
    bool EnableRMB = true;
    bool EnableRMC = true;

private:
    explicit CNavMsgDataOutput(CNavMsgDeviceManager* manager) : CNavMsgDevice(manager, kNavMsgDeviceDataOutput) {}
};
