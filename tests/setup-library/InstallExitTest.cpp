// Install_Exit in-process: "Version" from the program's "-d" through the
// 32-bit exit channel, the three failures with their exact messages, and the
// start-menu clean-up limited to the package's own shortcut.
#include "setup-library/SetupLibrary.h"
#include "tests/setup-library/SetupFixture.h"

#include "QvLibC/Base/QvLibrary.h"
#include "platform/ShellFolders.h"
#include "tests/support/CapturedMessageBoxes.h"

#include <algorithm>
#include <vector>

namespace {

// Minus one is neither 0 nor 1, the two results the tests expect, so a run that never filled this
// in cannot pass for either.
struct ExitRun {
    int32_t result = -1;
    std::vector<CapturedMessageBox> boxes;
};

ExitRun RunInstallExit()
{
    // Has to stand before InstallExit is called and be emptied after it, as a box shown outside
    // that span would not reach the list.
    CapturedMessageBoxes captured;
    ExitRun run;
    run.result = InstallExit(platform::WindowHandle::None);
    run.boxes = captured.Take();
    return run;
}

TEST(InstallExit, RecordsTheProgramsVersion)
{
    // With and without the closing backslash the folder must lead to the same program file. Each
    // spelling gets its own device root, so the "Version" written in the first pass cannot satisfy
    // the second.
    for (const char16_t* rootDir : {u"\\Program Files\\Vaerlo 4R Mobile", u"\\Program Files\\Vaerlo 4R Mobile\\"}) {
        TempDeviceRoot device;
        PlaceProgram(device, std::nullopt);
        SetMachineString(kProgramKey, u"RootDir", rootDir);
        const ExitRun run = RunInstallExit();
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.boxes.empty());
        const MachineValue version = GetMachineValue(u"Version");
        EXPECT_TRUE(version.present);
        EXPECT_EQ(version.type, platform::kRegDword);
        // GetMachineValue copies the number only when four bytes came back. With another size
        // dword stays 0, so this line tells a wrong size from a wrong number.
        EXPECT_EQ(version.size, 4u);
        EXPECT_EQ(version.dword, 0x04000700u);
        EXPECT_EQ(ExitProcedures, nullptr) << "the reduced library start-up is undone";
    }
}

TEST(InstallExit, FailuresShowTheirMessageAndWriteNoVersion)
{
    // Spells out the key that kProgramKey holds, with the root's name before it; a change to one
    // has to be made in the other.
    const std::string rootDirMessage =
        "Could not read registry string-value RootDir from key HKLM\\SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile";
    const std::string versionMessage = "Reading application's version failed";
    struct Row {
        const char* name;
        // nullopt leaves the value out of the registry, while u"" stores a string of the
        // terminator alone. Both must end in the same message.
        std::optional<std::u16string> rootDir;
        std::optional<std::string> script;       // nullopt: the real program
        std::string message;
    };
    // "program_missing" still has a working program in the usual folder; just "RootDir" points
    // elsewhere. In the scripts $$ is the shell's own process id, so those two end by a signal and
    // not by an exit status. An orderly exit with 0 counts as a failure too, since the version
    // travels in that status.
    const Row rows[] = {
        {"root_dir_missing", std::nullopt, std::nullopt, rootDirMessage},
        {"root_dir_empty", u"", std::nullopt, rootDirMessage},
        {"program_missing", u"\\Program Files\\Elsewhere", std::nullopt, versionMessage},
        {"program_crashes", u"\\Program Files\\Vaerlo 4R Mobile", "kill -SEGV $$", versionMessage},
        {"program_killed", u"\\Program Files\\Vaerlo 4R Mobile", "kill -KILL $$", versionMessage},
        {"program_exits_0", u"\\Program Files\\Vaerlo 4R Mobile", "exit 0", versionMessage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot device;
        PlaceProgram(device, row.script);
        if (row.rootDir) SetMachineString(kProgramKey, u"RootDir", *row.rootDir);
        const ExitRun run = RunInstallExit();
        EXPECT_EQ(run.result, 1);
        // An ASSERT, because the lines below index the first box. When it fails the whole test
        // ends, and the rows after this one are not run.
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].caption, "Error");
        EXPECT_EQ(run.boxes[0].style, "0x00000010");
        EXPECT_EQ(run.boxes[0].text, row.message);
        EXPECT_FALSE(GetMachineValue(u"Version").present);
    }
}

// The device started "Vaerlo 4R Mobile.exe" by its bare name for an empty
// "RootDir", whatever program of that name it found.
TEST(InstallExit, AnEmptyRootDirStartsNoProgram)
{
    TempDeviceRoot device;
    // A decoy at the device root that leaves a file behind if it is run. The script is given the
    // host's path, as the host's shell runs it.
    device.MakeFile("Vaerlo 4R Mobile.exe", "#!/bin/sh\ntouch '" + device.Host("started") + "'\nexit 7\n");
    // Without the execute permission the decoy could not start, and the test would pass for the
    // wrong reason.
    std::filesystem::permissions(device.Host("Vaerlo 4R Mobile.exe"), std::filesystem::perms::owner_all);
    SetMachineString(kProgramKey, u"RootDir", u"");
    EXPECT_EQ(RunInstallExit().result, 1);
    EXPECT_FALSE(device.Exists("started"));
    EXPECT_FALSE(GetMachineValue(u"Version").present);
}

// ---- shortcuts ------------------------------------------------------------------------------------

TEST(ExtractProgramPath, ProgramPartOfATarget)
{
    struct Row {
        const char* name;
        const char* target;
        const char* program;
    };
    // A quoted target keeps its spaces up to the closing quote, or to the end when there is none.
    // An unquoted one ends at its first space, so the program's own path shrinks to "\Program".
    const Row rows[] = {
        {"quoted_with_argument", "\"\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile.exe\" -lang nl",
         "\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile.exe"},
        {"unquoted_cut_at_space", "\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile.exe", "\\Program"},
        {"unquoted_without_space", "\\Windows\\calc.exe", "\\Windows\\calc.exe"},
        {"unclosed_quote", "\"\\A B\\x.exe", "\\A B\\x.exe"},
        {"spaces_trimmed", "  \"\\x.exe\"  ", "\\x.exe"},
        {"empty_quotes", "\"\"", ""},
        {"blank", "   ", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExtractProgramPath(CStr(row.target)), row.program);
    }
}

// Each test gets a new device root, places its shortcuts, calls CleanUp once and then looks at
// what Remaining lists.
class ShortcutCleanUp : public testing::Test {
protected:
    void Shortcut(const std::string& relative, const std::string& target)
    {
        // A shortcut file is the target's length in bytes, a "#" and the target, quotes counted:
        // "\Windows\calc.exe" in quotes gives 19 before the "#".
        m_device.MakeFile("Windows/Start Menu/" + relative, std::to_string(target.size()) + "#" + target);
    }
    // The start menu's shortcuts after the clean-up, relative to it.
    std::vector<std::string> Remaining() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_device.Host("Windows/Start Menu")))
            if (entry.is_regular_file())
                names.push_back(std::filesystem::relative(entry.path(), m_device.Host("Windows/Start Menu")).string());
        // The directory iterator promises no order, so the names are sorted by byte, capitals
        // before small letters; expected lists must be written that way.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Goes through the whole of InstallExit, which needs a program and "RootDir" to return 0.
    void CleanUp()
    {
        PlaceProgram(m_device, std::nullopt);
        SetMachineString(kProgramKey, u"RootDir", u"\\Program Files\\Vaerlo 4R Mobile");
        CapturedMessageBoxes ignored;
        EXPECT_EQ(InstallExit(platform::WindowHandle::None), 0);
    }
    // The quotes are needed: without them the path would be cut at its first space and no longer
    // name the program.
    static constexpr const char* kTarget = "\"\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile.exe\"";
    TempDeviceRoot m_device;
};

TEST_F(ShortcutCleanUp, OnlyDuplicatesOfThePackagesShortcutGo)
{
    Shortcut("Vaerlo 4 Mobile.lnk", kTarget);                      // found first, in the start menu itself
    Shortcut("Programs/VAERLO 4 MOBILE.LNK", kTarget);             // found later: stays
    Shortcut("Programs/My plotter.lnk", kTarget);                  // the user's own
    Shortcut("Programs/Other.lnk", "\"\\Windows\\calc.exe\"");
    CleanUp();
    EXPECT_EQ(Remaining(), (std::vector<std::string>{"Programs/My plotter.lnk", "Programs/Other.lnk",
                                                     "Programs/VAERLO 4 MOBILE.LNK"}));
}

// All three lead to the program, one in capitals and with an argument, but just one bears the
// package's file name. A shared target alone does not make a duplicate.
TEST_F(ShortcutCleanUp, OneOrNoneOfThePackagesShortcutsChangesNothing)
{
    Shortcut("Vaerlo 4 Mobile.lnk", kTarget);
    Shortcut("Programs/Plotter.lnk", "\"\\PROGRAM FILES\\VAERLO 4R MOBILE\\VAERLO 4R MOBILE.EXE\" -lang de");
    Shortcut("Programs/Plotter 2.lnk", kTarget);
    CleanUp();
    EXPECT_EQ(Remaining().size(), 3u);
}

TEST(FindShortcutsTo, OrderAndTheFolderAnUnreadableShortcutEnds)
{
    TempDeviceRoot device;
    const std::string target = "\"\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile.exe\"";
    const std::string shortcut = std::to_string(target.size()) + "#" + target;
    device.MakeFile("Start/b.lnk", shortcut);
    device.MakeFile("Start/A/x.lnk", shortcut);
    device.MakeFile("Start/B/y.lnk", shortcut);
    device.MakeFile("Start/C/0 broken.lnk", "no shortcut");         // ends C's search before z.lnk
    device.MakeFile("Start/C/z.lnk", shortcut);
    device.MakeFile("Start/unquoted.lnk", "51#\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile.exe");
    CStringList found;
    // The program is given by file name alone and matched without regard to case. C is searched
    // first and yields nothing, yet its broken shortcut does not stop B and A from being searched.
    // The order matters to the clean-up, where the shortcut found first is the one that goes.
    FindShortcutsTo(CStr("\\Start"), CStr("vaerlo 4r mobile.EXE"), found);
    std::vector<std::string> paths;
    for (int32_t i = 0; i < found.Count(); ++i) paths.emplace_back(found.String(i).View());
    // The folder's own first, then its sub-folders from the last listed.
    EXPECT_EQ(paths, (std::vector<std::string>{"\\Start\\b.lnk", "\\Start\\B\\y.lnk", "\\Start\\A\\x.lnk"}));
}

} // namespace
