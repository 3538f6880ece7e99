// QvNavSnapshot.h: the own ship's navigation state at one moment, 65 bytes
// as logbook entries and arrival records store it. Kept as its byte layout
// with accessors (little-endian, no padding), so that its size and offsets
// never depend on the compiler:
//
//   offset size field
//    0     8   UTC date-time (DateTime)
//    8     16  latitude, longitude (doubles, radians, WGS 84)
//   24     4   course over ground (float radians; -9999.0 not available)
//   28     4   GPS fix kind (i32)
//   32     4   true heading (float radians)
//   36     4   speed over ground (float m/s; -9999.0 not available)
//   40     4   true wind direction, the way it blows from (float radians)
//   44     4   apparent wind direction in the earth frame, from (float radians)
//   48     4   true wind speed (float m/s)
//   52     4   apparent wind speed (float m/s)
//   56     1   course valid        57  fix valid       58  heading valid
//   59     1   position valid      60  speed valid
//   61..64     valid flags of true wind direction, apparent wind direction,
//              true wind speed, apparent wind speed
#pragma once

#include "QvLibC/Base/QvDateTime.h"

#include <array>
#include <cstdint>
#include <cstring>

class CNavSnapshot {
public:
    static constexpr int32_t kSize = 65;
    static constexpr float kNotAvailable = -9999.0f;

    enum class Flag : int32_t {
        CourseValid = 56,
        FixValid = 57,
        HeadingValid = 58,
        PositionValid = 59,
        SpeedValid = 60,
        TrueWindDirectionValid = 61,
        ApparentWindDirectionValid = 62,
        TrueWindSpeedValid = 63,
        ApparentWindSpeedValid = 64,
    };

    DateTime Time() const { return Get<double>(0); }
    double Latitude() const { return Get<double>(8); }
    double Longitude() const { return Get<double>(16); }
    float Course() const { return Get<float>(24); }
    int32_t FixKind() const { return Get<int32_t>(28); }
    float Heading() const { return Get<float>(32); }
    float Speed() const { return Get<float>(36); }
    float TrueWindDirection() const { return Get<float>(40); }
    float ApparentWindDirection() const { return Get<float>(44); }
    float TrueWindSpeed() const { return Get<float>(48); }
    float ApparentWindSpeed() const { return Get<float>(52); }
    bool Is(Flag flag) const { return m_bytes[static_cast<size_t>(flag)] != 0; }

    void SetTime(DateTime time) { Set(0, time); }
    void SetPosition(double latitude, double longitude)
    {
        Set(8, latitude);
        Set(16, longitude);
    }
    void SetCourse(float course) { Set(24, course); }
    void SetFixKind(int32_t kind) { Set(28, kind); }
    void SetHeading(float heading) { Set(32, heading); }
    void SetSpeed(float speed) { Set(36, speed); }
    void SetTrueWindDirection(float direction) { Set(40, direction); }
    void SetApparentWindDirection(float direction) { Set(44, direction); }
    void SetTrueWindSpeed(float speed) { Set(48, speed); }
    void SetApparentWindSpeed(float speed) { Set(52, speed); }
    void SetFlag(Flag flag, bool value) { m_bytes[static_cast<size_t>(flag)] = value ? 1 : 0; }

    // The 65 bytes as stored.
    const std::array<uint8_t, kSize>& Bytes() const { return m_bytes; }
    void SetBytes(const uint8_t* bytes) { std::memcpy(m_bytes.data(), bytes, kSize); }

private:
    // The host is little-endian (x86-64, ARM): the value's bytes as they are.
    template <typename T>
    T Get(size_t offset) const
    {
        T value;
        std::memcpy(&value, m_bytes.data() + offset, sizeof value);
        return value;
    }
    template <typename T>
    void Set(size_t offset, T value)
    {
        std::memcpy(m_bytes.data() + offset, &value, sizeof value);
    }

    std::array<uint8_t, kSize> m_bytes{};
};
