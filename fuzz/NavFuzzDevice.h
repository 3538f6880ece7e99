// NavFuzzDevice.h: a private device root for the navigation model's fuzz
// targets, whose readers open files by device path.
#pragma once

#include "platform/DeviceRoot.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline std::string& NavFuzzDeviceFolder()
{
    static std::string folder;
    return folder;
}

// Makes the folder and points the device root at it; removed at exit.
inline void InitNavFuzzDevice(const char* name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    NavFuzzDeviceFolder() = pattern;
    platform::SetDeviceRoot(pattern);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(NavFuzzDeviceFolder(), ignored);
    });
}

// The bytes as the device file "\<name>".
inline void WriteNavFuzzFile(const char* name, const uint8_t* data, size_t size)
{
    std::ofstream file(NavFuzzDeviceFolder() + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
