/*
 * Runs the file helpers against real folders and real child processes. The file tests build a
 * small tree through TempDeviceRoot, call one helper and then look at what is left on disk, while
 * the temporary folder tests first point TMPDIR elsewhere through ScopedTempDir. The process tests
 * start a program and judge it by its exit code. TMPDIR belongs to the whole process, so the old
 * value has to be back before the next test runs.
 */
#include "desktop-installer/Installer/QvErrors.h"
#include "desktop-installer/Installer/QvFileIO.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace setup;
namespace fs = std::filesystem;

namespace {

// Points TMPDIR at a private folder while it lives.
class ScopedTempDir {
public:
    explicit ScopedTempDir(const std::string& folder)
    {
        // The old value is copied into m_old before setenv runs, because changing the environment
        // can invalidate the pointer getenv returned.
        const char* old = std::getenv("TMPDIR");
        if (old != nullptr) m_old = old;
        // Tells an unset TMPDIR from one set to an empty text, which m_old alone cannot; the
        // destructor unsets the first and restores the second.
        m_hadOld = old != nullptr;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTempDir()
    {
        if (m_hadOld) setenv("TMPDIR", m_old.c_str(), 1);
        else unsetenv("TMPDIR");
    }
    // A copy would put the old TMPDIR back when it died, while the first object is still in scope.
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

private:
    std::string m_old;
    bool m_hadOld = false;
};

} // namespace

TEST(QvCreateTempDir, MakesAPrivateUnforeseeableFolder)
{
    TempDeviceRoot base;
    // Declared after base and so destroyed before it: TMPDIR no longer names the folder when base
    // goes.
    const ScopedTempDir tmp(base.Path());
    // Folders an earlier run (or another user) left with the old fixed names.
    base.MakeFolder("qvi");
    base.MakeFolder("qvi (1)");
    const std::string first = QvCreateTempDir("qvi");
    const std::string second = QvCreateTempDir("qvi");
    EXPECT_NE(first, second);
    for (const std::string& folder : {first, second}) {
        SCOPED_TRACE(folder);
        // rfind with start position 0 can match at index 0 alone, which makes this a prefix test.
        EXPECT_EQ(folder.rfind(base.Path() + "/qvi", 0), 0u);
        EXPECT_EQ(folder.back(), '/');
        EXPECT_NE(folder, base.Path() + "/qvi/");
        // With "qvi" and "qvi (1)" taken, plain counting would give "qvi (2)" next; that name
        // would be foreseeable, so it is ruled out too.
        EXPECT_NE(folder, base.Path() + "/qvi (2)/");
        struct stat info {};
        ASSERT_EQ(lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // The mask drops the file type bits and leaves the permissions: the owner may do
        // everything, group and others nothing.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST(QvCreateTempDir, FailureNamesTheFolder)
{
    const ScopedTempDir tmp("/nonexistent-vaerlo-folder");
    try {
        QvCreateTempDir("qvi");
        // Reached when no exception came. An exception of another type passes the handler below
        // and fails the test as well.
        ADD_FAILURE();
    } catch (const EInOutError& error) {
        // The message holds TMPDIR and the wanted name, without a unique ending or a closing
        // slash.
        EXPECT_STREQ(error.what(), "QvCreateTempDir: Cannot create directory (/nonexistent-vaerlo-folder/qvi)");
    }
}

// Links to a folder and to a file, at two depths, lead out of the tree. The links have to go with
// the tree while everything they point to keeps its content and its mode.
TEST(DeleteDirTree, NeverLeavesTheTreeThroughALink)
{
    TempDeviceRoot root;
    root.MakeFile("outside/keep.txt", "precious");
    root.MakeFile("outside/folder/also.txt", "precious too");
    root.MakeFile("tree/a.txt", "a");
    root.MakeFile("tree/sub/b.txt", "b");
    root.MakeFile("tree/sub/deeper/c.txt", "c");
    ASSERT_EQ(chmod(root.Host("tree/sub/b.txt").c_str(), 0444), 0);        // read-only: made writable first
    fs::create_directory_symlink(root.Host("outside"), root.Host("tree/link-to-folder"));
    fs::create_directory_symlink(root.Host("outside/folder"), root.Host("tree/sub/link2"));
    fs::create_symlink(root.Host("outside/keep.txt"), root.Host("tree/link-to-file"));
    // Gives the link's target the same read-only mode as b.txt, so a chmod that followed the link
    // would show in the mode check at the end.
    ASSERT_EQ(chmod(root.Host("outside/keep.txt").c_str(), 0444), 0);

    DeleteDirTree(root.Host("tree"), true);

    EXPECT_FALSE(root.Exists("tree"));
    EXPECT_EQ(root.ReadFile("outside/keep.txt"), "precious");
    EXPECT_EQ(root.ReadFile("outside/folder/also.txt"), "precious too");
    struct stat info {};
    ASSERT_EQ(stat(root.Host("outside/keep.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);      // the link's target was not made writable
}

TEST(DeleteDirTree, AFolderThatIsALinkIsNotWalked)
{
    TempDeviceRoot root;
    root.MakeFile("outside/keep.txt", "precious");
    fs::create_directory_symlink(root.Host("outside"), root.Host("download"));
    // The closing slash matters: the system resolves "download/" through the link to the folder
    // behind it, so the link can be recognised only without the slash.
    DeleteDirTree(root.Host("download/"), true);
    EXPECT_EQ(root.ReadFile("outside/keep.txt"), "precious");
}

TEST(DeleteDirTree, KeepsTheFolderWithoutRemoveFolder)
{
    TempDeviceRoot root;
    root.MakeFile("tree/a.txt", "a");
    root.MakeFolder("tree/empty");
    // With false the content goes, the empty subfolder included, and the top folder itself stays.
    DeleteDirTree(root.Host("tree"), false);
    EXPECT_TRUE(root.Exists("tree"));
    EXPECT_TRUE(fs::is_empty(root.Host("tree")));
}

TEST(RemoveEmptyTempDir, OnlyATreeWithoutFilesGoes)
{
    TempDeviceRoot root;
    root.MakeFolder("empty/a/b");
    root.MakeFolder("empty/c");
    RemoveEmptyTempDir(root.Host("empty/"));
    EXPECT_FALSE(root.Exists("empty"));

    root.MakeFolder("kept/a/b");
    root.MakeFile("kept/c/file.txt", "x");
    // One file anywhere keeps the whole tree: kept/a/b holds no file, yet it stays because of
    // kept/c/file.txt.
    RemoveEmptyTempDir(root.Host("kept"));
    EXPECT_TRUE(root.Exists("kept/a/b"));
    EXPECT_TRUE(root.Exists("kept/c/file.txt"));
}

TEST(SearchFiles, MasksRecursionAndFoldersLeftOut)
{
    TempDeviceRoot root;
    root.MakeFile("s/one.cab", "");
    root.MakeFile("s/two.INI", "");
    root.MakeFile("s/three.txt", "");
    root.MakeFile("s/sub/four.cab", "");
    root.MakeFolder("s/folder.cab");
    // The old entry has to be gone after the search: the list is replaced, not added to.
    std::vector<std::string> list = {"stale"};
    // Masks are separated by semicolons and ignore case, so *.ini finds two.INI. The file in sub
    // is not found with both flags false.
    SearchFiles(root.Host("s/"), "*.cab;*.ini", false, &list, false);
    // Folder entries come in no fixed order, so the result is sorted before comparing.
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{root.Host("s/one.cab"), root.Host("s/two.INI")}));
    // Now sub is searched too, and folder.cab stays out although its name fits the mask.
    SearchFiles(root.Host("s"), "*.cab", true, &list, true);
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{root.Host("s/one.cab"), root.Host("s/sub/four.cab")}));
    SearchFiles(root.Host("s"), "*.*", true, nullptr, false);      // without a list: nothing
}

TEST(ExecuteAndWait, WaitsForTheProcessAndGivesItsFull32BitCode)
{
    const struct { const char* name; const char* code; int32_t expected; } rows[] = {
        {"still_active_code", "103", 259},        // the desktop's "still active" value
        {"packed_version", "4000700", 0x04000700},
        {"zero", "0", 0},
    };
    // The probe's argument is hexadecimal text: "103" is 0x103 = 259. An ordinary wait status
    // keeps the low 8 bits, which would turn 259 into 3 and 0x04000700 into 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts at a value no row expects, so a code that was not filled in shows even in the row
        // expecting 0.
        int32_t exitCode = -1;
        EXPECT_TRUE(ExecuteAndWait(QV_EXIT_PROBE, std::string("exit ") + row.code, "", exitCode, true));
        EXPECT_EQ(exitCode, row.expected);
    }
    int32_t exitCode = -1;
    EXPECT_FALSE(ExecuteAndWait("/nonexistent/program", "", "", exitCode, false));
}

// A list of arguments reaches the program as it stands: a path whose folder
// name holds quotes and blanks is one argument, quotes included.
TEST(ExecuteAndWait, ArgumentsReachTheProgramAsTheyStand)
{
    const std::string path = "/tmp/Vaerlo \"4R\" package/Vaerlo 4R Mobile.ini";
    int32_t exitCode = -1;
    // The shell takes the argument after the script as $0 and counts the later ones in $#. A path
    // split at its blanks would change $0 and raise $# above 0, and the exit code would be 1.
    ASSERT_TRUE(ExecuteAndWait("/bin/sh", std::vector<std::string>{"-c", "test \"$0\" = '" + path + "' && test $# = 0", path},
                               "", exitCode, false));
    EXPECT_EQ(exitCode, 0);
}

TEST(SplitParameters, QuotesGroupAndAreRemoved)
{
    EXPECT_EQ(SplitParameters("\"/tmp/a folder/setup.ini\""), (std::vector<std::string>{"/tmp/a folder/setup.ini"}));
    // Blanks outside quotes separate, and a run of them counts once. Quoted and plain text that
    // touch form one argument, "b cd", and an empty pair of quotes still gives an empty argument.
    EXPECT_EQ(SplitParameters("  a  \"b c\"d \"\" "), (std::vector<std::string>{"a", "b cd", ""}));
    EXPECT_TRUE(SplitParameters("").empty());
}
