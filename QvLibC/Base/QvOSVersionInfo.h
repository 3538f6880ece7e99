// QvOSVersionInfo.h: the operating system's name and version for the crash
// report (platform/SystemInfo.h: the emulated handheld's, from the device
// profile).
#pragma once

#include <cstdint>

constexpr int32_t kOSNameCapacity = 128;     // 127 characters and a terminator

struct COSVersionInfo {
    uint32_t PlatformId = 0;                 // 3: Windows CE
    uint32_t MajorVersion = 0;
    uint32_t MinorVersion = 0;
    uint32_t BuildNumber = 0;
    char Name[kOSNameCapacity] = {};         // Windows-1252, zero-terminated
};

// Name: "Microsoft Windows CE 5.1 Build 1700", or for another platform id
// "Microsoft Windows (PlatformID = 2) 5.1 Build 1700"; cut to 127 characters.
void GetOSVersionInfo(COSVersionInfo& info);
// The same from given numbers.
void MakeOSVersionInfo(uint32_t platformId, uint32_t major, uint32_t minor, uint32_t build, COSVersionInfo& info);
