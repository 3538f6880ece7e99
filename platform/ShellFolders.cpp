// ShellFolders.cpp: special folders below the device root, shortcut files.
#include "platform/ShellFolders.h"

#include "platform/AtomicFile.h"
#include "platform/DeviceRoot.h"
#include "platform/Files.h"
#include "platform/ReadHostFile.h"

#include <iterator>

namespace platform {

namespace {

struct SpecialFolder {
    int32_t id;
    const char* devicePath;
};

// A new folder id needs a row here. Paths carry no trailing backslash.
constexpr SpecialFolder kSpecialFolders[] = {
    {kFolderPrograms, "\\Windows\\Start Menu\\Programs"},
    {kFolderStartMenu, "\\Windows\\Start Menu"},
};

// A shortcut is a line; anything much larger is no shortcut.
constexpr std::size_t kMaxShortcutFileBytes = 4 * kMaxShortcutTarget + 64;

} // namespace

std::string SpecialFolderDevicePath(int32_t folderId)
{
    for (const SpecialFolder& folder : kSpecialFolders)
        if (folder.id == folderId) return folder.devicePath;
    return {};
}

// `devicePath` is written only on success; on false the caller's text is unchanged.
bool GetSpecialFolderPath(int32_t folderId, std::string& devicePath)
{
    const std::string path = SpecialFolderDevicePath(folderId);
    if (path.empty()) return false;
    uint32_t attributes = 0;
    // A plain file with the folder's name is refused as well as a missing folder.
    if (GetFileAttributes(path, attributes) != kErrorNone || (attributes & kFileAttributeDirectory) == 0) return false;
    devicePath = path;
    return true;
}

// `target` is assigned only after all checks have passed, so it keeps its old value on false.
bool ReadShortcutTarget(std::string_view shortcutDevicePath, std::string& target, std::size_t maxCharacters)
{
    std::string host;
    if (ResolveDevicePath(shortcutDevicePath, host) != kErrorNone) return false;
    std::string bytes;
    // The size limit passed here is 4 * 2048 + 64 = 8256 bytes.
    if (ReadHostFile(host, kMaxShortcutFileBytes, bytes) != kErrorNone) return false;
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') ++at;
    // At least one digit and then '#' are required. For 3#abc the scan stops at index 1 and the
    // target starts at index 2.
    if (at == 0 || at >= bytes.size() || bytes[at] != '#') return false;
    const std::size_t start = at + 1;
    const std::size_t end = bytes.find_first_of("\r\n", start);
    // Without a line end the target runs to the end of the file. A '#' as the last byte gives an
    // empty target, which still counts as success.
    const std::string text = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (text.size() > maxCharacters) return false;
    target = text;
    return true;
}

SystemError WriteShortcut(std::string_view shortcutDevicePath, std::string_view target)
{
    // The same limit is the default in ReadShortcutTarget, so a target accepted here is not too
    // long to read back.
    if (target.size() > kMaxShortcutTarget) return kErrorInvalidParameter;
    // Windows-1252 has one byte per character, so the byte size is the character count: \a.exe
    // becomes 6#\a.exe. No line end is added.
    std::string contents = std::to_string(target.size()) + "#";
    contents.append(target);
    return ReplaceDeviceFile(shortcutDevicePath, contents);
}

} // namespace platform
