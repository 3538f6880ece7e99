// ShellFolders.h: the handheld shell's special folders and its shortcut
// files.
//
// Special folders are device paths without a trailing '\'. A shortcut (".lnk")
// on the handheld is a small text file: the number of characters of the
// target, '#', and the target, usually the program's quoted path followed by
// arguments:
//     25#"\Program Files\A\A.exe"
// The shell reads the target up to the end of the line; the count is not
// checked. Texts are Windows-1252.
#pragma once

#include "platform/SystemErrors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Folder ids of the shell's special-folder function.
constexpr int32_t kFolderPrograms = 2;         // "\Windows\Start Menu\Programs"
constexpr int32_t kFolderStartMenu = 11;       // "\Windows\Start Menu"

// The folder's device path; false for an unknown id, and (the folder is
// never created here) for a folder that does not exist.
bool GetSpecialFolderPath(int32_t folderId, std::string& devicePath);

// The device path a special folder has, whether it exists or not; empty for
// an unknown id.
std::string SpecialFolderDevicePath(int32_t folderId);

// Longest target a shortcut may hold, in characters.
constexpr std::size_t kMaxShortcutTarget = 2048;

// The shortcut's target: false when the file cannot be read, is not a
// shortcut (no count and '#') or its target is longer than maxCharacters.
bool ReadShortcutTarget(std::string_view shortcutDevicePath, std::string& target,
                        std::size_t maxCharacters = kMaxShortcutTarget);

// Writes (replacing atomically) a shortcut to `target`.
SystemError WriteShortcut(std::string_view shortcutDevicePath, std::string_view target);

} // namespace platform
