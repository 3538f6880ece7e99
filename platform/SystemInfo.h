// SystemInfo.h: what the handheld's system information queries answer:
// GetSystemInfo (processor), GlobalMemoryStatus (total physical memory),
// GetVersionEx (platform id and version).
//
// The program runs on an emulated handheld, so the answers describe that
// handheld, not the host: they come from the device profile's [System]
// section (DeviceProfile.h: ARMv4, 64 MiB, Windows CE 5.2 build 1235 by
// default), read anew on each call.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct ProcessorInfo {
    std::string architecture;     // Windows-1252 ("ARMv4")
    std::string name;             // Windows-1252
    uint16_t level = 0;
    uint16_t revision = 0;
    uint32_t count = 0;
};

struct OSVersion {
    uint32_t platformId = 0;      // 3: Windows CE
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
};

ProcessorInfo GetProcessorInfo();
uint32_t GetTotalPhysicalMemory();     // bytes
OSVersion GetOSVersion();

} // namespace platform
