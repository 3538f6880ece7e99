#include "platform/AtomicFile.h"

#include "platform/DeviceRoot.h"
#include "platform/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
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
        return error;
    }
    m_temp.clear();
    ReachStage(ReplaceStage::Renamed, m_target);
    return SyncHostFolder(FolderOf(m_target));
}

void AtomicReplacement::Abort()
{
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) unlink(m_temp.c_str());
    m_temp.clear();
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
