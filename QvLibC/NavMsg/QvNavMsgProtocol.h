// QvNavMsgProtocol.h: the protocol base of the instrument link.
//
// A protocol is spoken on the port of one host (QvNavMsgHost.h), which owns
// it. It owns the link receiver that turns the port's bytes into packets,
// makes the transfer object that connects a device (TransferCreate) and
// keeps the transfers that are running. Two protocols exist: the Garmin link
// protocol (id 1, CGarminProtocol) and NMEA 0183 (id 2, CNMEAProtocol).
//
// User-interface thread only.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/Base/QvObject.h"
#include "QvLibC/NavMsg/QvNavMsgReceiver.h"
#include "QvLibC/NavMsg/QvNavMsgTransferList.h"

#include <cstdint>
#include <memory>

class CNavMsgDevice;
class CNavMsgHost;
class CNavMsgProtocol;
class CNavMsgTransfer;
class CNMEAPacket;

constexpr int32_t kNavMsgProtocolGarmin = 1;
constexpr int32_t kNavMsgProtocolNMEA0183 = 2;

// A packet seen by the protocol: (protocol, packet). The NMEA protocol calls
// the monitor for every verified sentence it did not give to a transfer, and
// the sent-packet observer for every sentence it sent.
using CNavMsgPacketObserver = CCallback<void(CNavMsgProtocol* protocol, const CNMEAPacket* packet)>;

class CNavMsgProtocol : public CObject {
public:
    CNavMsgProtocol(CNavMsgHost* host, int32_t protocolId);
    // Deletes the link receiver, then every running transfer.
    ~CNavMsgProtocol() override;
    CNavMsgProtocol(const CNavMsgProtocol&) = delete;
    CNavMsgProtocol& operator=(const CNavMsgProtocol&) = delete;

    // A transfer ended with `result` (before the device hears of it).
    virtual void OnTransferFinished(CNavMsgTransfer* transfer, int32_t result);
    // The port's writer finished a block queued with `tag`.
    virtual void OnWriteComplete(int32_t requestedLength, int32_t writtenLength, int32_t tag);
    // A new connect transfer for the device; the caller puts it into
    // Transfers(), which owns it from then on.
    virtual std::unique_ptr<CNavMsgTransfer> TransferCreate(CNavMsgDevice* device) = 0;
    // The transfer is about to be removed from Transfers() and deleted.
    virtual void OnTransferRemoving(CNavMsgTransfer* transfer);

    CNavMsgHost* Host() const { return m_host; }
    int32_t ProtocolId() const { return m_protocolId; }
    // Null until the derived constructor made it.
    CNavMsgReceiver* Receiver() const { return m_receiver.get(); }
    CNavMsgTransferList& Transfers() { return m_transfers; }

    CNavMsgPacketObserver MonitorCallback;
    CNavMsgPacketObserver SentPacketObserver;

protected:
    void SetReceiver(std::unique_ptr<CNavMsgReceiver> receiver) { m_receiver = std::move(receiver); }

private:
    CNavMsgHost* m_host = nullptr;
    std::unique_ptr<CNavMsgReceiver> m_receiver;
    CNavMsgTransferList m_transfers;
    int32_t m_protocolId = 0;
};
