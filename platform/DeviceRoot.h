// DeviceRoot.h: the emulated handheld's file system.
//
// A host folder, the device root, stands for the handheld's "\". The program
// names files with device paths: Windows-1252 bytes, '\' (or '/') between the
// parts, always counted from the root ("\Program Files\Vaerlo 4R Mobile\GUI\",
// "Storage Card\MXJ2 Charts"; the handheld has no current folder, so a path
// without a leading '\' starts at the root as well). Each part is matched
// against the host folder's entries without regard to case, as the handheld's
// file system does (Windows-1252 letters fold as CodePage.h says); host names
// are UTF-8.
//
// The root: $VAERLO_DEVICE, else $XDG_DATA_HOME/vaerlo4r/device, else
// ~/.local/share/vaerlo4r/device. It is created on first use.
//
// Refused (kErrorInvalidName): a ".." part (no path leaves the root), a zero
// byte, a control character or one of < > : " | ? * in a part. Longer than
// 259 bytes, or a part longer than 255: kErrorFileNameTooLong.
#pragma once

#include "platform/SystemErrors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The host folder (UTF-8, absolute, no trailing '/') of the device root.
std::string DeviceRoot();
// The root the environment names now (what DeviceRoot starts with); a
// relative $VAERLO_DEVICE counts from the current folder, a relative
// $XDG_DATA_HOME is ignored, as the XDG rules say.
std::string DefaultDeviceRoot();

// Points the device at another host folder: tests, and the desktop side,
// whose "connected device" is a device root. Caches that depend on the root
// (the registry hives, the device profile) notice through the generation.
void SetDeviceRoot(std::string_view hostFolder);
uint64_t DeviceRootGeneration();

// The parts of a device path, checked as above; "." parts are dropped.
// With `allowWildcards` the last part may hold '*' and '?' (a search mask).
SystemError SplitDevicePath(std::string_view devicePath, std::vector<std::string>& parts,
                            bool allowWildcards = false);

// Maps a device path to its host path, part by part, without regard to case.
//   kErrorNone:          every part exists; hostPath names it.
//   kErrorFileNotFound:  only the last part is missing; hostPath is where it
//                        would be created (the folder's real name, the last
//                        part as given).
//   kErrorPathNotFound:  a folder on the way is missing or not a folder.
// The root itself ("" or "\") resolves to DeviceRoot(). Answers are kept
// while the host folders on the way stay as they were, so a path resolved
// before costs no walk of the folders (DevicePathCache.h): the program's own
// changes are seen at once, changes from outside within a few milliseconds.
SystemError ResolveDevicePath(std::string_view devicePath, std::string& hostPath);
// The same, and whether the answer is known to be a regular file (not a
// folder, not through a symbolic link): known from a resolution kept since,
// so an open that must refuse folders needs no stat of its own.
SystemError ResolveDevicePath(std::string_view devicePath, std::string& hostPath, bool& knownFile);

// Every platform function that creates, replaces, renames or deletes a file
// or folder below the root calls this right after: the answers kept so far
// are forgotten, so the next resolution in any thread sees the change.
void ForgetResolvedDevicePaths();
// A change below the root from outside is known to have happened (the
// storage card watch saw a card come or go): the next resolution looks for
// it at once instead of within the usual few milliseconds.
void NoticeOutsideDeviceChange();
// How long a change below the root from outside may go unnoticed by
// ResolveDevicePath, in milliseconds.
constexpr int64_t kOutsideChangeCheckMs = 10;
// Test seam: the clock (milliseconds, any epoch, never going back) by which
// kept answers look for changes from outside; null: the system's. Forgets
// every answer kept.
void SetDeviceChangeClock(int64_t (*clock)());

// Host path of an entry of `hostFolder` whose name matches `name` (Windows-1252)
// without regard to case: the exact name first, else the first match in
// byte order of the host names. False when there is none.
bool FindHostEntry(const std::string& hostFolder, std::string_view name, std::string& hostPath);

// Windows-1252 name comparison without regard to case.
bool DeviceNamesEqual(std::string_view a, std::string_view b);

} // namespace platform
