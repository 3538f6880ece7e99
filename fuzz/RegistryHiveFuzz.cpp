// RegistryHiveFuzz.cpp: any text read as a registry hive file; a hive that
// reads is written again and must read back to the same text. It then
// becomes both hive files of the device, and the library's typed readers
// read every value of every key (at most kMaxValuesRead values an input)
// from both roots: the fixed-size readers (DWORD, 4-, 8- and 16-byte
// binary, and the value's own type and size), the string readers, the
// byte reader, value names and value information, and the application
// object's readers for keys below "Software\Quorvane\". Where the key path
// and the value name survive the conversion to Windows-1252, the results
// must match the parsed hive: a fixed-size read succeeds exactly for the
// value's type and size and gives its bytes, the integer reader falls back
// to its default otherwise, a string read of another type is empty.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvRegistry.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Base/QvStringList.h"
#include "platform/CodePage.h"
#include "fuzz/FuzzDevice.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/RegistryHive.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxValuesRead = 64;
constexpr std::u16string_view kMakerKey = u"Software\\Quorvane\\";

void Require(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "registry reader: %s\n", what);
    std::abort();
}

// The Windows-1252 text of a UTF-16 name, and whether it converts back to
// the same name (only then can a reader be held to the parsed hive).
struct NarrowName {
    CStr text;
    bool exact = false;
};

NarrowName Narrow(std::u16string_view wide)
{
    const std::string narrow = platform::Utf16ToCp1252(wide);
    return {CStr(narrow.c_str()), platform::Cp1252ToUtf16(narrow) == wide && narrow.find('\0') == std::string::npos};
}

bool StartsWithMakerKey(std::u16string_view path)
{
    return path.size() > kMakerKey.size() && platform::RegistryNamesEqual(path.substr(0, kMakerKey.size()), kMakerKey);
}

uint32_t LittleEndian32(const std::vector<uint8_t>& data)
{
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
           static_cast<uint32_t>(data[3]) << 24;
}

// The fixed-size reader for one type and size against the value.
void ReadFixed(HKEY root, const NarrowName& path, const NarrowName& name, const platform::RegistryValue& value,
               uint32_t type, uint32_t size)
{
    std::vector<uint8_t> buffer(size, 0xA5);
    const bool read = RegReadFixedValue(root, path.text, name.text, type, buffer.data(), size);
    if (!path.exact || !name.exact) return;
    const bool expected = value.type == type && value.data.size() == size;
    Require(read == expected, "a fixed-size read succeeds exactly for the value's type and size");
    if (read) Require(buffer == value.data, "a fixed-size read gives the value's bytes");
}

void ReadValue(HKEY root, const NarrowName& path, const platform::RegistryValue& value)
{
    const NarrowName name = Narrow(value.name);
    const bool exact = path.exact && name.exact;
    ReadFixed(root, path, name, value, REG_DWORD, 4);
    ReadFixed(root, path, name, value, REG_BINARY, 4);
    ReadFixed(root, path, name, value, REG_BINARY, 8);
    ReadFixed(root, path, name, value, REG_BINARY, 16);
    if (value.data.size() <= 4096)
        ReadFixed(root, path, name, value, value.type, static_cast<uint32_t>(value.data.size()));

    CStr text;
    int32_t error = ErrNone;
    RegReadStringChecked(root, path.text, name.text, text, error);
    if (exact) {
        Require(error == ErrNone, "a string read of an existing value succeeds");
        if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) Require(text.IsEmpty(), "another type reads as ''");
        Require(static_cast<size_t>(text.Length()) <= value.data.size() / 2, "a string no longer than its units");
    }

    HKEY key = 0;
    RegOpenKeyChecked(root, path.text, key, error);
    if (error == ErrNone) {
        uint32_t type = 0;
        uint32_t size = 0;
        RegQueryValueInfoChecked(key, name.text, type, size, error);
        if (exact) Require(error == ErrNone && type == value.type && size == value.data.size(), "value information");
        std::vector<uint8_t> small(2);
        uint32_t smallSize = 2;
        RegQueryValueChecked(key, name.text, small.data(), smallSize, type, error);
        if (exact)
            Require((error == ErrNone) == (value.data.size() <= 2), "a small buffer refused only when too small");
        uint8_t byte = 0;
        RegReadByteValue(name.text, byte, error, key);          // closes the key
        if (exact && value.type != REG_NONE && value.data.size() == 1)
            Require(error == ErrNone && byte == value.data[0], "the byte reader");
    }

    if (root != HKEY_CURRENT_USER) return;
    const int32_t integer = RegReadUserInteger(path.text, name.text, -77);
    RegReadUserBool(path.text, name.text, true);
    RegReadUserString(path.text, name.text, CStr("default"));
    if (exact && !(value.type == REG_DWORD && value.data.size() == 4)) Require(integer == -77, "the integer default");
    if (exact && value.type == REG_DWORD && value.data.size() == 4)
        Require(static_cast<uint32_t>(integer) == LittleEndian32(value.data), "the integer reader");
}

// The application object's readers: kind 0 (machine) and 1 (user) below
// "Software\Quorvane\" + the rest of the path.
void ReadThroughApplication(std::u16string_view path, const platform::RegistryValue& value)
{
    const NarrowName application = Narrow(path.substr(kMakerKey.size()));
    const NarrowName name = Narrow(value.name);
    const CRegistryApp registry(application.text);
    const bool exact = application.exact && name.exact && application.text.View().back() != '\\';
    for (const RegistryKeyKind kind : {RegistryKeyKind::Machine, RegistryKeyKind::User}) {
        const CStr here;
        const int32_t integer = registry.ReadInteger(kind, here, name.text, -5);
        const int32_t binary = registry.ReadBinary32(kind, here, name.text, -6);
        registry.ReadBool(kind, here, name.text, false);
        registry.ReadDouble(kind, here, name.text, 0.5);
        registry.ReadDateTime(kind, here, name.text, 2.0);
        const GUID none{};
        const GUID guid = registry.ReadGUID(kind, here, name.text, none);
        int32_t error = ErrNone;
        registry.ReadString(kind, here, name.text, error);
        registry.ReadStringDef(kind, here, name.text, CStr("default"));
        CStringList names;
        registry.ReadValueNames(kind, here, names, error);
        if (!exact) continue;
        const bool dword = value.type == REG_DWORD && value.data.size() == 4;
        const bool binary4 = value.type == REG_BINARY && value.data.size() == 4;
        Require(integer == (dword ? static_cast<int32_t>(LittleEndian32(value.data)) : -5), "ReadInteger");
        Require(binary == (binary4 ? static_cast<int32_t>(LittleEndian32(value.data)) : -6), "ReadBinary32");
        if (value.type == REG_BINARY && value.data.size() == sizeof(GUID))
            Require(std::memcmp(&guid, value.data.data(), sizeof(GUID)) == 0, "ReadGUID");
    }
}

class CHiveWalk {
public:
    void Key(const platform::RegistryNode& node, const std::u16string& path)
    {
        const NarrowName narrowPath = Narrow(path);
        for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            CStringList names;
            int32_t error = ErrNone;
            RegReadValueNames(root, narrowPath.text, names, error);
            if (narrowPath.exact)
                Require(error == ErrNone && names.Count() == static_cast<int32_t>(node.Values().size()), "value names");
        }
        for (const platform::RegistryValue& value : node.Values()) {
            if (++m_valuesRead > kMaxValuesRead) return;
            for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) ReadValue(root, narrowPath, value);
            if (StartsWithMakerKey(path)) ReadThroughApplication(path, value);
        }
        for (const auto& subkey : node.Subkeys()) {
            if (m_valuesRead > kMaxValuesRead) return;
            Key(*subkey, path.empty() ? subkey->Name() : path + u"\\" + subkey->Name());
        }
    }

private:
    int m_valuesRead = 0;
};

void InstallHives(std::string_view text)
{
    for (const std::string_view file : {platform::kUserHiveFileName, platform::kMachineHiveFileName})
        WriteFuzzDeviceFile(std::string(file), reinterpret_cast<const uint8_t*>(text.data()), text.size());
    platform::RegistryForgetCache();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-registry");
    platform::SetLogSink([](void*, platform::LogLevel, std::string_view) {}, nullptr);
    LibraryInitialize();
    std::atexit(LibraryFinalize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::RegistryNode root;
    std::string problem;
    if (!platform::ParseRegistryHive(text, root, problem)) return 0;
    const std::string written = platform::FormatRegistryHive(root, "fuzz");
    platform::RegistryNode back;
    if (!platform::ParseRegistryHive(written, back, problem)) std::abort();
    if (platform::FormatRegistryHive(back, "fuzz") != written) std::abort();

    InstallHives(written);
    CHiveWalk walk;
    walk.Key(root, u"");
    return 0;
}
