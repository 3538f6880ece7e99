/*
 * Checks the device link layer against a folder that plays the device: its files, its registry and
 * a marker file whose presence means that the link is up. The fixture writes one product key and
 * one program file, and tests plug or unplug the link by making or removing the marker.
 * RapiConnect has to succeed before registry and file calls work. The connection is shared state,
 * so each test disconnects at its end.
 */
#include "desktop-installer/Installer/QvRapi.h"
#include "desktop-installer/QvLib/QvLibErrors.h"
#include "desktop-installer/QvLib/QvLibRapi.h"
#include "platform/Registry.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace qvlib;

namespace {

// The fixture creates this key as SOFTWARE in capitals, so the reads also show that key names
// ignore case.
const char* const kProductKey = "Software\\Quorvane\\Vaerlo\\4R Mobile";

class DeviceLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops registry content cached before this test, so the key below is created in a fresh
        // state; TearDown does the same for the next test.
        platform::RegistryForgetCache();
        platform::RegistryKey key = 0;
        ASSERT_EQ(platform::RegistryCreateKey(platform::kRegistryMachineRoot, u"SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile", key), 0u);
        const uint32_t version = 0x04000700;
        ASSERT_EQ(platform::RegistrySetValue(key, u"Version", platform::kRegDword, &version, 4), 0u);
        const std::u16string root = u"\\Program Files\\Vaerlo 4R Mobile";
        // The size is in bytes and includes the closing null: 31 characters plus one, times 2,
        // gives 64.
        ASSERT_EQ(platform::RegistrySetValue(key, u"RootDir", platform::kRegSz, root.c_str(),
                                             static_cast<uint32_t>((root.size() + 1) * 2)), 0u);
        platform::RegistryCloseKey(key);
        m_device.MakeFile("Program Files/Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe", "program");
    }
    void TearDown() override
    {
        // Without this a connection made here, or one marked as lost, would carry over into the
        // next test.
        RapiDisconnect();
        platform::RegistryForgetCache();
    }
    void Plug() { m_device.MakeFile(std::string(kDeviceLinkMarker), ""); }
    // Removes the marker behind the layer's back; the layer learns of it at its next call.
    void Unplug() { std::remove(m_device.Host(std::string(kDeviceLinkMarker)).c_str()); }

    TempDeviceRoot m_device;
};

} // namespace

TEST_F(DeviceLink, ConnectNeedsTheLinkMarker)
{
    uint32_t error = 0;
    RapiConnect(error);
    EXPECT_EQ(error, kQvErrNotConnected);
    // A read without a connection gives 0, which could also be a stored value, so callers have to
    // look at the error code.
    EXPECT_EQ(RapiRegReadDWORD(kRapiMachineRoot, kProductKey, "Version", error), 0u);
    EXPECT_EQ(error, kQvErrNotConnected);
    Plug();
    RapiConnect(error);
    EXPECT_EQ(error, kQvOk);
    EXPECT_TRUE(RapiConnected());
}

TEST_F(DeviceLink, ReadsTheDeviceRegistryAndFiles)
{
    Plug();
    uint32_t error = 1;
    RapiConnect(error);
    ASSERT_EQ(error, kQvOk);
    EXPECT_EQ(RapiRegReadDWORD(kRapiMachineRoot, kProductKey, "Version", error), 0x04000700u);
    EXPECT_EQ(error, kQvOk);
    EXPECT_EQ(RapiRegReadStringDef(kRapiMachineRoot, kProductKey, "RootDir", "none", error),
              "\\Program Files\\Vaerlo 4R Mobile");
    // A missing value is no error for the variant with a default: the default comes back and the
    // code is success.
    EXPECT_EQ(RapiRegReadStringDef(kRapiMachineRoot, kProductKey, "Missing", "none", error), "none");
    EXPECT_EQ(error, kQvOk);
    EXPECT_EQ(RapiRegReadStringDef(kRapiMachineRoot, "Software\\Nobody", "RootDir", "d", error), "d");
    EXPECT_EQ(RapiRegReadDWORD(kRapiMachineRoot, kProductKey, "RootDir", error), 0u);   // not a DWORD
    EXPECT_EQ(error, kQvErrRegValueNotFound);
    // Device paths ignore case, although the folder on the host was made with other capitals.
    EXPECT_TRUE(RapiDirExists("\\program files\\VAERLO 4R MOBILE", error));
    // The same path exists as a folder, and a folder does not count as a file.
    EXPECT_FALSE(RapiFileExists("\\program files\\VAERLO 4R MOBILE", error));
    EXPECT_TRUE(RapiFileExists("\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile.exe", error));
    // A path that climbs above the device's root is answered as not existing.
    EXPECT_FALSE(RapiFileExists("\\..\\escape", error));

    RapiRegDeleteValueEx(kRapiMachineRoot, kProductKey, "Version", error);
    EXPECT_EQ(error, kQvOk);
    RapiRegReadDWORD(kRapiMachineRoot, kProductKey, "Version", error);
    EXPECT_EQ(error, kQvErrRegValueNotFound);
    // Deleting is done when the value is absent, so repeating it succeeds, while reading the
    // absent value just before was an error.
    RapiRegDeleteValueEx(kRapiMachineRoot, kProductKey, "Version", error);       // already gone
    EXPECT_EQ(error, kQvOk);
}

TEST_F(DeviceLink, ARemovedMarkerReportsTheLinkLostFromThenOn)
{
    Plug();
    uint32_t error = 0;
    RapiConnect(error);
    Unplug();
    uint32_t errorFromWrapper = 0;
    // The read notices the missing marker and returns 0. The wrapper's own error variable and the
    // layer's last error code have to agree.
    EXPECT_EQ(setup::QvRapiRegReadDWORD(kRapiMachineRoot, kProductKey, "Version", errorFromWrapper), 0u);
    EXPECT_EQ(errorFromWrapper, 0x40001u);
    EXPECT_EQ(RapiGetLastErrorCode(), 0x40001u);
    Plug();                                         // a link once lost stays lost until reconnected
    RapiDirExists("\\", error);
    EXPECT_EQ(error, kQvErrLinkLost);
    // Connecting anew with the marker present clears the lost state, and the same query then
    // succeeds.
    RapiConnect(error);
    EXPECT_TRUE(RapiDirExists("\\", error));
    EXPECT_EQ(ErrorToStr(0x40001), "The connection to the device has been lost.");
}
