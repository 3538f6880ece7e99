// GarminLink.h: frames of the Garmin serial link written out by hand for
// tests (DLE, id, size, data, checksum, DLE, ETX; DLE doubled in size, data
// and checksum), and a Garmin host over the fake port.
#pragma once

#include "QvLibC/NavMsg/Garmin/QvGarminProtocol.h"
#include "QvLibC/NavMsg/QvNavMsgHost.h"
#include "tests/NavMsg/support/FakeNavMsgLink.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline std::string GarminFrame(uint8_t id, const Bytes& data, int checksumError = 0)
{
    uint32_t sum = id + static_cast<uint32_t>(data.size());
    for (uint8_t b : data) sum += b;
    const auto checksum = static_cast<uint8_t>(0x100 - (sum & 0xFF) + checksumError);
    std::string frame{'\x10', static_cast<char>(id)};
    const auto put = [&](uint8_t b) {
        frame += static_cast<char>(b);
        if (b == 0x10) frame += static_cast<char>(b);
    };
    put(static_cast<uint8_t>(data.size()));
    for (uint8_t b : data) put(b);
    put(checksum);
    frame += "\x10\x03";
    return frame;
}

inline Bytes U16(uint16_t value) { return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)}; }

inline std::string Ack(uint8_t id) { return GarminFrame(6, {id, 0}); }
inline std::string Nak(uint8_t id) { return GarminFrame(21, {id, 0}); }

// Protocol array data from entries like "P000 L001 A010 D108".
inline Bytes ProtocolArray(const std::vector<std::string>& entries)
{
    Bytes data;
    for (const std::string& entry : entries) {
        const auto number = static_cast<uint16_t>(std::stoi(entry.substr(1)));
        data.push_back(static_cast<uint8_t>(entry[0]));
        data.push_back(static_cast<uint8_t>(number & 0xFF));
        data.push_back(static_cast<uint8_t>(number >> 8));
    }
    return data;
}

// Product data: id, version in hundredths, the texts each closed by a zero.
inline Bytes ProductData(uint16_t productId, int16_t version, const std::vector<std::string>& texts)
{
    Bytes data = U16(productId);
    const Bytes v = U16(static_cast<uint16_t>(version));
    data.insert(data.end(), v.begin(), v.end());
    for (const std::string& text : texts) {
        data.insert(data.end(), text.begin(), text.end());
        data.push_back(0);
    }
    return data;
}

inline void Feed(CNavMsgPort& port, const std::string& bytes, int64_t stamp = 1)
{
    port.Deliver(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), stamp);
}
