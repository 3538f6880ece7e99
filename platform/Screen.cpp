/*
 * Answers screen queries from a mutex-guarded copy of the profile's numbers. Each query stats the
 * profile file and compares that stamp with the cached one to decide on a reload. Rotation is a
 * separate atomic flag applied to the result, so turning the screen leaves the cache untouched.
 */
#include "platform/Screen.h"

#include "platform/DeviceProfile.h"
#include "platform/DeviceRoot.h"

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

namespace platform {
namespace {

// What tells one version of the profile file from another: a rewrite
// (atomic replacement) gives a new inode, an edit in place a new time or size.
struct FileStamp {
    std::string path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(std::string path)
{
    FileStamp stamp;
    struct stat info {};
    // A failed stat leaves the zero defaults, so a file that stays missing compares equal and
    // causes no reload.
    if (::stat(path.c_str(), &info) == 0) {
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modifiedNs = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    }
    stamp.path = std::move(path);
    return stamp;
}

struct CachedScreen {
    std::mutex mutex;
    bool valid = false;
    FileStamp stamp;
    ScreenMetrics metrics;
};

CachedScreen& Cache()
{
    static CachedScreen cache;
    return cache;
}

std::atomic<bool> g_rotated{false};

} // namespace

ScreenMetrics GetScreenMetrics()
{
    CachedScreen& cache = Cache();
    // Stamped before the load: if the file changes in between, the older stamp is stored and the
    // next call reloads.
    FileStamp stamp = StampOf(DeviceRoot() + "/" + std::string(kDeviceProfileFileName));
    ScreenMetrics metrics;
    {
        std::lock_guard lock(cache.mutex);
        if (!cache.valid || !(cache.stamp == stamp)) {
            const DeviceProfile profile = LoadDeviceProfile();
            cache.metrics = ScreenMetrics{profile.screenWidth, profile.screenHeight, profile.dotsPerInch};
            cache.stamp = std::move(stamp);
            cache.valid = true;
        }
        metrics = cache.metrics;
    }
    // Swaps the local copy only: 480 x 640 becomes 640 x 480 here, while the cache keeps the
    // profile's orientation.
    if (g_rotated.load()) std::swap(metrics.width, metrics.height);
    return metrics;
}

void SetScreenRotated(bool rotated)
{
    g_rotated.store(rotated);
}

bool IsScreenRotated()
{
    return g_rotated.load();
}

} // namespace platform
