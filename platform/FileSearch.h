// FileSearch.h: the device's find-first / find-next over a folder.
//
// The mask is a device path whose last part may hold '*' (any run of
// characters, also none) and '?' (exactly one character), matched without
// regard to case; "*.*" matches every name, as on the device. "." and ".."
// are never listed. Entries come in byte order of their host names, so every
// run lists a folder the same way. A symbolic link is listed with its
// target's attributes plus kFileAttributeReparsePoint, so that a recursive
// walk can refuse to follow it.
#pragma once

#include "platform/SystemErrors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FindEntry {
    std::string name;               // Windows-1252
    uint32_t attributes = 0;        // Files.h kFileAttribute...
    int64_t size = 0;               // bytes; 0 for folders
    uint64_t writeTime = 0;         // 100-ns intervals since 1601-01-01 UTC
};

class FileSearch {
public:
    // The first entry matching the mask: kErrorFileNotFound when none does,
    // kErrorPathNotFound when the folder is missing.
    SystemError First(std::string_view mask, FindEntry& entry);
    // The next entry; kErrorNoMoreFiles after the last one.
    SystemError Next(FindEntry& entry);

private:
    std::vector<FindEntry> m_entries;
    std::size_t m_next = 0;
};

// The device's wildcard rule: '*' and '?' as above, letters folded.
bool MatchesMask(std::string_view name, std::string_view mask);

} // namespace platform
