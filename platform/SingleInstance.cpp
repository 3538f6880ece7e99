// SingleInstance.cpp: named mutexes as flock'ed lock files and the
// foreground request as a datagram to the owner's socket.
#include "platform/SingleInstance.h"

#include "platform/DeviceRoot.h"
#include "platform/Log.h"
#include "platform/Utf16.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Names longer than this (in bytes of the escaped file name) are refused; a
// socket path must also fit sockaddr_un.
constexpr std::size_t kMaxEncodedName = 160;
// The device reads at most 511 characters of a window text.
constexpr std::size_t kMaxWindowText = 511;

// '%' and '/' are left out on purpose. The first marks an escape, so two different names cannot
// share an encoding; the second would split the file name into folders.
bool IsPlainNameByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '{' ||
           c == '}' || c == '-' || c == '.' || c == '_';
}

// The name goes through UTF-8 and then each byte outside the plain set becomes %XX: "A b/c" gives
// A%20b%2Fc, and U+00E9 gives %C3%A9. Case is kept, so names that differ only in case are
// different mutexes.
std::string EncodeName(std::u16string_view name)
{
    std::string utf8;
    for (char32_t codePoint : DecodeUtf16(name)) AppendUtf8(utf8, codePoint);
    std::string encoded;
    for (unsigned char c : utf8) {
        if (IsPlainNameByte(c)) {
            encoded += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    return encoded;
}

// FNV-1a, 64 bits: a stable key of the device root's path.
uint64_t HashText(std::string_view text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A folder we made or that is ours: a real folder (no link), owned by us,
// not writable by others. False (logged) otherwise.
bool EnsurePrivateFolder(const std::string& path)
{
    // A folder that already exists is accepted here and has to pass the checks below.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        LogErrno("mkdir", path, errno);
        return false;
    }
    struct stat status {};
    // lstat looks at the path itself, so a symbolic link shows up as a link and fails the folder
    // test.
    if (lstat(path.c_str(), &status) != 0) {
        LogErrno("lstat", path, errno);
        return false;
    }
    // The mask 0022 is the write bit of group and others: mode 0755 passes, 0775 is refused.
    if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid() || (status.st_mode & 0022) != 0) {
        Log(LogLevel::Error, "named mutexes: refusing runtime folder \"" + path + "\" (not our own private folder)");
        return false;
    }
    return true;
}

// The folder of this device's lock files, made on demand; empty on failure.
std::string DeviceLockFolder(SystemError& error)
{
    error = kErrorNone;
    std::string base;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is ignored, since it would name a different folder for each working
    // directory. The fallback includes the user id, so users do not share one base folder.
    if (runtime != nullptr && runtime[0] == '/') {
        base = std::string(runtime) + "/vaerlo4r";
    } else {
        base = "/tmp/vaerlo4r-" + std::to_string(geteuid());
    }
    // 16 hex digits and the terminating zero. The key keeps equal mutex names under different
    // device roots apart, while programs on the same root meet in the same folder.
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(HashText(DeviceRoot())));
    const std::string folder = base + "/" + key;
    // mkdir makes one level at a time, so the base has to be there before the folder inside it.
    if (!EnsurePrivateFolder(base) || !EnsurePrivateFolder(folder)) {
        error = kErrorAccessDenied;
        return {};
    }
    return folder;
}

// The creator of a mutex and the sender of a foreground request both derive the path here from the
// name alone, which is how they find each other. `error` says why the result is empty.
std::string LockPathFor(std::u16string_view name, SystemError& error)
{
    const std::string encoded = EncodeName(name);
    // An empty name is reported with the same code as one that is too long. The length counts
    // escaped bytes, so a character that needs escaping uses up at least three.
    if (encoded.empty() || encoded.size() > kMaxEncodedName) {
        error = kErrorFileNameTooLong;
        return {};
    }
    const std::string folder = DeviceLockFolder(error);
    if (folder.empty()) return {};
    return folder + "/" + encoded + ".lock";
}

std::string SocketPathFor(const std::string& lockPath)
{
    // 5 is the length of ".lock", so X.lock becomes X.front in the same folder. The argument must
    // come from LockPathFor.
    return lockPath.substr(0, lockPath.size() - 5) + ".front";
}

bool FillSocketAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A path that exactly fills sun_path is refused too, so the cleared structure always keeps a
    // terminating zero after the path.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// The handler and its context are read and replaced together under the lock, so a request cannot
// see one without the other.
struct HandlerSlot {
    std::mutex lock;
    ForegroundRequestHandler handler = nullptr;
    void* context = nullptr;
};

HandlerSlot& Handler()
{
    static HandlerSlot slot;
    return slot;
}

// Runs on the listener's thread and holds the slot's lock during the handler. Once
// SetForegroundRequestHandler returns, the previous handler is therefore no longer running. The
// handler must not call that function, which would wait for the same lock, nor release the mutex
// whose listener is calling it, which would make the thread join itself.
void DeliverForegroundRequest(std::string_view windowText)
{
    HandlerSlot& slot = Handler();
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.handler != nullptr) {
        slot.handler(slot.context, windowText);
        return;
    }
    Log(LogLevel::Debug, "foreground request for window \"" + std::string(windowText) +
                             "\" (no display backend to raise it)");
}

// The owner's listener: a datagram socket and the thread that reads it until
// its stop event is signalled.
class ForegroundListener {
public:
    // Call only while holding the mutex, because the path is unlinked before it is bound. Null
    // means that foreground requests will not arrive; the mutex itself is unaffected.
    static std::unique_ptr<ForegroundListener> Start(const std::string& socketPath)
    {
        sockaddr_un address {};
        if (!FillSocketAddress(socketPath, address)) {
            Log(LogLevel::Warning, "foreground requests: socket path too long: " + socketPath);
            return nullptr;
        }
        const int socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (socketFd < 0) {
            LogErrno("socket", socketPath, errno);
            return nullptr;
        }
        // We own the mutex, so a socket file left here belongs to an owner
        // that has ended.
        unlink(socketPath.c_str());
        if (bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            LogErrno("bind", socketPath, errno);
            close(socketFd);
            return nullptr;
        }
        // poll can watch an eventfd beside the socket, so the destructor can wake a thread that
        // otherwise waits without a time limit.
        const int stopFd = eventfd(0, EFD_CLOEXEC);
        if (stopFd < 0) {
            LogErrno("eventfd", socketPath, errno);
            close(socketFd);
            unlink(socketPath.c_str());
            return nullptr;
        }
        return std::unique_ptr<ForegroundListener>(new ForegroundListener(socketPath, socketFd, stopFd));
    }

    ~ForegroundListener()
    {
        const uint64_t one = 1;
        if (write(m_stopFd, &one, sizeof one) != static_cast<ssize_t>(sizeof one))
            LogErrno("write", "foreground listener stop event", errno);
        // The thread must have ended before the descriptors are closed. Otherwise it could go on
        // polling a number that the system has since given to another file.
        m_thread.join();
        unlink(m_socketPath.c_str());
        close(m_socketFd);
        close(m_stopFd);
    }

    ForegroundListener(const ForegroundListener&) = delete;
    ForegroundListener& operator=(const ForegroundListener&) = delete;

private:
    ForegroundListener(std::string socketPath, int socketFd, int stopFd)
        : m_socketPath(std::move(socketPath)), m_socketFd(socketFd), m_stopFd(stopFd),
          m_thread([this] { Run(); })
    {
    }

    void Run()
    {
        // One byte more than the longest text delivered; recv drops the rest of a longer datagram.
        char buffer[kMaxWindowText + 1];
        for (;;) {
            pollfd fds[2] = {{m_socketFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                LogErrno("poll", m_socketPath, errno);
                return;
            }
            // The stop event is looked at before the socket, so requests still queued at shutdown
            // are dropped.
            if ((fds[1].revents & POLLIN) != 0) return;
            if ((fds[0].revents & POLLIN) == 0) continue;
            // MSG_DONTWAIT keeps the thread from blocking in recv, where the stop event could not
            // reach it, should the datagram be gone after all.
            const ssize_t received = recv(m_socketFd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (received < 0) continue;
            // A longer text than the device reads is cut as the device cuts it.
            const std::size_t length = std::min(static_cast<std::size_t>(received), kMaxWindowText);
            // The view points into the local buffer and has no terminating zero. It is valid only
            // during the call, so a handler that needs the text later has to copy it.
            DeliverForegroundRequest(std::string_view(buffer, length));
        }
    }

    std::string m_socketPath;
    int m_socketFd = -1;
    int m_stopFd = -1;
    // Keep this member last: the thread it starts reads the members above.
    std::thread m_thread;
};

} // namespace

// flock belongs to the open file, not to the process, and each handle opens the file itself. Two
// handles on one name therefore exclude each other even within one program.
struct NamedMutex {
    std::string lockPath;
    int fd = -1;
    bool owned = false;
    std::unique_ptr<ForegroundListener> listener;
};

namespace {

// Call only after TryLock has succeeded. A null listener is accepted: the mutex is then owned but
// takes no foreground requests.
void TakeOwnership(NamedMutex& mutex)
{
    mutex.owned = true;
    mutex.listener = ForegroundListener::Start(SocketPathFor(mutex.lockPath));
}

bool TryLock(NamedMutex& mutex, bool wait)
{
    for (;;) {
        if (flock(mutex.fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
        if (errno == EINTR) continue;
        // EWOULDBLOCK only means that someone else holds the lock, so it is not logged.
        // WaitForNamedMutex reads it from errno afterwards.
        if (errno != EWOULDBLOCK) LogErrno("flock", mutex.lockPath, errno);
        return false;
    }
}

} // namespace

NamedMutex* CreateNamedMutex(std::u16string_view name, bool initialOwner, SystemError& error)
{
    const std::string lockPath = LockPathFor(name, error);
    if (lockPath.empty()) return nullptr;
    // Creating with O_EXCL tells a new file from an existing one in a single step, with no gap
    // between a check and the creation. O_NOFOLLOW refuses a symbolic link at this path.
    int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_CREAT | O_EXCL, 0600);
    bool existed = false;
    if (fd < 0 && errno == EEXIST) {
        existed = true;
        fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        error = FailWithErrno("open", lockPath);
        return nullptr;
    }
    auto mutex = std::make_unique<NamedMutex>();
    mutex->lockPath = lockPath;
    mutex->fd = fd;
    // A lock held elsewhere is not an error here. The caller still gets a handle, not owned, and
    // can wait on it with WaitForNamedMutex.
    if (initialOwner && TryLock(*mutex, false)) TakeOwnership(*mutex);
    // The file outlives its owners, so "existed" says only that some program
    // made this name before; the device says the same for a mutex somebody
    // still holds open. Either way the handle is good.
    error = existed ? kErrorAlreadyExists : kErrorNone;
    // The caller owns the handle and gives it back through CloseNamedMutex.
    return mutex.release();
}

MutexWait WaitForNamedMutex(NamedMutex* mutex, int32_t timeoutMs)
{
    if (mutex == nullptr || mutex->fd < 0) return MutexWait::Failed;
    // Ownership is not counted: waiting again on an owned handle succeeds at once, and a single
    // release gives the mutex up.
    if (mutex->owned) return MutexWait::Acquired;
    if (TryLock(*mutex, timeoutMs != 0)) {
        TakeOwnership(*mutex);
        return MutexWait::Acquired;
    }
    return errno == EWOULDBLOCK ? MutexWait::TimedOut : MutexWait::Failed;
}

bool ReleaseNamedMutex(NamedMutex* mutex)
{
    if (mutex == nullptr || !mutex->owned) return false;
    // The listener must be gone before the lock is. The next owner binds a socket at the same
    // path, and a late unlink from our listener would remove that one.
    mutex->listener.reset();                  // no requests once we no longer own it
    mutex->owned = false;
    if (flock(mutex->fd, LOCK_UN) != 0) LogErrno("flock", mutex->lockPath, errno);
    return true;
}

void CloseNamedMutex(NamedMutex* mutex)
{
    if (mutex == nullptr) return;
    // For a handle that is not owned this returns false and changes nothing.
    ReleaseNamedMutex(mutex);
    close(mutex->fd);
    delete mutex;
}

// Not a pure query: it makes the runtime folders when they are missing. The result is empty on
// failure, and the reason is dropped.
std::string NamedMutexHostPath(std::u16string_view name)
{
    SystemError ignored = kErrorNone;
    return LockPathFor(name, ignored);
}

bool RequestForegroundWindow(std::u16string_view mutexName, std::string_view windowText)
{
    SystemError error = kErrorNone;
    const std::string lockPath = LockPathFor(mutexName, error);
    if (lockPath.empty()) return false;
    sockaddr_un address {};
    if (!FillSocketAddress(SocketPathFor(lockPath), address)) return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        LogErrno("socket", lockPath, errno);
        return false;
    }
    const std::size_t length = std::min(windowText.size(), kMaxWindowText);
    // With MSG_DONTWAIT a full queue at the owner makes the request fail instead of holding up the
    // sender.
    const ssize_t sent = sendto(fd, windowText.data(), length, MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent < 0) LogErrno("sendto", address.sun_path, errno);       // no owner listening: Debug for ENOENT
    close(fd);
    // True means that the datagram was handed to the owner's socket, not that a window has come to
    // the front.
    return sent == static_cast<ssize_t>(length);
}

// A null handler switches delivery off, and later requests are only logged.
void SetForegroundRequestHandler(ForegroundRequestHandler handler, void* context)
{
    HandlerSlot& slot = Handler();
    std::lock_guard<std::mutex> guard(slot.lock);
    slot.handler = handler;
    slot.context = context;
}

} // namespace platform
