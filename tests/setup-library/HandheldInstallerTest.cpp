// The handheld installer stand-in: descriptions refused before anything is
// copied, a real package installed, reinstalled and removed by the program
// vaerlo-ce-installer (which loads the built setup library, which starts the
// built program with "-d"), the removal after a failing Install_Exit with
// the previous installation put back, an install killed half-way, and the
// shared object's exports.
#include "platform/installer/DeviceInstallLock.h"
#include "platform/installer/InstallerRecord.h"
#include "platform/installer/HandheldInstaller.h"
#include "platform/installer/PackageDescription.h"
#include "tests/support/TempFolder.h"
#include "tests/setup-library/SetupFixture.h"
#include "tests/support/TempFileSystem.h"

#include "platform/Processes.h"
#include "platform/ShellFolders.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The built file in the package: a hard link where the folders share a file
// system, else a copy (a symbolic link out of the package is refused).
void PutBuiltFile(const std::string& built, const std::string& inPackage)
{
    std::error_code error;
    std::filesystem::create_hard_link(built, inPackage, error);
    if (error) std::filesystem::copy_file(built, inPackage);
}

// A package folder on the host with the built files, removed at the end.
class TestPackage {
public:
    TestPackage()
    {
        PutBuiltFile(QV_PROGRAM, m_package.Path() + "/Vaerlo 4R Mobile.exe");
        PutBuiltFile(QV_SETUP_LIBRARY, m_package.Path() + "/VAERLO4RMOBILESETUP.so");
        Write("GUI/img_menu.bmp", "BM-not-a-real-picture");
    }
    ~TestPackage()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Outside(), ignored);
    }
    // A host folder beside the package, not part of it, with a file.
    std::string Outside() const { return m_package.Path() + ".outside"; }
    std::string WriteOutside(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(Outside());
        std::ofstream(Outside() + "/" + name, std::ios::binary) << bytes;
        return Outside() + "/" + name;
    }
    // A symbolic link in the package (relative) to `target`.
    void Link(const std::string& relative, const std::string& target) const
    {
        std::filesystem::create_directories(std::filesystem::path(m_package.Path() + "/" + relative).parent_path());
        std::filesystem::create_symlink(target, m_package.Path() + "/" + relative);
    }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(m_package.Path() + "/" + relative).parent_path());
        std::ofstream(m_package.Path() + "/" + relative, std::ios::binary) << bytes;
    }
    // The description; registryKey and setup library replaceable.
    std::string Describe(const std::string& registryKey = "SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile",
                         bool withSetupLibrary = true) const
    {
        std::string text = "[Package]\nName=Vaerlo 4R Mobile\nInstallFolder=\\Program Files\\Vaerlo 4R Mobile\n"
                           "RegistryKey=" + registryKey + "\n";
        if (withSetupLibrary) text += "SetupLibrary=VAERLO4RMOBILESETUP.so\n";
        text += "[Files]\nVaerlo 4R Mobile.exe=Vaerlo 4R Mobile.exe\nGUI\\img_menu.bmp=GUI/img_menu.bmp\n"
                "[Shortcuts]\nVaerlo 4 Mobile.lnk=Vaerlo 4R Mobile.exe\n";
        Write("package.ini", text);
        return Path();
    }
    // A release whose program crashes under "-d" (the setup library cannot
    // read its version), with a new picture and the shortcut.
    std::string DescribeBrokenRelease() const
    {
        Write("broken.exe", "#!/bin/sh\nkill -SEGV $$\n");
        std::filesystem::permissions(Folder() + "/broken.exe", std::filesystem::perms::owner_all);
        Write("new.bmp", "BM-second-release");
        Write("package.ini", "[Package]\nName=Vaerlo 4R Mobile\nInstallFolder=\\Program Files\\Vaerlo 4R Mobile\n"
                             "RegistryKey=SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile\nSetupLibrary=VAERLO4RMOBILESETUP.so\n"
                             "[Files]\nVaerlo 4R Mobile.exe=broken.exe\nGUI\\img_menu.bmp=new.bmp\n"
                             "[Shortcuts]\nVaerlo 4 Mobile.lnk=Vaerlo 4R Mobile.exe\n");
        return Path();
    }
    std::string Path() const { return m_package.Path() + "/package.ini"; }
    const std::string& Folder() const { return m_package.Path(); }

private:
    TempFolder m_package{"vaerlo-package"};
};

int32_t RunInstaller(const TempDeviceRoot& device, const std::string& command, const std::string& description)
{
    platform::ProcessStart start;
    start.arguments = {command, description};
    start.environment = {"VAERLO_DEVICE=" + device.Path()};
    start.captureOutput = true;
    platform::Process* process = nullptr;
    EXPECT_EQ(platform::StartProcess(QV_INSTALLER, start, process), platform::kErrorNone);
    int32_t exitCode = -1;
    if (process == nullptr) return exitCode;
    platform::ReadProcessOutput(process);
    platform::WaitForProcess(process, platform::kWaitForever, exitCode);
    platform::CloseProcess(process);
    return exitCode;
}

const char* const kInstalledProgram = "Program Files/Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe";
const char* const kShortcut = "Windows/Start Menu/Vaerlo 4 Mobile.lnk";

TEST(HandheldInstaller, InstallsReinstallsAndRemovesAPackage)
{
    TempDeviceRoot device;
    TestPackage package;
    const std::string description = package.Describe();

    ASSERT_EQ(RunInstaller(device, "install", description), 0);
    EXPECT_EQ(GetMachineValue(u"Version").dword, 0x04000700u);
    EXPECT_EQ(GetMachineValue(u"Version").type, platform::kRegDword);
    EXPECT_TRUE(GetMachineValue(u"RootDir").present);
    EXPECT_EQ(device.ReadFile("Program Files/Vaerlo 4R Mobile/GUI/img_menu.bmp"), "BM-not-a-real-picture");
    EXPECT_EQ(std::filesystem::file_size(device.Host(kInstalledProgram)), std::filesystem::file_size(QV_PROGRAM));
    std::string target;
    EXPECT_TRUE(platform::ReadShortcutTarget("\\Windows\\Start Menu\\Vaerlo 4 Mobile.lnk", target));
    EXPECT_EQ(target, "\"\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile.exe\"");

    package.Write("GUI/img_menu.bmp", "BM-second-release");
    ASSERT_EQ(RunInstaller(device, "install", description), 0);
    EXPECT_EQ(device.ReadFile("Program Files/Vaerlo 4R Mobile/GUI/img_menu.bmp"), "BM-second-release");
    EXPECT_EQ(GetMachineValue(u"Version").dword, 0x04000700u);
    EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile.previous"));

    ASSERT_EQ(RunInstaller(device, "uninstall", description), 0);
    EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile"));
    EXPECT_FALSE(device.Exists(kShortcut));
    EXPECT_FALSE(GetMachineValue(u"Version").present);
    EXPECT_FALSE(GetMachineValue(u"RootDir").present);
}

TEST(HandheldInstaller, AFailingSetupRemovesTheNewPackageAndPutsThePreviousBack)
{
    TempDeviceRoot device;
    TestPackage package;
    // "RootDir" under another key: the setup library cannot read its own.
    ASSERT_EQ(RunInstaller(device, "install", package.Describe("SOFTWARE\\Quorvane\\Elsewhere")), 1);
    EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile"));
    EXPECT_FALSE(device.Exists(kShortcut));
    EXPECT_FALSE(GetMachineValue(u"Version").present);

    ASSERT_EQ(RunInstaller(device, "install", package.Describe()), 0);
    // A release whose program crashes under "-d".
    package.Write("broken.exe", "#!/bin/sh\nkill -SEGV $$\n");
    std::filesystem::permissions(package.Folder() + "/broken.exe", std::filesystem::perms::owner_all);
    std::string broken = package.Describe();
    package.Write("package.ini", "[Package]\nName=Vaerlo 4R Mobile\nInstallFolder=\\Program Files\\Vaerlo 4R Mobile\n"
                                 "RegistryKey=SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile\n"
                                 "SetupLibrary=VAERLO4RMOBILESETUP.so\n[Files]\nVaerlo 4R Mobile.exe=broken.exe\n");
    EXPECT_EQ(RunInstaller(device, "install", broken), 1);
    EXPECT_EQ(std::filesystem::file_size(device.Host(kInstalledProgram)), std::filesystem::file_size(QV_PROGRAM))
        << "the previous installation is back";
    EXPECT_TRUE(GetMachineValue(u"RootDir").present);
}

TEST(PackageDescription, RefusesPathsOutsideThePackagesFolders)
{
    TestPackage package;
    // Links that leave the package and links that stay in it.
    package.Link("secret.txt", package.WriteOutside("secret.txt", "host secret"));
    package.Link("relative-secret.txt", "../" + std::filesystem::path(package.Outside()).filename().string() +
                                             "/secret.txt");
    package.Link("outside-folder", package.Outside());
    package.Link("GUI/menu-link.bmp", "img_menu.bmp");
    package.Link("GUI-link", "GUI");
    package.Link("passwd", "/etc/passwd");
    const std::string head = "[Package]\nName=P\nInstallFolder=\\Program Files\\P\nRegistryKey=SOFTWARE\\Q\\P\n";
    struct Row {
        const char* name;
        std::string text;
        bool accepted;
        std::string names = {};         // what the refusal says, besides the line
    };
    const Row rows[] = {
        {"good", head + "[Files]\nP.exe=Vaerlo 4R Mobile.exe\n[Shortcuts]\nP.lnk=P.exe\n", true},
        {"file_dot_dot", head + "[Files]\n..\\..\\Windows\\x.exe=Vaerlo 4R Mobile.exe\n", false},
        {"file_absolute", head + "[Files]\n\\Windows\\x.exe=Vaerlo 4R Mobile.exe\n", false},
        {"file_inner_dot_dot", head + "[Files]\nGUI\\..\\..\\x.exe=Vaerlo 4R Mobile.exe\n", false},
        {"file_forbidden_character", head + "[Files]\nx?.exe=Vaerlo 4R Mobile.exe\n", false},
        {"source_dot_dot", head + "[Files]\nP.exe=../etc/passwd\n", false},
        {"source_absolute", head + "[Files]\nP.exe=/etc/passwd\n", false},
        {"source_missing", head + "[Files]\nP.exe=nothing.exe\n", false, "line 6: the file nothing.exe is missing from the package"},
        {"source_folder", head + "[Files]\nP.exe=GUI\n", false, "line 6: the file GUI is not a regular file"},
        {"source_link_to_a_host_file", head + "[Files]\nP.txt=secret.txt\n", false,
         "line 6: the file secret.txt leads outside the package"},
        {"source_relative_link_out", head + "[Files]\nP.txt=relative-secret.txt\n", false},
        {"source_link_to_an_absolute_host_file", head + "[Files]\nP.txt=passwd\n", false},
        {"source_below_a_folder_link_out", head + "[Files]\nP.txt=outside-folder/secret.txt\n", false},
        {"source_link_inside", head + "[Files]\nP.bmp=GUI/menu-link.bmp\n", true},
        {"source_below_a_folder_link_inside", head + "[Files]\nP.bmp=GUI-link/img_menu.bmp\n", true},
        {"setup_library_link_out", head + "SetupLibrary=secret.txt\n", false},
        {"install_folder_root", "[Package]\nName=P\nInstallFolder=\\\nRegistryKey=SOFTWARE\\P\n", false},
        {"install_folder_windows", "[Package]\nName=P\nInstallFolder=\\Windows\nRegistryKey=SOFTWARE\\P\n", false},
        {"install_folder_program_files", "[Package]\nName=P\nInstallFolder=\\Program Files\nRegistryKey=SOFTWARE\\P\n",
         false},
        {"install_folder_escapes", "[Package]\nName=P\nInstallFolder=\\Program Files\\..\\Windows\nRegistryKey=SOFTWARE\\P\n",
         false},
        {"registry_key_outside_software", "[Package]\nName=P\nInstallFolder=\\Program Files\\P\nRegistryKey=SYSTEM\\P\n",
         false},
        {"shortcut_not_lnk", head + "[Files]\nP.exe=Vaerlo 4R Mobile.exe\n[Shortcuts]\nP.exe=P.exe\n", false},
        {"shortcut_escapes", head + "[Files]\nP.exe=Vaerlo 4R Mobile.exe\n[Shortcuts]\n..\\..\\P.lnk=P.exe\n", false},
        {"shortcut_to_no_package_file", head + "[Files]\nP.exe=Vaerlo 4R Mobile.exe\n[Shortcuts]\nP.lnk=\\Windows\\cmd.exe\n",
         false},
        {"setup_library_outside", head + "SetupLibrary=../x.so\n", false},
        {"unknown_section", head + "[Registry]\nX=Y\n", false},
        {"unknown_key", head + "Command=rm -rf /\n", false},
        {"entry_before_section", "Name=P\n", false},
        {"missing_install_folder", "[Package]\nName=P\nRegistryKey=SOFTWARE\\P\n", false},
        {"no_file", head + "[Files]\n[Shortcuts]\n", false},          // would install nothing and say installed
        {"zero_byte", head + std::string("[Files]\nP.exe=Vaerlo 4R\0 Mobile.exe\n", 36), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::PackageDescription description;
        std::string problem;
        EXPECT_EQ(platform::ParsePackageDescription(row.text, package.Folder(), description, problem), row.accepted)
            << problem;
        if (!row.accepted) {
            EXPECT_EQ(problem.rfind("line ", 0), 0u) << problem;
        }
        if (!row.names.empty()) {
            EXPECT_EQ(problem, row.names);
        }
    }
}

TEST(HandheldInstaller, ARefusedPackageChangesNothing)
{
    struct Row {
        const char* name;
        const char* source;          // of the second file, Q.exe
    };
    const Row rows[] = {
        {"absolute_host_path", "/etc/passwd"},
        {"link_to_a_host_file", "secret.txt"},
        {"below_a_folder_link_out", "outside-folder/secret.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot device;
        TestPackage package;
        package.Link("secret.txt", package.WriteOutside("secret.txt", "host secret"));
        package.Link("outside-folder", package.Outside());
        package.Write("package.ini", "[Package]\nName=P\nInstallFolder=\\Program Files\\P\nRegistryKey=SOFTWARE\\P\n"
                                     "[Files]\nP.exe=Vaerlo 4R Mobile.exe\nQ.exe=" + std::string(row.source) + "\n");
        const platform::InstallReport report = platform::InstallPackage(package.Path(), platform::WindowHandle::None);
        EXPECT_EQ(report.outcome, platform::InstallOutcome::Refused);
        EXPECT_NE(report.message.find("line 7"), std::string::npos) << report.message;
        EXPECT_FALSE(device.Exists("Program Files"));
        EXPECT_FALSE(device.Exists("registry-machine.txt"));
    }
}

// The installer killed after its first file: the installed release still
// works; the next run clears the half-copied one and installs.
TEST(HandheldInstaller, AnInstallKilledHalfWayLeavesThePreviousOne)
{
    TempDeviceRoot device;
    TestPackage package;
    const std::string description = package.Describe("SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile", false);
    ASSERT_EQ(platform::InstallPackage(description, platform::WindowHandle::None).outcome,
              platform::InstallOutcome::Installed);
    package.Write("GUI/img_menu.bmp", "BM-second-release");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::SetInstallStepHook([](void*, const std::string&) { _exit(9); }, nullptr);
        platform::InstallPackage(description, platform::WindowHandle::None);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    EXPECT_EQ(device.ReadFile("Program Files/Vaerlo 4R Mobile/GUI/img_menu.bmp"), "BM-not-a-real-picture");
    EXPECT_TRUE(device.Exists(kInstalledProgram));
    EXPECT_TRUE(device.Exists("Program Files/Vaerlo 4R Mobile.installing"));

    ASSERT_EQ(platform::InstallPackage(description, platform::WindowHandle::None).outcome,
              platform::InstallOutcome::Installed);
    EXPECT_EQ(device.ReadFile("Program Files/Vaerlo 4R Mobile/GUI/img_menu.bmp"), "BM-second-release");
    EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile.installing"));
}

TEST(HandheldInstaller, StoppedBetweenTheRenamesThePreviousComesBack)
{
    TempDeviceRoot device;
    device.MakeFile("Program Files/Vaerlo 4R Mobile.previous/Vaerlo 4R Mobile.exe", "old");
    platform::PackageDescription package;
    package.installFolder = "\\Program Files\\Vaerlo 4R Mobile";
    platform::RecoverInterruptedInstall(package);
    EXPECT_EQ(device.ReadFile(kInstalledProgram), "old");
    EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile.previous"));
}

// ---- the owner's files ---------------------------------------------------------------------------

// The installer's output and exit code.
struct InstallerRun {
    int32_t exitCode = -1;
    std::string output;
};

// handedLock: the device's installation lock the installer is handed, as
// the application manager hands it on.
InstallerRun RunInstallerWithOutput(const TempDeviceRoot& device, const std::string& command,
                                    const std::string& description,
                                    const platform::DeviceInstallLock* handedLock = nullptr)
{
    platform::ProcessStart start;
    start.arguments = {command, description};
    start.environment = {"VAERLO_DEVICE=" + device.Path()};
    start.captureOutput = true;
    if (handedLock != nullptr) handedLock->HandTo(start);
    platform::Process* process = nullptr;
    InstallerRun run;
    EXPECT_EQ(platform::StartProcess(QV_INSTALLER, start, process), platform::kErrorNone);
    if (process == nullptr) return run;
    run.output = platform::ReadProcessOutput(process);
    platform::WaitForProcess(process, platform::kWaitForever, run.exitCode);
    platform::CloseProcess(process);
    return run;
}

// What the owner keeps in the program folder, with bytes no package holds:
// recorded tracks, a logbook, the NMEA log, and a picture of their own in a
// folder the package also uses.
const std::map<std::string, std::string> kOwnerFiles = {
    {"Program Files/Vaerlo 4R Mobile/Tracks/Track.trk", std::string("TRK\0\x01\x02 recorded", 15)},
    {"Program Files/Vaerlo 4R Mobile/Tracks/2026-11-30 Harbour.trk", "second track"},
    {"Program Files/Vaerlo 4R Mobile/Logbook/2026.log", "12:00 left the harbour\r\n"},
    {"Program Files/Vaerlo 4R Mobile/NMEA Log.txt", "$GPGGA,120000,5230.000,N,00430.000,E,1,08,0.9,0.0,M,,,,*4B\r\n"},
    {"Program Files/Vaerlo 4R Mobile/GUI/own picture.bmp", "BM own"},
};
const char* const kPackagePicture = "Program Files/Vaerlo 4R Mobile/GUI/img_menu.bmp";

uint64_t NoRoom(const std::string&) { return 4096; }

TEST(HandheldInstaller, TheOwnersFilesSurviveEveryInstallationAndTheRemoval)
{
    struct OwnerRow {
        const char* name;
        // The step after the first installation; its outcome.
        std::function<bool(const TempDeviceRoot&, TestPackage&, std::string& output)> act;
        bool succeeds;
        std::string picture;            // the package's picture afterwards; empty: gone
        std::string saying;             // part of what the installer says
    };
    const auto install = [](const TempDeviceRoot& device, TestPackage& package, std::string& output) {
        const InstallerRun run = RunInstallerWithOutput(device, "install", package.Describe());
        output = run.output;
        return run.exitCode == 0;
    };
    const OwnerRow rows[] = {
        {"reinstall", install, true, "BM-not-a-real-picture", "installed in \\Program Files\\Vaerlo 4R Mobile"},
        {"upgrade",
         [&install](const TempDeviceRoot& device, TestPackage& package, std::string& output) {
             package.Write("GUI/img_menu.bmp", "BM-second-release");
             return install(device, package, output);
         },
         true, "BM-second-release", "installed"},
        {"failing_setup_puts_the_old_files_back",
         [](const TempDeviceRoot& device, TestPackage& package, std::string& output) {
             const InstallerRun run = RunInstallerWithOutput(device, "install", package.DescribeBrokenRelease());
             output = run.output;
             return run.exitCode == 0;
         },
         false, "BM-not-a-real-picture", "the setup library failed"},
        {"no_room_changes_nothing",
         [](const TempDeviceRoot&, TestPackage& package, std::string& output) {
             package.Write("GUI/img_menu.bmp", "BM-second-release");
             platform::SetFreeSpaceQuery(&NoRoom);
             const platform::InstallReport report =
                 platform::InstallPackage(package.Describe(), platform::WindowHandle::None);
             platform::SetFreeSpaceQuery(nullptr);
             output = report.message;
             return report.outcome == platform::InstallOutcome::Installed;
         },
         false, "BM-not-a-real-picture", " KB are free; free "},
        {"uninstall",
         [](const TempDeviceRoot& device, TestPackage& package, std::string& output) {
             const InstallerRun run = RunInstallerWithOutput(device, "uninstall", package.Describe());
             output = run.output;
             return run.exitCode == 0;
         },
         true, "", "left in place in \\Program Files\\Vaerlo 4R Mobile (not part of the package): GUI, Logbook, "
                   "NMEA Log.txt, Tracks"},
    };
    for (const OwnerRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot device;
        TestPackage package;
        ASSERT_EQ(RunInstaller(device, "install", package.Describe()), 0);
        for (const auto& [path, bytes] : kOwnerFiles) device.MakeFile(path, bytes);
        const uint32_t version = GetMachineValue(u"Version").dword;

        std::string output;
        EXPECT_EQ(row.act(device, package, output), row.succeeds) << output;
        EXPECT_NE(output.find(row.saying), std::string::npos) << output;
        for (const auto& [path, bytes] : kOwnerFiles) EXPECT_EQ(device.ReadFile(path), bytes) << path;
        if (row.picture.empty()) {
            EXPECT_FALSE(device.Exists(kPackagePicture));
            EXPECT_FALSE(device.Exists(kInstalledProgram));
            continue;
        }
        EXPECT_EQ(device.ReadFile(kPackagePicture), row.picture);
        EXPECT_TRUE(GetMachineValue(u"RootDir").present);
        if (row.succeeds) {
            EXPECT_EQ(GetMachineValue(u"Version").dword, version);
        }
        EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile.previous"));
        EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile.installing"));
        if (!row.succeeds) {
            // The old program, and the reason where the desktop reads it.
            EXPECT_EQ(std::filesystem::file_size(device.Host(kInstalledProgram)), std::filesystem::file_size(QV_PROGRAM));
            EXPECT_TRUE(GetMachineValue(u"InstallError").present);
        }
    }
}

// Every folder and file below the device's folders (not the registry's hive
// files at the root), with the files' bytes (a program's as its size and a
// hash of them, so that a difference prints in a few lines).
std::map<std::string, std::string> DeviceFiles(const TempDeviceRoot& device)
{
    constexpr std::size_t kShownBytes = 256;
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device.Path())) {
        const std::string relative = std::filesystem::relative(entry.path(), device.Path()).string();
        if (relative.find('/') == std::string::npos && !entry.is_directory()) continue;
        const std::string bytes = entry.is_directory() ? "<folder>" : device.ReadFile(relative);
        files[relative] = bytes.size() <= kShownBytes ? bytes
                                                      : std::to_string(bytes.size()) + " bytes, hash " +
                                                            std::to_string(std::hash<std::string>()(bytes));
    }
    return files;
}

std::string MachineText(const std::u16string& name)
{
    const MachineValue value = GetMachineValue(name);
    return value.present ? std::to_string(value.type) + ":" + std::to_string(value.size) + ":" +
                               std::to_string(value.dword)
                         : "absent";
}

// A failed installation leaves the device as it found it: every file and
// folder (the start menu's shortcut included, whoever made it), "RootDir"
// and "Version"; its message says whether the earlier installation is back.
TEST(HandheldInstaller, AFailedInstallationLeavesTheDeviceAsItWas)
{
    struct Row {
        const char* name;
        std::function<void(const TempDeviceRoot&, const TestPackage&)> before;
        const char* saying;
    };
    const Row rows[] = {
        {"fresh_device",
         [](const TempDeviceRoot& device, const TestPackage&) {
             device.MakeFolder("Program Files");             // the system's folders, there on every device
             device.MakeFolder("Windows/Start Menu");
         },
         "the setup library failed: Reading application's version failed; the package was removed again."},
        {"reinstall",
         [](const TempDeviceRoot& device, const TestPackage& package) {
             ASSERT_EQ(RunInstaller(device, "install", package.Describe()), 0);
         },
         "the setup library failed: Reading application's version failed; the earlier installation was put back."},
        {"reinstall_over_the_owners_own_shortcut",
         [](const TempDeviceRoot& device, const TestPackage& package) {
             ASSERT_EQ(RunInstaller(device, "install", package.Describe()), 0);
             ASSERT_EQ(platform::WriteShortcut("\\Windows\\Start Menu\\Vaerlo 4 Mobile.lnk",
                                               "\"\\Program Files\\Vaerlo 4R Mobile\\Vaerlo 4R Mobile.exe\" -nosplash"),
                       platform::kErrorNone);
         },
         "the setup library failed: Reading application's version failed; the earlier installation was put back."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot device;
        TestPackage package;
        row.before(device, package);
        const std::map<std::string, std::string> files = DeviceFiles(device);
        const std::string rootDir = MachineText(u"RootDir");
        const std::string version = MachineText(u"Version");

        const InstallerRun run = RunInstallerWithOutput(device, "install", package.DescribeBrokenRelease());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(row.saying), std::string::npos) << run.output;
        EXPECT_EQ(DeviceFiles(device), files);
        EXPECT_EQ(MachineText(u"RootDir"), rootDir);
        EXPECT_EQ(MachineText(u"Version"), version);
    }
}

// The entries of a device folder, by their host names.
std::set<std::string> EntriesOf(const TempDeviceRoot& device, const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(device.Host(folder), error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

// The device's file system does not tell "GUI" from "gui": where the
// program folder already has a package folder in another letter case, the
// installer, its roll-back, the recovery of an interrupted installation and
// the removal all work in that folder, never in a second one beside it.
TEST(HandheldInstaller, PackageFilesGoIntoTheFoldersTheDeviceHasInWhateverCase)
{
    static constexpr const char* kPicture = "Program Files/Vaerlo 4R Mobile/gui/img_menu.bmp";
    struct Row {
        const char* name;
        std::function<void(const TempDeviceRoot&, TestPackage&)> act;
        std::set<std::string> gui;          // what "gui" holds afterwards
        std::string picture;                // its img_menu.bmp; empty: none
    };
    const Row rows[] = {
        {"upgrade",
         [](const TempDeviceRoot& device, TestPackage& package) {
             package.Write("GUI/img_menu.bmp", "BM-second-release");
             EXPECT_EQ(RunInstaller(device, "install", package.Describe()), 0);
         },
         {"img_menu.bmp", "own picture.bmp"}, "BM-second-release"},
        {"failed_upgrade",
         [](const TempDeviceRoot& device, TestPackage& package) {
             EXPECT_EQ(RunInstaller(device, "install", package.DescribeBrokenRelease()), 1);
         },
         {"img_menu.bmp", "own picture.bmp"}, "BM-not-a-real-picture"},
        {"interrupted_upgrade_recovered",
         [](const TempDeviceRoot& device, TestPackage&) {
             // Stopped after the old picture went aside, before the new one came.
             device.MakeFolder("Program Files/Vaerlo 4R Mobile.previous/GUI");
             std::filesystem::rename(device.Host(kPicture),
                                     device.Host("Program Files/Vaerlo 4R Mobile.previous/GUI/img_menu.bmp"));
             device.MakeFile("Program Files/Vaerlo 4R Mobile.installing/GUI/img_menu.bmp", "BM-second-release");
             platform::PackageDescription description;
             description.installFolder = "\\Program Files\\Vaerlo 4R Mobile";
             platform::RecoverInterruptedInstall(description);
         },
         {"img_menu.bmp", "own picture.bmp"}, "BM-not-a-real-picture"},
        {"uninstall",
         [](const TempDeviceRoot& device, TestPackage& package) {
             EXPECT_EQ(RunInstaller(device, "uninstall", package.Describe()), 0);
         },
         {"own picture.bmp"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot device;
        TestPackage package;
        ASSERT_EQ(RunInstaller(device, "install", package.Describe()), 0);
        // An earlier release (or the owner) named the folder in lower case.
        std::filesystem::rename(device.Host("Program Files/Vaerlo 4R Mobile/GUI"),
                                device.Host("Program Files/Vaerlo 4R Mobile/gui"));
        device.MakeFile("Program Files/Vaerlo 4R Mobile/gui/own picture.bmp", "BM own");
        platform::ForgetResolvedDevicePaths();

        row.act(device, package);
        EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile/GUI"));
        EXPECT_EQ(EntriesOf(device, "Program Files/Vaerlo 4R Mobile/gui"), row.gui);
        EXPECT_EQ(device.ReadFile(kPicture), row.picture);
        EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile.previous"));
    }
}

uint64_t PlentyOfRoom(const std::string&) { return uint64_t(1) << 40; }

// A failure on the device names its cause in the system's words. The
// device is a small file system of its own; where this machine may not
// mount one the rows are passed over, saying so.
TEST(HandheldInstaller, AFailureOnTheDeviceNamesItsCause)
{
    struct Row {
        const char* name;
        bool installedBefore;
        bool readOnly;
        const char* saying;
    };
    const Row rows[] = {
        // The free-space check counted wrong (it is told there is room): the
        // copy itself fails and says why.
        {"device_full_while_copying", false, false, "cannot copy Vaerlo 4R Mobile.exe to the device: No space left on device"},
        {"read_only_device_with_the_program", true, true,
         "cannot copy Vaerlo 4R Mobile.exe to the device: Read-only file system"},
        {"read_only_device_without_it", false, true, "the install folder cannot be made: Read-only file system"},
    };
    const uint64_t program = std::filesystem::file_size(QV_PROGRAM);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot device;
        TestPackage package;
        // Room for one installation, or too little for the program.
        TempFileSystem fileSystem(device.Path(), row.installedBefore || row.readOnly ? 2 * program + (1 << 20) : program / 2);
        if (!fileSystem.Mounted()) {
            std::cout << "[ SKIPPED  ] row " << row.name << ": this machine cannot mount a file system\n";
            continue;
        }
        platform::RegistryForgetCache();
        if (row.installedBefore) {
            ASSERT_EQ(RunInstaller(device, "install", package.Describe()), 0);
        }
        if (row.readOnly) {
            ASSERT_TRUE(fileSystem.MakeReadOnly());
        }
        platform::ForgetResolvedDevicePaths();
        platform::SetFreeSpaceQuery(&PlentyOfRoom);
        const platform::InstallReport report = platform::InstallPackage(package.Describe(), platform::WindowHandle::None);
        platform::SetFreeSpaceQuery(nullptr);
        EXPECT_EQ(report.outcome, platform::InstallOutcome::Failed);
        EXPECT_EQ(report.message, row.saying);
        EXPECT_EQ(device.Exists(kInstalledProgram), row.installedBefore);
        EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile.installing"));
    }
}

// A removal takes every folder and registry key the installation made, and
// a package that is not there is reported, not "removed".
TEST(HandheldInstaller, UninstallLeavesNothingItMadeAndSaysWhenNothingIsInstalled)
{
    TempDeviceRoot device;
    TestPackage package;
    const std::string description = package.Describe();
    const InstallerRun nothing = RunInstallerWithOutput(device, "uninstall", description);
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_NE(nothing.output.find("Vaerlo 4R Mobile is not installed in \\Program Files\\Vaerlo 4R Mobile"),
              std::string::npos)
        << nothing.output;

    device.MakeFolder("Windows/Start Menu");
    ASSERT_EQ(RunInstaller(device, "install", description), 0);
    const InstallerRun removal = RunInstallerWithOutput(device, "uninstall", description);
    EXPECT_EQ(removal.exitCode, 0);
    EXPECT_NE(removal.output.find("Vaerlo 4R Mobile removed\n"), std::string::npos) << removal.output;
    EXPECT_FALSE(device.Exists("Program Files/Vaerlo 4R Mobile"));
    EXPECT_FALSE(device.Exists(kShortcut));
    EXPECT_TRUE(device.Exists("Windows/Start Menu"));
    platform::RegistryForgetCache();
    platform::RegistryKey key = 0;
    EXPECT_NE(platform::RegistryOpenKey(platform::kRegistryMachineRoot, u"SOFTWARE\\Quorvane", platform::kKeyRead, key),
              platform::kErrorNone);
    EXPECT_EQ(RunInstallerWithOutput(device, "uninstall", description).exitCode, 1);
}

// ---- the shared object ---------------------------------------------------------------------------

std::string FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return folder + "/" + program;
    return {};
}

// ---- one installation at a time ------------------------------------------------------------------

// While another installation holds the device (here the test, as the
// desktop's wizard would), installing and removing are refused at once and
// change nothing: no file, no registry value, not even "InstallError",
// which the other installation's wizard reads.
TEST(HandheldInstaller, ADeviceAnotherInstallationHoldsIsLeftAlone)
{
    TempDeviceRoot device;
    TestPackage package;
    ASSERT_EQ(RunInstaller(device, "install", package.Describe()), 0);
    const std::map<std::string, std::string> files = DeviceFiles(device);
    const std::string version = MachineText(u"Version");

    platform::DeviceInstallLock other;
    std::string problem;
    ASSERT_EQ(other.Take(problem), platform::DeviceInstallLock::Result::Taken) << problem;
    for (const char* command : {"install", "uninstall"}) {
        SCOPED_TRACE(command);
        const InstallerRun run = RunInstallerWithOutput(device, command, package.DescribeBrokenRelease());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, "the PDA is busy with another installation; nothing was changed: install again once it "
                              "has finished.\n");
        EXPECT_EQ(DeviceFiles(device), files);
        EXPECT_EQ(MachineText(u"Version"), version);
        EXPECT_EQ(MachineText(u"InstallError"), "absent");
    }
    // Nor does it write the record beside the device, which belongs to the
    // installation that holds the lock (here one whose installer has not
    // started yet): a record of its own, left "running" by an installer
    // that is gone, would tell that installation's wizard its installer
    // was killed.
    std::filesystem::remove(platform::InstallerRecordFolder(device.Path()) + "/record");
    const InstallerRun run = RunInstallerWithOutput(device, "install", package.Describe());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    platform::InstallerRecord record;
    EXPECT_FALSE(platform::ReadInstallerRecord(device.Path(), record))
        << "a record of installation " << record.installation << " was left";
}

// The lock handed down is the installation's own: the installer goes on
// with it. Every holder that ends, killed or not, lets go, and the device
// is free once the last one has.
TEST(HandheldInstaller, TheHandedLockGoesAlongAndEndsWithItsLastHolder)
{
    TempDeviceRoot device;
    TestPackage package;
    platform::DeviceInstallLock wizard;
    std::string problem;
    ASSERT_EQ(wizard.Take(problem), platform::DeviceInstallLock::Result::Taken) << problem;
    const InstallerRun run = RunInstallerWithOutput(device, "install", package.Describe(), &wizard);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(device.Exists(kInstalledProgram));

    platform::ProcessStart start;
    start.arguments = {"-c", "exec sleep 600"};
    wizard.HandTo(start);
    platform::Process* holder = nullptr;
    ASSERT_EQ(platform::StartProcess("/bin/sh", start, holder), platform::kErrorNone);
    wizard.Release();
    platform::DeviceInstallLock next;
    EXPECT_EQ(next.Take(problem), platform::DeviceInstallLock::Result::Busy);
    platform::KillProcess(holder);
    int32_t exitCode = 0;
    platform::WaitForProcess(holder, platform::kWaitForever, exitCode);
    platform::CloseProcess(holder);
    EXPECT_EQ(next.Take(problem), platform::DeviceInstallLock::Result::Taken) << problem;
}

TEST(SetupLibraryObject, ExportsExactlyTheFourEntryPoints)
{
    const std::string nm = FindOnPath("nm");
    ASSERT_FALSE(nm.empty()) << "binutils' nm is needed";
    platform::ProcessStart start;
    start.arguments = {"-D", "--defined-only", "--format=posix", QV_SETUP_LIBRARY};
    start.captureOutput = true;
    platform::Process* process = nullptr;
    ASSERT_EQ(platform::StartProcess(nm, start, process), platform::kErrorNone);
    std::istringstream lines(platform::ReadProcessOutput(process));
    int32_t exitCode = -1;
    platform::WaitForProcess(process, platform::kWaitForever, exitCode);
    platform::CloseProcess(process);
    ASSERT_EQ(exitCode, 0);
    std::set<std::string> symbols;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name, type;
        fields >> name >> type;
        if (!name.empty()) symbols.insert(name + " " + type);
    }
    EXPECT_EQ(symbols, (std::set<std::string>{"Install_Exit T", "Install_Init T", "Uninstall_Exit T",
                                              "Uninstall_Init T"}));
}

} // namespace
