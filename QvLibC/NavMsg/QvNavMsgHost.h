// QvNavMsgHost.h: the user of one port: the protocol spoken on it and the
// devices attached to it.
//
// Devices never talk to ports directly: a device asks for a port with
// CNavMsgDevice::SetPort, which finds or makes the port's host. Only NMEA
// 0183 hosts are shared by several devices. The port is open exactly while
// at least one attached device is open (OpenCount > 0).
//
// Invariants: a port has at most one host and then points back to it; a
// host is in the device manager's host list as long as it exists; a host
// exists only while a device is attached to it. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class CNavMsgDevice;
class CNavMsgDeviceManager;
class CNavMsgHost;
class CNavMsgPort;
class CNavMsgProtocol;

// Makes the protocol of one id for a host. The protocols register here
// (SetNavMsgProtocolMaker); a test may put a fake in place of one.
using NavMsgProtocolMaker = std::unique_ptr<CNavMsgProtocol> (*)(CNavMsgHost* host);
// Returns the maker that was registered before (null when none).
NavMsgProtocolMaker SetNavMsgProtocolMaker(int32_t protocolId, NavMsgProtocolMaker maker);

class CNavMsgHost : public CObject {
public:
    // Attaches itself to the port and makes the protocol (SetProtocol).
    CNavMsgHost(CNavMsgDeviceManager* manager, CNavMsgPort* port, int32_t protocolId);
    // Detaches from the port, closes it when open, deletes the protocol;
    // the devices are not deleted.
    ~CNavMsgHost() override;
    CNavMsgHost(const CNavMsgHost&) = delete;
    CNavMsgHost& operator=(const CNavMsgHost&) = delete;

    // Replaces the protocol (its running transfers go with it): 1 Garmin,
    // 2 NMEA 0183; any other id throws "CNavMsgHost::SetProtocol:
    // unsupported protocol" and leaves the host without a protocol.
    void SetProtocol(int32_t protocolId);

    CNavMsgProtocol* Protocol() const { return m_protocol.get(); }
    CNavMsgPort* Port() const { return m_port; }
    CNavMsgDeviceManager* DeviceManager() const { return m_deviceManager; }
    const std::vector<CNavMsgDevice*>& Devices() const { return m_devices; }
    void AddDevice(CNavMsgDevice* device) { m_devices.push_back(device); }
    // Removes the device from the list (not deleted); false when absent.
    bool RemoveDevice(CNavMsgDevice* device);

    // Number of attached devices that are open.
    int32_t OpenCount = 0;

private:
    std::vector<CNavMsgDevice*> m_devices;       // attached, not owned
    CNavMsgDeviceManager* m_deviceManager = nullptr;
    CNavMsgPort* m_port = nullptr;
    std::unique_ptr<CNavMsgProtocol> m_protocol;
};
