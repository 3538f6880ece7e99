// DevicePathCache.h: host paths of device paths resolved before, kept while
// nothing on the way has changed. Internal to platform/ (DeviceRoot.cpp).
//
// Resolving a device path walks the host folders part by part (a stat of
// each folder, an lstat or a listing for each part); the tile worker reads
// the same chart file thousands of times. The cache keeps the host path of
// every prefix it resolved, keyed by the prefix with its letters folded.
//
// What was kept is forgotten, all of it, on any change of names:
// - The program's own changes (every platform function that creates,
//   replaces, renames or deletes a file or folder below the root calls
//   ForgetResolvedDevicePaths, DeviceRoot.h, right after the change): the
//   program sees its own changes at once, in every thread.
// - Changes from outside (a storage card pulled or put in, files copied in
//   by the desktop, another process): each folder the cache looked into is
//   watched with inotify (entries created, deleted or moved in, the folder
//   itself deleted or moved, its file system unmounted) from before the
//   folder is read, so every change after the reading is reported, and any
//   event at all forgets everything. The descriptor is read at most once
//   every kOutsideChangeCheckMs of the system's coarse monotonic clock
//   (read without a call into the kernel), not at every lookup: a call into
//   the kernel costs more than decoding a tile on a virtual machine. So an
//   outside change may go unnoticed for that long, as if the lookup had
//   come a moment before the change; a path that went away then fails to
//   open, a file replaced by a folder opens but fails to read. The storage
//   card watch, which sees a card come or go at once, makes the next lookup
//   read the descriptor (NoticeOutsideChange), so the window that hears of
//   the card finds the cache up to date.
// No thread and no timer: an idle program costs nothing here.
// Where the host refuses a watch, nothing below that folder is kept and
// those lookups walk the folders every time, as without a cache.
//
// One lock guards it; a walk of the folders happens under it (they are rare
// once the paths in use are known).
#pragma once

#include "platform/SystemErrors.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class DevicePathCache {
public:
    // Milliseconds of a monotonic clock (any epoch); by default the
    // system's coarse one (CLOCK_MONOTONIC_COARSE, no call into the kernel).
    using Clock = int64_t (*)();

    DevicePathCache();
    ~DevicePathCache();
    DevicePathCache(const DevicePathCache&) = delete;
    DevicePathCache& operator=(const DevicePathCache&) = delete;

    // ResolveDevicePath's answers (DeviceRoot.h) for the checked parts of a
    // device path below the device root of `rootGeneration` (read before
    // the call); a new generation takes DeviceRoot() afresh and forgets
    // everything kept for the old one. `knownFile`: the answer is a kept
    // entry that was a regular file (lstat) when it was kept; replacing it
    // with anything else is a change in its watched folder.
    SystemError Resolve(uint64_t rootGeneration, const std::vector<std::string>& parts, std::string& hostPath,
                        bool& knownFile);

    // The program changed names below the root: everything kept goes.
    void ForgetEverything();
    // A change from outside is known to have happened: the next lookup
    // reads the watch's events whatever the clock says. Any thread, no lock.
    void NoticeOutsideChange() { m_outsideChange.store(true, std::memory_order_relaxed); }
    // Test seam: another clock; null: the system's. Forgets everything.
    void SetClock(Clock clock);

private:
    struct Entry {
        std::string hostPath;
        bool watched = false;       // a folder whose entries the watch reports
        bool regularFile = false;   // the entry itself, lstat when it was kept
    };
    enum class FolderWatch { Watched, Unwatched, NotAFolder };
    // Kept paths are looked up by a view of the key being built: no copy.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    void BuildKeys(const std::vector<std::string>& parts);
    std::string_view KeyOfFirst(std::size_t partCount) const;

    void ForgetOnOutsideChange();
    void Forget();
    FolderWatch Watch(const std::string& hostFolder);
    void MarkWatched(std::string_view key);

    std::mutex m_lock;
    std::string m_root;
    uint64_t m_rootGeneration = 0;
    bool m_rootWatched = false;
    int m_inotify = -1;             // opened at the first watch, closed by Forget
    Clock m_clock;
    int64_t m_lastCheck = 0;        // m_clock when the events were last read
    std::atomic<bool> m_outsideChange{false};
    std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>> m_entries;
    // The folded key of the path being resolved and where each part's key
    // ends: kept between lookups so that a lookup allocates nothing for them.
    std::string m_key;
    std::vector<std::size_t> m_keyEnds;
};

} // namespace platform
