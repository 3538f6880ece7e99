// CRegistryApp and the registry functions on the emulated device's hives.
#include "QvLibC/Base/QvRegistryApp.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvRegistry.h"
#include "tests/support/TempDeviceRoot.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Exercises registry access at two levels: CRegistryApp, which turns a key kind and a subkey into
// a root and a path, and the free functions, which take a root and full path or an open handle.
// PutRaw plants values of a chosen type and size, and the typed readers then have to accept them
// or answer with the caller's default. KeyExists looks at the key tree without going through
// CRegistryApp. Tests that read or write a hive declare their TempDeviceRoot before the first
// registry call.
constexpr RegistryKeyKind kMachine = RegistryKeyKind::Machine;
constexpr RegistryKeyKind kUser = RegistryKeyKind::User;
constexpr const char* kUserKey = "Software\\Quorvane\\Vaerlo\\4R Mobile";

// Writes raw bytes of any type below HKEY_CURRENT_USER.
void PutRaw(const CStr& subkey, const CStr& name, uint32_t type, std::vector<uint8_t> data)
{
    HKEY key = 0;
    int32_t error = -1;
    RegCreateKeyChecked(HKEY_CURRENT_USER, subkey, true, key, error);
    // A failed ASSERT_EQ returns from this helper alone, which is why the helper must return void;
    // the calling test carries on and fails at its own expectations.
    ASSERT_EQ(error, ErrNone);
    RegSetValueChecked(key, name, data.data(), static_cast<uint32_t>(data.size()), type, error);
    ASSERT_EQ(error, ErrNone);
    RegCloseKey(key);
}

// Tests for a key by opening it, so a failure of whatever kind counts as absent, not just a
// missing key. The close runs on both outcomes, which is why key starts at 0 instead of being left
// unset.
bool KeyExists(HKEY root, const CStr& path)
{
    HKEY key = 0;
    int32_t error = -1;
    RegOpenKeyChecked(root, path, key, error);
    RegCloseKey(key);
    return error == ErrNone;
}

} // namespace

// Compares just the computed root and path and opens no key, so this test makes no TempDeviceRoot.
TEST(CRegistryApp, DecodeKey)
{
    struct Row {
        const char* name;
        RegistryKeyKind kind;
        const char* subkey;
        HKEY root;
        const char* path;
    };
    // User and Machine put the name given to the constructor into the path and differ in the root;
    // Shared and Charts leave that name out. An empty subkey adds no trailing backslash. The last
    // subkey ends in two backslashes, and the expected path still ends in one, so the removal
    // takes a single character and is not a loop.
    const Row rows[] = {
        {"user_trailing_backslash", kUser, "GPS\\", HKEY_CURRENT_USER, "Software\\Quorvane\\Vaerlo\\4R Mobile\\GPS"},
        {"machine_no_subkey", kMachine, "", HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Vaerlo\\4R Mobile"},
        {"shared", RegistryKeyKind::Shared, "", HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Quorvane Shared"},
        {"charts", RegistryKeyKind::Charts, "Set 1", HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Charts\\Set 1"},
        {"only_one_backslash_removed", kUser, "GPS\\\\", HKEY_CURRENT_USER,
         "Software\\Quorvane\\Vaerlo\\4R Mobile\\GPS\\"},
    };
    const CRegistryApp registry("Vaerlo\\4R Mobile");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HKEY root = 0;
        CStr path;
        registry.DecodeKey(row.kind, row.subkey, root, path);
        EXPECT_EQ(root, row.root);
        EXPECT_EQ(path, row.path);
    }
    for (const int32_t kind : {4, -1}) {            // stored numbers that name no kind
        HKEY root = 0;
        CStr path;
        // ADD_FAILURE is reached only if DecodeKey returns normally. An exception of another type
        // is not caught here and makes GoogleTest fail the test.
        try {
            registry.DecodeKey(static_cast<RegistryKeyKind>(kind), "GPS", root, path);
            ADD_FAILURE() << "kind " << kind << " must throw";
        } catch (const CException& e) {
            EXPECT_EQ(e.Message(), "CRegistryApp::DecodeKey: unknown key");
        }
    }
}

// Each row stores one value and looks at it through four readers, so it shows both who accepts the
// value and who falls back to the default.
TEST(CRegistryApp, TypedReadsAcceptOnlyTheirTypeAndSize)
{
    struct Row {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
        double expectedDouble;     // ReadDouble with default -1
        int32_t expectedInteger;   // ReadInteger with default -1
        int32_t expectedBinary32;  // ReadBinary32 with default -1
        // False is ambiguous here: dword_0 reads false as its value, the rejected rows read false
        // as the default. The check on "Missing" below uses the default true to tell the two
        // apart.
        bool expectedBool;         // ReadBool with default false
    };
    // The eight bytes ending in F0 3F are, in little-endian order, 0x3FF0000000000000, the double
    // 1.0. Stored as REG_BINARY they satisfy ReadDouble; the same bytes as REG_DWORD satisfy no
    // reader. Likewise {1, 0, 0, 0} as REG_BINARY is 1 for ReadBinary32 but not for ReadInteger,
    // which wants a REG_DWORD of four bytes. ReadBool follows the same rule as ReadInteger and
    // takes a nonzero number such as 2 as true.
    const Row rows[] = {
        {"binary_4_bytes", REG_BINARY, {1, 0, 0, 0}, -1, -1, 1, false},
        {"binary_8_bytes", REG_BINARY, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 1.0, -1, -1, false},
        {"dword_8_bytes", REG_DWORD, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, -1, -1, -1, false},
        {"dword_2", REG_DWORD, {2, 0, 0, 0}, -1, 2, -1, true},
        {"dword_0", REG_DWORD, {0, 0, 0, 0}, -1, 0, -1, false},
        {"dword_3_bytes", REG_DWORD, {2, 0, 0}, -1, -1, -1, false},
        {"string", REG_SZ, {'7', 0, 0, 0}, -1, -1, -1, false},
        {"binary_16_bytes", REG_BINARY, std::vector<uint8_t>(16, 1), -1, -1, -1, false},
    };
    TempDeviceRoot root;
    const CRegistryApp registry("Vaerlo\\4R Mobile");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row overwrites the same value V, so a write must replace the old type and size
        // along with the data.
        PutRaw(CStr(kUserKey) + "\\View", "V", row.type, row.data);
        EXPECT_EQ(registry.ReadDouble(kUser, "View", "V", -1), row.expectedDouble);
        EXPECT_EQ(registry.ReadInteger(kUser, "View", "V", -1), row.expectedInteger);
        EXPECT_EQ(registry.ReadBinary32(kUser, "View", "V", -1), row.expectedBinary32);
        EXPECT_EQ(registry.ReadBool(kUser, "View", "V", false), row.expectedBool);
    }
    EXPECT_TRUE(registry.ReadBool(kUser, "View", "Missing", true));
    EXPECT_EQ(registry.ReadInteger(kUser, "Nowhere", "V", 42), 42);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, CStr(kUserKey) + "\\Nowhere")) << "reading creates no key";
}

TEST(CRegistryApp, WritesCreateTheKeyPathAndReadBack)
{
    TempDeviceRoot root;
    const CRegistryApp registry("Vaerlo\\4R Mobile");
    int32_t error = -1;
    // Neither Simulator nor Route has been created by this test, so a single write has to make
    // both levels.
    registry.WriteInteger(kUser, "Simulator\\Route", "Speed", -12, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Quorvane\\Vaerlo\\4R Mobile\\Simulator\\Route"));
    registry.WriteBool(kUser, "GPS", "Open", true, error);
    registry.WriteBinary32(kUser, "GPS", "Flags", 0x01020304, error);
    registry.WriteDouble(kUser, "GPS", "Lat", 0.9162978572970231, error);
    // Bytes 0x80 and 0xE9 lie outside ASCII, so the read below succeeds only if the conversion to
    // UTF-16 and back preserves them.
    registry.WriteString(kMachine, "", "RootDir", "\\Program Files\\Vaerlo 4R Mobile \x80\xE9", error);
    EXPECT_EQ(error, ErrNone);
    // Key and value names are found regardless of case, although they were written as
    // "Simulator\\Route" and "Speed".
    EXPECT_EQ(registry.ReadInteger(kUser, "SIMULATOR\\route", "speed", 0), -12);
    EXPECT_TRUE(registry.ReadBool(kUser, "GPS", "Open", false));
    EXPECT_EQ(registry.ReadBinary32(kUser, "GPS", "Flags", 0), 0x01020304);
    EXPECT_EQ(registry.ReadDouble(kUser, "GPS", "Lat", 0), 0.9162978572970231);
    EXPECT_EQ(registry.ReadString(kMachine, "", "RootDir", error), "\\Program Files\\Vaerlo 4R Mobile \x80\xE9");
    EXPECT_EQ(error, ErrNone);
    // The string went to the platform as UTF-16 with its terminator.
    HKEY key = 0;
    // kUserKey serves for the machine root as well: Machine and User share the same path below
    // different roots.
    RegOpenKeyChecked(HKEY_LOCAL_MACHINE, kUserKey, key, error);
    uint32_t type = 0;
    uint32_t size = 0;
    RegQueryValueInfoChecked(key, "RootDir", type, size, error);
    EXPECT_EQ(type, REG_SZ);
    // "\Program Files\" has 15 characters, the product name 16, then come a space and two high
    // characters: 34. With the terminator that is 35 units of 2 bytes, 70 in all.
    EXPECT_EQ(size, (34u + 1) * 2);    // 34 characters and the terminator
    RegCloseKey(key);
    // The subkey holds two backslashes in a row, that is, an empty key name in the middle.
    // DecodeKey removes a backslash only at the end, so the bad path reaches the key creation,
    // which refuses it.
    registry.WriteInteger(kUser, "Bad\\\\Path", "V", 1, error);
    EXPECT_EQ(error, ErrRegKeyInvalid) << "the creation's error; nothing written";
}

TEST(CRegistryApp, DateTimeAndGUIDAreBinaryValuesOfTheirSize)
{
    TempDeviceRoot root;
    const CRegistryApp registry("Vaerlo\\4R Mobile");
    int32_t error = -1;
    const DateTime noon = 45000.5;                  // 2023-03-15 12:00
    // A DateTime is stored as its plain 8-byte double, so WriteDouble produces what ReadDateTime
    // expects. The fraction .5 is half a day and must survive exactly.
    registry.WriteDouble(kUser, "Navigation", "LastFix", noon, error);
    EXPECT_EQ(registry.ReadDateTime(kUser, "Navigation", "LastFix", 0.0), noon);
    const GUID fallback{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    std::vector<uint8_t> bytes(16);
    // Bytes A0 to AF all differ, so a field taken from the wrong offset or in the wrong byte order
    // shows. Data1 comes from A0 A1 A2 A3 read little-endian, hence 0xA3A2A1A0, while Data4 keeps
    // the stored order and ends in AF.
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(0xA0 + i);
    PutRaw(CStr(kUserKey) + "\\Navigation", "Chart", REG_BINARY, bytes);
    const GUID read = registry.ReadGUID(kUser, "Navigation", "Chart", fallback);
    EXPECT_EQ(read.Data1, 0xA3A2A1A0u);
    EXPECT_EQ(read.Data2, 0xA5A4);
    EXPECT_EQ(read.Data3, 0xA7A6);
    EXPECT_EQ(read.Data4[7], 0xAF);
    // One byte short of a GUID must give the whole fallback. A partial copy would show as Data1 =
    // 0x01010101 instead of the fallback's 1.
    PutRaw(CStr(kUserKey) + "\\Navigation", "Short", REG_BINARY, std::vector<uint8_t>(15, 1));
    EXPECT_EQ(registry.ReadGUID(kUser, "Navigation", "Short", fallback).Data1, 1u);
    EXPECT_EQ(registry.ReadDateTime(kUser, "Navigation", "Chart", -1.0), -1.0) << "16 bytes, not 8";
}

TEST(CRegistryApp, Strings)
{
    TempDeviceRoot root;
    const CRegistryApp registry("Vaerlo\\4R Mobile");
    // Two ways to store an empty string: a lone UTF-16 terminator, and no bytes at all. Both count
    // as present, so ReadStringDef must return "" for them and not the default.
    PutRaw(kUserKey, "Empty", REG_SZ, {0, 0});
    PutRaw(kUserKey, "NoSize", REG_SZ, {});
    PutRaw(kUserKey, "Dword", REG_DWORD, {1, 0, 0, 0});
    // As UTF-16 units this is 'a', 0, 'b', 0. The text ends at the first zero unit, giving "a";
    // the row also shows that REG_EXPAND_SZ is read as a string.
    PutRaw(kUserKey, "InnerZero", REG_EXPAND_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0});
    // Five bytes make two whole units and one half. The reader must supply the missing terminator
    // itself and drop the odd byte, giving "ab".
    PutRaw(kUserKey, "NoTerminatorOddSize", REG_SZ, {'a', 0, 'b', 0, 'c'});
    int32_t error = -1;
    EXPECT_EQ(registry.ReadStringDef(kUser, "", "Missing", "default"), "default");
    EXPECT_EQ(registry.ReadStringDef(kUser, "", "Empty", "default"), "");
    EXPECT_EQ(registry.ReadStringDef(kUser, "", "NoSize", "default"), "");
    EXPECT_EQ(registry.ReadString(kUser, "", "Dword", error), "");
    EXPECT_EQ(error, ErrNone) << "another type reads as empty, without an error";
    // The default stands in for a failed read only. A value of another type is no failure, so it
    // yields the empty text here too.
    EXPECT_EQ(registry.ReadStringDef(kUser, "", "Dword", "default"), "");
    EXPECT_EQ(registry.ReadString(kUser, "", "InnerZero", error), "a");
    EXPECT_EQ(registry.ReadString(kUser, "", "NoTerminatorOddSize", error), "ab");
    EXPECT_EQ(registry.ReadString(kUser, "", "Missing", error), "");
    EXPECT_EQ(error, ErrRegKeyNotFound);
    // This function takes the full path below HKEY_CURRENT_USER instead of a key kind and subkey.
    EXPECT_EQ(RegReadUserString(kUserKey, "Missing", "fallback"), "fallback");
}

TEST(CRegistryApp, ValueNamesAndDeletingTrees)
{
    TempDeviceRoot root;
    const CRegistryApp registry("Vaerlo\\4R Mobile");
    CStringList names;
    // The old entry must vanish even though the read below fails, so a caller never takes
    // leftovers for the names of a missing key.
    names.Add("stale", nullptr);
    int32_t error = -1;
    registry.ReadValueNames(RegistryKeyKind::Charts, "", names, error);
    EXPECT_EQ(error, ErrRegKeyNotFound);
    EXPECT_EQ(names.Count(), 0) << "emptied first";
    registry.WriteString(RegistryKeyKind::Charts, "", "DeSelectedCharts", "a;b", error);
    registry.WriteInteger(RegistryKeyKind::Charts, "", "Count", 2, error);
    // Creates Empty with a subkey but no values of its own. Subkeys must not show up among value
    // names: the parent still lists two names, and Empty lists none without reporting an error.
    registry.WriteInteger(RegistryKeyKind::Charts, "Empty\\Deeper", "x", 1, error);
    registry.ReadValueNames(RegistryKeyKind::Charts, "", names, error);
    EXPECT_EQ(error, ErrNone);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.String(0), "DeSelectedCharts");
    EXPECT_EQ(names.String(1), "Count");
    registry.ReadValueNames(RegistryKeyKind::Charts, "Empty", names, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(names.Count(), 0);

    // Gives A two branches, one of them three levels deep, so the deletion has to recurse and also
    // go on to the sibling B2. It is then asked for as "a", in the other case.
    registry.WriteInteger(kUser, "A\\B\\C\\D", "v", 1, error);
    registry.WriteInteger(kUser, "A\\B2", "v", 1, error);
    registry.DeleteKey(kUser, "a", error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, CStr(kUserKey) + "\\A"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kUserKey));
    registry.DeleteKey(kUser, "A", error);
    EXPECT_EQ(error, ErrNone) << "a missing key is no error";
}

TEST(RegistryFunctions, ErrorMapping)
{
    struct Row {
        const char* name;
        platform::SystemError system;
        int32_t code;
    };
    // Only a missing key and a malformed name or parameter have codes of their own; the other
    // system errors listed here fall together into ErrRegistry.
    const Row rows[] = {
        {"not_found", platform::kErrorFileNotFound, ErrRegKeyNotFound},
        {"invalid_parameter", platform::kErrorInvalidParameter, ErrRegKeyInvalid},
        {"bad_path", platform::kErrorBadPathName, ErrRegKeyInvalid},
        {"access_denied", platform::kErrorAccessDenied, ErrRegistry},
        {"damaged_hive", platform::kErrorBadDatabase, ErrRegistry},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RegistryErrorFromSystem(row.system), row.code);
    }
}

TEST(RegistryFunctions, UserReadersAndByteValues)
{
    TempDeviceRoot root;
    int32_t error = -1;
    RegWriteBoolValue(HKEY_CURRENT_USER, "Comm\\COM1", "FlowControl", true, error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_TRUE(RegReadUserBool("comm\\com1", "FlowControl", false));
    // A bool is stored as a number, so the integer reader sees true as 1 instead of falling back
    // to 7.
    EXPECT_EQ(RegReadUserInteger("Comm\\COM1", "FlowControl", 7), 1);
    EXPECT_EQ(RegReadUserInteger("Comm\\COM1", "BaudRate", 4800), 4800);

    HKEY key = 0;
    RegCreateKeyChecked(HKEY_CURRENT_USER, "Comm\\COM1", true, key, error);
    // The byte functions take over the handle: they close it and set the caller's variable to 0,
    // also when the value is missing. That is why the key is opened again before each call below.
    RegWriteByteValue("Parity", 2, error, key);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(key, 0u) << "the key was closed";
    RegOpenKeyChecked(HKEY_CURRENT_USER, "Comm\\COM1", key, error);
    uint8_t byte = 0;
    RegReadByteValue("Parity", byte, error, key);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(byte, 2);
    EXPECT_EQ(key, 0u);
    RegOpenKeyChecked(HKEY_CURRENT_USER, "Comm\\COM1", key, error);
    // A recognisable value, to show that a failed read leaves the output untouched.
    byte = 9;
    RegReadByteValue("FlowControl", byte, error, key);
    EXPECT_EQ(error, ErrRegistry) << "4 bytes, not 1";
    EXPECT_EQ(byte, 9);
    RegOpenKeyChecked(HKEY_CURRENT_USER, "Comm\\COM1", key, error);
    RegReadByteValue("Missing", byte, error, key);
    EXPECT_EQ(error, ErrRegKeyNotFound);
    EXPECT_EQ(key, 0u);
}

// A hive written by another program may hold key names that Windows-1252
// lacks; as CStr texts they read "?". Deleting the tree must remove them by
// their real names, and must not take the sibling really named "?" for them.
TEST(RegistryFunctions, DeletingATreeRemovesKeysNamedOutsideTheCodePage)
{
    TempDeviceRoot root;
    // In Windows-1252 the first Chart key also reads "Chart ?", exactly like its sibling. It has a
    // child as well, so the walk must use the real name to descend into it, not just to delete it.
    for (const std::u16string_view path : {u"Software\\Tree\\Chart \u4E2D\\Inner", u"Software\\Tree\\Chart ?"}) {
        platform::RegistryKey key = 0;
        // The platform call takes UTF-16 directly; a CStr path could not carry this character.
        ASSERT_EQ(platform::RegistryCreateKey(HKEY_CURRENT_USER, path, key), platform::kErrorNone);
        platform::RegistryCloseKey(key);
    }
    int32_t error = -1;
    RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\Tree", error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Tree"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software"));
}
