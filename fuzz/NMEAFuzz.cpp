// Fuzz target of the NMEA 0183 sentence layer: bytes in chunks (the first
// byte sets the chunk size) through the receiver and the protocol's
// dispatch; every delivered sentence goes through every parser and is
// rendered again with PrepareForSend (an over-long sentence must throw its
// CException, nothing else).
#include "QvLibC/Base/QvException.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "tests/NavMsg/support/NMEAParseAll.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void OnSentence(CNavMsgProtocol*, const CNMEAPacket* packet)
{
    volatile int32_t sink = NMEAParseWithEveryParser(*packet);
    (void)sink;
    char buffer[kNMEAMaxSentenceLength];
    try {
        packet->PrepareForSend(buffer, sizeof buffer, NMEAChecksumMode::Normal, nullptr);
    } catch (const CException&) {
        // Sentences over 82 characters are refused: expected.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    CNMEAProtocol protocol(nullptr);               // no host: dispatch stops after the monitor
    auto onSentence = &OnSentence;
    protocol.MonitorCallback = CNavMsgPacketObserver::To(onSentence);
    const size_t chunk = std::max<size_t>(1, data[0]);
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        protocol.Receiver()->Receive(data + at, static_cast<int32_t>(n), static_cast<int64_t>(at));
    }
    return 0;
}
