// HandheldInstaller.cpp: installing and removing a package on the device
// root, with the package's setup library loaded through dlopen.
#include "platform/installer/HandheldInstaller.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/ReadHostFile.h"
#include "platform/Registry.h"
#include "platform/SetupLibraryInterface.h"
#include "platform/ShellFolders.h"

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <system_error>

namespace platform {

namespace {

// A program of the package may be large (a build with sanitizers).
constexpr std::size_t kMaxPackageFileBytes = 512u * 1024 * 1024;

InstallStepHook g_stepHook = nullptr;
void* g_stepContext = nullptr;

class SetupLibrary {
public:
    // Loads the library and finds the four functions; false with a message.
    bool Load(const std::string& hostPath, std::string& problem)
    {
        m_handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle == nullptr) {
            const char* why = dlerror();
            problem = "cannot load the setup library: " + std::string(why != nullptr ? why : hostPath);
            return false;
        }
        installInit = reinterpret_cast<InstallInitFunction>(dlsym(m_handle, kInstallInitName));
        installExit = reinterpret_cast<InstallExitFunction>(dlsym(m_handle, kInstallExitName));
        uninstallInit = reinterpret_cast<UninstallInitFunction>(dlsym(m_handle, kUninstallInitName));
        uninstallExit = reinterpret_cast<UninstallExitFunction>(dlsym(m_handle, kUninstallExitName));
        if (installInit == nullptr || installExit == nullptr || uninstallInit == nullptr || uninstallExit == nullptr) {
            problem = "the setup library lacks one of the four entry points";
            return false;
        }
        return true;
    }
    ~SetupLibrary()
    {
        if (m_handle != nullptr) dlclose(m_handle);
    }

    InstallInitFunction installInit = nullptr;
    InstallExitFunction installExit = nullptr;
    UninstallInitFunction uninstallInit = nullptr;
    UninstallExitFunction uninstallExit = nullptr;

private:
    void* m_handle = nullptr;
};

// A package without a setup library: every call says "go on".
int32_t NoInstallInit(uint32_t, int32_t, int32_t, const char16_t*) { return kSetupContinue; }
int32_t NoInstallExit(uint32_t, const char16_t*, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) { return kSetupDone; }
int32_t NoUninstallInit(uint32_t, const char16_t*) { return kSetupContinue; }
int32_t NoUninstallExit(uint32_t) { return kSetupDone; }

bool LoadSetup(const PackageDescription& package, SetupLibrary& library, std::string& problem)
{
    if (!package.setupLibraryHostPath.empty()) return library.Load(package.setupLibraryHostPath, problem);
    library.installInit = &NoInstallInit;
    library.installExit = &NoInstallExit;
    library.uninstallInit = &NoUninstallInit;
    library.uninstallExit = &NoUninstallExit;
    return true;
}

std::string HostOf(const std::string& devicePath)
{
    std::string host;
    const SystemError error = ResolveDevicePath(devicePath, host);
    return error == kErrorNone || error == kErrorFileNotFound ? host : std::string();
}

// The host path below `hostFolder` of a relative device path ('\' parts,
// Windows-1252).
std::filesystem::path HostBelow(const std::string& hostFolder, const std::string& relativeDevicePath)
{
    std::filesystem::path path(hostFolder);
    std::size_t start = 0;
    while (start <= relativeDevicePath.size()) {
        const std::size_t end = relativeDevicePath.find('\\', start);
        path /= Cp1252ToUtf8(relativeDevicePath.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return path;
}

// Every missing folder of a device path, from the root down.
void CreateDeviceFolders(const std::string& devicePath)
{
    std::vector<std::string> parts;
    if (SplitDevicePath(devicePath, parts) != kErrorNone) return;
    std::string path;
    for (const std::string& part : parts) {
        path += "\\" + part;
        CreateFolder(path);                                               // may exist
    }
}

bool Exists(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

void RemoveTree(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) LogErrno("remove_all", path.string(), error.value());
}

bool RenameFolder(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) {
        LogErrno("rename", from.string(), error.value());
        return false;
    }
    return SyncHostFolder(to.parent_path().string()) == kErrorNone;
}

struct InstallPaths {
    std::filesystem::path folder;       // the install folder's host path
    std::filesystem::path staging;
    std::filesystem::path previous;
};

bool PathsOf(const PackageDescription& package, InstallPaths& paths)
{
    const std::string host = HostOf(package.installFolder);
    if (host.empty()) return false;
    paths.folder = host;
    paths.staging = host + ".installing";
    paths.previous = host + ".previous";
    return true;
}

bool CopyFiles(const PackageDescription& package, const std::filesystem::path& staging, std::string& problem)
{
    for (const PackageFile& file : package.files) {
        const std::filesystem::path target = HostBelow(staging.string(), file.relativeDevicePath);
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        std::string bytes;
        if (error || ReadHostFile(file.sourceHostPath, kMaxPackageFileBytes, bytes) != kErrorNone ||
            ReplaceHostFile(target.string(), bytes) != kErrorNone) {
            problem = "cannot copy " + file.sourceHostPath;
            return false;
        }
        // Programs keep their execute bits.
        std::filesystem::permissions(target, std::filesystem::status(file.sourceHostPath).permissions(), error);
        if (g_stepHook != nullptr) g_stepHook(g_stepContext, file.relativeDevicePath);
    }
    return true;
}

SystemError WriteRegistryText(const std::string& key, std::string_view name, const std::string& text)
{
    RegistryKey handle = 0;
    SystemError error = RegistryCreateKey(kRegistryMachineRoot, Cp1252ToUtf16(key), handle);
    if (error != kErrorNone) return error;
    std::u16string value = Cp1252ToUtf16(text);
    value.push_back(u'\0');
    error = RegistrySetValue(handle, Cp1252ToUtf16(name), kRegSz, value.data(),
                             static_cast<uint32_t>(value.size() * sizeof(char16_t)));
    RegistryCloseKey(handle);
    return error;
}

void DeleteRegistryValues(const std::string& key, std::initializer_list<std::u16string_view> names)
{
    RegistryKey handle = 0;
    if (RegistryOpenKey(kRegistryMachineRoot, Cp1252ToUtf16(key), kKeyAllAccess, handle) != kErrorNone) return;
    for (const std::u16string_view name : names) RegistryDeleteValue(handle, name);
    RegistryKeyInfo info;
    const bool empty = RegistryQueryKeyInfo(handle, info) == kErrorNone && info.subkeyCount == 0 && info.valueCount == 0;
    RegistryCloseKey(handle);
    if (!empty) return;
    const std::size_t split = key.rfind('\\');
    RegistryKey parent = 0;
    if (split == std::string::npos ||
        RegistryOpenKey(kRegistryMachineRoot, Cp1252ToUtf16(key.substr(0, split)), kKeyAllAccess, parent) != kErrorNone)
        return;
    RegistryDeleteKey(parent, Cp1252ToUtf16(key.substr(split + 1)));
    RegistryCloseKey(parent);
}

std::string ShortcutPath(const PackageShortcut& shortcut)
{
    return SpecialFolderDevicePath(kFolderStartMenu) + "\\" + shortcut.relativeDevicePath;
}

bool WriteShortcuts(const PackageDescription& package)
{
    for (const PackageShortcut& shortcut : package.shortcuts) {
        const std::string path = ShortcutPath(shortcut);
        CreateDeviceFolders(path.substr(0, path.rfind('\\')));
        const std::string target = "\"" + package.installFolder + "\\" + shortcut.targetRelativePath + "\"";
        if (WriteShortcut(path, target) != kErrorNone) return false;
    }
    return true;
}

void RemoveShortcuts(const PackageDescription& package)
{
    for (const PackageShortcut& shortcut : package.shortcuts) DeleteFile(ShortcutPath(shortcut));
}

InstallReport Report(InstallOutcome outcome, std::string message)
{
    return InstallReport{outcome, std::move(message)};
}

// The new installation out again, the previous one (if any) back.
void RollBack(const PackageDescription& package, const InstallPaths& paths, bool hadPrevious)
{
    RemoveShortcuts(package);
    RemoveTree(paths.folder);
    if (hadPrevious && RenameFolder(paths.previous, paths.folder)) {
        WriteRegistryText(package.registryKey, "RootDir", package.installFolder);
        return;
    }
    DeleteRegistryValues(package.registryKey, {u"RootDir"});
}

// The checked description and its setup library; false with the refusal.
bool OpenPackage(const std::string& descriptionHostPath, PackageDescription& package, SetupLibrary& setup,
                 InstallReport& refusal)
{
    std::string problem;
    if (!LoadPackageDescription(descriptionHostPath, package, problem)) {
        refusal = Report(InstallOutcome::Refused, "package refused: " + problem);
        return false;
    }
    if (!LoadSetup(package, setup, problem)) {
        refusal = Report(InstallOutcome::Refused, problem);
        return false;
    }
    return true;
}

} // namespace

void SetInstallStepHook(InstallStepHook hook, void* context)
{
    g_stepHook = hook;
    g_stepContext = context;
}

void RecoverInterruptedInstall(const PackageDescription& package)
{
    InstallPaths paths;
    if (!PathsOf(package, paths)) return;
    if (Exists(paths.staging)) RemoveTree(paths.staging);                  // never became the installation
    if (!Exists(paths.previous)) return;
    if (Exists(paths.folder)) RemoveTree(paths.previous);                  // the new one is complete
    else RenameFolder(paths.previous, paths.folder);                       // stopped between the renames
}

InstallReport InstallPackage(const std::string& descriptionHostPath, WindowHandle parentWindow)
{
    PackageDescription package;
    SetupLibrary setup;
    InstallReport refusal;
    if (!OpenPackage(descriptionHostPath, package, setup, refusal)) return refusal;

    CreateDeviceFolders(package.installFolder.substr(0, package.installFolder.rfind('\\')));
    RecoverInterruptedInstall(package);
    InstallPaths paths;
    if (!PathsOf(package, paths)) return Report(InstallOutcome::Failed, "the install folder cannot be made");
    const bool hadPrevious = Exists(paths.folder);
    const std::u16string folderText = Cp1252ToUtf16(package.installFolder);
    const auto parent = static_cast<uint32_t>(parentWindow);
    if (setup.installInit(parent, 1, hadPrevious ? 1 : 0, folderText.c_str()) != kSetupContinue)
        return Report(InstallOutcome::Cancelled, "the setup library cancelled the installation");

    std::string problem;
    if (!CopyFiles(package, paths.staging, problem)) {
        RemoveTree(paths.staging);
        return Report(InstallOutcome::Failed, problem);
    }
    if ((hadPrevious && !RenameFolder(paths.folder, paths.previous)) || !RenameFolder(paths.staging, paths.folder)) {
        RecoverInterruptedInstall(package);
        return Report(InstallOutcome::Failed, "cannot put the new installation in place");
    }
    if (WriteRegistryText(package.registryKey, "RootDir", package.installFolder) != kErrorNone ||
        !WriteShortcuts(package)) {
        RollBack(package, paths, hadPrevious);
        return Report(InstallOutcome::Failed, "cannot write the registry or the shortcuts");
    }
    if (setup.installExit(parent, folderText.c_str(), 0, 0, 0, 0, 0) != kSetupDone) {
        RollBack(package, paths, hadPrevious);
        return Report(InstallOutcome::SetupFailed, "the setup library failed; the package was removed again");
    }
    if (hadPrevious) RemoveTree(paths.previous);
    return Report(InstallOutcome::Installed, package.name + " installed in " + Cp1252ToUtf8(package.installFolder));
}

InstallReport UninstallPackage(const std::string& descriptionHostPath, WindowHandle parentWindow)
{
    PackageDescription package;
    SetupLibrary setup;
    InstallReport refusal;
    if (!OpenPackage(descriptionHostPath, package, setup, refusal)) return refusal;
    const std::u16string folderText = Cp1252ToUtf16(package.installFolder);
    const auto parent = static_cast<uint32_t>(parentWindow);
    if (setup.uninstallInit(parent, folderText.c_str()) != kSetupContinue)
        return Report(InstallOutcome::Cancelled, "the setup library cancelled the removal");
    RecoverInterruptedInstall(package);
    InstallPaths paths;
    if (PathsOf(package, paths)) RemoveTree(paths.folder);
    RemoveShortcuts(package);
    DeleteRegistryValues(package.registryKey, {u"RootDir", u"Version"});
    setup.uninstallExit(parent);
    return Report(InstallOutcome::Uninstalled, package.name + " removed");
}

} // namespace platform
