/*
 * Wraps the platform registry calls so that callers pass Windows-1252 text and get library error
 * codes back. Wide and Narrow convert the text at the boundary, and Check turns each platform
 * result into `error`, which later steps test before going on. The readers given a root and a
 * subkey open the key through RegOpenKeyChecked and close it themselves. RegReadByteValue,
 * RegWriteByteValue and RegWriteStringValue instead use up a key the caller opened. Deleting a key
 * walks its subkeys depth first.
 */
#include "QvLibC/Base/QvRegistry.h"

#include "QvLibC/Base/QvErrors.h"
#include "platform/CodePage.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct SystemErrorRow {
    platform::SystemError system;
    int32_t code;
};
// Two system codes may share one library code, as the ErrRegKeyInvalid rows do; a code without a
// row becomes ErrRegistry.
constexpr SystemErrorRow kRegistryErrors[] = {
    {platform::kErrorFileNotFound, ErrRegKeyNotFound},
    {platform::kErrorInvalidParameter, ErrRegKeyInvalid},
    {platform::kErrorBadPathName, ErrRegKeyInvalid},
};

std::u16string Wide(const CStr& text) { return platform::Cp1252ToUtf16(text.View()); }

CStr Narrow(std::u16string_view text) { return CStr(std::string_view(platform::Utf16ToCp1252(text))); }

// Sets `error` from a platform result; true on success.
bool Check(platform::SystemError result, int32_t& error)
{
    // Success is tested here because RegistryErrorFromSystem has no row for it and would answer
    // ErrRegistry.
    error = result == platform::kErrorNone ? ErrNone : RegistryErrorFromSystem(result);
    return error == ErrNone;
}

// Zeroing the caller's variable keeps a closed handle from being used or closed a second time.
void CloseAndClear(HKEY& key)
{
    if (key != 0) RegCloseKey(key);
    key = 0;
}

// Deletes the subkeys of the open `key` (at `path` below `root`), the
// deepest first, closes the key and deletes it. Names stay UTF-16 all the
// way: a name Windows-1252 lacks comes back from Narrow as '?', which names
// another key or none, and the first subkey would then be found again and
// again without end.
platform::SystemError DeleteTree(HKEY root, const std::u16string& path, HKEY key)
{
    // For a key A with subkeys B and C: B is deleted, C then moves to index 0 and is deleted, the
    // next enumeration reports no more items, and A itself goes last.
    platform::SystemError result = platform::kErrorNone;
    for (;;) {
        std::u16string name;
        // Index 0 each time: the previous first subkey is gone.
        result = platform::RegistryEnumKey(key, 0, name);
        if (result != platform::kErrorNone) break;
        // Opening and deleting both take a path from `root`, so the child's full path is built
        // here: "A" and "B" give "A\B". An empty path adds no leading backslash.
        const std::u16string child = path.empty() ? name : path + u"\\" + name;
        HKEY childKey = 0;
        result = platform::RegistryOpenKey(root, child, KEY_ALL_ACCESS, childKey);
        // The recursive call closes childKey whether it succeeds or fails, so this level must not
        // close it.
        if (result == platform::kErrorNone) result = DeleteTree(root, child, childKey);
        else if (result == platform::kErrorFileNotFound) result = platform::kErrorNone;  // deleted meanwhile
        if (result != platform::kErrorNone) break;
    }
    platform::RegistryCloseKey(key);
    // Only kErrorNoMoreItems proves that no subkey is left. Any other result means the loop
    // stopped early, and the key itself is then kept.
    if (result != platform::kErrorNoMoreItems) return result;
    return platform::RegistryDeleteKey(root, path);
}

} // namespace

int32_t RegistryErrorFromSystem(platform::SystemError error)
{
    for (const SystemErrorRow& row : kRegistryErrors)
        if (row.system == error) return row.code;
    return ErrRegistry;
}

void RegCreateKeyChecked(HKEY root, const CStr& subkey, bool create, HKEY& key, int32_t& error)
{
    key = 0;
    // The open branch asks for all access because callers passing create = false, such as
    // RegDeleteKeyTree, go on to change the key.
    const platform::SystemError result = create && !subkey.IsEmpty()
                                             ? platform::RegistryCreateKey(root, Wide(subkey), key)
                                             : platform::RegistryOpenKey(root, Wide(subkey), KEY_ALL_ACCESS, key);
    if (!Check(result, error)) key = 0;
}

void RegOpenKeyChecked(HKEY root, const CStr& subkey, HKEY& key, int32_t& error)
{
    constexpr uint32_t kAttempts[] = {KEY_READ, KEY_READ_NO_NOTIFY, KEY_QUERY_VALUE};
    const std::u16string wide = Wide(subkey);
    // Any failure leads to the next access set, a missing key included, so callers see an error
    // only after all three attempts have failed.
    for (const uint32_t access : kAttempts) {
        key = 0;
        if (Check(platform::RegistryOpenKey(root, wide, access, key), error)) return;
    }
    key = 0;
}

void RegCloseKey(HKEY key) { platform::RegistryCloseKey(key); }

void RegSetValueChecked(HKEY key, const CStr& name, const void* data, uint32_t size, uint32_t type,
                        int32_t& error)
{
    Check(platform::RegistrySetValue(key, Wide(name), type, data, size), error);
}

void RegBeginBatch() { platform::RegistryBeginBatch(); }

void RegEndBatch(int32_t& error) { Check(platform::RegistryEndBatch(), error); }

void RegDeleteValueChecked(HKEY key, const CStr& name, int32_t& error)
{
    Check(platform::RegistryDeleteValue(key, Wide(name)), error);
}

uint32_t RegQueryValueChecked(HKEY key, const CStr& name, void* data, uint32_t& size, uint32_t& type,
                              int32_t& error)
{
    Check(platform::RegistryQueryValue(key, Wide(name), &type, data, size), error);
    return size;
}

void RegQueryValueInfoChecked(HKEY key, const CStr& name, uint32_t& type, uint32_t& size, int32_t& error)
{
    // A null buffer with size 0 asks for the type and size alone, so that the caller can check
    // them or allocate before fetching the data.
    size = 0;
    Check(platform::RegistryQueryValue(key, Wide(name), &type, nullptr, size), error);
}

void RegQueryKeyInfoChecked(HKEY key, uint32_t& valueCount, uint32_t& longestValueName, int32_t& error)
{
    platform::RegistryKeyInfo info;
    Check(platform::RegistryQueryKeyInfo(key, info), error);
    valueCount = info.valueCount;
    longestValueName = info.longestValueName;
}

void RegDeleteKeyTree(HKEY root, const CStr& subkey, int32_t& error)
{
    HKEY key = 0;
    RegCreateKeyChecked(root, subkey, false, key, error);
    if (error == ErrRegKeyNotFound) {
        error = ErrNone;
        return;
    }
    if (error != ErrNone) return;
    // DeleteTree takes over the open key and closes it, so no RegCloseKey follows here.
    Check(DeleteTree(root, Wide(subkey), key), error);
}

void RegReadValueNames(HKEY root, const CStr& subkey, CStringList& names, int32_t& error)
{
    names.Clear();
    HKEY key = 0;
    RegOpenKeyChecked(root, subkey, key, error);
    if (error != ErrNone) return;
    uint32_t count = 0;
    uint32_t longest = 0;
    RegQueryKeyInfoChecked(key, count, longest, error);
    // `count` only decides whether to enumerate at all. The loop ends on kErrorNoMoreItems, not on
    // reaching the count.
    for (uint32_t index = 0; error == ErrNone && count > 0; ++index) {
        std::u16string name;
        const platform::SystemError result = platform::RegistryEnumValue(key, index, name, nullptr);
        if (result == platform::kErrorNoMoreItems) break;
        if (result != platform::kErrorNone) {
            // Names added before the failure stay in the list, so a caller must check `error`
            // before treating the list as complete.
            error = ErrRegistry;
            break;
        }
        names.Add(Narrow(name), nullptr);
    }
    RegCloseKey(key);
}

void RegReadStringChecked(HKEY root, const CStr& subkey, const CStr& name, CStr& text, int32_t& error)
{
    text.Clear();
    HKEY key = 0;
    RegOpenKeyChecked(root, subkey, key, error);
    if (error != ErrNone) return;
    uint32_t type = REG_NONE;
    uint32_t size = 0;
    RegQueryValueInfoChecked(key, name, type, size, error);
    // A value of no bytes skips the fetch and leaves the text empty without an error.
    if (error == ErrNone && size > 0) {
        std::vector<uint8_t> data(size);
        // `size` goes in as the buffer's capacity and comes back as the bytes received, which then
        // bound the loop below.
        RegQueryValueChecked(key, name, data.data(), size, type, error);
        if (error == ErrNone && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            // Whole UTF-16 units up to the first zero; an odd last byte is no unit.
            std::u16string units;
            // Comparing i + 1 with size avoids size - 1, which would wrap at 0. A size of 5 visits
            // i = 0 and 2 and ignores byte 4; a size of 1 visits nothing.
            for (uint32_t i = 0; i + 1 < size; i += 2) {
                // The low byte comes first: 0x41, 0x00 gives 0x0041, the letter A.
                const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
                if (unit == u'\0') break;
                units += unit;
            }
            text = Narrow(units);
        }
    }
    RegCloseKey(key);
}

bool RegReadFixedValue(HKEY root, const CStr& subkey, const CStr& name, uint32_t type, void* value, uint32_t size)
{
    HKEY key = 0;
    int32_t error = ErrNone;
    RegOpenKeyChecked(root, subkey, key, error);
    if (error != ErrNone) return false;
    // The data lands in a scratch buffer first, so a value of the wrong type or length never
    // reaches the caller's memory.
    std::vector<uint8_t> buffer(size);
    uint32_t got = size;
    uint32_t gotType = REG_NONE;
    RegQueryValueChecked(key, name, buffer.data(), got, gotType, error);
    RegCloseKey(key);
    // The size must match exactly: a 2-byte value read with size 4 is refused instead of filling
    // half the target.
    if (error != ErrNone || gotType != type || got != size) return false;
    if (size > 0) std::memcpy(value, buffer.data(), size);
    return true;
}

bool RegReadUserBool(const CStr& subkey, const CStr& name, bool defaultValue)
{
    uint32_t value = 0;
    return RegReadFixedValue(HKEY_CURRENT_USER, subkey, name, REG_DWORD, &value, 4) ? value != 0 : defaultValue;
}

int32_t RegReadUserInteger(const CStr& subkey, const CStr& name, int32_t defaultValue)
{
    int32_t value = defaultValue;
    // The result can be ignored: a failed read leaves `value` alone, so it still holds the
    // default.
    RegReadFixedValue(HKEY_CURRENT_USER, subkey, name, REG_DWORD, &value, 4);
    return value;
}

CStr RegReadUserString(const CStr& subkey, const CStr& name, const CStr& defaultValue)
{
    CStr text;
    int32_t error = ErrNone;
    RegReadStringChecked(HKEY_CURRENT_USER, subkey, name, text, error);
    return error == ErrNone ? text : defaultValue;
}

void RegReadByteValue(const CStr& name, uint8_t& value, int32_t& error, HKEY& key)
{
    uint32_t type = REG_NONE;
    uint32_t size = 0;
    RegQueryValueInfoChecked(key, name, type, size, error);
    // The size is checked before the fetch because the buffer below holds a single byte.
    if (error == ErrNone && (type == REG_NONE || size != 1)) error = ErrRegistry;
    if (error == ErrNone) {
        uint8_t byte = 0;
        RegQueryValueChecked(key, name, &byte, size, type, error);
        // The caller's value changes only after a successful fetch; on any error it keeps what it
        // had.
        if (error == ErrNone) value = byte;
    }
    CloseAndClear(key);
}

void RegWriteByteValue(const CStr& name, uint8_t value, int32_t& error, HKEY& key)
{
    RegSetValueChecked(key, name, &value, 1, REG_BINARY, error);
    CloseAndClear(key);
}

void RegWriteStringValue(const CStr& name, const CStr& text, int32_t& error, HKEY& key)
{
    std::u16string wide = Wide(text);
    // The terminating zero is part of the stored data: "AB" becomes three units, the bytes 41 00
    // 42 00 00 00, and an empty text is stored as two zero bytes.
    wide += u'\0';
    std::vector<uint8_t> data;
    data.reserve(wide.size() * 2);
    // Each unit is split low byte first, the order in which RegReadStringChecked joins the bytes
    // again.
    for (const char16_t unit : wide) {
        data.push_back(static_cast<uint8_t>(unit & 0xFF));
        data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    RegSetValueChecked(key, name, data.data(), static_cast<uint32_t>(data.size()), REG_SZ, error);
    CloseAndClear(key);
}

void RegWriteBoolValue(HKEY root, const CStr& subkey, const CStr& name, bool value, int32_t& error)
{
    HKEY key = 0;
    RegCreateKeyChecked(root, subkey, true, key, error);
    if (error != ErrNone) return;
    // Widened to 32 bits because RegReadUserBool accepts only a REG_DWORD of exactly 4 bytes.
    const uint32_t dword = value ? 1 : 0;
    RegSetValueChecked(key, name, &dword, 4, REG_DWORD, error);
    RegCloseKey(key);
}
