// QvNavMsgReceiver.h: the link receiver base: turns the bytes a port received
// into the packets of one protocol (NMEA 0183 sentences, Garmin frames).
//
// A protocol owns one receiver; the port hands it every received block on
// the user-interface thread (CNavMsgPort::Deliver). A receiver is never used
// by two threads at once and takes no lock.
#pragma once

#include "QvLibC/Base/QvObject.h"

#include <cstdint>

class CNavMsgReceiver : public CObject {
public:
    // `count` bytes received at `timeStamp` (performance-counter ticks of
    // CHighResolutionClock::GetCounter, taken when the block was read).
    virtual void Receive(const uint8_t* bytes, int32_t count, int64_t timeStamp) = 0;
    // Abandons the packet in progress.
    virtual void Reset() = 0;
};
