// FuzzDevice.h: a private device root for fuzz targets whose readers open
// files by device path (or that bring the library up, which touches the
// device root).
#pragma once

#include "tests/support/TempFolder.h"
#include "platform/DeviceRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

inline std::string& FuzzDeviceFolder()
{
    static std::string folder;
    return folder;
}

// Removes the installations' folder beside the device root (the device's
// installation lock), when an installation made one.
struct FuzzDeviceInstallerFolder {
    std::string path;
    ~FuzzDeviceInstallerFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Makes the folder "<temp>/<name>-XXXXXX" and points the device root at it;
// removed at exit (after anything registered with atexit later, such as
// LibraryFinalize), with the installations' folder beside it.
inline void InitFuzzDevice(const char* name)
{
    // A static's destructor is registered when it is made, so it runs after
    // what later calls register with atexit.
    static const TempFolder folder(name);
    FuzzDeviceFolder() = folder.OrAbort().Path();
    static const FuzzDeviceInstallerFolder installerFolder{FuzzDeviceFolder() + ".installer"};
    platform::SetDeviceRoot(FuzzDeviceFolder());
}

// The bytes as the device file "\<name>" (at the root).
inline void WriteFuzzDeviceFile(const std::string& name, const uint8_t* data, size_t size)
{
    std::ofstream file(FuzzDeviceFolder() + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
