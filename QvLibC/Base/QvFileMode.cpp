/*
 * Decodes a stream's numeric open mode through two small tables into the access, sharing and
 * disposition that FileCreate takes, and opens the file with them.
 */
#include "QvLibC/Base/QvFileMode.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFiles.h"

namespace {

constexpr uint32_t kRead = platform::kFileAccessRead;
constexpr uint32_t kWrite = platform::kFileAccessWrite;

// Indexed by bits 0-1; 3 is undefined.
constexpr uint32_t kAccess[] = {kRead, kWrite, kRead | kWrite};

// Indexed by bits 4-7; values past the table share nothing.
constexpr uint32_t kSharing[] = {0, 0, platform::kFileShareRead, platform::kFileShareWrite,
                                 platform::kFileShareRead | platform::kFileShareWrite};

} // namespace

bool TranslateFileMode(int32_t mode, FileOpenMode& open)
{
    // Must be tested before the bits are split: 0xFFFF has 3 in bits 0-1, which the access check
    // below would refuse.
    if (mode == kFileModeCreate) {
        open = {kRead | kWrite, 0, platform::FileDisposition::CreateAlways};
        return true;
    }
    const auto access = static_cast<uint32_t>(mode) & 0x3;
    // For example 0x20 gives access 0 (read) and sharing 2 (others may read); 0x12 gives access 2
    // (both) and sharing 1 (none).
    const auto sharing = (static_cast<uint32_t>(mode) >> 4) & 0xF;
    if (access >= std::size(kAccess)) return false;
    open = {kAccess[access], sharing < std::size(kSharing) ? kSharing[sharing] : 0,
            platform::FileDisposition::OpenExisting};
    return true;
}

platform::FileHandle OpenFileInMode(const CStr& name, int32_t mode, FileOpenMode& open, int32_t& error)
{
    if (!TranslateFileMode(mode, open)) {
        error = ErrFileCreate;
        return platform::kInvalidFileHandle;
    }
    return FileCreate(name, open.access, open.sharing, open.disposition, platform::kFileAttributeNormal, error);
}
