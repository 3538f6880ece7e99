// Fuzz target of the Garmin link receiver: bytes in chunks (the first byte
// sets the chunk size) through the serial framing, and the same bytes as
// USB-style blocks; every delivered packet must fit its buffer and is
// decoded as product data and position data.
#include "QvLibC/NavMsg/Garmin/QvGarminReceiver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckPacket(const CGarminPacket& packet)
{
    if (packet.Size > kGarminMaxData) std::abort();
    CGarminPvtData pvt;
    CGarminProductData product;
    CStringList texts;
    volatile bool sink = packet.GetPvt(pvt) || packet.GetProductData(product, texts);
    (void)sink;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const auto chunk = static_cast<size_t>(std::max<uint8_t>(data[0], 1));
    auto check = [](CGarminReceiver&, const CGarminPacket& packet) { CheckPacket(packet); };
    CGarminReceiver serial(0, CGarminReceiver::DeliveryCallback::To(check));
    CGarminReceiver usb(1, CGarminReceiver::DeliveryCallback::To(check));
    for (size_t offset = 1; offset < size; offset += chunk) {
        const auto length = static_cast<int32_t>(std::min(chunk, size - offset));
        serial.Receive(data + offset, length, 1);
        usb.Receive(data + offset, length, 1);
    }
    return 0;
}
