// QvRegistry.h: the registry functions of the library.
//
// Thin checked wrappers over the platform registry (platform/Registry.h):
// names and subkeys are Windows-1252 CStr texts, converted to UTF-16 at the
// call; every failing platform call is mapped to a registry error code:
// system error 2 (not found) -> ErrRegKeyNotFound, 87 (invalid parameter)
// and 161 (bad path) -> ErrRegKeyInvalid, any other -> ErrRegistry. Every
// function sets its error out-parameter on every path (0 on success).
//
// The serial line settings of the instrument link use these directly under
// HKEY_CURRENT_USER; CRegistryApp (QvRegistryApp.h) builds on them.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStringList.h"
#include "platform/Registry.h"
#include "platform/SystemErrors.h"

#include <cstdint>

using HKEY = platform::RegistryKey;         // an open key or a root; 0: none
constexpr HKEY HKEY_CURRENT_USER = platform::kRegistryUserRoot;
constexpr HKEY HKEY_LOCAL_MACHINE = platform::kRegistryMachineRoot;

constexpr uint32_t REG_NONE = platform::kRegNone;
constexpr uint32_t REG_SZ = platform::kRegSz;
constexpr uint32_t REG_EXPAND_SZ = platform::kRegExpandSz;
constexpr uint32_t REG_BINARY = platform::kRegBinary;
constexpr uint32_t REG_DWORD = platform::kRegDword;

constexpr uint32_t KEY_QUERY_VALUE = platform::kKeyQueryValue;
constexpr uint32_t KEY_READ = platform::kKeyRead;
constexpr uint32_t KEY_READ_NO_NOTIFY = 0x20009;    // the second try of RegOpenKeyChecked
constexpr uint32_t KEY_ALL_ACCESS = platform::kKeyAllAccess;

int32_t RegistryErrorFromSystem(platform::SystemError error);

// create and a non-empty subkey: creates the key (or opens an existing one);
// otherwise opens it. All access rights either way. `key` is 0 on failure.
void RegCreateKeyChecked(HKEY root, const CStr& subkey, bool create, HKEY& key, int32_t& error);
// Opens for reading: KEY_READ, then 0x20009, then KEY_QUERY_VALUE; the error
// is the last attempt's. `key` is 0 on failure.
void RegOpenKeyChecked(HKEY root, const CStr& subkey, HKEY& key, int32_t& error);
void RegCloseKey(HKEY key);
void RegSetValueChecked(HKEY key, const CStr& name, const void* data, uint32_t size, uint32_t type,
                        int32_t& error);
// `size` in: the buffer's bytes; out: the value's bytes. Returns the size.
uint32_t RegQueryValueChecked(HKEY key, const CStr& name, void* data, uint32_t& size, uint32_t& type,
                              int32_t& error);
// Writes between the two are saved together, once, at the end (see
// platform::RegistryBeginBatch); `error` is the save's.
void RegBeginBatch();
void RegEndBatch(int32_t& error);
// Removes one value of an open key; ErrRegistry... from the system's error.
void RegDeleteValueChecked(HKEY key, const CStr& name, int32_t& error);
void RegQueryValueInfoChecked(HKEY key, const CStr& name, uint32_t& type, uint32_t& size, int32_t& error);
// Number of values and the longest value name (UTF-16 units).
void RegQueryKeyInfoChecked(HKEY key, uint32_t& valueCount, uint32_t& longestValueName, int32_t& error);
// Deletes the key with all its subkeys, the deepest first. A missing key is
// no error.
void RegDeleteKeyTree(HKEY root, const CStr& subkey, int32_t& error);
// The key's value names in the platform's order (creation order).
void RegReadValueNames(HKEY root, const CStr& subkey, CStringList& names, int32_t& error);
// A REG_SZ or REG_EXPAND_SZ value up to its first zero character; a value of
// another type reads as the empty text without an error.
void RegReadStringChecked(HKEY root, const CStr& subkey, const CStr& name, CStr& text, int32_t& error);

// A value of type `type` and exactly `size` bytes into `value`; false, with
// `value` untouched, for a missing key or value, a failed read, another type
// or another size. Opens and closes its own key.
bool RegReadFixedValue(HKEY root, const CStr& subkey, const CStr& name, uint32_t type, void* value,
                       uint32_t size);

// Under HKEY_CURRENT_USER; the default for a missing or unusable value.
bool RegReadUserBool(const CStr& subkey, const CStr& name, bool defaultValue);
int32_t RegReadUserInteger(const CStr& subkey, const CStr& name, int32_t defaultValue);
CStr RegReadUserString(const CStr& subkey, const CStr& name, const CStr& defaultValue);

// These take a key the caller opened and close it (when not 0) whatever
// the outcome, setting it to 0.
// A 1-byte value of any type but REG_NONE.
void RegReadByteValue(const CStr& name, uint8_t& value, int32_t& error, HKEY& key);
void RegWriteByteValue(const CStr& name, uint8_t value, int32_t& error, HKEY& key);
// The UTF-16 text with its terminating zero as REG_SZ ((length + 1) * 2 bytes).
void RegWriteStringValue(const CStr& name, const CStr& text, int32_t& error, HKEY& key);

// Creates the key, writes 0 or 1 as a 4-byte REG_DWORD, closes the key.
void RegWriteBoolValue(HKEY root, const CStr& subkey, const CStr& name, bool value, int32_t& error);
