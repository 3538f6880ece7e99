// ReadModuleHeaderInfo on ELF files built here byte by byte: the image base,
// code base and code size of a well-formed file, and zeros for every
// malformed one.
#include "QvLibC/Base/QvModuleHeaderInfo.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void PutLittle(std::string& bytes, std::size_t at, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

struct Segment {
    uint32_t type;          // 1 PT_LOAD, 2 PT_DYNAMIC ...
    uint32_t flags;         // bit 0 PF_X, 1 PF_W, 2 PF_R
    uint64_t address;
    uint64_t memorySize;
};

// An ELF64 little-endian header (64 bytes) with its program headers right
// after it, each `entrySize` bytes (56 in every real file).
std::string ElfFile(const std::vector<Segment>& segments, uint16_t entrySize = 56)
{
    std::string bytes(64 + segments.size() * entrySize, '\0');
    bytes.replace(0, 4, "\x7F" "ELF");      // e_ident: magic
    bytes[4] = 2;                           // EI_CLASS: 64-bit
    bytes[5] = 1;                           // EI_DATA: little-endian
    bytes[6] = 1;                           // EI_VERSION
    PutLittle(bytes, 16, 3, 2);             // e_type: ET_DYN (position-independent)
    PutLittle(bytes, 18, 62, 2);            // e_machine: x86-64
    PutLittle(bytes, 32, 64, 8);            // e_phoff: right after this header
    PutLittle(bytes, 52, 64, 2);            // e_ehsize
    PutLittle(bytes, 54, entrySize, 2);     // e_phentsize
    PutLittle(bytes, 56, segments.size(), 2);   // e_phnum
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::size_t at = 64 + i * entrySize;
        PutLittle(bytes, at + 0, segments[i].type, 4);        // p_type
        PutLittle(bytes, at + 4, segments[i].flags, 4);       // p_flags
        PutLittle(bytes, at + 16, segments[i].address, 8);    // p_vaddr
        PutLittle(bytes, at + 24, segments[i].address, 8);    // p_paddr
        PutLittle(bytes, at + 40, segments[i].memorySize, 8); // p_memsz
    }
    return bytes;
}

// A typical executable: read-only headers, code, read-only data, data.
const std::vector<Segment> kTypical = {
    {6, 4, 0x400040, 0x268},              // PT_PHDR: not loadable
    {1, 4, 0x400000, 0x1000},             // R
    {1, 5, 0x401000, 0x2345},             // R X: the code
    {1, 4, 0x404000, 0x800},              // R
    {1, 6, 0x405e10, 0x300},              // RW
};

struct Read {
    bool ok;
    uint64_t imageBase, codeBase, codeSize;
};

Read ReadFile(const TempDeviceRoot& device, const std::string& bytes)
{
    device.MakeFile("Program Files/Module", bytes);
    Read read{};
    read.imageBase = read.codeBase = read.codeSize = 77;
    read.ok = ReadModuleHeaderInfo(CStr("\\Program Files\\Module"), read.imageBase, read.codeBase, read.codeSize);
    return read;
}

TEST(ReadModuleHeaderInfo, TakesTheLoadableSegments)
{
    TempDeviceRoot device;
    struct Row {
        const char* name;
        std::string bytes;
        uint64_t imageBase, codeBase, codeSize;
    };
    const Row kRows[] = {
        {"typical", ElfFile(kTypical), 0x400000, 0x401000, 0x2345},
        {"position_independent", ElfFile({{1, 4, 0, 0x1000}, {1, 5, 0x1000, 0x500}}), 0, 0x1000, 0x500},
        // Two code segments: the first for the base, both for the size.
        {"two_code_segments", ElfFile({{1, 5, 0x2000, 0x100}, {1, 4, 0x1000, 0x10}, {1, 5, 0x3000, 0x20}}), 0x1000,
         0x2000, 0x120},
        {"no_code_segment", ElfFile({{1, 6, 0x8000, 0x10}}), 0x8000, 0x8000, 0},
        {"larger_entries", ElfFile(kTypical, 64), 0x400000, 0x401000, 0x2345},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const Read read = ReadFile(device, row.bytes);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.imageBase, row.imageBase);
        EXPECT_EQ(read.codeBase, row.codeBase);
        EXPECT_EQ(read.codeSize, row.codeSize);
    }
}

TEST(ReadModuleHeaderInfo, MalformedFilesGiveZeros)
{
    TempDeviceRoot device;
    const std::string good = ElfFile(kTypical);
    auto changed = [&](std::size_t at, uint64_t value, int count) {
        std::string bytes = good;
        PutLittle(bytes, at, value, count);
        return bytes;
    };
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row kRows[] = {
        {"empty", ""},
        {"shorter_than_the_header", good.substr(0, 63)},
        {"pe_file", std::string("MZ\x90\x00", 4) + std::string(300, '\0')},
        {"bad_magic", changed(1, 'e', 1)},
        {"32_bit", changed(4, 1, 1)},
        {"big_endian", changed(5, 2, 1)},
        {"entries_too_small", changed(54, 32, 2)},
        {"extended_count", changed(56, 0xFFFF, 2)},
        {"headers_cut_off", good.substr(0, good.size() - 1)},
        {"headers_beyond_the_file", changed(32, 0x7FFFFFFFFFFFFFF0, 8)},
        {"header_offset_wraps", changed(32, 0xFFFFFFFFFFFFFFF0, 8)},
        {"no_loadable_segment", ElfFile({{6, 4, 0x400040, 0x268}})},
        {"no_segments", ElfFile({})},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const Read read = ReadFile(device, row.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.imageBase, 0u);
        EXPECT_EQ(read.codeBase, 0u);
        EXPECT_EQ(read.codeSize, 0u);
    }
    uint64_t imageBase = 1, codeBase = 1, codeSize = 1;
    EXPECT_FALSE(ReadModuleHeaderInfo(CStr("\\Missing"), imageBase, codeBase, codeSize));
    EXPECT_EQ(imageBase + codeBase + codeSize, 0u);
}

} // namespace
