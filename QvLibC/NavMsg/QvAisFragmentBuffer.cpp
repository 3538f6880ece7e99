/*
 * Joins fragment texts end to end in a fixed array; the stored length alone marks which characters
 * count.
 */
#include "QvLibC/NavMsg/QvAisFragmentBuffer.h"

#include <algorithm>

bool CAisFragmentBuffer::Append(std::string_view text)
{
    // With 160 of 168 characters stored, 8 more fit and 9 are refused.
    if (text.size() > static_cast<std::size_t>(kAisMaxPayloadChars - m_payloadLength)) return false;
    std::copy(text.begin(), text.end(), m_payload.begin() + m_payloadLength);
    m_payloadLength += static_cast<int32_t>(text.size());
    ++m_fragmentsReceived;
    return true;
}

void CAisFragmentBuffer::Reset()
{
    m_fragmentsReceived = 0;
    m_payloadLength = 0;
    FragmentCount = 0;
    Channel = 0;
    FirstStamp = 0;
}
