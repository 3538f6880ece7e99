// QvNMEAReceiver.h: assembles NMEA 0183 sentences from a byte stream.
//
//   $GPGLL,5222.500,N,00453.250,E,123519,A,A*hh<CR><LF>
//   !AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*24<CR><LF>
//   $PGRMZ,1234,f,3*hh<CR><LF>          proprietary: one field "Z,1234,f,3"
//
// Byte by byte: "$" or "!" starts a sentence (in any state: a sentence cut
// short by a new start character is dropped and the new one is read); the
// talker (two letters or digits, or "P" for a proprietary sentence), the
// formatter or manufacturer code; fields split at ","; "^hh" escapes a byte;
// "*hh" (upper-case hexadecimal) is the checksum, after which the packet is
// delivered; without a checksum, CR LF delivers it. A field holds at most 74
// characters (127 in a proprietary sentence); a character NMEA 0183 does not
// allow inside a field, an over-long field or a sentence beyond the packet's
// storage drops the sentence, and the receiver waits for the next start.
// A wrong checksum is delivered with kNMEAFlagChecksumError; the protocol
// drops it.
//
// No allocation while receiving: the field buffer and the packet are reused.
// The delivered packet is valid only during the callback.
#pragma once

#include "QvLibC/Base/QvCallback.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/QvNavMsgReceiver.h"

#include <cstdint>

class CNMEAReceiver;

using CNMEADeliveryCallback = CCallback<void(CNMEAReceiver& receiver, const CNMEAPacket& packet)>;

// The byte of two hexadecimal digits ("0".."9", "A".."F"), first digit high.
constexpr uint8_t HexDigitsToByte(char high, char low)
{
    const auto value = [](char c) { return c <= '9' ? c - '0' : c - 55; };
    return static_cast<uint8_t>(value(high) << 4 | value(low));
}

class CNMEAReceiver : public CNavMsgReceiver {
public:
    static constexpr int32_t kMaxFieldLength = 74;
    static constexpr int32_t kMaxProprietaryFieldLength = 127;

    explicit CNMEAReceiver(CNMEADeliveryCallback callback);

    void Receive(const uint8_t* bytes, int32_t count, int64_t timeStamp) override;
    void Reset() override;

    // The packet being assembled (after a delivery, the last one delivered
    // until the next start character).
    const CNMEAPacket& Packet() const { return m_packet; }

private:
    enum class State : int32_t {
        WaitForStart = 0,
        Talker = 1,
        Formatter = 2,
        Manufacturer = 3,
        Fields = 4,
        Escape = 5,
        Checksum = 6,
        LineFeed = 7,
        ProprietaryData = 8,
    };

    int32_t TakePlainRun(const uint8_t* bytes, int32_t at, int32_t count);
    void StartSentence(int64_t timeStamp);
    void SetState(State state);
    void Abort() { Reset(); }
    void OnTalker(char c);
    void OnFormatter(char c);
    void OnManufacturer(char c);
    void OnFieldChar(char c);
    void OnEscape(char c);
    void OnChecksum(char c);
    void OnLineFeed(char c);
    bool EndField();
    void Deliver();
    int32_t FieldLimit() const;

    char m_field[128] = {};
    int32_t m_fieldLength = 0;
    uint8_t m_checksum = 0;
    bool m_addressOpen = true;
    char m_hexDigits[2] = {};
    bool m_firstDigitExpected = true;
    int32_t m_letterCount = 0;       // letters of the talker, formatter or code read so far
    CNMEADeliveryCallback m_callback;
    CNMEAPacket m_packet;
    State m_previousState = State::WaitForStart;
    State m_state = State::WaitForStart;
};
