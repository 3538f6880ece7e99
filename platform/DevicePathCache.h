// DevicePathCache.h: host paths of device paths resolved before, kept while
// nothing on the way has changed. Internal to platform/ (DeviceRoot.cpp).
//
// Resolving a device path walks the host folders part by part (a stat of
// each folder, an lstat or a listing for each part); the tile worker reads
// the same chart file thousands of times. The cache keeps the host path of
// every prefix it resolved, keyed by the prefix with its letters folded.
// Each folder it looked into is watched with inotify (entries created,
// deleted or moved in, the folder itself deleted or moved, its file system
// unmounted) from before the folder is read, so every change after the
// reading is reported; a lookup first reads the events, and any event at
// all forgets everything. Storage cards coming and going (folders moved or
// deleted at the root), renamed folders, a name that now matches exactly,
// and files the program itself creates, replaces or deletes all show up so.
// Where the host refuses a watch, nothing below that folder is kept and
// those lookups walk the folders every time, as without a cache.
//
// One lock guards it; a walk of the folders happens under it (they are rare
// once the paths in use are known).
#pragma once

#include "platform/SystemErrors.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class DevicePathCache {
public:
    DevicePathCache() = default;
    ~DevicePathCache();
    DevicePathCache(const DevicePathCache&) = delete;
    DevicePathCache& operator=(const DevicePathCache&) = delete;

    // ResolveDevicePath's answers (DeviceRoot.h) for the checked parts of a
    // device path below the host folder `root`; a new root or generation
    // forgets everything kept for the old one. `knownFile`: the answer is a
    // kept entry that was a regular file (lstat) when it was kept; replacing
    // it with anything else is a change in its watched folder.
    SystemError Resolve(const std::string& root, uint64_t rootGeneration, const std::vector<std::string>& parts,
                        std::string& hostPath, bool& knownFile);

private:
    struct Entry {
        std::string hostPath;
        bool watched = false;       // a folder whose entries the watch reports
        bool regularFile = false;   // the entry itself, lstat when it was kept
    };
    enum class FolderWatch { Watched, Unwatched, NotAFolder };

    void ForgetOnChange();
    void Forget();
    FolderWatch Watch(const std::string& hostFolder);
    void MarkWatched(const std::string& key);

    std::mutex m_lock;
    std::string m_root;
    uint64_t m_rootGeneration = 0;
    bool m_rootWatched = false;
    int m_inotify = -1;             // opened at the first watch, closed by Forget
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace platform
