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

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

namespace platform {

namespace {

// A program of the package may be large (a build with sanitizers).
constexpr std::size_t kMaxPackageFileBytes = 512u * 1024 * 1024;

InstallStepHook g_stepHook = nullptr;
void* g_stepContext = nullptr;
FreeSpaceQuery g_freeSpace = nullptr;

class SetupLibrary {
public:
    // Loads the library and finds the four functions; false with a message.
    bool Load(const std::string& hostPath, std::string& problem)
    {
        // NODELETE: the library's platform layer keeps process-wide state
        // (the resolved device paths) that lives until the process ends;
        // unmapping it at dlclose would strand that state's memory.
        m_handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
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
    ForgetResolvedDevicePaths();
    if (error) LogErrno("remove_all", path.string(), error.value());
}

bool Rename(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::create_directories(to.parent_path(), error);
    std::filesystem::rename(from, to, error);
    ForgetResolvedDevicePaths();
    if (error) {
        LogErrno("rename", from.string(), error.value());
        return false;
    }
    return true;
}

// The program folder's files that are no package file (the owner's tracks,
// logs and settings) are never touched: only the package's own files are
// set aside, replaced and put back one by one.
struct InstallPaths {
    std::filesystem::path folder;       // the install folder's host path
    std::filesystem::path staging;      // the new files, copied before anything changes
    std::filesystem::path previous;     // the replaced files of the old installation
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

// Every regular file or link below `folder`, relative to it.
std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory(error) || it->is_symlink(error)) files.push_back(it->path().lexically_relative(folder));
    }
    return files;
}

// The empty folders on the way from each package file up to the install
// folder (itself included) are removed, the deepest first; a folder that
// holds anything else stays.
void RemoveEmptyFolders(const PackageDescription& package, const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> folders{folder};
    for (const PackageFile& file : package.files) {
        for (std::filesystem::path at = HostBelow(folder.string(), file.relativeDevicePath).parent_path();
             at != folder && at.string().size() > folder.string().size(); at = at.parent_path())
            folders.insert(at);
    }
    std::vector<std::filesystem::path> deepestFirst(folders.begin(), folders.end());
    std::sort(deepestFirst.begin(), deepestFirst.end(),
              [](const auto& a, const auto& b) { return a.string().size() > b.string().size(); });
    for (const std::filesystem::path& at : deepestFirst) {
        std::error_code ignored;
        if (std::filesystem::is_empty(at, ignored)) std::filesystem::remove(at, ignored);
    }
    ForgetResolvedDevicePaths();
}

// Bytes the new files take (each rounded up to a file-system block) and
// what the registry's rewrite needs beside them.
uint64_t BytesNeeded(const PackageDescription& package)
{
    constexpr uint64_t kBlock = 4096;
    constexpr uint64_t kRegistryAndShortcuts = 64 * 1024;
    uint64_t needed = kRegistryAndShortcuts;
    for (const PackageFile& file : package.files) {
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(file.sourceHostPath, error);
        if (!error) needed += (size + kBlock - 1) / kBlock * kBlock;
    }
    return needed;
}

uint64_t FreeBytesOnHost(const std::string& hostPath)
{
    std::filesystem::path at(hostPath);
    std::error_code error;
    while (!at.empty() && at != at.root_path() && !std::filesystem::exists(at, error)) at = at.parent_path();
    const std::filesystem::space_info space = std::filesystem::space(at, error);
    return error ? 0 : space.available;
}

std::string Kilobytes(uint64_t bytes)
{
    return std::to_string((bytes + 1023) / 1024) + " KB";
}

// The room for the new files is there before anything changes (the old
// files stay until the new ones are complete); false with what is missing.
bool RoomForPackage(const PackageDescription& package, const InstallPaths& paths, std::string& problem)
{
    const uint64_t needed = BytesNeeded(package);
    const uint64_t free = g_freeSpace != nullptr ? g_freeSpace(paths.folder.string()) : FreeBytesOnHost(paths.folder);
    if (free >= needed) return true;
    problem = "not enough free space on the device: " + package.name + " needs " + Kilobytes(needed) + ", " +
              Kilobytes(free) + " are free; free " + Kilobytes(needed - free) + " more and install again";
    return false;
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
            problem = "cannot copy " + file.sourceHostPath + " to the device";
            return false;
        }
        // Programs keep their execute bits.
        std::filesystem::permissions(target, std::filesystem::status(file.sourceHostPath).permissions(), error);
        if (g_stepHook != nullptr) g_stepHook(g_stepContext, file.relativeDevicePath);
    }
    return true;
}

// Each package file: the old one (if any) into the previous folder, the
// new one from the staging folder into its place. The staging folder goes
// last: its absence says that every new file is in place.
bool PutNewFilesInPlace(const PackageDescription& package, const InstallPaths& paths)
{
    std::error_code error;
    std::filesystem::create_directories(paths.previous, error);
    if (error) return false;
    for (const PackageFile& file : package.files) {
        const std::filesystem::path target = HostBelow(paths.folder.string(), file.relativeDevicePath);
        if (Exists(target) && !Rename(target, HostBelow(paths.previous.string(), file.relativeDevicePath))) return false;
        if (!Rename(HostBelow(paths.staging.string(), file.relativeDevicePath), target)) return false;
    }
    RemoveTree(paths.staging);
    return SyncHostFolder(paths.folder.parent_path().string()) == kErrorNone;
}

// The package's new files out, the old ones back; a file still waiting in
// the staging folder was never put in place, so its old one stays as it is.
void TakeBackNewFiles(const PackageDescription& package, const InstallPaths& paths)
{
    for (const PackageFile& file : package.files) {
        if (Exists(HostBelow(paths.staging.string(), file.relativeDevicePath))) continue;
        const std::filesystem::path target = HostBelow(paths.folder.string(), file.relativeDevicePath);
        const std::filesystem::path saved = HostBelow(paths.previous.string(), file.relativeDevicePath);
        if (Exists(saved)) {
            Rename(saved, target);
        } else {
            std::error_code ignored;
            std::filesystem::remove(target, ignored);
        }
    }
    RemoveTree(paths.staging);
    RemoveTree(paths.previous);
    RemoveEmptyFolders(package, paths.folder);
}

SystemError WriteRegistryText(const std::string& key, std::string_view name, const std::string& text)
{
    RegistryKey handle = 0;
    SystemError error = RegistryCreateKey(kRegistryMachineRoot, Cp1252ToUtf16(key), handle);
    if (error != kErrorNone) return error;
    std::u16string value = Cp1252ToUtf16(Utf8ToCp1252(text));
    value.push_back(u'\0');
    error = RegistrySetValue(handle, Cp1252ToUtf16(name), kRegSz, value.data(),
                             static_cast<uint32_t>(value.size() * sizeof(char16_t)));
    RegistryCloseKey(handle);
    return error;
}

bool KeyIsEmpty(const std::string& key)
{
    RegistryKey handle = 0;
    if (RegistryOpenKey(kRegistryMachineRoot, Cp1252ToUtf16(key), kKeyRead, handle) != kErrorNone) return false;
    RegistryKeyInfo info;
    const bool empty = RegistryQueryKeyInfo(handle, info) == kErrorNone && info.subkeyCount == 0 && info.valueCount == 0;
    RegistryCloseKey(handle);
    return empty;
}

// The values go; then the key and each parent below "SOFTWARE" that this
// leaves empty.
void DeleteRegistryValues(const std::string& key, std::initializer_list<std::u16string_view> names)
{
    RegistryKey handle = 0;
    if (RegistryOpenKey(kRegistryMachineRoot, Cp1252ToUtf16(key), kKeyAllAccess, handle) != kErrorNone) return;
    for (const std::u16string_view name : names) RegistryDeleteValue(handle, name);
    RegistryCloseKey(handle);
    for (std::string path = key; KeyIsEmpty(path);) {
        const std::size_t split = path.rfind('\\');
        if (split == std::string::npos) return;
        RegistryKey parent = 0;
        if (RegistryOpenKey(kRegistryMachineRoot, Cp1252ToUtf16(path.substr(0, split)), kKeyAllAccess, parent) !=
            kErrorNone)
            return;
        RegistryDeleteKey(parent, Cp1252ToUtf16(path.substr(split + 1)));
        RegistryCloseKey(parent);
        path.resize(split);
        if (path.find('\\') == std::string::npos) return;          // "SOFTWARE" itself stays
    }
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

// The shortcuts, and the start menu's sub-folders they leave empty.
void RemoveShortcuts(const PackageDescription& package)
{
    const std::string menu = SpecialFolderDevicePath(kFolderStartMenu);
    for (const PackageShortcut& shortcut : package.shortcuts) {
        std::string path = ShortcutPath(shortcut);
        DeleteFile(path);
        for (path.resize(path.rfind('\\')); path.size() > menu.size(); path.resize(path.rfind('\\'))) {
            if (RemoveFolder(path) != kErrorNone) break;          // not empty
        }
    }
}

InstallReport Report(InstallOutcome outcome, std::string message)
{
    return InstallReport{outcome, std::move(message)};
}

// The new installation out again, the previous one (if any) back.
void RollBack(const PackageDescription& package, const InstallPaths& paths, bool hadPrevious)
{
    RemoveShortcuts(package);
    TakeBackNewFiles(package, paths);
    if (hadPrevious) WriteRegistryText(package.registryKey, "RootDir", Cp1252ToUtf8(package.installFolder));
    else DeleteRegistryValues(package.registryKey, {u"RootDir"});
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

// Whether any of the package is on the device: "RootDir" or one of its files.
bool Installed(const PackageDescription& package, const InstallPaths& paths)
{
    RegistryKey handle = 0;
    if (RegistryOpenKey(kRegistryMachineRoot, Cp1252ToUtf16(package.registryKey), kKeyRead, handle) == kErrorNone) {
        uint32_t size = 0;
        const bool rootDir = RegistryQueryValue(handle, u"RootDir", nullptr, nullptr, size) == kErrorNone;
        RegistryCloseKey(handle);
        if (rootDir) return true;
    }
    if (paths.folder.empty()) return false;
    for (const PackageFile& file : package.files)
        if (Exists(HostBelow(paths.folder.string(), file.relativeDevicePath))) return true;
    return false;
}

// What the removal left in the program folder (the owner's files), by name.
std::string LeftInPlace(const InstallPaths& paths)
{
    std::vector<std::string> names;
    if (paths.folder.empty()) return std::string();
    std::error_code error;
    for (std::filesystem::directory_iterator it(paths.folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

InstallReport InstallOpened(const PackageDescription& package, SetupLibrary& setup, WindowHandle parentWindow)
{
    CreateDeviceFolders(package.installFolder.substr(0, package.installFolder.rfind('\\')));
    RecoverInterruptedInstall(package);
    InstallPaths paths;
    if (!PathsOf(package, paths)) return Report(InstallOutcome::Failed, "the install folder cannot be made");
    std::string problem;
    if (!RoomForPackage(package, paths, problem)) return Report(InstallOutcome::Failed, problem);
    const bool hadPrevious = Exists(paths.folder);
    const std::u16string folderText = Cp1252ToUtf16(package.installFolder);
    const auto parent = static_cast<uint32_t>(parentWindow);
    if (setup.installInit(parent, 1, hadPrevious ? 1 : 0, folderText.c_str()) != kSetupContinue)
        return Report(InstallOutcome::Cancelled, "the setup library cancelled the installation");

    if (!CopyFiles(package, paths.staging, problem)) {
        RemoveTree(paths.staging);
        return Report(InstallOutcome::Failed, problem);
    }
    if (!PutNewFilesInPlace(package, paths)) {
        TakeBackNewFiles(package, paths);
        return Report(InstallOutcome::Failed, "cannot put the new files in place on the device");
    }
    if (WriteRegistryText(package.registryKey, "RootDir", Cp1252ToUtf8(package.installFolder)) != kErrorNone ||
        !WriteShortcuts(package)) {
        RollBack(package, paths, hadPrevious);
        return Report(InstallOutcome::Failed, "cannot write the registry or the shortcuts on the device");
    }
    if (setup.installExit(parent, folderText.c_str(), 0, 0, 0, 0, 0) != kSetupDone) {
        RollBack(package, paths, hadPrevious);
        return Report(InstallOutcome::SetupFailed, "the setup library failed; the package was removed again");
    }
    RemoveTree(paths.previous);
    return Report(InstallOutcome::Installed, package.name + " installed in " + Cp1252ToUtf8(package.installFolder));
}

// The outcome where the desktop's installer reads it: a failure's reason
// under the package's key, cleared by a success.
void RecordOutcome(const PackageDescription& package, const InstallReport& report)
{
    if (report.outcome == InstallOutcome::Installed)
        DeleteRegistryValues(package.registryKey, {kInstallErrorValueName});
    else
        WriteRegistryText(package.registryKey, "InstallError", report.message);
}

} // namespace

void SetInstallStepHook(InstallStepHook hook, void* context)
{
    g_stepHook = hook;
    g_stepContext = context;
}

void SetFreeSpaceQuery(FreeSpaceQuery query)
{
    g_freeSpace = query;
}

void RecoverInterruptedInstall(const PackageDescription& package)
{
    InstallPaths paths;
    if (!PathsOf(package, paths)) return;
    const bool swapUnderWay = Exists(paths.staging) && Exists(paths.previous);
    if (Exists(paths.previous)) {
        // Stopped while the new files went in: every old file goes back. A
        // complete swap keeps the new files; an old one goes back only
        // where its place is empty.
        for (const std::filesystem::path& relative : FilesBelow(paths.previous)) {
            const std::filesystem::path target = paths.folder / relative;
            if (swapUnderWay || !Exists(target)) Rename(paths.previous / relative, target);
        }
        RemoveTree(paths.previous);
    }
    if (Exists(paths.staging)) RemoveTree(paths.staging);                  // never became the installation
}

InstallReport InstallPackage(const std::string& descriptionHostPath, WindowHandle parentWindow)
{
    PackageDescription package;
    std::string problem;
    if (!LoadPackageDescription(descriptionHostPath, package, problem))
        return Report(InstallOutcome::Refused, "package refused: " + problem);
    SetupLibrary setup;
    const InstallReport report = LoadSetup(package, setup, problem)
                                     ? InstallOpened(package, setup, parentWindow)
                                     : Report(InstallOutcome::Refused, problem);
    RecordOutcome(package, report);
    return report;
}

InstallReport UninstallPackage(const std::string& descriptionHostPath, WindowHandle parentWindow)
{
    PackageDescription package;
    SetupLibrary setup;
    InstallReport refusal;
    if (!OpenPackage(descriptionHostPath, package, setup, refusal)) return refusal;
    InstallPaths paths;
    PathsOf(package, paths);                     // no folder (its parent is missing): no file either
    RecoverInterruptedInstall(package);
    if (!Installed(package, paths))
        return Report(InstallOutcome::NotInstalled,
                      package.name + " is not installed in " + Cp1252ToUtf8(package.installFolder) + "; nothing removed");
    const std::u16string folderText = Cp1252ToUtf16(package.installFolder);
    const auto parent = static_cast<uint32_t>(parentWindow);
    if (setup.uninstallInit(parent, folderText.c_str()) != kSetupContinue)
        return Report(InstallOutcome::Cancelled, "the setup library cancelled the removal");
    if (!paths.folder.empty()) {
        for (const PackageFile& file : package.files) {
            std::error_code ignored;
            std::filesystem::remove(HostBelow(paths.folder.string(), file.relativeDevicePath), ignored);
        }
        RemoveEmptyFolders(package, paths.folder);
    }
    RemoveShortcuts(package);
    DeleteRegistryValues(package.registryKey, {u"RootDir", u"Version", kInstallErrorValueName});
    setup.uninstallExit(parent);
    const std::string left = LeftInPlace(paths);
    if (left.empty()) return Report(InstallOutcome::Uninstalled, package.name + " removed");
    return Report(InstallOutcome::Uninstalled, package.name + " removed; left in place in " +
                                                   Cp1252ToUtf8(package.installFolder) + " (not part of the package): " +
                                                   left);
}

} // namespace platform
