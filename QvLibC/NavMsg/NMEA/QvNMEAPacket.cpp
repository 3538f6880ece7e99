/*
 * Turns a packet held in memory into the text of an NMEA sentence. The length is worked out first
 * and checked against the limit, then the characters are written with no further bounds checks.
 * The two steps must therefore count the same parts: a change to what is written needs the same
 * change in the length, which is also the value returned.
 */
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvNumberConversions.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Takes one letter from a packed address, lowest byte first: index 2 of 0x414747 is 0x41, "A".
char Letter(uint32_t packed, int32_t index) { return static_cast<char>(packed >> (8 * index) & 0xFF); }

} // namespace

void CNMEAPacket::Clear()
{
    Checksum = 0;
    Formatter = 0;
    Flags = 0;
    Fields.Clear();
    Talker = 0;
    Listener = 0;
    TimeStamp = 0;
}

int32_t CNMEAPacket::GetSentenceLength(NMEAChecksumMode checksumMode) const
{
    constexpr int32_t kProprietaryFrame = 7;     // "$P", three letters, CR LF
    constexpr int32_t kStandardFrame = 8;        // "$", two + three letters, CR LF
    constexpr int32_t kChecksumText = 3;         // "*hh"
    int32_t length = 0;
    if (IsProprietary()) {
        length = kProprietaryFrame + (Fields.Count() == 1 ? Fields.Length(0) : 0);
    } else {
        // A query fits the same frame, because its listener and "Q" take the three places of the
        // formatter.
        length = kStandardFrame + Fields.JoinedLength();
    }
    return length + (checksumMode != NMEAChecksumMode::None ? kChecksumText : 0);
}

int32_t CNMEAPacket::PrepareForSend(char* buffer, int32_t bufferSize, NMEAChecksumMode checksumMode,
                                    uint8_t* checksumOut) const
{
    const int32_t length = GetSentenceLength(checksumMode);
    // The wire limit is 82 whatever the caller says; a smaller buffer is
    // refused as well instead of being overrun.
    const int32_t limit = std::min(kNMEAMaxSentenceLength, bufferSize);
    if (length > limit) {
        throw CException(CStr("CNMEAPacket::PrepareForSend: Buffer too small for sentence. (SentenceLen = ") +
                         IntToStr(length) + ", aBufferSize = " + IntToStr(limit) + ")");
    }
    char* p = buffer;
    *p++ = '$';
    if (IsProprietary()) {
        *p++ = 'P';
        for (int32_t i = 0; i < 3; ++i) *p++ = Letter(Formatter, i);
        if (Fields.Count() == 1) {
            std::memcpy(p, Fields.Text(0), static_cast<size_t>(Fields.Length(0)));
            p += Fields.Length(0);
        }
    } else {
        *p++ = Letter(Talker, 0);
        *p++ = Letter(Talker, 1);
        if (IsQuery()) {
            // A query has no formatter: its address is the listener and "Q".
            *p++ = Letter(Listener, 0);
            *p++ = Letter(Listener, 1);
            *p++ = 'Q';
        } else {
            for (int32_t i = 0; i < 3; ++i) *p++ = Letter(Formatter, i);
        }
        p = Fields.AppendJoined(p);
    }
    if (checksumMode != NMEAChecksumMode::None) {
        uint8_t checksum = 0;
        // Covers what lies between "$" and "*": it starts after the "$" and runs before the "*" is
        // appended.
        for (const char* c = buffer + 1; c < p; ++c) checksum ^= static_cast<uint8_t>(*c);
        // The cast wraps 0xFF to 0, so the result still fits two digits.
        if (checksumMode == NMEAChecksumMode::Wrong) checksum = static_cast<uint8_t>(checksum + 1);
        *p++ = '*';
        *p++ = kHexDigits[checksum >> 4];
        *p++ = kHexDigits[checksum & 0x0F];
        // Reports the byte as sent, including the altered one; without a checksum the caller's
        // variable is left unchanged.
        if (checksumOut != nullptr) *checksumOut = checksum;
    }
    *p++ = '\r';
    *p++ = '\n';
    return length;
}
