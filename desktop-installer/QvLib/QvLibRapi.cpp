/*
 * Answers remote-device calls from a local folder and registry, behind a link that can be up, down
 * or lost. A call that touches files, registry or version passes through CheckLink first, which
 * also records the outcome as the last error. Registry calls then open the key through DeviceKey,
 * which closes it on scope exit, and file calls resolve the device path to a host path and stat
 * it. Link state and last error are process-wide atomics shared by all callers.
 */
#include "desktop-installer/QvLib/QvLibRapi.h"

#include "desktop-installer/QvLib/QvLibErrors.h"
#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/Utf8.h"

#include <atomic>
#include <sys/stat.h>

namespace qvlib {
namespace {

// Lost is kept apart from Disconnected so that callers get a different error code; only
// RapiConnect or RapiDisconnect leaves it.
enum class LinkState { Disconnected, Connected, Lost };
std::atomic<LinkState> g_link{LinkState::Disconnected};
std::atomic<uint32_t> g_lastError{kQvOk};

bool MarkerPresent()
{
    struct stat info {};
    const std::string marker = platform::DeviceRoot() + "/" + std::string(kDeviceLinkMarker);
    return stat(marker.c_str(), &info) == 0;
}

// Every call starts here: the link must be up, else the call fails and the
// link stays down.
bool CheckLink(uint32_t& error)
{
    // The marker is consulted only while Connected, so putting the file back does not revive a
    // lost link.
    if (g_link.load() == LinkState::Connected && !MarkerPresent()) g_link.store(LinkState::Lost);
    if (g_link.load() == LinkState::Disconnected) {
        error = kQvErrNotConnected;
    } else if (g_link.load() == LinkState::Lost) {
        error = kQvErrLinkLost;
    } else {
        error = kQvOk;
    }
    // Success is stored too, clearing the previous call's error. The reads below rely on this: on
    // success they return without calling SetResult.
    g_lastError.store(error);
    return error == kQvOk;
}

void SetResult(uint32_t& error, uint32_t code)
{
    error = code;
    g_lastError.store(code);
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        if (!platform::DecodeUtf8(text, i, cp)) {
            cp = U'\uFFFD';
            // Stepping on after a failed decode keeps the loop moving, so malformed text still
            // ends.
            ++i;
        }
        if (cp >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose top
            // ten bits 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half is consumed here, together with its high half.
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without its partner becomes U+FFFD; the unit after it is still read on
            // its own.
            cp = U'\uFFFD';
        }
        platform::AppendUtf8(out, cp);
    }
    return out;
}

// The key opened for `access`; 0 when missing (error says why).
class DeviceKey {
public:
    DeviceKey(uint32_t root, std::string_view key, uint32_t access)
    {
        m_error = platform::RegistryOpenKey(root, Utf8ToUtf16(key), access, m_key);
        // Zeroing the handle after a failed open lets callers and the destructor test the key
        // alone.
        if (m_error != platform::kErrorNone) m_key = 0;
    }
    ~DeviceKey()
    {
        if (m_key != 0) platform::RegistryCloseKey(m_key);
    }
    // A copy would close the same key a second time.
    DeviceKey(const DeviceKey&) = delete;
    DeviceKey& operator=(const DeviceKey&) = delete;

    platform::RegistryKey Get() const { return m_key; }
    platform::SystemError Error() const { return m_error; }

private:
    platform::RegistryKey m_key = 0;
    platform::SystemError m_error = platform::kErrorNone;
};

// Separates "not there" from real failures. Callers choose what absence means: success for the
// string read and the delete, kQvErrRegValueNotFound for the DWORD calls.
bool Missing(platform::SystemError error)
{
    return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound ||
           error == platform::kErrorKeyDeleted;
}

// The device path as the device's file system names it (Windows-1252).
bool DevicePathExists(std::string_view devicePath, bool wantFolder, uint32_t& error)
{
    if (!CheckLink(error)) return false;
    std::string hostPath;
    // An unresolvable path counts as absent and error stays kQvOk, so a false result is a link
    // failure only when error is set.
    if (platform::ResolveDevicePath(platform::Utf8ToCp1252(devicePath), hostPath) !=
        platform::kErrorNone)
        return false;
    struct stat info {};
    if (stat(hostPath.c_str(), &info) != 0) return false;
    // The kind must match as well: a folder asked for as a file gives false.
    return wantFolder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

} // namespace

bool RapiAvailable() { return true; }

void RapiConnect(uint32_t& error)
{
    // The state is set afresh from the marker, so this also recovers from Lost; without a marker
    // the link ends up Disconnected, not Lost.
    g_link.store(MarkerPresent() ? LinkState::Connected : LinkState::Disconnected);
    SetResult(error, g_link.load() == LinkState::Connected ? kQvOk : kQvErrNotConnected);
}

void RapiDisconnect() { g_link.store(LinkState::Disconnected); }

// Reads the stored state without looking at the marker, so a removed marker shows only after
// another call has noticed it.
bool RapiConnected() { return g_link.load() == LinkState::Connected; }

uint32_t RapiGetLastErrorCode() { return g_lastError.load(); }

void RapiGetVersionEx(RapiVersionInfo& info, uint32_t& error)
{
    // On a link failure info keeps whatever the caller had in it.
    if (!CheckLink(error)) return;
    const platform::OSVersion version = platform::GetOSVersion();
    info.majorVersion = version.majorVersion;
    info.minorVersion = version.minorVersion;
    info.buildNumber = version.buildNumber;
    info.platformId = version.platformId;
    info.text.clear();
}

bool RapiDirExists(std::string_view devicePath, uint32_t& error)
{
    return DevicePathExists(devicePath, true, error);
}

bool RapiFileExists(std::string_view devicePath, uint32_t& error)
{
    return DevicePathExists(devicePath, false, error);
}

std::string RapiRegReadStringDef(uint32_t root, std::string_view key, std::string_view name,
                                 std::string_view defaultValue, uint32_t& error)
{
    if (!CheckLink(error)) return std::string(defaultValue);
    const DeviceKey device(root, key, platform::kKeyQueryValue);
    if (device.Get() == 0) {
        SetResult(error, Missing(device.Error()) ? kQvOk : kQvErrRegistry);
        return std::string(defaultValue);
    }
    uint32_t type = 0;
    uint32_t size = 0;
    const std::u16string valueName = Utf8ToUtf16(name);
    // The first query passes no buffer and learns only the type and the size in bytes.
    platform::SystemError result = platform::RegistryQueryValue(device.Get(), valueName, &type, nullptr, size);
    if (result != platform::kErrorNone || (type != platform::kRegSz && type != platform::kRegExpandSz)) {
        SetResult(error, result == platform::kErrorNone || Missing(result) ? kQvOk : kQvErrRegistry);
        return std::string(defaultValue);
    }
    // The spare unit covers an odd byte count: 7 bytes give 4 units, which is 8 bytes.
    std::u16string data(size / 2 + 1, u'\0');
    size = static_cast<uint32_t>(data.size() * 2);
    result = platform::RegistryQueryValue(device.Get(), valueName, &type, data.data(), size);
    if (result != platform::kErrorNone) {
        SetResult(error, kQvErrRegistry);
        return std::string(defaultValue);
    }
    data.resize(size / 2);
    // Stored strings may include their terminator: "abc" held in 8 bytes gives 4 units, cut here
    // to 3.
    const std::size_t end = data.find(u'\0');
    if (end != std::u16string::npos) data.resize(end);
    return Utf16ToUtf8(data);
}

uint32_t RapiRegReadDWORD(uint32_t root, std::string_view key, std::string_view name, uint32_t& error)
{
    if (!CheckLink(error)) return 0;
    const DeviceKey device(root, key, platform::kKeyQueryValue);
    if (device.Get() == 0) {
        SetResult(error, Missing(device.Error()) ? kQvErrRegValueNotFound : kQvErrRegistry);
        return 0;
    }
    uint32_t type = 0;
    uint32_t value = 0;
    uint32_t size = sizeof value;
    const platform::SystemError result =
        platform::RegistryQueryValue(device.Get(), Utf8ToUtf16(name), &type, &value, size);
    // A DWORD must fill exactly four bytes. A longer value reports kErrorMoreData, which counts as
    // not found, like a wrong type, rather than as a registry failure.
    if (result != platform::kErrorNone || type != platform::kRegDword || size != sizeof value) {
        SetResult(error, result == platform::kErrorNone || Missing(result) || result == platform::kErrorMoreData
                             ? kQvErrRegValueNotFound
                             : kQvErrRegistry);
        return 0;
    }
    return value;
}

void RapiRegWriteDWORD(uint32_t root, std::string_view key, std::string_view name, uint32_t value, uint32_t& error)
{
    if (!CheckLink(error)) return;
    const DeviceKey device(root, key, platform::kKeySetValue);
    if (device.Get() == 0) {
        // A missing key is reported as kQvErrRegValueNotFound, although for a write it is the key
        // that is absent.
        SetResult(error, Missing(device.Error()) ? kQvErrRegValueNotFound : kQvErrRegistry);
        return;
    }
    const platform::SystemError result =
        platform::RegistrySetValue(device.Get(), Utf8ToUtf16(name), platform::kRegDword, &value, sizeof value);
    SetResult(error, result == platform::kErrorNone ? kQvOk : kQvErrRegistry);
}

void RapiRegDeleteValueEx(uint32_t root, std::string_view key, std::string_view name, uint32_t& error)
{
    if (!CheckLink(error)) return;
    const DeviceKey device(root, key, platform::kKeySetValue);
    if (device.Get() == 0) {
        // Without the key there is no value to remove, so this succeeds and deleting twice is
        // harmless.
        SetResult(error, Missing(device.Error()) ? kQvOk : kQvErrRegistry);
        return;
    }
    const platform::SystemError result = platform::RegistryDeleteValue(device.Get(), Utf8ToUtf16(name));
    SetResult(error, result == platform::kErrorNone || Missing(result) ? kQvOk : kQvErrRegistry);
}

} // namespace qvlib
