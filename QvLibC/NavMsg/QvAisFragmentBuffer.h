// QvAisFragmentBuffer.h: the fragments of one multi-sentence AIS message
// received so far (one slot per sequential message id).
//
// The payload is the concatenation of the fragments' armoured payload texts,
// bounded by what one AIS message can hold (168 characters = 1008 bits).
// A slot remembers the first fragment's fragment count, radio channel and
// receive time, so that a fragment of another message is never appended.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/NavMsg/QvAisBitBuffer.h"

#include <array>
#include <cstdint>
#include <string_view>

// Armoured characters of the longest AIS message (6 bits each).
constexpr int32_t kAisMaxPayloadChars = kAisMaxMessageBits / 6;

class CAisFragmentBuffer : public CObject {
public:
    // Appends one fragment's payload: false (and nothing appended) when the
    // total would exceed kAisMaxPayloadChars.
    bool Append(std::string_view text);
    // Idle: no fragment, an empty payload.
    void Reset();

    int32_t FragmentsReceived() const { return m_fragmentsReceived; }
    int32_t PayloadLength() const { return m_payloadLength; }
    std::string_view Payload() const { return {m_payload.data(), static_cast<std::size_t>(m_payloadLength)}; }

    // The message the first fragment began (kept by the receiver).
    int32_t FragmentCount = 0;
    char Channel = 0;                             // 0: none given
    int64_t FirstStamp = 0;                       // counter ticks

private:
    int32_t m_fragmentsReceived = 0;
    int32_t m_payloadLength = 0;
    std::array<char, kAisMaxPayloadChars> m_payload{};
};
