/*
 * Reads a 64-bit little-endian ELF file's program headers to find where its image and code are
 * meant to be loaded. The path overload opens the file through OpenModuleFile, passes the handle
 * to the other overload and closes it. That one checks the file header, then walks the program
 * header table once, gathering the lowest load address and the executable segments. The addresses
 * come from the file, so they are not those of a loaded copy.
 */
#include "QvLibC/Base/QvModuleHeaderInfo.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvVersionResource.h"
#include "platform/DeviceRoot.h"

#include <algorithm>

namespace {

// ELF64 file header (System V ABI, "ELF-64 Object File Format" 1.5):
//   0  e_ident[16]   0x7F 'E' 'L' 'F', class (2 = 64-bit), data (1 = little-endian), ...
//  32  e_phoff       8 bytes: file offset of the program headers
//  54  e_phentsize   2 bytes: size of one program header
//  56  e_phnum       2 bytes: number of program headers (0xFFFF: the real
//                    number lies elsewhere; refused)
constexpr uint32_t kFileHeaderBytes = 64;
constexpr uint8_t kMagic[4] = {0x7F, 'E', 'L', 'F'};
constexpr uint8_t kClass64 = 2;
constexpr uint8_t kLittleEndian = 1;
constexpr uint32_t kClassOffset = 4;
constexpr uint32_t kDataOffset = 5;
constexpr uint32_t kProgramHeaderOffset = 32;
constexpr uint32_t kProgramHeaderSizeOffset = 54;
constexpr uint32_t kProgramHeaderCountOffset = 56;
constexpr uint16_t kExtendedCount = 0xFFFF;

// One program header (the first 56 bytes; a larger entry size is skipped over):
//   0  p_type (4)   1 = PT_LOAD      4  p_flags (4)   bit 0 = PF_X
//  16  p_vaddr (8)                  40  p_memsz (8)
constexpr uint32_t kSegmentBytes = 56;
constexpr uint32_t kLoadSegment = 1;
constexpr uint32_t kExecutable = 1;
constexpr uint32_t kTypeOffset = 0;
constexpr uint32_t kFlagsOffset = 4;
constexpr uint32_t kAddressOffset = 16;
constexpr uint32_t kMemorySizeOffset = 40;

// Starts with the last byte, the most significant: 0x34 0x12 gives 0x12, then 0x1234. Going byte
// by byte makes the result independent of the host's byte order and of alignment.
uint64_t Little(const uint8_t* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

bool ReadAt(platform::FileHandle file, uint64_t offset, uint8_t* buffer, uint32_t count)
{
    int64_t position = 0;
    // The seek takes a signed offset, so a larger value would turn negative in the cast.
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    if (platform::FileSeek(file, static_cast<int64_t>(offset), platform::SeekOrigin::Begin, position) !=
        platform::kErrorNone)
        return false;
    uint32_t done = 0;
    // A short read counts as failure, so callers never decode bytes the file did not supply.
    return platform::FileRead(file, buffer, count, done) == platform::kErrorNone && done == count;
}

} // namespace

// Moves the file position and leaves the handle open for the caller to close.
bool ReadModuleHeaderInfo(platform::FileHandle file, uint64_t& imageBase, uint64_t& codeBase, uint64_t& codeSize)
{
    // The outputs stay 0 on every failure, because results are gathered in locals and stored only
    // at the end.
    imageBase = codeBase = codeSize = 0;
    uint8_t header[kFileHeaderBytes];
    if (!ReadAt(file, 0, header, kFileHeaderBytes)) return false;
    if (!std::equal(std::begin(kMagic), std::end(kMagic), header) || header[kClassOffset] != kClass64 ||
        header[kDataOffset] != kLittleEndian)
        return false;
    const uint64_t table = Little(header + kProgramHeaderOffset, 8);
    const auto entrySize = static_cast<uint32_t>(Little(header + kProgramHeaderSizeOffset, 2));
    const auto count = static_cast<uint32_t>(Little(header + kProgramHeaderCountOffset, 2));
    // Entries shorter than 56 bytes would make the reads below run into the next entry.
    if (entrySize < kSegmentBytes || count == kExtendedCount) return false;

    bool anyLoad = false;
    bool anyCode = false;
    uint64_t lowest = 0, firstCode = 0, codeBytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t segment[kSegmentBytes];
        // count and entrySize are 16-bit: the offset cannot wrap before the read fails.
        if (!ReadAt(file, table + static_cast<uint64_t>(i) * entrySize, segment, kSegmentBytes)) return false;
        if (Little(segment + kTypeOffset, 4) != kLoadSegment) continue;
        const uint64_t address = Little(segment + kAddressOffset, 8);
        // The flag is needed because 0 is a valid load address and cannot stand for "none yet".
        if (!anyLoad || address < lowest) lowest = address;
        anyLoad = true;
        // Flags of 5, readable and executable, pass this test; flags of 6, readable and writable,
        // do not.
        if ((Little(segment + kFlagsOffset, 4) & kExecutable) == 0) continue;
        if (!anyCode || address < firstCode) firstCode = address;
        anyCode = true;
        // Sizes are added without the gaps between segments. Code at 0x1000 with 0x500 bytes and
        // at 0x3000 with 0x200 bytes gives base 0x1000 and size 0x700, though the code ends at
        // 0x3200.
        codeBytes += Little(segment + kMemorySizeOffset, 8);
    }
    if (!anyLoad) return false;
    imageBase = lowest;
    // Without an executable segment the code base equals the image base and the code size is 0.
    codeBase = anyCode ? firstCode : lowest;
    codeSize = codeBytes;
    return true;
}

bool ReadModuleHeaderInfo(const CStr& path, uint64_t& imageBase, uint64_t& codeBase, uint64_t& codeSize)
{
    imageBase = codeBase = codeSize = 0;
    int32_t error = ErrNone;
    const platform::FileHandle file = OpenModuleFile(path, platform::kFileShareRead, error);
    // The error code ends here; the caller learns only that the read failed.
    if (file == INVALID_FILE_HANDLE) return false;
    const bool read = ReadModuleHeaderInfo(file, imageBase, codeBase, codeSize);
    platform::FileClose(file);
    return read;
}

// Opens an existing file for reading. The running program's own module is recognised by its name
// and opened through a separate platform call; any other path goes through FileCreate. The caller
// closes the handle.
platform::FileHandle OpenModuleFile(const CStr& path, uint32_t sharing, int32_t& error)
{
    error = ErrNone;
    if (!platform::DeviceNamesEqual(path.View(), ProgramModuleFileName().View()))
        return FileCreate(path, platform::kFileAccessRead, sharing, platform::FileDisposition::OpenExisting,
                          platform::kFileAttributeNormal, error);
    platform::FileHandle file = INVALID_FILE_HANDLE;
    const platform::SystemError result = platform::FileOpenProgramModule(sharing, file);
    // This platform call returns a system code, which is translated so that both branches report
    // through error.
    if (result != platform::kErrorNone) error = ErrorCodeFromWin32(result, ErrFileCreate, FileErrorKind::Read);
    return file;
}
