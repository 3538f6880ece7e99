/*
 * Holds the parts common to protocols, with event hooks that do nothing unless overridden.
 */
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

CNavMsgProtocol::CNavMsgProtocol(CNavMsgHost* host, int32_t protocolId) : m_host(host), m_protocolId(protocolId) {}

CNavMsgProtocol::~CNavMsgProtocol()
{
    // Explicit, because members would otherwise be destroyed in reverse order, transfers before
    // receiver.
    m_receiver.reset();
    m_transfers.Clear();
}

void CNavMsgProtocol::OnTransferFinished(CNavMsgTransfer*, int32_t) {}

void CNavMsgProtocol::OnWriteComplete(int32_t, int32_t, int32_t) {}

void CNavMsgProtocol::OnTransferRemoving(CNavMsgTransfer*) {}
