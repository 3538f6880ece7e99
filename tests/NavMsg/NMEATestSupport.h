// NMEATestSupport.h: small helpers of the sentence-layer tests: checksums
// computed here (independently of the code under test), a receiver that
// collects what it delivers, and fields made from a list of texts.
#pragma once

#include "QvLibC/NavMsg/NMEA/QvNMEAFields.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAPacket.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAReceiver.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

// XOR of the characters between the start character and "*".
inline constexpr double kRadPerDeg = std::numbers::pi / 180.0;

inline uint8_t NMEAChecksumOf(std::string_view body)
{
    uint8_t sum = 0;
    for (char c : body.substr(1)) sum ^= static_cast<uint8_t>(c);
    return sum;
}

// "$GPHDT,1.0,T" -> "$GPHDT,1.0,T*hh\r\n" with the correct checksum.
inline std::string WithChecksum(std::string_view body)
{
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", NMEAChecksumOf(body));
    return std::string(body) + "*" + digits + "\r\n";
}

// Feeds text to a receiver and keeps a copy of every packet it delivers.
class CollectingReceiver {
public:
    CollectingReceiver() : m_receiver(CNMEADeliveryCallback::Bind<&CollectingReceiver::Collect>(*this)) {}
    std::vector<CNMEAPacket>& Feed(std::string_view text, int64_t timeStamp = 0)
    {
        m_receiver.Receive(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                           timeStamp);
        return packets;
    }
    std::vector<CNMEAPacket> packets;
    CNMEAReceiver& Receiver() { return m_receiver; }

private:
    void Collect(CNMEAReceiver&, const CNMEAPacket& packet) { packets.push_back(packet); }
    CNMEAReceiver m_receiver;
};

inline CNMEAFields MakeFields(std::initializer_list<std::string_view> texts)
{
    CNMEAFields fields;
    for (std::string_view text : texts) fields.Add(text);
    return fields;
}

// A packet as the receiver would deliver it from "$<talker><formatter>,<fields>".
inline CNMEAPacket MakePacket(std::string_view body)
{
    CollectingReceiver receiver;
    receiver.Feed(std::string(body) + "\r\n");
    return receiver.packets.empty() ? CNMEAPacket() : receiver.packets.front();
}

inline std::string FieldsText(const CNMEAFields& fields)
{
    std::string text;
    for (int32_t i = 0; i < fields.Count(); ++i) {
        if (i) text += '|';
        text.append(fields.View(i));   // appends: g++ 12 -O3 warns falsely (-Wrestrict) on operator+ here
    }
    return text;
}
