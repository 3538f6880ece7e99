// FuzzDevice.h: a private device root for fuzz targets whose readers open
// files by device path (or that bring the library up, which touches the
// device root).
#pragma once

#include "platform/DeviceRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string& FuzzDeviceFolder()
{
    static std::string folder;
    return folder;
}

// Makes the folder "<temp>/<name>-XXXXXX" and points the device root at it;
// removed at exit (after anything registered with atexit later, such as
// LibraryFinalize).
inline void InitFuzzDevice(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    FuzzDeviceFolder() = pattern;
    platform::SetDeviceRoot(pattern);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(FuzzDeviceFolder(), ignored);
    });
}

// The bytes as the device file "\<name>" (at the root).
inline void WriteFuzzDeviceFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::ofstream file(FuzzDeviceFolder() + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
