// Registry.h: the handheld's registry, persisted in the device root.
//
// Two hives: the machine-wide one (kRegistryMachineRoot, HKEY_LOCAL_MACHINE)
// in "registry-machine.txt" and the per-user one (kRegistryUserRoot,
// HKEY_CURRENT_USER) in "registry-user.txt", both human-readable text
// (RegistryHive.h) at the device root. Names are UTF-16, matched without
// regard to case and kept as created; subkey paths use '\' between names
// ("SOFTWARE\Quorvane" and "Software\quorvane" reach the same key).
//
// A value set to what it already holds changes nothing and saves nothing.
//
// Durability and sharing. Every change takes an exclusive lock on
// "registry.lock" at the root (flock, so the program and the setup library,
// two processes, take turns), reads the hive file again if another process
// replaced it, applies the change and replaces the file atomically
// (AtomicFile.h). A crash at any moment leaves the last good hive, and no
// process overwrites another's change. Reads use the hive in memory and read
// the file again whenever it was replaced.
//
// A damaged hive file (anything the strict reader refuses) is never
// overwritten: the file is renamed to "<name>.damaged-N" beside it, the log
// names file, line and new name, and the hive goes on with every well-formed
// key and value of the damaged file, saved as a new hive file
// (RegistryHivesSetAside lists what was set aside, for the program to tell).
// Only when the file cannot be set aside does the operation that met it
// fail with kErrorBadDatabase.
//
// Handles. A key handle names its key by path: after another handle (or
// process) deleted the key, operations on it give kErrorKeyDeleted. Handles
// belong to the process and are safe to use from several threads.
//
// Errors are the device's numbers: 2 key or value not found, 5 access
// denied (writing through a read-only handle, deleting a key with subkeys),
// 6 unknown handle, 87 invalid parameter (names or data too long), 161 bad
// path (a leading '\' or an empty name inside the path), 112 the hive file
// would grow past kMaxHiveFileBytes (the change is not made), 234 buffer too
// small, 259 no more items, 1009 damaged hive, 1018 key deleted.
#pragma once

#include "platform/RegistryHive.h"
#include "platform/SystemErrors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using RegistryKey = uintptr_t;                      // 0: no key
constexpr RegistryKey kRegistryUserRoot = 0x80000001;
constexpr RegistryKey kRegistryMachineRoot = 0x80000002;

// Access rights of a key handle, as the device numbers them.
constexpr uint32_t kKeyQueryValue = 0x0001;
constexpr uint32_t kKeySetValue = 0x0002;
constexpr uint32_t kKeyCreateSubKey = 0x0004;
constexpr uint32_t kKeyEnumerateSubKeys = 0x0008;
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyAllAccess = 0xF003F;

// Opens `subkey` below `parent`, creating every missing key on the way, with
// all access. An empty subkey opens `parent` again.
SystemError RegistryCreateKey(RegistryKey parent, std::u16string_view subkey, RegistryKey& key);
// Opens an existing key; writing needs kKeySetValue (values) or
// kKeyCreateSubKey (subkeys, deletion).
SystemError RegistryOpenKey(RegistryKey parent, std::u16string_view subkey, uint32_t access,
                            RegistryKey& key);
// Closing a root is a no-op.
SystemError RegistryCloseKey(RegistryKey key);

SystemError RegistrySetValue(RegistryKey key, std::u16string_view name, uint32_t type,
                             const void* data, uint32_t size);
// `size` in: the buffer's bytes; out: the value's bytes. A null `data` only
// asks for type and size. A buffer too small gives kErrorMoreData with the
// size needed. `type` may be null.
SystemError RegistryQueryValue(RegistryKey key, std::u16string_view name, uint32_t* type,
                               void* data, uint32_t& size);
SystemError RegistryDeleteValue(RegistryKey key, std::u16string_view name);

struct RegistryKeyInfo {
    uint32_t subkeyCount = 0;
    uint32_t longestSubkeyName = 0;     // UTF-16 units
    uint32_t valueCount = 0;
    uint32_t longestValueName = 0;      // UTF-16 units
    uint32_t longestValueData = 0;      // bytes
};
SystemError RegistryQueryKeyInfo(RegistryKey key, RegistryKeyInfo& info);
// The index-th value or subkey in creation order; kErrorNoMoreItems past the last.
SystemError RegistryEnumValue(RegistryKey key, uint32_t index, std::u16string& name, uint32_t* type);
SystemError RegistryEnumKey(RegistryKey key, uint32_t index, std::u16string& name);
// Deletes a key without subkeys (with subkeys: kErrorAccessDenied).
SystemError RegistryDeleteKey(RegistryKey parent, std::u16string_view subkey);

constexpr std::string_view kMachineHiveFileName = "registry-machine.txt";
constexpr std::string_view kUserHiveFileName = "registry-user.txt";
constexpr std::string_view kRegistryLockFileName = "registry.lock";

// Test seams. Forget the hives in memory and the files set aside, as a new
// process would start.
void RegistryForgetCache();
// Holds back the saves of the changes made from here (on any thread) until
// the matching RegistryEndBatch, which saves each changed hive once: a group
// of values written together costs one file replacement. Batches nest; the
// outermost end saves. A save that fails there drops the held changes from
// memory, as a failed save of a single change does, and gives its error.
// The damaged hive files this process has set aside in the current device
// root, as their new paths, oldest first (the program tells the user once).
std::vector<std::string> RegistryHivesSetAside();
// Removes the temporary files of hive saves that a killed process left
// (".registry-user.txt.XXXXXX"), under the registry's lock, so that no
// writer at work loses its file.
void RegistryRemoveStaleTempFiles();
void RegistryBeginBatch();
SystemError RegistryEndBatch();
// Before each save the hook may fail it with an error (a full disk).
using RegistrySaveHook = bool (*)(void* context, SystemError& error);
void SetRegistrySaveHook(RegistrySaveHook hook, void* context);
// The largest hive file a change may write: kMaxHiveFileBytes, or less so
// that a test reaches the limit with a small hive. 0 puts the default back.
void SetRegistryHiveFileLimit(std::size_t bytes);

} // namespace platform
