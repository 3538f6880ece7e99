// QvLibRapi.h: the device link (the desktop's remote API to the handheld).
//
// The "connected handheld" is a device root (platform/DeviceRoot.h:
// $VAERLO_DEVICE, else the default root): its files and its registry hives
// are the device's. A link marker, the file kDeviceLinkMarker at the root,
// says that the device is connected (the synchronisation cable is in):
// RapiConnect fails with kQvErrNotConnected without it, and once connected
// every call checks it again, so a marker removed later reports the link
// lost (kQvErrLinkLost, 0x40001) from then on, as a pulled cable does,
// until RapiConnect connects again.
//
// Texts are UTF-8 here; device paths and registry names are converted for
// the device (Windows-1252 paths, UTF-16 registry names). The root passed is
// kRapiMachineRoot (HKEY_LOCAL_MACHINE).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvlib {

constexpr std::string_view kDeviceLinkMarker = "desktop-link";
constexpr uint32_t kRapiMachineRoot = 0x80000002;

struct RapiVersionInfo {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;        // 3: Windows CE
    std::string text;               // at most 128 characters
};

// The remote API can always be used here (no synchronisation software to
// miss); the connection itself is RapiConnect's question.
bool RapiAvailable();
void RapiConnect(uint32_t& error);
void RapiDisconnect();
bool RapiConnected();
// The last error of a link call (0 after a successful one).
uint32_t RapiGetLastErrorCode();

void RapiGetVersionEx(RapiVersionInfo& info, uint32_t& error);
// Device paths ("\Program Files\Vaerlo 4R Mobile"), '\' between parts.
bool RapiDirExists(std::string_view devicePath, uint32_t& error);
bool RapiFileExists(std::string_view devicePath, uint32_t& error);
// A missing key or value gives the default with error 0; a value of
// another type gives the default too.
std::string RapiRegReadStringDef(uint32_t root, std::string_view key, std::string_view name,
                                 std::string_view defaultValue, uint32_t& error);
// A missing key or value (or one that is no DWORD): kQvErrRegValueNotFound.
uint32_t RapiRegReadDWORD(uint32_t root, std::string_view key, std::string_view name,
                          uint32_t& error);
// Creates or replaces a REG_DWORD value of an existing key.
void RapiRegWriteDWORD(uint32_t root, std::string_view key, std::string_view name, uint32_t value,
                       uint32_t& error);
// A value that is not there counts as removed (error 0).
void RapiRegDeleteValueEx(uint32_t root, std::string_view key, std::string_view name,
                          uint32_t& error);

} // namespace qvlib
