// SettingsFixture.h: the runtime with the geodetic database on a private
// device root, the program's registry object, and raw access to the values
// below the per-user program key.
#pragma once

#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "platform/Registry.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Writes and reads registry values as a type tag plus plain bytes, bypassing the program's own
// registry object, so a test can plant a value of the wrong type or size or check what was stored.
// The write creates the section's key if needed, while the read only opens it and reports a
// missing key or value as not present. A number turned into bytes in memory order can be compared
// directly with what was read.
class SettingsFixture : public testing::Test {
protected:
    // A value of any type and size, as a damaged or hand-edited hive holds it.
    static void PutRaw(const std::u16string& section, const std::u16string& name, uint32_t type,
                       const void* data, uint32_t size)
    {
        platform::RegistryKey key = 0;
        ASSERT_EQ(platform::RegistryCreateKey(platform::kRegistryUserRoot,
                                              u"Software\\Quorvane\\Vaerlo\\4R Mobile\\" + section, key),
                  platform::kErrorNone);
        EXPECT_EQ(platform::RegistrySetValue(key, name, type, data, size), platform::kErrorNone);
        platform::RegistryCloseKey(key);
    }

    struct RawValue {
        bool present = false;
        uint32_t type = 0;
        std::vector<uint8_t> bytes;
    };

    static RawValue GetRaw(const std::u16string& section, const std::u16string& name)
    {
        RawValue value;
        platform::RegistryKey key = 0;
        if (platform::RegistryOpenKey(platform::kRegistryUserRoot, u"Software\\Quorvane\\Vaerlo\\4R Mobile\\" + section,
                                      platform::kKeyRead, key) != platform::kErrorNone)
            return value;
        // Two queries are needed: the first passes no buffer and yields the size, the second fills
        // a buffer of that size. Only success of both sets present.
        uint32_t size = 0;
        if (platform::RegistryQueryValue(key, name, &value.type, nullptr, size) == platform::kErrorNone) {
            value.bytes.resize(size);
            value.present = platform::RegistryQueryValue(key, name, &value.type, value.bytes.data(), size) ==
                            platform::kErrorNone;
        }
        platform::RegistryCloseKey(key);
        return value;
    }

    template <typename T>
    static std::vector<uint8_t> BytesOf(T value)
    {
        std::vector<uint8_t> bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        return bytes;
    }

    // Declared before the registry object, so the library starts first and, as members are
    // destroyed in reverse, ends last.
    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    CRegistryApp m_registry{CStr("Vaerlo\\4R Mobile")};
};
