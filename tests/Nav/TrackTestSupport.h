// TrackTestSupport.h: byte builders for hand-made track and logbook files,
// and a fixture with the runtime and the geodetic database up (recording
// needs horizontal frames) on a private device root with a "Tracks" folder.
#pragma once

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// Little-endian bytes, written field by field with a comment at each call.
class TrackBytes {
public:
    TrackBytes& U8(uint32_t v) { m_bytes.push_back(static_cast<char>(v)); return *this; }
    TrackBytes& U16(uint32_t v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    TrackBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    TrackBytes& I16(int32_t v) { return U16(static_cast<uint32_t>(v) & 0xFFFF); }
    TrackBytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    TrackBytes& F64(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return U32(static_cast<uint32_t>(bits)).U32(static_cast<uint32_t>(bits >> 32));
    }
    // The x87 80-bit extended value of `v` (the host's long double).
    TrackBytes& Extended(double v)
    {
        static_assert(sizeof(long double) >= 10);
        const long double wide = v;
        char bytes[sizeof(long double)];
        std::memcpy(bytes, &wide, sizeof bytes);
        m_bytes.append(bytes, 10);
        return *this;
    }
    TrackBytes& Text(const std::string& text) { m_bytes += text; return *this; }
    TrackBytes& Zeros(int n) { m_bytes.append(static_cast<size_t>(n), '\0'); return *this; }
    TrackBytes& Tag() { return Text("VRLO4R_TrackFile"); }
    const std::string& Str() const { return m_bytes; }

private:
    std::string m_bytes;
};

// 5 ms steps, the unit of track times.
inline double Steps(double steps)
{
    return steps / kTrackStepsPerDay;
}

// Great-circle metres between two fixed-point positions on the sphere of
// radius 6,371,007.181 m by the haversine formula, as 0.1 m.
inline uint32_t TenthsBetween(int32_t lat1, int32_t lon1, int32_t lat2, int32_t lon2)
{
    const double k = 1.0 / 63781370.0;
    const double dphi = (lat2 - lat1) * k;
    const double dlam = (lon2 - lon1) * k;
    const double h = std::sin(dphi / 2) * std::sin(dphi / 2) +
                     std::cos(lat1 * k) * std::cos(lat2 * k) * std::sin(dlam / 2) * std::sin(dlam / 2);
    const double metres = 2.0 * 6371007.181 * std::asin(std::sqrt(h));
    return static_cast<uint32_t>(std::floor(metres * 10.0 + 0.5));
}

inline CGeoPos Units(int32_t lat, int32_t lon)
{
    return CGeoPos{lat / 63781370.0, lon / 63781370.0};
}

// The points of `actual` are those of `expected`: times (to well within
// the 5 ms step of a file: a read sums the steps again), positions and
// distances.
inline void ExpectSamePoints(const CNavTrack& actual, const CNavTrack& expected)
{
    constexpr double kSameTime = 1e-9;   // days, 86 microseconds
    ASSERT_EQ(actual.Count(), expected.Count());
    for (int32_t i = 0; i < actual.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual.Point(i).time, expected.Point(i).time, kSameTime);
        EXPECT_EQ(actual.Point(i).latitude, expected.Point(i).latitude);
        EXPECT_EQ(actual.Point(i).longitude, expected.Point(i).longitude);
        EXPECT_EQ(actual.Point(i).distance, expected.Point(i).distance);
    }
}

class TrackTest : public ::testing::Test {
protected:
    TrackTest()
        : m_library({{StartupSlot::InitLocaleSettings, StartupEntry{&InitLocaleSettings}},
                     {StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}})
    {
        m_library.Device().MakeFolder("Tracks");
    }

    std::unique_ptr<CNavTrack> Load(const std::string& devicePath, int32_t& error)
    {
        auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::No);
        track->LoadFile(CStr(devicePath.c_str()), error);
        return track;
    }
    void MakeFile(const std::string& relative, const std::string& bytes) { m_library.Device().MakeFile(relative, bytes); }
    std::string ReadFile(const std::string& relative) const { return m_library.Device().ReadFile(relative); }
    bool Exists(const std::string& relative) const
    {
        return std::filesystem::exists(m_library.Device().Host(relative));
    }

    ScopedLibrary m_library;
};
