// RegistryHive.h: one registry hive in memory and as a text file.
//
// Key and value names are UTF-16, compared without regard to case (letters
// of Windows-1252 fold as CodePage.h says; other characters must match) and
// kept in the case they were created with. Keys and values keep the order in
// which they were created; that is the order enumeration gives. A value is
// its type number and its bytes, whatever the type: REG_DWORD data of 3
// bytes stays 3 bytes.
//
// The text form (UTF-8, one item per line, human-readable):
//
//     ; Vaerlo 4R Mobile registry hive: HKEY_CURRENT_USER
//     VaerloRegistryHive 1
//     []                                           <- the hive's own key
//     [Software]
//     [Software\Quorvane\Vaerlo\4R Mobile\GPS]
//     "Port"=dword:00000004                        <- REG_DWORD, 4 bytes
//     "Name"=sz:"COM1:"                            <- REG_SZ, UTF-16 + one 0
//     "Path"=expand_sz:"\\Temp"                    <- REG_EXPAND_SZ
//     "Position"=binary:00 00 00 00 00 00 f0 3f    <- REG_BINARY
//     "Odd"=hex(4):01 02 03                        <- any other type or shape
//
// Every key has a header line, parents before children. In a key path '%'
// and '[' ']' and control characters are written %XX (UTF-8 bytes) and a
// lone surrogate %uXXXX; in quoted texts '"' and '\' are escaped with '\',
// control characters as \xHH and lone surrogates as \uXXXX. Lines starting
// with ';' are comments. Reading is strict: anything else is damage, reported
// with its line number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

// Limits of the device's registry, also the reader's bounds on a hive file.
constexpr std::size_t kMaxKeyNameLength = 255;          // UTF-16 units
constexpr std::size_t kMaxValueNameLength = 16383;
constexpr std::size_t kMaxValueBytes = 1024 * 1024;
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxHiveFileBytes = 64 * 1024 * 1024;

bool RegistryNamesEqual(std::u16string_view a, std::u16string_view b);

struct RegistryValue {
    std::u16string name;
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;
};

class RegistryNode {
public:
    RegistryNode() = default;
    explicit RegistryNode(std::u16string name) : m_name(std::move(name)) {}

    const std::u16string& Name() const { return m_name; }
    const std::vector<RegistryValue>& Values() const { return m_values; }
    const std::vector<std::unique_ptr<RegistryNode>>& Subkeys() const { return m_subkeys; }

    RegistryNode* FindSubkey(std::u16string_view name) const;
    const RegistryValue* FindValue(std::u16string_view name) const;

    // The subkey, created (last in order) when missing.
    RegistryNode& AddSubkey(std::u16string_view name);
    // Appends without looking for the name: the caller knows it is new
    // (the hive reader, which keeps its own index of the names).
    RegistryNode& AppendSubkeyUnchecked(std::u16string name);
    void AppendValueUnchecked(std::u16string name, uint32_t type, std::vector<uint8_t> data);
    // Replaces a value's type and data in place, or appends a new value.
    void SetValue(std::u16string_view name, uint32_t type, std::vector<uint8_t> data);
    bool DeleteValue(std::u16string_view name);
    bool DeleteSubkey(std::u16string_view name);

private:
    std::u16string m_name;
    std::vector<RegistryValue> m_values;
    std::vector<std::unique_ptr<RegistryNode>> m_subkeys;
};

// The text form of a hive whose own key is `root`; `title` names it in the
// first comment line.
std::string FormatRegistryHive(const RegistryNode& root, std::string_view title);

// Reads a hive's text form into `root` (emptied first). False with
// `problem` ("line 12: ...") for anything that is not exactly the form above.
bool ParseRegistryHive(std::string_view text, RegistryNode& root, std::string& problem);
// Reads what is well formed in a damaged text into `root` (emptied first):
// every good key line and the good value lines under it; a bad line is
// dropped, and a bad key line drops the values that follow it.
void RecoverRegistryHive(std::string_view text, RegistryNode& root);

} // namespace platform
