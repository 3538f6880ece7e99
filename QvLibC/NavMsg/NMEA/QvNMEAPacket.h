// QvNMEAPacket.h: one NMEA 0183 sentence in memory.
//
//   $GPGGA,123519,4807.038,N,...*47<CR><LF>
//    ^^ talker "GP"   ^^^^ fields 0, 1, 2, ...
//      ^^^ formatter "GGA"
//
// Addresses are packed little-endian, the first letter in the lowest byte:
// talker "GP" = 0x5047, formatter "GGA" = 0x414747. A proprietary sentence
// ("$PGRMZ,...") has talker "P", the manufacturer code "GRM" in Formatter and
// everything after the code up to "*" as its single field (commas included).
// A query ("$GPECQ,RMC") has the queried device "EC" in Listener and
// Formatter 0.
//
// The receiver owns one packet and refills it for every sentence; builders
// reset and refill packets; PrepareForSend renders the wire text.
#pragma once

#include "QvLibC/Base/QvObject.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAFields.h"

#include <cstdint>

// Packet flags.
constexpr uint32_t kNMEAFlagProprietary = 1;
constexpr uint32_t kNMEAFlagQuery = 2;
constexpr uint32_t kNMEAFlagChecksumError = 4;

// PrepareForSend checksum modes.
enum class NMEAChecksumMode : int32_t {
    None = 0,
    Wrong = 1,     // the correct value + 1: the simulator's transmission error
    Normal = 2,
};

// The NMEA 0183 limit of a sentence, "$" to LF.
constexpr int32_t kNMEAMaxSentenceLength = 82;

// Packs a three-letter formatter ("GGA" -> 0x414747, first letter in the low
// byte) or a two-letter talker ("GP" -> 0x5047).
constexpr uint32_t NMEAFormatterId(const char (&letters)[4])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(letters[2])) << 16;
}
constexpr uint32_t NMEATalkerId(const char (&letters)[3])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 8;
}

class CNMEAPacket : public CObject {
public:
    CNMEAPacket() = default;

    bool IsProprietary() const { return (Flags & kNMEAFlagProprietary) != 0; }
    bool IsQuery() const { return (Flags & kNMEAFlagQuery) != 0; }
    bool HasChecksumError() const { return (Flags & kNMEAFlagChecksumError) != 0; }

    // Empties the packet: every number 0, no fields.
    void Clear();

    // Length of the wire text with CR LF: proprietary 7 ("$P", the code, CR
    // LF) plus field 0 when there is exactly one field; standard 8 plus, per
    // field, its length and a comma; plus 3 ("*hh") when checksumMode is not None.
    int32_t GetSentenceLength(NMEAChecksumMode checksumMode) const;

    // Renders the sentence into `buffer` (no terminating 0) and returns its
    // length. Throws CException "CNMEAPacket::PrepareForSend: Buffer too
    // small for sentence. (SentenceLen = n, aBufferSize = 82)" when it would
    // exceed 82 characters (or bufferSize), writing nothing. checksumOut, when
    // not null, receives the checksum byte written.
    int32_t PrepareForSend(char* buffer, int32_t bufferSize, NMEAChecksumMode checksumMode, uint8_t* checksumOut) const;

    uint8_t Checksum = 0;        // received after "*"; 0 when none and in built packets
    uint32_t Formatter = 0;
    uint32_t Flags = 0;
    CNMEAFields Fields;
    uint32_t Talker = 0;
    uint32_t Listener = 0;
    int64_t TimeStamp = 0;       // counter ticks of the chunk in which the sentence began
};
