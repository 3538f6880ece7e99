// QvGarminReceiver.h: turns the bytes of a Garmin port into CGarminPacket
// records.
//
// Serial ports (class 0) carry DLE/ETX frames: DLE, id, size, data,
// checksum, DLE, ETX, where a size, data or checksum byte equal to DLE comes
// twice. Framing errors (DLE or ETX as id, a lone DLE inside the frame, no
// DLE before ETX, anything but ETX after the closing DLE) drop the packet in
// progress; the receiver then waits for the next DLE. A frame holds at most
// kGarminMaxFrameBytes, so a line of noise never makes the state grow.
//
// USB-style ports (class 1) deliver one whole packet per block: a 12-byte
// header {type: 4 bytes, id: 2 bytes + 2 spare, size: 4 bytes, little-endian;
// only the low byte of type, id and size is used} and the data. A block
// shorter than its header and stated data is ignored.
//
// Delivered packets have Ready = 1 when their checksum is right, 0 when not
// (the packet is delivered all the same; the transfer rejects it). The
// delivery callback may reset or feed the receiver again.
// User-interface thread only.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/NavMsg/Garmin/QvGarminPacket.h"
#include "QvLibC/NavMsg/QvNavMsgReceiver.h"

#include <cstdint>
#include <memory>

class CGarminReceiver : public CNavMsgReceiver {
public:
    using DeliveryCallback = CCallback<void(CGarminReceiver& receiver, const CGarminPacket& packet)>;

    // portClass: 0 serial frames, 1 USB-style packets.
    CGarminReceiver(int32_t portClass, const DeliveryCallback& delivery);

    void Receive(const uint8_t* bytes, int32_t count, int64_t timeStamp) override;
    // Drops the packet in progress; back to waiting for a DLE.
    void Reset() override;

    int32_t State() const { return m_state; }
    int32_t PortClass() const { return m_portClass; }

private:
    void ReceiveSerialByte(uint8_t byte, int64_t timeStamp);
    void TakeFrameByte(uint8_t byte);
    void ReceiveUsbBlock(const uint8_t* bytes, int32_t count, int64_t timeStamp);
    void Deliver();

    uint32_t m_runningSum = 0;                 // id + size + data so far
    uint8_t m_dataCount = 0;
    DeliveryCallback m_delivery;
    std::unique_ptr<CGarminPacket> m_packet;   // exists between the id and the delivery
    int32_t m_state = 0;                       // 0..6, serial framing only
    bool m_dlePending = false;
    int32_t m_portClass = 0;
    int32_t m_frameBytes = 0;                  // bytes of the frame in progress
};
