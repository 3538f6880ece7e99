// The registry store: case-insensitive keys, typed values kept across a
// reload, handles, damaged hives set aside, failed saves, and two processes
// (a forked child, a re-executed test program, a child killed mid-save).
#include "platform/Registry.h"

#include "platform/AtomicFile.h"
#include "tests/support/TempDeviceRoot.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Most tests write through SetDword and read back through GetDword or GetValue, so each step opens
// and closes its own key handle and leaves nothing open between steps. A TempDeviceRoot made at
// the start of a test gives it hive files of its own, which the test can also plant or read as
// plain text. RegistryForgetCache drops the hives this process has loaded, so that the next read
// has to come from the file. Where a second process is needed, a forked child starts with a copy
// of the loaded hives, while RunChildTest starts a program with empty memory that shares only the
// files.
constexpr std::u16string_view kProgramKey = u"Software\\Quorvane\\Vaerlo\\4R Mobile";
constexpr std::u16string_view kViewKey = u"Software\\Quorvane\\Vaerlo\\4R Mobile\\View";

// Creates the key with all its missing parents, or opens it when it is there already, so the same
// call serves for a first write and for a change. The result is the error of the create or of the
// set; a failed save comes back through the set.
SystemError SetDword(RegistryKey root, std::u16string_view subkey, std::u16string_view name, uint32_t value)
{
    RegistryKey key = 0;
    SystemError error = RegistryCreateKey(root, subkey, key);
    if (error != kErrorNone) return error;
    error = RegistrySetValue(key, name, kRegDword, &value, 4);
    // Closed before the set's error is returned, so a refused write leaks no handle.
    RegistryCloseKey(key);
    return error;
}

// kErrorNone and the value, or the error of the first failing call.
SystemError GetValue(RegistryKey root, std::u16string_view subkey, std::u16string_view name, uint32_t& type,
                     std::vector<uint8_t>& data)
{
    RegistryKey key = 0;
    SystemError error = RegistryOpenKey(root, subkey, kKeyRead, key);
    if (error != kErrorNone) return error;
    uint32_t size = 0;
    // With no buffer and a size of 0 this call only reports the type and the size; the second call
    // then fills a buffer of exactly that size. For a value of zero bytes data.data() may be null,
    // which makes the second call another size query that succeeds with size 0.
    error = RegistryQueryValue(key, name, &type, nullptr, size);
    if (error == kErrorNone) {
        data.resize(size);
        error = RegistryQueryValue(key, name, &type, data.data(), size);
    }
    RegistryCloseKey(key);
    return error;
}

// 0xDEADBEEF stands for every failure: no key, no value, or data that is not 4 bytes long. No test
// may therefore store that number, and a test that must know which error came back calls GetValue.
// The type is not looked at.
uint32_t GetDword(RegistryKey root, std::u16string_view subkey, std::u16string_view name)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (GetValue(root, subkey, name, type, data) != kErrorNone || data.size() != 4) return 0xDEADBEEF;
    uint32_t value = 0;
    // The vector holds plain bytes, so they are copied into the integer instead of being read
    // through a cast pointer.
    std::memcpy(&value, data.data(), 4);
    return value;
}

// Runs this test program again as a new process with one (disabled) test of
// the RegistryChild suite on the same device; true when it passed.
bool RunChildTest(const std::string& test, const std::string& deviceRoot)
{
    // The DISABLED_ prefix keeps the child tests out of a normal run, and the extra flag in argv
    // lets this one through. The name must match exactly: "WritesSettings" selects
    // RegistryChild.DISABLED_WritesSettings, so renaming a child test means changing its caller
    // too.
    const std::string filter = "--gtest_filter=RegistryChild.DISABLED_" + test;
    const std::string device = "VAERLO_DEVICE=" + deviceRoot;
    std::vector<char*> argv = {const_cast<char*>("platformTests"), const_cast<char*>(filter.c_str()),
                               const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
    std::vector<std::string> environment = {device};
    // A device setting this process inherited is left out, so the child finds just the one entry
    // put in above. 14 is the length of "VAERLO_DEVICE=" with its equals sign.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "VAERLO_DEVICE=", 14) != 0) environment.emplace_back(*e);
    std::vector<char*> envp;
    // The pointers are taken only once the list is complete: adding another string could move the
    // earlier ones and leave envp pointing at freed memory. The closing null ends the list for
    // posix_spawn.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    // /proc/self/exe names the running binary, whatever the working folder or the name it was
    // started with. posix_spawn returns an error number instead of setting errno, so anything but
    // 0 means no child to wait for.
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    // Both parts are needed: a child that crashed has no exit code to read, and a failed assertion
    // in the child shows as a nonzero one.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(Registry, KeysAreFoundWithoutRegardToCaseAndKeepTheirCase)
{
    TempDeviceRoot root;
    ASSERT_EQ(SetDword(kRegistryMachineRoot, u"Software\\Quorvane\\Vaerlo\\4R Mobile", u"Version", 0x04000700),
              kErrorNone);
    EXPECT_EQ(GetDword(kRegistryMachineRoot, u"SOFTWARE\\QUORVANE\\vaerlo\\4r mobile", u"VERSION"), 0x04000700u);
    // Another spelling of both the key and the value name must reach the entry made above, not add
    // a second one. The rest of the test shows this from both sides: one subkey and the value name
    // in their first spelling, with the new number 5.
    ASSERT_EQ(SetDword(kRegistryMachineRoot, u"software\\quorvane\\VAERLO\\4R MOBILE", u"version", 5), kErrorNone);
    RegistryKey key = 0;
    ASSERT_EQ(RegistryOpenKey(kRegistryMachineRoot, u"Software\\Quorvane", kKeyRead, key), kErrorNone);
    std::u16string name;
    ASSERT_EQ(RegistryEnumKey(key, 0, name), kErrorNone);
    EXPECT_EQ(name, u"Vaerlo") << "the case it was created with";
    // Index 1 is past the end because the second write made no sibling named "VAERLO".
    EXPECT_EQ(RegistryEnumKey(key, 1, name), kErrorNoMoreItems);
    RegistryCloseKey(key);
    ASSERT_EQ(RegistryOpenKey(kRegistryMachineRoot, kProgramKey, kKeyRead, key), kErrorNone);
    uint32_t type = 0;
    ASSERT_EQ(RegistryEnumValue(key, 0, name, &type), kErrorNone);
    EXPECT_EQ(name, u"Version");
    EXPECT_EQ(type, kRegDword);
    RegistryCloseKey(key);
    EXPECT_EQ(GetDword(kRegistryMachineRoot, kProgramKey, u"Version"), 5u);
    EXPECT_EQ(GetDword(kRegistryUserRoot, kProgramKey, u"Version"), 0xDEADBEEFu) << "the other hive";
}

TEST(Registry, ValuesKeepTypeAndSizeAcrossAReload)
{
    struct Row {
        const char* name;
        std::u16string valueName;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    // The store must keep type and bytes as given, without making them fit each other: 8 bytes
    // under kRegDword stay 8, and a string of only its terminator (2 bytes) stays apart from a
    // value of no bytes at all. The empty name is the key's default value.
    const Row rows[] = {
        {"dword", u"Dword", kRegDword, {1, 2, 3, 4}},
        {"dword_of_8_bytes", u"Odd", kRegDword, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"binary_double", u"Lat", kRegBinary, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"string", u"Name", kRegSz, {'C', 0, 'O', 0, 'M', 0, '1', 0, ':', 0, 0, 0}},
        {"empty_string", u"Empty", kRegSz, {0, 0}},
        {"zero_bytes", u"Nothing", kRegBinary, {}},
        {"default_value", u"", kRegExpandSz, {'x', 0, 0, 0}},
    };
    TempDeviceRoot root;
    RegistryKey key = 0;
    // The path ends in one backslash, which is accepted and is not part of the name: the reads
    // below reach the same key without it.
    ASSERT_EQ(RegistryCreateKey(kRegistryUserRoot, u"Software\\Quorvane\\Vaerlo\\4R Mobile\\GPS\\", key), kErrorNone);
    for (const Row& row : rows)
        ASSERT_EQ(RegistrySetValue(key, row.valueName, row.type, row.data.data(), static_cast<uint32_t>(row.data.size())),
                  kErrorNone);
    RegistryCloseKey(key);
    // Without this the reads would be answered from memory and would say nothing about how the
    // values are written to the file and parsed again.
    RegistryForgetCache();      // as a new process would find it
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 99 is the type of no row, so a query that left the type unset would fail the comparison.
        uint32_t type = 99;
        std::vector<uint8_t> data;
        ASSERT_EQ(GetValue(kRegistryUserRoot, u"software\\quorvane\\vaerlo\\4r mobile\\gps", row.valueName, type, data),
                  kErrorNone);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(data, row.data);
    }
}

TEST(Registry, QueryValueBufferRules)
{
    TempDeviceRoot root;
    ASSERT_EQ(SetDword(kRegistryUserRoot, u"K", u"V", 42), kErrorNone);
    RegistryKey key = 0;
    // This handle may query but not set, which the refused write further down depends on.
    ASSERT_EQ(RegistryOpenKey(kRegistryUserRoot, u"K", kKeyQueryValue, key), kErrorNone);
    uint8_t small[2] = {};
    // The size goes in as the room in the buffer and comes out as the room needed: 2 goes in for a
    // 4-byte value, so the call fails and leaves 4, enough for a second try.
    uint32_t size = 2;
    EXPECT_EQ(RegistryQueryValue(key, u"V", nullptr, small, size), kErrorMoreData);
    EXPECT_EQ(size, 4u);
    size = 0;
    EXPECT_EQ(RegistryQueryValue(key, u"Missing", nullptr, nullptr, size), kErrorFileNotFound);
    // The rights are those the handle was opened with; the same write through SetDword, which
    // creates its own handle, succeeded above.
    EXPECT_EQ(RegistrySetValue(key, u"V", kRegDword, small, 2), kErrorAccessDenied) << "read-only handle";
    RegistryKeyInfo info;
    ASSERT_EQ(RegistryQueryKeyInfo(key, info), kErrorNone);
    EXPECT_EQ(info.valueCount, 1u);
    // Name lengths count UTF-16 units without a terminator, so "V" is 1; data lengths count bytes,
    // so the dword is 4.
    EXPECT_EQ(info.longestValueName, 1u);
    EXPECT_EQ(info.longestValueData, 4u);
    EXPECT_EQ(RegistryCloseKey(key), kErrorNone);
    // A closed handle stays invalid for every later call, so closing twice is reported and does
    // not pass silently.
    EXPECT_EQ(RegistryCloseKey(key), kErrorInvalidHandle);
    EXPECT_EQ(RegistryQueryValue(key, u"V", nullptr, nullptr, size), kErrorInvalidHandle);
}

TEST(Registry, PathRules)
{
    struct Row {
        const char* name;
        std::u16string subkey;
        SystemError expected;
    };
    // An empty name between backslashes is refused, and so is one at the start; a single backslash
    // at the end is the one exception. The longest name is 255 units, and one unit more gives a
    // different error from a badly formed path.
    const Row rows[] = {
        {"leading_backslash", u"\\Software", kErrorBadPathName},
        {"empty_name_inside", u"Software\\\\Quorvane", kErrorBadPathName},
        {"one_trailing_backslash", u"Software\\", kErrorNone},
        {"two_trailing_backslashes", u"Software\\\\", kErrorBadPathName},
        {"name_of_255", std::u16string(255, u'k'), kErrorNone},
        {"name_of_256", std::u16string(256, u'k'), kErrorInvalidParameter},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new root for each row, so that no row finds a key which an earlier row created.
        TempDeviceRoot root;
        RegistryKey key = 0;
        EXPECT_EQ(RegistryCreateKey(kRegistryUserRoot, row.subkey, key), row.expected);
        RegistryCloseKey(key);
    }
}

TEST(Registry, DeletingKeys)
{
    TempDeviceRoot root;
    ASSERT_EQ(SetDword(kRegistryUserRoot, u"A\\B\\C", u"v", 1), kErrorNone);
    RegistryKey deep = 0;
    // Opened before the key is deleted, to see later what a handle does once its key is gone.
    ASSERT_EQ(RegistryOpenKey(kRegistryUserRoot, u"a\\b\\c", kKeyAllAccess, deep), kErrorNone);
    RegistryKey readOnly = 0;
    ASSERT_EQ(RegistryOpenKey(kRegistryUserRoot, u"A", kKeyRead, readOnly), kErrorNone);
    // Deleting through a handle needs more than read rights on it, even though the key that would
    // go lies two levels below. Nothing is removed here: the same key is still there to be deleted
    // further down.
    EXPECT_EQ(RegistryDeleteKey(readOnly, u"B\\C"), kErrorAccessDenied);
    // The same error for another reason: a key with subkeys is not deleted along with them, so a
    // tree has to be taken down from its leaves.
    EXPECT_EQ(RegistryDeleteKey(kRegistryUserRoot, u"A\\B"), kErrorAccessDenied) << "has a subkey";
    EXPECT_EQ(RegistryDeleteKey(kRegistryUserRoot, u"a\\b\\c"), kErrorNone);
    EXPECT_EQ(RegistryDeleteKey(kRegistryUserRoot, u"a\\b\\c"), kErrorFileNotFound);
    uint32_t size = 0;
    // The handle outlives its key. Its calls report a deleted key, not an invalid handle, and the
    // write does not bring the key back. The handle still has to be closed.
    EXPECT_EQ(RegistryQueryValue(deep, u"v", nullptr, nullptr, size), kErrorKeyDeleted);
    EXPECT_EQ(RegistrySetValue(deep, u"v", kRegDword, &size, 4), kErrorKeyDeleted);
    EXPECT_EQ(RegistryDeleteKey(kRegistryUserRoot, u"A\\B"), kErrorNone);
    RegistryCloseKey(deep);
    RegistryCloseKey(readOnly);
    // The last checks read the file again, so they show that the deletion was saved and that the
    // parent "A" stayed although it is now empty.
    RegistryForgetCache();
    RegistryKey key = 0;
    EXPECT_EQ(RegistryOpenKey(kRegistryUserRoot, u"A\\B", kKeyRead, key), kErrorFileNotFound);
    EXPECT_EQ(RegistryOpenKey(kRegistryUserRoot, u"A", kKeyRead, key), kErrorNone);
    RegistryCloseKey(key);
}

TEST(Registry, ADamagedHiveIsSetAsideNeverOverwritten)
{
    TempDeviceRoot root;
    // "zz" is not a hexadecimal number, so the header and the key line are good and only the value
    // is damaged.
    const std::string damaged = "VaerloRegistryHive 1\n[Software]\n\"Port\"=dword:zz\n";
    root.MakeFile("registry-user.txt", damaged);
    // The write has to load the hive first, and that is when the damage is found. The damaged text
    // is put aside before the new value is saved, so the write succeeds and costs nothing of the
    // old file.
    EXPECT_EQ(SetDword(kRegistryUserRoot, u"Software", u"Port", 3), kErrorNone);
    EXPECT_EQ(root.ReadFile("registry-user.txt.damaged-1"), damaged) << "kept for a person to look at";
    EXPECT_EQ(GetDword(kRegistryUserRoot, u"Software", u"Port"), 3u);
    EXPECT_EQ(root.ReadFile("registry-user.txt.damaged-1"), damaged);

    // Replaces the hive behind the store's back, with no RegistryForgetCache: the next read must
    // notice the changed file by itself. With no valid header nothing is kept, so the 3 written
    // above is gone.
    root.MakeFile("registry-user.txt", "not a hive");
    uint32_t type = 0;
    std::vector<uint8_t> data;
    EXPECT_EQ(GetValue(kRegistryUserRoot, u"Software", u"Port", type, data), kErrorFileNotFound)
        << "nothing well formed in it";
    EXPECT_EQ(root.ReadFile("registry-user.txt.damaged-2"), "not a hive") << "the next free number";
    EXPECT_EQ(GetDword(kRegistryMachineRoot, u"Software", u"Port"), 0xDEADBEEFu) << "the other hive is fine";
    // The newest entry comes last. The count is checked as a minimum and only the last path is
    // compared, so files set aside elsewhere in the same process do not disturb the test.
    const std::vector<std::string> setAside = RegistryHivesSetAside();
    ASSERT_GE(setAside.size(), 2U);
    EXPECT_EQ(setAside[setAside.size() - 1], root.Path() + "/registry-user.txt.damaged-2");
}

// A damaged hive keeps every well-formed key and value: a bad line drops
// only itself (a bad key line also the values under it), and what is kept
// is saved at once as the new hive file.
TEST(Registry, ADamagedHiveKeepsItsWellFormedKeys)
{
    struct Row {
        const char* what;
        const char* badLine;            // put between the two good keys
    };
    // Each row spoils the text in one place. "dword:0000" has four digits where the good lines
    // have eight, and the last row puts a well-formed value under a key line that cannot be read.
    const Row rows[] = {
        {"a value of an unknown form", "\"Bad\"=float:1.5"},
        {"a value cut short", "\"Bad\"=dword:0000"},
        {"garbage bytes", "\x01\x02 zz"},
        {"a key line cut short", "[Software\\Cut"},
        {"a bad key line before the values", "[Software\\%zz]\n\"Lost\"=dword:00000001"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDeviceRoot root;
        // The bad text stands between two good keys, so finding "Port" shows that what came before
        // it is kept, and finding "Name" that reading goes on after it.
        const std::string text = std::string("VaerloRegistryHive 1\n[Software\\A]\n\"Port\"=dword:00000004\n") +
                                 row.badLine + "\n[Software\\B]\n\"Name\"=sz:\"Wadden\"\n";
        root.MakeFile("registry-user.txt", text);
        EXPECT_EQ(GetDword(kRegistryUserRoot, u"Software\\A", u"Port"), 4u);
        uint32_t type = 0;
        std::vector<uint8_t> data;
        EXPECT_EQ(GetValue(kRegistryUserRoot, u"Software\\B", u"Name", type, data), kErrorNone);
        EXPECT_EQ(type, kRegSz);
        EXPECT_EQ(GetValue(kRegistryUserRoot, u"Software\\A", u"Bad", type, data), kErrorFileNotFound);
        // A value under an unreadable key line must go with that line. If only the line were
        // skipped, "Lost" would end up in Software\A, the last key that was read.
        EXPECT_EQ(GetValue(kRegistryUserRoot, u"Software\\A", u"Lost", type, data), kErrorFileNotFound);
        EXPECT_EQ(root.ReadFile("registry-user.txt.damaged-1"), text);
        // The new file holds the kept keys for the next process.
        const std::string saved = root.ReadFile("registry-user.txt");
        EXPECT_NE(saved.find("\"Port\"=dword:00000004"), std::string::npos) << saved;
        EXPECT_NE(saved.find("Wadden"), std::string::npos) << saved;
        // The saved text must parse as a whole, without a problem. Otherwise the next load would
        // find damage again and set aside one more file each time.
        RegistryNode reread;
        std::string problem;
        EXPECT_TRUE(ParseRegistryHive(saved, reread, problem)) << problem;
    }
}

TEST(Registry, AFailedSaveChangesNothing)
{
    TempDeviceRoot root;
    ASSERT_EQ(SetDword(kRegistryUserRoot, u"K", u"V", 1), kErrorNone);
    const std::string before = root.ReadFile("registry-user.txt");
    // The hook stands in for the disk: by returning true with an error set, it makes the save fail
    // with that error. It applies to the whole process, so it must be removed before any later
    // test saves. The check made while it is in place is an EXPECT, which cannot leave the test
    // early and skip the removal.
    SetRegistrySaveHook(
        [](void*, SystemError& error) {
            error = kErrorDiskFull;
            return true;
        },
        nullptr);
    EXPECT_EQ(SetDword(kRegistryUserRoot, u"K", u"V", 2), kErrorDiskFull);
    SetRegistrySaveHook(nullptr, nullptr);
    EXPECT_EQ(root.ReadFile("registry-user.txt"), before);
    EXPECT_EQ(GetDword(kRegistryUserRoot, u"K", u"V"), 1u) << "memory follows the file, not the failed change";
}

// The reader takes a hive file past kMaxHiveFileBytes for damage; a change
// that would make one is refused, or the next load would set every key aside.
// The limit is lowered to 64 KiB, so that the hive reaching it stays small.
TEST(Registry, AChangeThatWouldOutgrowTheHiveFileIsRefused)
{
    constexpr std::size_t kLimit = 64 * 1024;
    constexpr std::size_t kValueBytes = 4096;
    // The limit holds for the whole process, so a destructor resets it even when an ASSERT ends
    // the test early.
    struct ScopedLimit {
        ScopedLimit() { SetRegistryHiveFileLimit(kLimit); }
        ~ScopedLimit() { SetRegistryHiveFileLimit(0); }
    } limit;
    TempDeviceRoot root;
    // Doubling 3 bytes twelve times gives exactly 3 * 4096 = 12288, and cutting the last space
    // leaves 4096 pairs of digits with 4095 spaces between them.
    std::string bytes = "ab ";                                      // 3 bytes of text per byte
    while (bytes.size() < 3 * kValueBytes) bytes += bytes;
    bytes.resize(3 * kValueBytes - 1);
    std::string text = "VaerloRegistryHive 1\n[]\n";
    // Each block adds 12305 bytes: 17 for name and type, 12287 of digits and a newline. From the
    // 24 bytes of header and root key, five blocks (A to E) bring the text to 61549, and a sixth
    // would pass 65536.
    for (char block = 'A'; text.size() + bytes.size() + 20 < kLimit; ++block)     // 20: name and type
        text += std::string("\"Block ") + block + "\"=binary:" + bytes + "\n";
    ASSERT_LT(text.size(), kLimit);
    ASSERT_GT(text.size() + 3 * kValueBytes, kLimit);
    root.MakeFile("registry-user.txt", text);

    const std::vector<uint8_t> value(kValueBytes, 0xAB);
    // About 12 KB of text would be needed where 3987 bytes are left, so the change is refused
    // before anything is written. The size check that follows also shows that the full hive was
    // not set aside.
    EXPECT_EQ(RegistrySetValue(kRegistryUserRoot, u"One more", kRegBinary, value.data(), kValueBytes),
              kErrorDiskFull);
    EXPECT_EQ(std::filesystem::file_size(root.Host("registry-user.txt")), text.size()) << "not written";
    // A change that stays inside the limit is still made.
    EXPECT_EQ(SetDword(kRegistryUserRoot, u"K", u"V", 1), kErrorNone);
    EXPECT_GT(std::filesystem::file_size(root.Host("registry-user.txt")), text.size());
}

TEST(Registry, TwoProcessesNeverLoseEachOthersChanges)
{
    TempDeviceRoot root;
    ASSERT_EQ(SetDword(kRegistryMachineRoot, kProgramKey, u"FromParent", 1), kErrorNone);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so that it runs none of the destructors and exit handlers it
    // copied from the parent, which would act on the device root the parent still uses.
    if (child == 0) {
        // The child's memory still holds the parent's hive; it must read the
        // file again under the lock before its change.
        _exit(SetDword(kRegistryMachineRoot, kProgramKey, u"FromChild", 2) == kErrorNone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(GetDword(kRegistryMachineRoot, kProgramKey, u"FromChild"), 2u) << "the file was replaced: read again";
    // The parent's turn to write after a foreign change. Had it saved the hive it loaded before
    // the fork, "FromChild" would be lost from the file.
    ASSERT_EQ(SetDword(kRegistryMachineRoot, kProgramKey, u"FromParentAgain", 3), kErrorNone);
    RegistryForgetCache();
    EXPECT_EQ(GetDword(kRegistryMachineRoot, kProgramKey, u"FromParent"), 1u);
    EXPECT_EQ(GetDword(kRegistryMachineRoot, kProgramKey, u"FromChild"), 2u);
    EXPECT_EQ(GetDword(kRegistryMachineRoot, kProgramKey, u"FromParentAgain"), 3u);
}

namespace {

// Set only in the forked child, as the hook is, so the parent's own saves run through every stage
// unharmed.
ReplaceStage g_killStage = ReplaceStage::TempHalfWritten;

// SIGKILL cannot be caught, so the process gets no chance to remove its temporary file or release
// its lock. The hook is called for other stages too and lets those pass.
void KillHere(void*, ReplaceStage stage, const std::string&)
{
    if (stage == g_killStage) raise(SIGKILL);
}

} // namespace

TEST(Registry, AProcessKilledDuringASaveLeavesThePreviousHive)
{
    // In both stages the new text is still in the temporary file, first in part and then complete,
    // and the hive under its real name is the old one.
    const ReplaceStage stages[] = {ReplaceStage::TempHalfWritten, ReplaceStage::TempSynced};
    for (const ReplaceStage stage : stages) {
        SCOPED_TRACE(static_cast<int>(stage));
        TempDeviceRoot root;
        ASSERT_EQ(SetDword(kRegistryUserRoot, kProgramKey, u"Zoom", 7), kErrorNone);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_killStage = stage;
            SetReplaceStageHook(&KillHere, nullptr);
            SetDword(kRegistryUserRoot, kProgramKey, u"Zoom", 8);
            // Reached only when the hook did not fire; the normal exit then fails the parent's
            // check for SIGKILL.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        RegistryForgetCache();
        EXPECT_EQ(GetDword(kRegistryUserRoot, kProgramKey, u"Zoom"), 7u);
        EXPECT_EQ(SetDword(kRegistryUserRoot, kProgramKey, u"Zoom", 9), kErrorNone) << "the lock died with the child";
        EXPECT_EQ(GetDword(kRegistryUserRoot, kProgramKey, u"Zoom"), 9u);
    }
}

TEST(Registry, ValuesSurviveARestartOfTheProcess)
{
    TempDeviceRoot root;
    ASSERT_TRUE(RunChildTest("WritesSettings", root.Path()));
    EXPECT_EQ(GetDword(kRegistryUserRoot, kViewKey, u"Zoom"), 12u);
    EXPECT_EQ(GetDword(kRegistryMachineRoot, kProgramKey, u"Version"), 0x04000700u);
    // The second child must see 13. A 12 would mean that this process's change to a value written
    // by another one did not reach the file.
    ASSERT_EQ(SetDword(kRegistryUserRoot, kViewKey, u"Zoom", 13), kErrorNone);
    EXPECT_TRUE(RunChildTest("ReadsSettings", root.Path()));
}

// Run only by ValuesSurviveARestartOfTheProcess, in a new process.
TEST(RegistryChild, DISABLED_WritesSettings)
{
    // No TempDeviceRoot here or in the reading test: the device comes from the VAERLO_DEVICE entry
    // that RunChildTest sets, and a root of its own would hide the parent's files.
    ASSERT_EQ(SetDword(kRegistryUserRoot, kViewKey, u"Zoom", 12), kErrorNone);
    ASSERT_EQ(SetDword(kRegistryMachineRoot, kProgramKey, u"Version", 0x04000700), kErrorNone);
}

TEST(RegistryChild, DISABLED_ReadsSettings)
{
    EXPECT_EQ(GetDword(kRegistryUserRoot, u"SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile\\VIEW", u"zoom"), 13u);
    EXPECT_EQ(GetDword(kRegistryMachineRoot, kProgramKey, u"Version"), 0x04000700u);
}
