// NavFileTestSupport.h: device files for the navigation model's file tests,
// and little-endian byte builders for hand-made fixtures.
#pragma once

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFileStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void PutU32(Bytes& out, uint32_t value)
{
    // Shifting the value takes its lowest byte first whatever the host's byte order: 0x01020304 is
    // appended as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies the bit pattern instead of converting the number, so 1.0F is appended as 00 00 80 3F.
inline void PutF32(Bytes& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutU32(out, bits);
}

inline void PutF64(Bytes& out, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// Appends the characters alone, with no length and no terminating zero.
inline void PutText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// A failed ASSERT returns from this helper only; the calling test runs on unless it checks for the
// failure.
inline void WriteDeviceFile(const char* path, const Bytes& bytes)
{
    int32_t error = -1;
    CFileStream file(CStr(path), kFileModeCreate, error);
    ASSERT_EQ(error, 0);
    // Empty input skips the write and leaves a created file without content.
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<int32_t>(bytes.size()), error);
    ASSERT_EQ(error, 0);
    file.Close(error);
    ASSERT_EQ(error, 0);
}

inline Bytes ReadDeviceFile(const char* path)
{
    int32_t error = -1;
    CFileStream file(CStr(path), kFileModeReadShareRead, error);
    // A file that does not open gives the same empty result as an empty one.
    if (error != 0) return {};
    Bytes bytes(static_cast<std::size_t>(file.GetSize()));
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<int32_t>(bytes.size()), error);
    return bytes;
}
