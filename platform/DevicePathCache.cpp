#include "platform/DevicePathCache.h"

#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"

#include <array>
#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

// Everything that changes which host entry a device name stands for. The
// kernel adds unmounting and the watch's end on its own.
constexpr uint32_t kNameEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// Beyond this many kept paths everything is forgotten (and the watches with
// it), so neither the memory nor the host's watches grow without bound.
constexpr std::size_t kMaxEntries = 4096;

bool IsRegularFile(const std::string& hostPath)
{
    struct stat info {};
    return lstat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsHostFolderNow(const std::string& hostPath)
{
    struct stat info {};
    return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Cp1252ToUpper of every byte, looked up rather than computed per letter of
// every lookup.
const std::array<char, 256>& FoldedBytes()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> folded{};
        for (std::size_t byte = 0; byte < folded.size(); ++byte)
            folded[byte] = static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(byte)));
        return folded;
    }();
    return table;
}

// The cache's key of a part: its letters folded, after a separator.
void AppendKeyPart(std::string& key, const std::string& part)
{
    const std::array<char, 256>& folded = FoldedBytes();
    key += '\\';
    for (const char c : part) key += folded[static_cast<unsigned char>(c)];
}

// The coarse clock is served from memory the kernel shares with the process
// (the vDSO): no call into the kernel, a few nanoseconds.
int64_t CoarseMonotonicMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

DevicePathCache::DevicePathCache() : m_clock(CoarseMonotonicMilliseconds), m_lastCheck(m_clock()) {}

DevicePathCache::~DevicePathCache()
{
    if (m_inotify >= 0) close(m_inotify);
}

void DevicePathCache::BuildKeys(const std::vector<std::string>& parts)
{
    m_key.clear();
    m_keyEnds.clear();
    for (const std::string& part : parts) {
        AppendKeyPart(m_key, part);
        m_keyEnds.push_back(m_key.size());
    }
}

// The key of the path's first `partCount` parts ("" for the root).
std::string_view DevicePathCache::KeyOfFirst(std::size_t partCount) const
{
    return std::string_view(m_key).substr(0, partCount == 0 ? 0 : m_keyEnds[partCount - 1]);
}

SystemError DevicePathCache::Resolve(uint64_t rootGeneration, const std::vector<std::string>& parts,
                                     std::string& hostPath, bool& knownFile)
{
    knownFile = false;
    std::lock_guard<std::mutex> guard(m_lock);
    // Every new root comes with a new generation (SetDeviceRoot), and the
    // root read after the generation is at least as new: the root is read
    // only when the generation moved.
    if (rootGeneration != m_rootGeneration) {
        Forget();
        m_root = DeviceRoot();
        m_rootGeneration = rootGeneration;
    }
    ForgetOnOutsideChange();

    BuildKeys(parts);
    // The longest prefix kept.
    std::size_t known = 0;
    std::string current = m_root;
    bool currentWatched = m_rootWatched;
    for (std::size_t i = parts.size(); i > 0; --i) {
        const auto found = m_entries.find(KeyOfFirst(i));
        if (found == m_entries.end()) continue;
        known = i;
        current = found->second.hostPath;
        currentWatched = found->second.watched;
        knownFile = i == parts.size() && found->second.regularFile;
        break;
    }

    // The rest part by part; kept only while every folder looked into is watched.
    bool keep = true;
    for (std::size_t i = known; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (!currentWatched) {
            const FolderWatch watch = Watch(current);
            if (watch == FolderWatch::NotAFolder) return kErrorPathNotFound;
            if (watch == FolderWatch::Unwatched) keep = false;
            else if (keep) MarkWatched(KeyOfFirst(i));
        }
        std::string next;
        if (!FindHostEntry(current, parts[i], next)) {
            if (!last) return kErrorPathNotFound;
            hostPath = current + "/" + Cp1252ToUtf8(parts[i]);
            return kErrorFileNotFound;
        }
        if (keep && m_inotify >= 0) {
            if (m_entries.size() >= kMaxEntries) {
                Forget();
                keep = false;
            } else {
                m_entries.emplace(KeyOfFirst(i + 1), Entry{next, false, last && IsRegularFile(next)});
            }
        }
        current = std::move(next);
        currentWatched = false;
    }
    hostPath = std::move(current);
    return kErrorNone;
}

// Any event at all (a name came, went or moved in a watched folder, a
// watched folder went, the event queue overflowed) or a failed read: what
// was kept may no longer hold. Read only when the interval has passed or a
// change is known (see the header): the events wait in the kernel meanwhile.
void DevicePathCache::ForgetOnOutsideChange()
{
    if (m_inotify < 0) return;
    const int64_t now = m_clock();
    if (now - m_lastCheck < kOutsideChangeCheckMs && !m_outsideChange.load(std::memory_order_relaxed)) return;
    m_lastCheck = now;
    m_outsideChange.store(false, std::memory_order_relaxed);
    alignas(inotify_event) std::array<char, 4096> events{};
    const ssize_t got = read(m_inotify, events.data(), events.size());
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    Forget();
}

void DevicePathCache::ForgetEverything()
{
    std::lock_guard<std::mutex> guard(m_lock);
    Forget();
}

void DevicePathCache::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Forget();
    m_clock = clock != nullptr ? clock : CoarseMonotonicMilliseconds;
    m_lastCheck = m_clock();
}

void DevicePathCache::Forget()
{
    m_entries.clear();
    m_rootWatched = false;
    if (m_inotify >= 0) close(m_inotify);        // drops every watch with it
    m_inotify = -1;
}

// Watches a folder before it is read. The watch also tells whether the
// path is a folder (symbolic links followed, as the walk does).
DevicePathCache::FolderWatch DevicePathCache::Watch(const std::string& hostFolder)
{
    if (m_inotify < 0) m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
        if (inotify_add_watch(m_inotify, hostFolder.c_str(), kNameEvents | IN_ONLYDIR) >= 0)
            return FolderWatch::Watched;
        if (errno == ENOTDIR || errno == ENOENT) return FolderWatch::NotAFolder;
    }
    // Out of watches, or no inotify: the walk goes on without keeping.
    return IsHostFolderNow(hostFolder) ? FolderWatch::Unwatched : FolderWatch::NotAFolder;
}

void DevicePathCache::MarkWatched(std::string_view key)
{
    if (key.empty()) {
        m_rootWatched = true;
        return;
    }
    const auto found = m_entries.find(key);
    if (found != m_entries.end()) found->second.watched = true;
}

} // namespace platform
