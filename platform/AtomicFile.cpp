/*
 * Fills a hidden temporary file and renames it over the wanted name, and clears up after writers
 * that died in between. ReplaceDeviceFile resolves its path and hands over to ReplaceHostFile,
 * which takes one AtomicReplacement through Begin, two WriteAll calls and Commit; on an early
 * return the object's destructor drops the temporary file. The two functions for stale files first
 * list a folder's candidates, then remove them or put them in place. Code that changes names in a
 * folder also calls ForgetResolvedDevicePaths. The stage hook sits in two process-wide atomics and
 * is called between the steps.
 */
#include "platform/AtomicFile.h"

#include "platform/DeviceRoot.h"
#include "platform/Log.h"
#include "platform/ReadHostFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Used when there is no old file to copy the mode from.
constexpr mode_t kNewFileMode = 0644;

std::atomic<ReplaceStageHook> g_stageHook{nullptr};
std::atomic<void*> g_stageContext{nullptr};

void ReachStage(ReplaceStage stage, const std::string& hostPath)
{
    // Loads the hook before its context, the reverse of the order in which SetReplaceStageHook
    // stores them, so a newly set hook never runs with the context that was there before it.
    if (ReplaceStageHook hook = g_stageHook.load()) hook(g_stageContext.load(), stage, hostPath);
}

std::string FolderOf(const std::string& hostPath)
{
    // "a" gives ".", "/a" gives "/" (the plain substr would be empty) and "/x/a" gives "/x".
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string NameOf(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// A write may take fewer bytes than offered, so the rest is offered again: of 10 bytes with 4
// taken, the next call gets 6. An interrupted call is repeated, and empty input succeeds without a
// write.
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
    // A second Begin on the same object gives up the first one's temporary file instead of leaking
    // it.
    Abort();
    // "/x/a.dat" gives "/x/.a.dat.XXXXXX"; mkostemp overwrites the six X in place. It must be the
    // target's own folder, since a rename cannot cross file systems.
    std::string temp = FolderOf(hostPath) + "/." + NameOf(hostPath) + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return FailWithErrno("create temporary file for", hostPath);
    ForgetResolvedDevicePaths();                 // a new name in the folder
    struct stat old {};
    const mode_t mode = stat(hostPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : kNewFileMode;
    // mkostemp creates the file with mode 0600, so the wanted mode is set explicitly; fchmod
    // ignores the umask. A failure is only logged and the replacement goes on.
    if (fchmod(fd, mode) != 0) LogErrno("set permissions of", temp, errno);
    // The members are set only once the file exists, so after a failed Begin, Commit returns
    // kErrorInvalidHandle and Abort has nothing to do.
    m_fd = fd;
    m_target = hostPath;
    m_temp = std::move(temp);
    return kErrorNone;
}

SystemError AtomicReplacement::Commit()
{
    if (m_fd < 0) return kErrorInvalidHandle;
    SystemError error = kErrorNone;
    // The first error is kept and stops the later steps, except the close, which runs in either
    // case.
    if (fsync(m_fd) != 0) error = FailWithErrno("sync", m_temp);
    if (error == kErrorNone) ReachStage(ReplaceStage::TempSynced, m_target);
    if (close(m_fd) != 0 && error == kErrorNone) error = FailWithErrno("close", m_temp);
    // Reset even if close failed: a second close from Abort could hit a descriptor that another
    // thread has been given the same number for.
    m_fd = -1;
    if (error == kErrorNone && rename(m_temp.c_str(), m_target.c_str()) != 0)
        error = FailWithErrno("rename over", m_target);
    if (error != kErrorNone) {
        unlink(m_temp.c_str());
        m_temp.clear();
        ForgetResolvedDevicePaths();
        return error;
    }
    // The temporary name no longer exists; with m_temp empty, the Abort in the destructor unlinks
    // nothing.
    m_temp.clear();
    ForgetResolvedDevicePaths();                 // the target is another file now
    ReachStage(ReplaceStage::Renamed, m_target);
    // The target already holds the new contents here; an error from this sync still becomes the
    // result.
    return SyncHostFolder(FolderOf(m_target));
}

void AtomicReplacement::Abort()
{
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    // m_temp is empty before Begin and after Commit, which makes repeated calls harmless.
    if (m_temp.empty()) return;
    unlink(m_temp.c_str());
    m_temp.clear();
    ForgetResolvedDevicePaths();
}

SystemError SyncHostFolder(const std::string& hostFolder)
{
    // fsync needs a descriptor, and a folder can only be opened for reading.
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
    // Split only so that the TempHalfWritten stage has a place: 5 bytes go out as 2 and 3. Empty
    // contents write nothing and the target becomes an empty file.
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
    // Plain ASCII ranges, so the result does not depend on the locale as isalnum would.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    // Also keeps the subtraction below from wrapping. An empty suffix passes and matches every
    // text.
    if (suffix.size() > text.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(tail[i]) != lower(suffix[i])) return false;
    }
    return true;
}

// ".<name>.XXXXXX" with <name> ending in `suffix`.
constexpr std::size_t kTempLetters = 6;

// The name a temporary file of the form ".NAME.XXXXXX" is to replace.
std::string_view ReplaceTempTarget(std::string_view name)
{
    // Drops the leading dot, the second dot and the six letters: ".a.dat.x1Y2z3" has 13
    // characters, so 13 - 6 - 2 = 5 remain from index 1, "a.dat". The name must have passed
    // IsReplaceTemp's length test, or the count would wrap.
    return name.substr(1, name.size() - kTempLetters - 2);
}

bool IsReplaceTemp(std::string_view name, std::string_view suffix)
{
    // The shortest match is ".a.XXXXXX", 9 characters: two dots, six letters and a name of one.
    if (name.size() < kTempLetters + 3 || name.front() != '.') return false;
    const std::string_view letters = name.substr(name.size() - kTempLetters);
    for (const char c : letters)
        if (!IsTempLetter(c)) return false;
    if (name[name.size() - kTempLetters - 1] != '.') return false;
    const std::string_view target = ReplaceTempTarget(name);
    return !target.empty() && EndsWithNoCase(target, suffix);
}

// A stale temporary file and the name it was to replace (host paths).
struct StaleTemp {
    std::string temp;
    std::string target;
};

// The stale temporary files of a host folder for names ending in `suffix`.
std::vector<StaleTemp> FindStaleTemps(const std::string& hostFolder, std::string_view suffix)
{
    // Collected in full before the callers unlink or rename, so the folder does not change under
    // readdir.
    std::vector<StaleTemp> found;
    DIR* folder = opendir(hostFolder.c_str());
    if (folder == nullptr) return found;
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!IsReplaceTemp(name, suffix)) continue;
        const std::string path = hostFolder + "/" + entry->d_name;
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a matching name is left alone.
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        found.push_back({path, hostFolder + "/" + std::string(ReplaceTempTarget(name))});
    }
    closedir(folder);
    return found;
}

// Regular files of a host folder, not hidden, named with `suffix`, that hold nothing.
std::vector<std::string> FindEmptyFiles(const std::string& hostFolder, std::string_view suffix)
{
    std::vector<std::string> found;
    DIR* folder = opendir(hostFolder.c_str());
    if (folder == nullptr) return found;
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        // Skipping hidden names keeps the temporary files themselves out of this list.
        if (name.empty() || name.front() == '.' || !EndsWithNoCase(name, suffix)) continue;
        const std::string path = hostFolder + "/" + entry->d_name;
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) found.push_back(path);
    }
    closedir(folder);
    return found;
}

bool RemoveStaleTemp(const StaleTemp& stale)
{
    if (unlink(stale.temp.c_str()) != 0) return false;
    Log(LogLevel::Warning, "removed the temporary file of an interrupted write: " + stale.temp);
    return true;
}

// Whether the name a stale temporary file was to replace is missing or empty.
bool TargetMissingOrEmpty(const StaleTemp& stale)
{
    struct stat info {};
    // Errors other than ENOENT count as "present", so a name whose state is unknown is not
    // overwritten.
    if (lstat(stale.target.c_str(), &info) != 0) return errno == ENOENT;
    return S_ISREG(info.st_mode) && info.st_size == 0;
}

bool HoldsWholeFile(const StaleTemp& stale, WholeFileCheck whole)
{
    // 64 << 20 is 67,108,864 bytes; longer contents are refused without asking `whole`.
    constexpr std::size_t kLargestChecked = 64u << 20;
    std::string contents;
    if (ReadHostFile(stale.temp, kLargestChecked, contents) != kErrorNone || contents.size() > kLargestChecked)
        return false;
    return whole(contents);
}

// Synced (the killed writer may not have), then renamed over its target.
bool PutStaleTempInPlace(const StaleTemp& stale)
{
    const int fd = open(stale.temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    if (!synced || rename(stale.temp.c_str(), stale.target.c_str()) != 0) {
        LogErrno("put in place", stale.temp, errno);
        return false;
    }
    Log(LogLevel::Warning, "put the whole temporary file of an interrupted write in place: " + stale.target);
    return true;
}

} // namespace

int RemoveStaleReplaceTemps(std::string_view deviceFolder, std::string_view targetSuffix)
{
    std::string hostFolder;
    if (ResolveDevicePath(deviceFolder, hostFolder) != kErrorNone) return 0;
    int removed = 0;
    for (const StaleTemp& stale : FindStaleTemps(hostFolder, targetSuffix))
        if (RemoveStaleTemp(stale)) ++removed;
    // One folder sync covers the whole batch, and none is made when nothing went.
    if (removed > 0) {
        ForgetResolvedDevicePaths();
        SyncHostFolder(hostFolder);
    }
    return removed;
}

int RecoverStaleReplaceTemps(std::string_view deviceFolder, std::string_view targetSuffix, WholeFileCheck whole)
{
    std::string hostFolder;
    if (ResolveDevicePath(deviceFolder, hostFolder) != kErrorNone) return 0;
    int placed = 0;
    bool changed = false;
    for (const StaleTemp& stale : FindStaleTemps(hostFolder, targetSuffix)) {
        // Another temporary file for the same name may have been put there already.
        if (TargetMissingOrEmpty(stale) && HoldsWholeFile(stale, whole) && PutStaleTempInPlace(stale)) {
            ++placed;
            changed = true;
            continue;
        }
        // The call stands left of || on purpose: with `changed` first, a true value would skip the
        // removal of every later file.
        changed = RemoveStaleTemp(stale) || changed;
    }
    // Runs after the loop above, so an empty name that just received its recovered contents is no
    // longer empty and stays.
    for (const std::string& empty : FindEmptyFiles(hostFolder, targetSuffix)) {
        if (unlink(empty.c_str()) != 0) continue;
        Log(LogLevel::Warning, "removed the empty file of an interrupted write: " + empty);
        changed = true;
    }
    if (changed) {
        ForgetResolvedDevicePaths();
        SyncHostFolder(hostFolder);
    }
    return placed;
}

SystemError ReplaceDeviceFile(std::string_view devicePath, std::string_view contents)
{
    std::string hostPath;
    const SystemError error = ResolveDevicePath(devicePath, hostPath);
    // A missing file is the normal case of a first write; hostPath is then used as the name to
    // create.
    if (error != kErrorNone && error != kErrorFileNotFound) return error;
    return ReplaceHostFile(hostPath, contents);
}

void SetReplaceStageHook(ReplaceStageHook hook, void* context)
{
    // Must stay ahead of the hook's store; ReachStage relies on it.
    g_stageContext.store(context);
    g_stageHook.store(hook);
}

} // namespace platform
