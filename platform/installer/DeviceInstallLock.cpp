#include "platform/installer/DeviceInstallLock.h"

#include "platform/DeviceRoot.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

constexpr char kFolderSuffix[] = ".installer";
constexpr char kLockName[] = "/lock";

// The descriptor TakeForThisProcess made the process's own, -1 when none:
// later Takes adopt it as they adopt one handed down.
int g_processLock = -1;

std::string Why(const std::string& path, int errnoValue)
{
    return path + ": " + std::generic_category().message(errnoValue);
}

bool SameFile(int descriptor, const std::string& path)
{
    struct stat opened {};
    struct stat named {};
    return fstat(descriptor, &opened) == 0 && lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

std::string DeviceInstallerFolder(std::string& problem)
{
    const std::string folder = DeviceRoot() + kFolderSuffix;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = Why(folder, errno);
        return std::string();
    }
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        problem = Why(folder, ENOTDIR);
        return std::string();
    }
    return folder;
}

DeviceInstallLock::~DeviceInstallLock()
{
    Release();
}

bool DeviceInstallLock::AdoptHanded(const std::string& lockPath)
{
    const int handed = g_processLock >= 0 ? g_processLock : HandedDescriptor();
    if (handed < 0 || !SameFile(handed, lockPath)) return false;
    // The handed descriptor stays open until this process ends, so the lock
    // stays held from one package to the next; the programs this one starts
    // get it only when handed it. This holder's share is a copy.
    fcntl(handed, F_SETFD, FD_CLOEXEC);
    m_descriptor = fcntl(handed, F_DUPFD_CLOEXEC, 0);
    return m_descriptor >= 0;
}

DeviceInstallLock::Result DeviceInstallLock::Take(std::string& problem)
{
    if (Held()) return Result::Taken;
    const std::string folder = DeviceInstallerFolder(problem);
    if (folder.empty()) return Result::Failed;
    const std::string lockPath = folder + kLockName;
    if (!AdoptHanded(lockPath)) {
        m_descriptor = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_descriptor < 0) {
            problem = Why(lockPath, errno);
            return Result::Failed;
        }
    }
    // A handed descriptor holds the lock already: this takes nothing new.
    int locked;
    do {
        locked = flock(m_descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return Result::Taken;
    const int why = errno;
    Release();
    if (why == EWOULDBLOCK) return Result::Busy;
    problem = Why(lockPath, why);
    return Result::Failed;
}

DeviceInstallLock::Result DeviceInstallLock::TakeForThisProcess(std::string& problem)
{
    const Result result = Take(problem);
    if (result == Result::Taken) g_processLock = m_descriptor;
    return result;
}

void DeviceInstallLock::Release()
{
    if (m_descriptor >= 0 && m_descriptor == g_processLock) g_processLock = -1;
    if (m_descriptor >= 0) close(m_descriptor);
    m_descriptor = -1;
}

} // namespace platform
