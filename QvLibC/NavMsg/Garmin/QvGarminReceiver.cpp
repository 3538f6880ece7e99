// Sections: serial framing; USB-style blocks; delivery.
#include "QvLibC/NavMsg/Garmin/QvGarminReceiver.h"

#include "QvLibC/NavMsg/Garmin/QvGarminFields.h"

#include <algorithm>

namespace {

// Serial framing states.
constexpr int32_t kWaitDle = 0;
constexpr int32_t kWaitId = 1;
constexpr int32_t kWaitSize = 2;
constexpr int32_t kWaitData = 3;
constexpr int32_t kWaitChecksum = 4;
constexpr int32_t kWaitClosingDle = 5;
constexpr int32_t kWaitEtx = 6;

constexpr int32_t kUsbBlockHeaderBytes = 12;
constexpr int32_t kUsbBlockTypeOffset = 0;
constexpr int32_t kUsbBlockIdOffset = 4;
constexpr int32_t kUsbBlockSizeOffset = 8;

} // namespace

CGarminReceiver::CGarminReceiver(int32_t portClass, const DeliveryCallback& delivery)
    : m_delivery(delivery), m_portClass(portClass)
{
}

void CGarminReceiver::Receive(const uint8_t* bytes, int32_t count, int64_t timeStamp)
{
    if (bytes == nullptr || count <= 0) return;
    if (m_portClass != 0) {
        ReceiveUsbBlock(bytes, count, timeStamp);
        return;
    }
    // The framing state lives in the members, so a frame may be split between calls at any byte.
    // One call may also deliver several packets, and the loop goes on after each callback, so the
    // receiver must outlive the callback.
    for (int32_t i = 0; i < count; ++i) ReceiveSerialByte(bytes[i], timeStamp);
}

void CGarminReceiver::Reset()
{
    m_packet.reset();
    m_runningSum = 0;
    m_dataCount = 0;
    m_state = kWaitDle;
    m_dlePending = false;
    m_frameBytes = 0;
}

// ---- serial framing -------------------------------------------------------------------------

void CGarminReceiver::ReceiveSerialByte(uint8_t byte, int64_t timeStamp)
{
    // The opening DLE sets the count to 1 and each later byte adds one, both halves of a doubled
    // DLE included, so the limit has to cover a frame with its doublings.
    if (m_state != kWaitDle && ++m_frameBytes > kGarminMaxFrameBytes) {
        Reset();                                   // longer than any frame can be
        return;
    }
    switch (m_state) {
    case kWaitDle:
        if (byte == kGarminDLE) {
            m_state = kWaitId;
            m_frameBytes = 1;
        }
        return;
    case kWaitId:
        // Refusing ETX here keeps the closing DLE, ETX of a frame joined halfway from being taken
        // for the start of a new one.
        if (byte == kGarminDLE || byte == kGarminETX) {
            Reset();
            return;
        }
        // The stamp is that of the call that brought the id byte, even when the rest of the frame
        // comes later.
        m_packet = std::make_unique<CGarminPacket>(timeStamp);
        m_packet->PacketType = kGarminApplicationPacket;
        m_packet->Id = byte;
        m_runningSum = byte;
        m_state = kWaitSize;
        return;
    case kWaitSize:
    case kWaitData:
    case kWaitChecksum:
        if (byte == kGarminDLE && !m_dlePending) {
            m_dlePending = true;                   // the first of a doubled DLE
            return;
        }
        if (byte != kGarminDLE && m_dlePending) {
            Reset();                               // a lone DLE inside the frame
            return;
        }
        // Only a plain byte or the second half of a doubled DLE gets here, so size, data and sum
        // see such a DLE once.
        m_dlePending = false;
        TakeFrameByte(byte);
        return;
    case kWaitClosingDle:
        if (byte == kGarminDLE) m_state = kWaitEtx;
        else Reset();
        return;
    default:                                       // kWaitEtx
        if (byte == kGarminETX) Deliver();
        else Reset();
        return;
    }
}

void CGarminReceiver::TakeFrameByte(uint8_t byte)
{
    CGarminPacket& packet = *m_packet;
    switch (m_state) {
    case kWaitSize:
        packet.Size = byte;
        m_runningSum += byte;
        // An empty packet must skip the data state, which compares the count only after storing a
        // byte.
        m_state = byte != 0 ? kWaitData : kWaitChecksum;
        return;
    case kWaitData:
        packet.Data[m_dataCount] = byte;
        m_runningSum += byte;
        ++m_dataCount;
        if (m_dataCount == packet.Size) m_state = kWaitChecksum;
        return;
    default:                                       // kWaitChecksum
        packet.Checksum = byte;
        // Right when id, size, data and checksum add up to 0 modulo 256: id 254 with size 0 sums
        // to 254, so the checksum must be 2.
        packet.Ready = byte == static_cast<uint8_t>(0U - m_runningSum) ? 1 : 0;
        m_state = kWaitClosingDle;
        return;
    }
}

// ---- USB-style blocks ---------------------------------------------------------------------------

void CGarminReceiver::ReceiveUsbBlock(const uint8_t* bytes, int32_t count, int64_t timeStamp)
{
    Reset();
    if (count < kUsbBlockHeaderBytes) return;
    const uint8_t size = bytes[kUsbBlockSizeOffset];
    if (count < kUsbBlockHeaderBytes + size) return;    // never read beyond the block
    m_packet = std::make_unique<CGarminPacket>(timeStamp);
    CGarminPacket& packet = *m_packet;
    packet.PacketType = bytes[kUsbBlockTypeOffset];
    packet.Id = bytes[kUsbBlockIdOffset];
    packet.Size = size;
    std::copy_n(bytes + kUsbBlockHeaderBytes, size, packet.Data.begin());
    packet.UpdateChecksum();
    // A block carries no checksum to compare, so the length checks above alone decide.
    packet.Ready = 1;
    Deliver();
}

// ---- delivery ---------------------------------------------------------------------------------

void CGarminReceiver::Deliver()
{
    // The packet leaves the receiver first: the callback may feed or reset it.
    const std::unique_ptr<CGarminPacket> packet = std::move(m_packet);
    // The state is back at waiting before the callback runs and no member is changed after it, so
    // a Reset or Receive made inside the callback keeps its effect.
    Reset();
    if (packet != nullptr) m_delivery(*this, *packet);
}
