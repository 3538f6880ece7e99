// MXJ2Fuzz.cpp: the chart reader's fuzz target (fuzz/MXJ2FuzzTarget.h), with
// a mutator that frames the header, border and name blocks of a layout-4
// chart again after each mutation: each block ends in a checksum of its
// bytes, which would otherwise stop almost every mutant at the block reader.
// Run: tools/fuzz.sh MXJ2 SECONDS (charts run faster with -max_len=65536,
// which fuzz/MXJ2.options gives).
#include "fuzz/MXJ2FuzzTarget.h"

#include "QvLibC/Base/QvChecksums.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2Directory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// libFuzzer's own mutation; the ctest smoke driver gives one of its own.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// The checksum after each block the directory of a layout-4 file locates
// inside the data, recomputed over the block's (scrambled) bytes. Blocks
// that lie outside the data are left as they are.
void ReframeMXJ2Blocks(uint8_t* data, size_t size)
{
    constexpr size_t kDirectoryEnd = kMXJ2DirectoryOffset + kMXJ2DirectorySize;
    if (size < kDirectoryEnd || std::memcmp(data, kMXJ2Tag, kMXJ2TagSize) != 0) return;
    uint32_t version = 0;
    for (int i = 3; i >= 0; --i) version = version << 8 | data[kMXJ2TagSize + i];
    if (version != kMXJ2VersionWordLayout4) return;
    MXJ2Directory directory;
    std::memcpy(directory.bytes, data + kMXJ2DirectoryOffset, kMXJ2DirectorySize);
    for (const int32_t field : {MXJ2Directory::kHeaderBlock, MXJ2Directory::kBorderBlock, MXJ2Directory::kNameBlock}) {
        const MXJ2BlockRef block = directory.Block(field);
        const uint64_t length = block.length & 0xFFFFFFFFu;
        if (length < 4 || block.offset > size || length > size - block.offset) continue;
        const uint32_t payload = static_cast<uint32_t>(length - 4);
        const uint32_t checksum = XorChecksum32(data + block.offset, payload);
        for (int i = 0; i < 4; ++i) data[block.offset + payload + i] = static_cast<uint8_t>(checksum >> (8 * i));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpMXJ2FuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzMXJ2Input(data, size);
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    ReframeMXJ2Blocks(data, size);
    return size;
}
