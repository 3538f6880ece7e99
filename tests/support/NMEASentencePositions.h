// NMEASentencePositions.h: the positions a receiver log states, decoded by
// the tests themselves from the sentence texts (the outside truth a track or
// an own ship is held to), independent of the program's NMEA layer.
#pragma once

#include "QvLibC/Geodesy/QvGeoPos.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// The comma-separated fields between '$' and '*'; the first is the address.
inline std::vector<std::string> NMEASentenceFields(const std::string& line)
{
    const std::string body = line.substr(1, line.find('*') - 1);
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = body.find(',', start);
        fields.push_back(body.substr(start, comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

// "5213.1439", "N" -> radians; nullopt for an empty or malformed field.
inline std::optional<double> NMEASentenceAngle(const std::string& value, const std::string& hemisphere)
{
    double v = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (value.empty() || hemisphere.empty() || error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    const double degrees = std::trunc(v / 100.0) + std::fmod(v, 100.0) / 60.0;
    return (hemisphere == "S" || hemisphere == "W" ? -degrees : degrees) * std::numbers::pi / 180.0;
}

// The position a GGA, GLL or RMC sentence gives, whatever its status.
inline std::optional<CGeoPos> NMEASentencePosition(const std::string& line)
{
    const std::vector<std::string> f = NMEASentenceFields(line);
    const std::string formatter = f[0].size() >= 5 ? f[0].substr(2, 3) : "";
    const std::size_t at = formatter == "GGA" ? 2 : formatter == "GLL" ? 1 : formatter == "RMC" ? 3 : 0;
    if (at == 0 || f.size() < at + 4) return std::nullopt;
    const auto lat = NMEASentenceAngle(f[at], f[at + 1]);
    const auto lon = NMEASentenceAngle(f[at + 2], f[at + 3]);
    if (!lat || !lon) return std::nullopt;
    return CGeoPos{*lat, *lon};
}
