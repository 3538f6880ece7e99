/*
 * Keeps the port lists in step with the serial devices the platform reports, hands out ports by
 * path and deletes what is still listed at the end. Rescan and GetPort both search with
 * FindSerialPort and create a missing port through AddSerialPort, which enters it in m_serialPorts
 * and m_ports alike. Simulator ports go into a list of their own, which Rescan does not touch.
 * Search results are indexes that hold only until the list changes.
 */
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvSerialPortList.h"
#include "QvLibC/NavMsg/QvNavMsgDevice.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "QvLibC/NavMsg/QvNavMsgSerialPort.h"
#include "QvLibC/NavMsg/QvSerialPort.h"

#include <memory>
#include <utility>

namespace {

constexpr const char* kManagerSourceFile = "QvNavMsgDeviceManager";
constexpr int32_t kGetPortLine = 82;

NavMsgSimulatorPortMaker g_simulatorPortMaker = nullptr;

} // namespace

NavMsgSimulatorPortMaker SetNavMsgSimulatorPortMaker(NavMsgSimulatorPortMaker maker)
{
    return std::exchange(g_simulatorPortMaker, maker);
}

CNavMsgDeviceManager::CNavMsgDeviceManager() { Rescan(); }

CNavMsgDeviceManager::~CNavMsgDeviceManager()
{
    // Devices first: each closes and leaves its host; a host left without
    // devices closes its port and goes.
    while (!m_devices.empty()) {
        // Taken off the list first, so code reached from the device's destructor no longer finds
        // it in Devices().
        CNavMsgDevice* device = m_devices.back();
        m_devices.pop_back();
        delete device;
    }
    // Ports outlast the devices because a closing device still reaches its port through the host.
    // m_ports repeats the serial pointers, so it is only cleared; deleting from it too would free
    // them twice.
    for (auto port = m_serialPorts.rbegin(); port != m_serialPorts.rend(); ++port) delete *port;
    m_serialPorts.clear();
    for (auto port = m_simulatorPorts.rbegin(); port != m_simulatorPorts.rend(); ++port) delete *port;
    m_simulatorPorts.clear();
    m_ports.clear();
}

CNavMsgPort* CNavMsgDeviceManager::CreateSimulatorPort()
{
    if (g_simulatorPortMaker == nullptr) throw CException("CNavMsgDeviceManager::CreateSimulatorPort: no simulator");
    CNavMsgPort* port = g_simulatorPortMaker(this, CStr());
    m_simulatorPorts.push_back(port);
    return port;
}

CNavMsgSerialPort* CNavMsgDeviceManager::AddSerialPort(const CStr& path, const CStr& name, int32_t number, bool present)
{
    auto port = std::make_unique<CNavMsgSerialPort>(this, path, name, number, present);
    m_serialPorts.push_back(port.get());
    m_ports.push_back(port.get());
    return port.release();
}

void CNavMsgDeviceManager::Rescan()
{
    // Every port starts as absent and the enumeration marks the ones it meets, so whatever is
    // still absent afterwards has lost its device.
    for (CNavMsgSerialPort* port : m_serialPorts) port->SetPresent(false);
    CSerialPortList devices;
    devices.Enumerate();
    for (int32_t i = 0; i < devices.Count(); ++i) {
        const CSerialPortInfo& device = *devices[i];
        const int32_t found = FindSerialPort(device.DeviceName);
        if (found >= 0) m_serialPorts[static_cast<std::size_t>(found)]->SetPresent(true);
        else AddSerialPort(device.DeviceName, device.DeviceName, device.PortNumber, true);
    }
    // Runs backwards because erasing entry i shifts only later entries, which were already
    // visited.
    for (std::size_t i = m_serialPorts.size(); i-- > 0;) {
        CNavMsgSerialPort* port = m_serialPorts[i];
        // This also removes a port that GetPort made for an absent device if no host has joined it
        // yet, so attach such a port before the next Rescan.
        if (port->IsPresent() || port->Host() != nullptr) continue;
        m_serialPorts.erase(m_serialPorts.begin() + static_cast<std::ptrdiff_t>(i));
        RemoveEntry<CNavMsgPort>(m_ports, port);
        delete port;
    }
}

CNavMsgPort* CNavMsgDeviceManager::GetPort(const CStr& path)
{
    const int32_t found = FindSerialPort(path);
    if (found >= 0) return m_serialPorts[static_cast<std::size_t>(found)];
    int32_t number = 0;
    if (!ParseSerialPortPath(path, number))
        throw CException(MakeErrorText(ErrUnknown, "Invalid device path", kManagerSourceFile, kGetPortLine));
    return AddSerialPort(path, path, number, false);
}

int32_t CNavMsgDeviceManager::FindSerialPort(const CStr& path) const
{
    for (std::size_t i = m_serialPorts.size(); i-- > 0;)
        if (CompareTextIgnoreCase(m_serialPorts[i]->Path().Text(), path.Text()) == 0) return static_cast<int32_t>(i);
    return -1;
}

int32_t CNavMsgDeviceManager::FindHost(const CNavMsgPort* port) const
{
    for (std::size_t i = m_hosts.size(); i-- > 0;)
        if (m_hosts[i]->Port() == port) return static_cast<int32_t>(i);
    return -1;
}
