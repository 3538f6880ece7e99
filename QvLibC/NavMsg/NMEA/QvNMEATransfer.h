// QvNMEATransfer.h: what the transfers of an NMEA 0183 host share (the
// generic, Furuno and Magellan transfers derive from it): sending one
// sentence with a timer restart and progress counting, and the sequence
// state of a route being received.
//
// User-interface thread only.
#pragma once

#include "QvLibC/NavMsg/QvNavMsgTransfer.h"

#include <cstdint>

class CNMEAPacket;
class CNMEAProtocol;

class CNMEATransfer : public CNavMsgTransfer {
public:
    // The device's host must speak NMEA 0183.
    explicit CNMEATransfer(CNavMsgDevice* device);

    // The received route's sequence fields go back to 0.
    void OnRouteEnded() override;
    // A sentence received for this transfer; true when it was taken.
    bool HandlePacket(const CNMEAPacket& packet) override = 0;

    // Sends one sentence through the protocol (checksum mode as
    // CNMEAPacket::PrepareForSend takes it; checksumOut may be null), then
    // restarts the timer with `periodMs` (0: no timer). Outside a connect the
    // sentence counts as one step of the transfer and of its phase and the
    // progress is reported; after a cancel this transfer no longer exists
    // and `cancelled` says so.
    void SendSentence(const CNMEAPacket& packet, int32_t periodMs, int32_t checksumMode, uint8_t* checksumOut,
                      bool& cancelled);

    CNMEAProtocol* NMEAProtocol() const { return m_nmeaProtocol; }

    // The route being received (Furuno and Magellan): its number, its
    // sentence or message total, and how many of its sentences were taken
    // (the next one must carry this count + 1).
    int32_t ReceivedRouteNumber = 0;
    int32_t ReceivedRouteTotal = 0;
    int32_t ReceivedSentenceCount = 0;

private:
    CNMEAProtocol* m_nmeaProtocol = nullptr;
};
