// HandheldInstaller.cpp: installing and removing a package on the device
// root, with the package's setup library loaded through dlopen.
#include "platform/installer/HandheldInstaller.h"

#include "platform/installer/DeviceInstallLock.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/ReadHostFile.h"
#include "platform/Registry.h"
#include "platform/SetupLibraryInterface.h"
#include "platform/ShellFolders.h"

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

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

// How the parts of a path below a host folder are named.
enum class LetterCase {
    AsGiven,            // our own folders (staging, previous): as the package names them
    AsOnTheDevice,      // the install folder: a part the device already holds in another
                        // letter case is that entry (its file system does not tell "GUI"
                        // from "gui"); the rest as given
};

// The host path below `hostFolder` of a relative device path ('\' parts,
// Windows-1252).
std::filesystem::path HostBelow(const std::string& hostFolder, const std::string& relativeDevicePath,
                                LetterCase letterCase = LetterCase::AsGiven)
{
    std::string path = hostFolder;
    bool onTheDevice = letterCase == LetterCase::AsOnTheDevice;
    std::size_t start = 0;
    while (start <= relativeDevicePath.size()) {
        const std::size_t end = relativeDevicePath.find('\\', start);
        const std::string part =
            relativeDevicePath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string existing;
        onTheDevice = onTheDevice && FindHostEntry(path, part, existing);
        path = onTheDevice ? existing : path + "/" + Cp1252ToUtf8(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return path;
}

// A package file's place in the install folder.
std::filesystem::path PlaceOf(const std::filesystem::path& folder, const PackageFile& file)
{
    return HostBelow(folder.string(), file.relativeDevicePath, LetterCase::AsOnTheDevice);
}

// Every missing folder of a device path, from the root down; the error of
// the first one that cannot be made.
SystemError CreateDeviceFolders(const std::string& devicePath)
{
    std::vector<std::string> parts;
    if (const SystemError error = SplitDevicePath(devicePath, parts); error != kErrorNone) return error;
    std::string path;
    for (const std::string& part : parts) {
        path += "\\" + part;
        const SystemError error = CreateFolder(path);
        if (error != kErrorNone && error != kErrorAlreadyExists) return error;
    }
    return kErrorNone;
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

// Moves a file, making the folders of its new place; the error of the
// move (its text names the cause: "No space left on device"...).
std::error_code Move(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::create_directories(to.parent_path(), error);
    if (!error) std::filesystem::rename(from, to, error);
    ForgetResolvedDevicePaths();
    if (error) LogErrno("rename", from.string(), error.value());
    return error;
}

// The host's text for a platform error that a file or registry write on
// the device gives (the errno it came from, for the usual causes).
std::string SystemErrorText(SystemError error)
{
    struct Cause {
        SystemError error;
        int errnoValue;
    };
    static constexpr Cause kCauses[] = {
        {kErrorDiskFull, ENOSPC},       {kErrorWriteProtect, EROFS},   {kErrorAccessDenied, EACCES},
        {kErrorFileNotFound, ENOENT},   {kErrorPathNotFound, ENOENT},  {kErrorFileTooLarge, EFBIG},
        {kErrorTooManyOpenFiles, EMFILE}, {kErrorNotEnoughMemory, ENOMEM}, {kErrorWriteFault, EIO},
        {kErrorReadFault, EIO},
    };
    for (const Cause& cause : kCauses)
        if (cause.error == error) return std::generic_category().message(cause.errnoValue);
    return "system error " + std::to_string(error);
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

// A host path relative to one of our folders as a relative device path.
std::string DevicePathOf(const std::filesystem::path& relative)
{
    std::string path;
    for (const std::filesystem::path& part : relative) {
        if (!path.empty()) path += '\\';
        path += Utf8ToCp1252(part.string());
    }
    return path;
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
        for (std::filesystem::path at = PlaceOf(folder, file).parent_path();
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

// One package file into the staging folder; empty, or why it failed.
std::string CopyFile(const PackageFile& file, const std::filesystem::path& target)
{
    std::error_code made;
    std::filesystem::create_directories(target.parent_path(), made);
    if (made) return made.message();
    std::string bytes;
    if (const SystemError read = ReadHostFile(file.sourceHostPath, kMaxPackageFileBytes, bytes); read != kErrorNone)
        return "the package's file " + file.sourceHostPath + " cannot be read: " + SystemErrorText(read);
    if (const SystemError written = ReplaceHostFile(target.string(), bytes); written != kErrorNone)
        return SystemErrorText(written);
    return std::string();
}

bool CopyFiles(const PackageDescription& package, const std::filesystem::path& staging, std::string& problem)
{
    for (const PackageFile& file : package.files) {
        const std::filesystem::path target = HostBelow(staging.string(), file.relativeDevicePath);
        if (const std::string why = CopyFile(file, target); !why.empty()) {
            problem = "cannot copy " + Cp1252ToUtf8(file.relativeDevicePath) + " to the device: " + why;
            return false;
        }
        // Programs keep their execute bits.
        std::error_code error;
        std::filesystem::permissions(target, std::filesystem::status(file.sourceHostPath).permissions(), error);
        if (g_stepHook != nullptr) g_stepHook(g_stepContext, file.relativeDevicePath);
    }
    return true;
}

// Each package file: the old one (if any) into the previous folder, the
// new one from the staging folder into its place. The staging folder goes
// last: its absence says that every new file is in place.
bool PutNewFilesInPlace(const PackageDescription& package, const InstallPaths& paths, std::string& problem)
{
    std::error_code error;
    std::filesystem::create_directories(paths.previous, error);
    if (error) {
        problem = "cannot make " + paths.previous.filename().string() + " on the device: " + error.message();
        return false;
    }
    for (const PackageFile& file : package.files) {
        const std::filesystem::path target = PlaceOf(paths.folder, file);
        if (Exists(target)) error = Move(target, HostBelow(paths.previous.string(), file.relativeDevicePath));
        if (!error) error = Move(HostBelow(paths.staging.string(), file.relativeDevicePath), target);
        if (error) {
            problem = "cannot put " + Cp1252ToUtf8(file.relativeDevicePath) + " in place on the device: " + error.message();
            return false;
        }
    }
    RemoveTree(paths.staging);
    if (const SystemError synced = SyncHostFolder(paths.folder.parent_path().string()); synced != kErrorNone) {
        problem = "cannot write the new files through on the device: " + SystemErrorText(synced);
        return false;
    }
    return true;
}

// The package's new files out, the old ones back; a file still waiting in
// the staging folder was never put in place, so its old one stays as it is.
void TakeBackNewFiles(const PackageDescription& package, const InstallPaths& paths)
{
    for (const PackageFile& file : package.files) {
        if (Exists(HostBelow(paths.staging.string(), file.relativeDevicePath))) continue;
        const std::filesystem::path target = PlaceOf(paths.folder, file);
        const std::filesystem::path saved = HostBelow(paths.previous.string(), file.relativeDevicePath);
        if (Exists(saved)) {
            Move(saved, target);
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

bool WriteShortcuts(const PackageDescription& package, std::string& problem)
{
    for (const PackageShortcut& shortcut : package.shortcuts) {
        const std::string path = ShortcutPath(shortcut);
        CreateDeviceFolders(path.substr(0, path.rfind('\\')));
        const std::string target = "\"" + package.installFolder + "\\" + shortcut.targetRelativePath + "\"";
        if (const SystemError error = WriteShortcut(path, target); error != kErrorNone) {
            problem = "cannot write the shortcut " + Cp1252ToUtf8(path) + " on the device: " + SystemErrorText(error);
            return false;
        }
    }
    return true;
}

bool WriteRootDirAndShortcuts(const PackageDescription& package, std::string& problem)
{
    const SystemError error = WriteRegistryText(package.registryKey, "RootDir", Cp1252ToUtf8(package.installFolder));
    if (error != kErrorNone) {
        problem = "cannot write \"RootDir\" on the device: " + SystemErrorText(error);
        return false;
    }
    return WriteShortcuts(package, problem);
}

// The shortcut, and the start menu's sub-folders it leaves empty.
void RemoveShortcut(std::string path)
{
    const std::string menu = SpecialFolderDevicePath(kFolderStartMenu);
    DeleteFile(path);
    for (path.resize(path.rfind('\\')); path.size() > menu.size(); path.resize(path.rfind('\\'))) {
        if (RemoveFolder(path) != kErrorNone) break;          // not empty
    }
}

void RemoveShortcuts(const PackageDescription& package)
{
    for (const PackageShortcut& shortcut : package.shortcuts) RemoveShortcut(ShortcutPath(shortcut));
}

// A registry value as it stands: its type and bytes.
struct RegistryValueCopy {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
};

std::optional<RegistryValueCopy> ReadRegistryValue(const std::string& key, std::u16string_view name)
{
    RegistryKey handle = 0;
    if (RegistryOpenKey(kRegistryMachineRoot, Cp1252ToUtf16(key), kKeyRead, handle) != kErrorNone) return std::nullopt;
    RegistryValueCopy value;
    uint32_t size = 0;
    bool found = RegistryQueryValue(handle, name, &value.type, nullptr, size) == kErrorNone;
    value.bytes.resize(size);
    found = found && RegistryQueryValue(handle, name, &value.type, value.bytes.data(), size) == kErrorNone;
    value.bytes.resize(size);
    RegistryCloseKey(handle);
    return found ? std::optional<RegistryValueCopy>(std::move(value)) : std::nullopt;
}

void WriteRegistryValue(const std::string& key, std::u16string_view name, const RegistryValueCopy& value)
{
    RegistryKey handle = 0;
    if (RegistryCreateKey(kRegistryMachineRoot, Cp1252ToUtf16(key), handle) != kErrorNone) return;
    RegistrySetValue(handle, name, value.type, value.bytes.data(), static_cast<uint32_t>(value.bytes.size()));
    RegistryCloseKey(handle);
}

// What an installation changes besides the package's files, as it was
// before: a failed installation leaves the device as it found it.
struct DeviceBefore {
    std::optional<RegistryValueCopy> rootDir;
    std::vector<std::optional<std::string>> shortcuts;      // each package shortcut's file, when one was there
};

DeviceBefore ReadDeviceBefore(const PackageDescription& package)
{
    constexpr std::size_t kMaxShortcutBytes = 64 * 1024;
    DeviceBefore before;
    before.rootDir = ReadRegistryValue(package.registryKey, u"RootDir");
    for (const PackageShortcut& shortcut : package.shortcuts) {
        std::string host;
        std::string bytes;
        const bool there = ResolveDevicePath(ShortcutPath(shortcut), host) == kErrorNone &&
                           std::filesystem::is_regular_file(std::filesystem::symlink_status(host)) &&
                           ReadHostFile(host, kMaxShortcutBytes, bytes) == kErrorNone;
        before.shortcuts.push_back(there ? std::optional<std::string>(std::move(bytes)) : std::nullopt);
    }
    return before;
}

InstallReport Report(InstallOutcome outcome, std::string message)
{
    return InstallReport{outcome, std::move(message)};
}

// The new installation out again, the device as it was before: the previous
// files, "RootDir" and shortcuts (if any) back, the new ones gone.
void RollBack(const PackageDescription& package, const InstallPaths& paths, const DeviceBefore& before)
{
    for (std::size_t i = 0; i < package.shortcuts.size(); ++i) {
        const std::string path = ShortcutPath(package.shortcuts[i]);
        if (before.shortcuts[i]) ReplaceDeviceFile(path, *before.shortcuts[i]);
        else RemoveShortcut(path);
    }
    TakeBackNewFiles(package, paths);
    if (before.rootDir) WriteRegistryValue(package.registryKey, u"RootDir", *before.rootDir);
    else DeleteRegistryValues(package.registryKey, {u"RootDir"});
}

// A box's text on one line: each line break (CR LF, LF or CR) a blank.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (crlf) ++i;
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

// What the setup library tells the user while one of its functions runs.
// On the device it shows message boxes; here the device's headless
// presenter writes each box to standard error (platform/MessageBox.h), so
// standard error goes into a memory file for the call and on to where it
// went before afterwards, and the boxes' texts say why the library failed.
// (A call that crashes the installer takes what it wrote along.)
class SetupLibraryMessages {
public:
    SetupLibraryMessages()
    {
        m_file = memfd_create("setup-library-messages", MFD_CLOEXEC);
        if (m_file >= 0) m_saved = fcntl(kStandardError, F_DUPFD_CLOEXEC, 3);
        if (m_saved < 0 || dup2(m_file, kStandardError) < 0) End();
    }
    ~SetupLibraryMessages() { End(); }
    SetupLibraryMessages(const SetupLibraryMessages&) = delete;
    SetupLibraryMessages& operator=(const SetupLibraryMessages&) = delete;

    // Ends the capture; the boxes' texts (lines joined by blanks), joined
    // by "; ".
    std::string Texts()
    {
        End();
        std::string texts;
        for (const MessageBoxRecord& box : ParseMessageBoxRecords(m_written)) {
            if (!texts.empty()) texts += "; ";
            texts += OneLine(box.text);
        }
        return texts;
    }

private:
    static constexpr int kStandardError = 2;

    void End()
    {
        if (m_saved >= 0) {
            dup2(m_saved, kStandardError);
            close(m_saved);
            m_saved = -1;
        }
        if (m_file < 0) return;
        char buffer[4096];
        for (ssize_t read = pread(m_file, buffer, sizeof buffer, 0); read > 0;
             read = pread(m_file, buffer, sizeof buffer, static_cast<off_t>(m_written.size())))
            m_written.append(buffer, static_cast<std::size_t>(read));
        for (std::size_t done = 0; done < m_written.size();) {
            const ssize_t written = write(kStandardError, m_written.data() + done, m_written.size() - done);
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        close(m_file);
        m_file = -1;
    }

    int m_file = -1;
    int m_saved = -1;
    std::string m_written;
};

// Runs one of the setup library's functions; `said`: ": " and what it told
// the user, or nothing when it said nothing.
template <typename Call>
int32_t CallSetupLibrary(const Call& call, std::string& said)
{
    SetupLibraryMessages messages;
    const int32_t result = call();
    const std::string texts = messages.Texts();
    said = texts.empty() ? texts : ": " + texts;
    return result;
}

// The device's installation lock for one installation or removal; false
// with the report when it is not to be had. Nothing is recorded then: the
// registry belongs to the installation that holds the lock.
bool LockDevice(DeviceInstallLock& lock, InstallReport& refusal)
{
    std::string problem;
    switch (lock.Take(problem)) {
    case DeviceInstallLock::Result::Taken:
        return true;
    case DeviceInstallLock::Result::Busy:
        refusal = Report(InstallOutcome::DeviceBusy,
                         "the PDA is busy with another installation; nothing was changed: install again once it has "
                         "finished.");
        return false;
    case DeviceInstallLock::Result::Failed:
        break;
    }
    refusal = Report(InstallOutcome::Refused, "the PDA cannot be locked for the installation: " + problem + ".");
    return false;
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

// Whether one of the package's files is in the install folder.
bool HasPackageFiles(const PackageDescription& package, const InstallPaths& paths)
{
    if (paths.folder.empty()) return false;
    for (const PackageFile& file : package.files)
        if (Exists(PlaceOf(paths.folder, file))) return true;
    return false;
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
    return HasPackageFiles(package, paths);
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
    const SystemError made = CreateDeviceFolders(package.installFolder.substr(0, package.installFolder.rfind('\\')));
    RecoverInterruptedInstall(package);
    InstallPaths paths;
    if (!PathsOf(package, paths)) {
        std::string why = "the install folder cannot be made";
        if (made != kErrorNone) why += ": " + SystemErrorText(made);
        return Report(InstallOutcome::Failed, why);
    }
    std::string problem;
    if (!RoomForPackage(package, paths, problem)) return Report(InstallOutcome::Failed, problem);
    const bool hadPrevious = HasPackageFiles(package, paths);
    const DeviceBefore before = ReadDeviceBefore(package);
    const std::u16string folderText = Cp1252ToUtf16(package.installFolder);
    const auto parent = static_cast<uint32_t>(parentWindow);
    std::string said;
    if (CallSetupLibrary([&] { return setup.installInit(parent, 1, hadPrevious ? 1 : 0, folderText.c_str()); }, said) !=
        kSetupContinue)
        return Report(InstallOutcome::Cancelled, "the setup library cancelled the installation" + said + ".");

    if (!CopyFiles(package, paths.staging, problem)) {
        RemoveTree(paths.staging);
        return Report(InstallOutcome::Failed, problem);
    }
    if (!PutNewFilesInPlace(package, paths, problem)) {
        TakeBackNewFiles(package, paths);
        return Report(InstallOutcome::Failed, problem);
    }
    if (!WriteRootDirAndShortcuts(package, problem)) {
        RollBack(package, paths, before);
        return Report(InstallOutcome::Failed, problem);
    }
    if (CallSetupLibrary([&] { return setup.installExit(parent, folderText.c_str(), 0, 0, 0, 0, 0); }, said) !=
        kSetupDone) {
        RollBack(package, paths, before);
        return Report(InstallOutcome::SetupFailed,
                      "the setup library failed" + said +
                          (hadPrevious ? "; the earlier installation was put back." : "; the package was removed again."));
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
            const std::filesystem::path target =
                HostBelow(paths.folder.string(), DevicePathOf(relative), LetterCase::AsOnTheDevice);
            if (swapUnderWay || !Exists(target)) Move(paths.previous / relative, target);
        }
        RemoveTree(paths.previous);
    }
    if (Exists(paths.staging)) RemoveTree(paths.staging);                  // never became the installation
}

InstallReport InstallPackage(const std::string& descriptionHostPath, WindowHandle parentWindow)
{
    DeviceInstallLock lock;
    if (InstallReport refusal; !LockDevice(lock, refusal)) return refusal;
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
    DeviceInstallLock lock;
    InstallReport refusal;
    if (!LockDevice(lock, refusal)) return refusal;
    PackageDescription package;
    SetupLibrary setup;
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
        return Report(InstallOutcome::Cancelled, "the setup library cancelled the removal.");
    if (!paths.folder.empty()) {
        for (const PackageFile& file : package.files) {
            std::error_code ignored;
            std::filesystem::remove(PlaceOf(paths.folder, file), ignored);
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
