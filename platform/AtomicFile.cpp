#include "platform/AtomicFile.h"

#include "platform/DeviceRoot.h"
#include "platform/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr mode_t kNewFileMode = 0644;

std::atomic<ReplaceStageHook> g_stageHook{nullptr};
std::atomic<void*> g_stageContext{nullptr};

void ReachStage(ReplaceStage stage, const std::string& hostPath)
{
    if (ReplaceStageHook hook = g_stageHook.load()) hook(g_stageContext.load(), stage, hostPath);
}

std::string FolderOf(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string NameOf(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

SystemError WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailWithErrno("write", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return kErrorNone;
}

} // namespace

SystemError AtomicReplacement::Begin(const std::string& hostPath)
{
    Abort();
    std::string temp = FolderOf(hostPath) + "/." + NameOf(hostPath) + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return FailWithErrno("create temporary file for", hostPath);
    ForgetResolvedDevicePaths();                 // a new name in the folder
    struct stat old {};
    const mode_t mode = stat(hostPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : kNewFileMode;
    if (fchmod(fd, mode) != 0) LogErrno("set permissions of", temp, errno);
    m_fd = fd;
    m_target = hostPath;
    m_temp = std::move(temp);
    return kErrorNone;
}

SystemError AtomicReplacement::Commit()
{
    if (m_fd < 0) return kErrorInvalidHandle;
    SystemError error = kErrorNone;
    if (fsync(m_fd) != 0) error = FailWithErrno("sync", m_temp);
    if (error == kErrorNone) ReachStage(ReplaceStage::TempSynced, m_target);
    if (close(m_fd) != 0 && error == kErrorNone) error = FailWithErrno("close", m_temp);
    m_fd = -1;
    if (error == kErrorNone && rename(m_temp.c_str(), m_target.c_str()) != 0)
        error = FailWithErrno("rename over", m_target);
    if (error != kErrorNone) {
        unlink(m_temp.c_str());
        m_temp.clear();
        ForgetResolvedDevicePaths();
        return error;
    }
    m_temp.clear();
    ForgetResolvedDevicePaths();                 // the target is another file now
    ReachStage(ReplaceStage::Renamed, m_target);
    return SyncHostFolder(FolderOf(m_target));
}

void AtomicReplacement::Abort()
{
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (m_temp.empty()) return;
    unlink(m_temp.c_str());
    m_temp.clear();
    ForgetResolvedDevicePaths();
}

SystemError SyncHostFolder(const std::string& hostFolder)
{
    const int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FailWithErrno("open folder", hostFolder);
    SystemError error = kErrorNone;
    if (fsync(fd) != 0) error = FailWithErrno("sync folder", hostFolder);
    close(fd);
    return error;
}

SystemError ReplaceHostFile(const std::string& hostPath, std::string_view contents)
{
    AtomicReplacement replacement;
    SystemError error = replacement.Begin(hostPath);
    if (error != kErrorNone) return error;
    const std::size_t half = contents.size() / 2;
    error = WriteAll(replacement.Descriptor(), contents.substr(0, half), hostPath);
    if (error != kErrorNone) return error;
    ReachStage(ReplaceStage::TempHalfWritten, hostPath);
    error = WriteAll(replacement.Descriptor(), contents.substr(half), hostPath);
    if (error != kErrorNone) return error;
    return replacement.Commit();
}

namespace {

bool IsTempLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    if (suffix.size() > text.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(tail[i]) != lower(suffix[i])) return false;
    }
    return true;
}

// ".<name>.XXXXXX" with <name> ending in `suffix`.
bool IsReplaceTemp(std::string_view name, std::string_view suffix)
{
    constexpr std::size_t kLetters = 6;
    if (name.size() < kLetters + 3 || name.front() != '.') return false;
    const std::string_view letters = name.substr(name.size() - kLetters);
    for (const char c : letters)
        if (!IsTempLetter(c)) return false;
    if (name[name.size() - kLetters - 1] != '.') return false;
    const std::string_view target = name.substr(1, name.size() - kLetters - 2);
    return !target.empty() && EndsWithNoCase(target, suffix);
}

} // namespace

int RemoveStaleReplaceTemps(std::string_view deviceFolder, std::string_view targetSuffix)
{
    std::string hostFolder;
    if (ResolveDevicePath(deviceFolder, hostFolder) != kErrorNone) return 0;
    DIR* folder = opendir(hostFolder.c_str());
    if (folder == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(folder)) {
        if (!IsReplaceTemp(entry->d_name, targetSuffix)) continue;
        const std::string path = hostFolder + "/" + entry->d_name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (unlink(path.c_str()) == 0) {
            ++removed;
            Log(LogLevel::Warning, "removed the temporary file of an interrupted write: " + path);
        }
    }
    closedir(folder);
    if (removed > 0) {
        ForgetResolvedDevicePaths();
        SyncHostFolder(hostFolder);
    }
    return removed;
}

SystemError ReplaceDeviceFile(std::string_view devicePath, std::string_view contents)
{
    std::string hostPath;
    const SystemError error = ResolveDevicePath(devicePath, hostPath);
    if (error != kErrorNone && error != kErrorFileNotFound) return error;
    return ReplaceHostFile(hostPath, contents);
}

void SetReplaceStageHook(ReplaceStageHook hook, void* context)
{
    g_stageContext.store(context);
    g_stageHook.store(hook);
}

} // namespace platform
