// DeviceProfile.h: what the emulated handheld's hardware would say of itself.
//
// A UTF-8 text file at the device root, "device-profile.txt":
//
//     # Vaerlo 4R Mobile emulated handheld
//     [Screen]
//     Width = 480              ; pixels
//     Height = 640             ; pixels
//     DotsPerInch = 192
//
//     [Storage cards]
//     Folder = Storage Card    ; a top-level folder that stands for a card
//
//     [Serial ports]
//     COM1: = /dev/ttyUSB0     ; device name = host device (a pty in tests)
//
//     [System]                 ; what the system information queries answer
//     ProcessorArchitecture = ARMv4
//     ProcessorName = ARMv4
//     ProcessorLevel = 4
//     ProcessorRevision = 0
//     ProcessorCount = 1
//     TotalPhysicalMemory = 67108864   ; bytes
//     PlatformId = 3           ; 3: Windows CE
//     MajorVersion = 5
//     MinorVersion = 2
//     BuildNumber = 1235
//
// Every item is optional: a missing file, section or key keeps the default
// (480 x 640 at 192 dpi, one card "Storage Card", no serial ports, the
// [System] values above); a [Storage cards] section replaces the default
// card list. Keys are matched
// without regard to case. A line that cannot be used is logged with its
// number and skipped; the rest of the file still counts.
#pragma once

#include "platform/SystemErrors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SerialPortMapping {
    std::string deviceName;     // Windows-1252, as the device lists it ("COM1:")
    std::string hostDevice;     // host path, UTF-8

    bool operator==(const SerialPortMapping&) const = default;
};

// The handheld's processor, memory and operating system, as its system
// information queries (GetSystemInfo, GlobalMemoryStatus, GetVersionEx) would
// give them; the crash report prints them.
struct SystemDescription {
    std::string processorArchitecture = "ARMv4";   // Windows-1252, at most 63 bytes
    std::string processorName = "ARMv4";
    uint32_t processorLevel = 4;                   // 0..65535
    uint32_t processorRevision = 0;                // 0..65535
    uint32_t processorCount = 1;
    uint32_t totalPhysicalMemory = 67108864;       // bytes
    uint32_t platformId = 3;
    uint32_t majorVersion = 5;
    uint32_t minorVersion = 2;
    uint32_t buildNumber = 1235;

    bool operator==(const SystemDescription&) const = default;
};

struct DeviceProfile {
    int32_t screenWidth = 480;
    int32_t screenHeight = 640;
    int32_t dotsPerInch = 192;
    std::vector<std::string> storageCards{"Storage Card"};  // Windows-1252 folder names
    std::vector<SerialPortMapping> serialPorts;
    SystemDescription system;

    bool operator==(const DeviceProfile&) const = default;
};

constexpr std::string_view kDeviceProfileFileName = "device-profile.txt";

// Reads the profile of the current device root (read anew on each call).
DeviceProfile LoadDeviceProfile();
// `problems` receives one line per skipped line ("line 7: ...").
DeviceProfile ParseDeviceProfile(std::string_view text, std::vector<std::string>& problems);
// The profile's text. A value that starts with ';' or '#' follows its '='
// without a blank, so that it is not read as a comment.
std::string FormatDeviceProfile(const DeviceProfile& profile);
// Writes the profile at the device root (replaced atomically). A profile
// whose text would not read back as the same profile (a value out of its
// range, a name with a blank at either end or a blank before ';' or '#',
// a line break in a value) is refused with kErrorInvalidParameter and
// nothing is written.
SystemError SaveDeviceProfile(const DeviceProfile& profile);

// Names of the devices (not files) matching the mask ("COM*:"), in the
// profile's order: the device-only search of the handheld.
std::vector<std::string> FindDevices(std::string_view mask);

} // namespace platform
