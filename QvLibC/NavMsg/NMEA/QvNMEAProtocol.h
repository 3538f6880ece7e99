// QvNMEAProtocol.h: the NMEA 0183 protocol of a host (protocol id 2).
//
// Owns one CNMEAReceiver fed by the port. Every delivered sentence:
//   1. with a checksum error: dropped;
//   2. offered to the running transfers, last to first; one that takes it
//      ends its way;
//   3. the monitor callback (the alarm list sees every sentence);
//   4. every device of the host, last to first, that is open (state 2) and
//      accepts the talker and formatter: NotifyDataReceived, HandlePacket,
//      then its packet callback.
// SendPacket renders a packet (at most 82 characters) and writes it to the
// host's port. User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAReceiver.h"
#include "QvLibC/NavMsg/QvNavMsgProtocol.h"

#include <cstdint>
#include <memory>

// The NMEA transfer kinds, by the device's brand code.
enum class NMEATransferKind : int32_t { Generic0183 = 0, Furuno = 1, Magellan = 2, Count = 3 };

class CNMEAProtocol : public CNavMsgProtocol {
public:
    using TransferMaker = std::unique_ptr<CNavMsgTransfer> (*)(CNavMsgDevice* device, CNMEAProtocol* protocol);

    explicit CNMEAProtocol(CNavMsgHost* host);

    CNMEAReceiver& NMEAReceiver() const { return *m_receiver; }

    // The receiver's delivery callback.
    void OnPacket(CNMEAReceiver& receiver, const CNMEAPacket& packet);
    void DispatchToDevices(const CNMEAPacket& packet);

    // Renders with PrepareForSend (82 characters) and writes to the host's
    // port, then tells the sent-packet observer. Throws CException for a
    // sentence over 82 characters, before anything is written.
    void SendPacket(const CNMEAPacket& packet, NMEAChecksumMode checksumMode, uint8_t* checksumOut);

    // Brand 2 Furuno, 4 Magellan, 1, 3, 5 and 6 the generic transfer; any
    // other brand throws "CNMEAProtocol::TransferCreate: unknwon case".
    std::unique_ptr<CNavMsgTransfer> TransferCreate(CNavMsgDevice* device) override;

    // The NMEA transfers register their makers here, one per kind; a kind
    // without a maker throws "CNMEAProtocol::TransferCreate: no transfer for
    // this device". Returns the maker registered before.
    static TransferMaker SetTransferMaker(NMEATransferKind kind, TransferMaker maker);

private:
    void HandleReceived(const CNMEAPacket& packet);
    bool OfferToTransfers(const CNMEAPacket& packet);

    CNMEAReceiver* m_receiver = nullptr;         // owned by the base
};

// Makes hosts of protocol id 2 speak NMEA 0183 (SetNavMsgProtocolMaker) and
// registers the NMEA transfers: the program calls it at start-up, before any
// device opens.
void RegisterNMEAProtocol();
