/*
 * Joins a port to a protocol built by a maker looked up in a table shared by all hosts. A maker
 * has to be registered before a host for its id is constructed. The destructor undoes the link in
 * the opposite direction, port first and protocol last.
 */
#include "QvLibC/NavMsg/QvNavMsgHost.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/NavMsg/QvNavMsgPort.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Index: protocol id (1 Garmin, 2 NMEA 0183).
std::array<NavMsgProtocolMaker, 3> g_protocolMakers{};

} // namespace

NavMsgProtocolMaker SetNavMsgProtocolMaker(int32_t protocolId, NavMsgProtocolMaker maker)
{
    if (protocolId <= 0 || protocolId >= static_cast<int32_t>(g_protocolMakers.size())) return nullptr;
    return std::exchange(g_protocolMakers[static_cast<std::size_t>(protocolId)], maker);
}

CNavMsgHost::CNavMsgHost(CNavMsgDeviceManager* manager, CNavMsgPort* port, int32_t protocolId)
    : m_deviceManager(manager), m_port(port)
{
    // SetProtocol can throw, so it runs before SetHost; the port then never keeps a pointer to a
    // host whose construction failed.
    SetProtocol(protocolId);
    m_port->SetHost(this);
}

CNavMsgHost::~CNavMsgHost()
{
    // Detached first, so a block delivered during the close no longer reaches the protocol.
    m_port->SetHost(nullptr);
    m_port->CloseForHost();
    m_protocol.reset();
}

void CNavMsgHost::SetProtocol(int32_t protocolId)
{
    m_protocol.reset();
    const bool known = protocolId > 0 && protocolId < static_cast<int32_t>(g_protocolMakers.size());
    const NavMsgProtocolMaker maker = known ? g_protocolMakers[static_cast<std::size_t>(protocolId)] : nullptr;
    if (maker == nullptr) throw CException("CNavMsgHost::SetProtocol: unsupported protocol");
    m_protocol = maker(this);
}

bool CNavMsgHost::RemoveDevice(CNavMsgDevice* device)
{
    const auto found = std::find(m_devices.begin(), m_devices.end(), device);
    if (found == m_devices.end()) return false;
    m_devices.erase(found);
    return true;
}
