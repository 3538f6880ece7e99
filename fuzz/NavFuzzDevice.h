// NavFuzzDevice.h: the navigation model's fuzz targets use the common
// private device root of FuzzDevice.h under these names.
#pragma once

#include "fuzz/FuzzDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string& NavFuzzDeviceFolder()
{
    return FuzzDeviceFolder();
}

inline void InitNavFuzzDevice(const char* name)
{
    InitFuzzDevice(name);
}

inline void WriteNavFuzzFile(const char* name, const uint8_t* data, size_t size)
{
    WriteFuzzDeviceFile(name, data, size);
}
