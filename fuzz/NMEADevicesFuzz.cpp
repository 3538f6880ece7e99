// Fuzz target of the instrument devices that read NMEA 0183: bytes in chunks
// (the first byte sets the chunk size) through the sentence receiver, every
// sentence into the heading sensor, speed log, echo sounder, wind sensor and
// AIS receiver (whose delivered messages are read field by field). Receive
// stamps grow by a byte count, so arbitration and the AIS fragment time-out
// see both bursts and gaps.
#include "QvLibC/NavMsg/NMEA/QvNMEAReceiver.h"
#include "QvLibC/NavMsg/QvNavMsgAISReceiver.h"
#include "QvLibC/NavMsg/QvNavMsgCompass.h"
#include "QvLibC/NavMsg/QvNavMsgSounder.h"
#include "QvLibC/NavMsg/QvNavMsgSpeedLog.h"
#include "QvLibC/NavMsg/QvNavMsgWindSensor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

struct FuzzDevices {
    CNavMsgCompass compass{nullptr};
    CNavMsgSpeedLog speedLog{nullptr};
    CNavMsgSounder sounder{nullptr};
    CNavMsgWindSensor wind{nullptr};
    CNavMsgAISReceiver ais{nullptr};

    // Reads every six-bit group of a delivered message.
    void ReadMessage(CNavMsgAISReceiver*, const CNMEAPacket*, const CAisBitBuffer& message)
    {
        volatile uint32_t sink = 0;
        for (int32_t bit = 0; bit < message.bitCount; bit += 6) sink = sink + AisGetBits(bit, 6, message);
        (void)sink;
    }
    void OnSentence(CNMEAReceiver&, const CNMEAPacket& packet)
    {
        compass.HandlePacket(packet);
        speedLog.HandlePacket(packet);
        sounder.HandlePacket(packet);
        wind.HandlePacket(packet);
        ais.HandlePacket(packet);
    }
};



} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static FuzzDevices devices;                    // state carries over, as on a long-running port
    devices.ais.OnMessage = CNavMsgAISReceiver::MessageCallback::Bind<&FuzzDevices::ReadMessage>(devices);
    static int64_t stamp = 0;
    CNMEAReceiver receiver(CNMEADeliveryCallback::Bind<&FuzzDevices::OnSentence>(devices));
    const size_t chunk = std::max<size_t>(1, data[0]);
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        stamp += static_cast<int64_t>(n) * 1000;
        receiver.Receive(data + at, static_cast<int32_t>(n), stamp);
    }
    return 0;
}
