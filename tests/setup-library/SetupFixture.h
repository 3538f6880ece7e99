// SetupFixture.h: a device root with the program's folder, "RootDir" and the
// start menu, for the setup library's and the installer's tests.
#pragma once

#include "QvLibC/Base/QvRegistry.h"
#include "platform/Registry.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

constexpr const char16_t* kProgramKey = u"SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile";

inline void SetMachineString(const std::u16string& key, const std::u16string& name, const std::u16string& text)
{
    platform::RegistryKey handle = 0;
    ASSERT_EQ(platform::RegistryCreateKey(platform::kRegistryMachineRoot, key, handle), platform::kErrorNone);
    std::u16string value = text;
    value.push_back(u'\0');
    EXPECT_EQ(platform::RegistrySetValue(handle, name, platform::kRegSz, value.data(),
                                         static_cast<uint32_t>(value.size() * 2)),
              platform::kErrorNone);
    platform::RegistryCloseKey(handle);
}

struct MachineValue {
    bool present = false;
    uint32_t type = 0;
    uint32_t size = 0;
    uint32_t dword = 0;
};

// A value of the program's machine-wide key, read as a new process would.
inline MachineValue GetMachineValue(const std::u16string& name)
{
    platform::RegistryForgetCache();
    MachineValue value;
    platform::RegistryKey handle = 0;
    if (platform::RegistryOpenKey(platform::kRegistryMachineRoot, kProgramKey, platform::kKeyRead, handle) !=
        platform::kErrorNone)
        return value;
    uint8_t bytes[512] = {};
    uint32_t size = sizeof bytes;
    value.present = platform::RegistryQueryValue(handle, name, &value.type, bytes, size) == platform::kErrorNone;
    value.size = size;
    if (value.present && size == 4) std::memcpy(&value.dword, bytes, 4);
    platform::RegistryCloseKey(handle);
    return value;
}

// The program folder with a program file: a link to the built program, or
// a shell script that stands for a broken one.
inline void PlaceProgram(const TempDeviceRoot& device, const std::optional<std::string>& script)
{
    device.MakeFolder("Program Files/Vaerlo 4R Mobile");
    const std::string program = device.Host("Program Files/Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe");
    std::filesystem::remove(program);
    if (!script) {
        std::filesystem::create_symlink(QV_PROGRAM, program);
        return;
    }
    device.MakeFile("Program Files/Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe", "#!/bin/sh\n" + *script + "\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}
