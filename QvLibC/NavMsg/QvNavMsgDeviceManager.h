// QvNavMsgDeviceManager.h: owner of every port, host and device of the
// instrument link.
//
// At construction it makes a serial port object for every serial device the
// platform lists ("COM*:"); afterwards it hands out ports by device path
// (made on first use), keeps the hosts that devices make (QvNavMsgHost.h)
// and the devices the own ship registers, and deletes them all when it goes:
// the devices first (each closes and leaves its host; a host that loses its
// last device closes its port), then the ports. User-interface thread only.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/Base/QvStr.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class CNavMsgDevice;
class CNavMsgHost;
class CNavMsgPort;
class CNavMsgSerialPort;

class CNavMsgDeviceManager;

// Makes an NMEA simulator port (port class 2, empty path) for a manager with
// the given name; the simulator registers it (SetNavMsgSimulatorPortMaker).
using NavMsgSimulatorPortMaker = CNavMsgPort* (*)(CNavMsgDeviceManager* manager, const CStr& name);
// Returns the maker registered before (null when none).
NavMsgSimulatorPortMaker SetNavMsgSimulatorPortMaker(NavMsgSimulatorPortMaker maker);

class CNavMsgDeviceManager : public CObject {
public:
    // Empty lists, then Rescan.
    CNavMsgDeviceManager();
    ~CNavMsgDeviceManager() override;
    CNavMsgDeviceManager(const CNavMsgDeviceManager&) = delete;
    CNavMsgDeviceManager& operator=(const CNavMsgDeviceManager&) = delete;

    // Matches the serial port objects with the serial devices present: a new
    // device gets a port; a port whose device is gone and that no host uses
    // is deleted; one that a host uses stays (not present).
    void Rescan();
    // The port of a device path ("COM3:"), compared without regard to case,
    // made on first use; throws for a path that is no serial device path.
    CNavMsgPort* GetPort(const CStr& path);
    // The serial port whose path equals `path` without regard to case,
    // searched from the last; -1 when none.
    int32_t FindSerialPort(const CStr& path) const;
    // The host whose port it is, searched from the last; -1 when none.
    int32_t FindHost(const CNavMsgPort* port) const;

    // A new simulator port with an empty name, owned by the manager; throws
    // "CNavMsgDeviceManager::CreateSimulatorPort: no simulator" when no
    // simulator registered its maker.
    CNavMsgPort* CreateSimulatorPort();
    // The own ship takes a simulator port back out of the list (it deletes
    // the port itself then); false when it is not listed.
    bool RemoveSimulatorPort(CNavMsgPort* port) { return RemoveEntry(m_simulatorPorts, port); }

    // The own ship registers the devices it makes; the manager deletes the
    // ones still listed when it goes.
    void AddDevice(CNavMsgDevice* device) { m_devices.push_back(device); }
    bool RemoveDevice(CNavMsgDevice* device) { return RemoveEntry(m_devices, device); }
    void AddHost(CNavMsgHost* host) { m_hosts.push_back(host); }
    bool RemoveHost(CNavMsgHost* host) { return RemoveEntry(m_hosts, host); }

    const std::vector<CNavMsgPort*>& Ports() const { return m_ports; }
    const std::vector<CNavMsgDevice*>& Devices() const { return m_devices; }
    const std::vector<CNavMsgHost*>& Hosts() const { return m_hosts; }
    const std::vector<CNavMsgSerialPort*>& SerialPorts() const { return m_serialPorts; }
    const std::vector<CNavMsgPort*>& SimulatorPorts() const { return m_simulatorPorts; }

private:
    template <typename T>
    static bool RemoveEntry(std::vector<T*>& list, T* entry)
    {
        const auto found = std::find(list.begin(), list.end(), entry);
        if (found == list.end()) return false;
        list.erase(found);
        return true;
    }
    CNavMsgSerialPort* AddSerialPort(const CStr& path, const CStr& name, int32_t number, bool present);

    // None of the lists owns its entries in the list sense; the destructor
    // deletes devices, serial ports and simulator ports itself. The spare
    // list of the device's design is left out: nothing fills it.
    std::vector<CNavMsgPort*> m_ports;
    std::vector<CNavMsgDevice*> m_devices;
    std::vector<CNavMsgHost*> m_hosts;
    std::vector<CNavMsgSerialPort*> m_serialPorts;
    std::vector<CNavMsgPort*> m_simulatorPorts;
};
