// The XOR checksums: the documented examples and a file checksum that
// leaves the file position where it was.
#include "QvLibC/Base/QvChecksums.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFiles.h"
#include "tests/support/ScopedFileFaults.h"
#include "tests/support/TempDeviceRoot.h"

#include <vector>

#include <gtest/gtest.h>

// Checks the XOR checksums over memory with small inputs that can be worked out by hand, then the
// file version against the memory version. Words are read with the low byte first, and an
// incomplete last word is filled with zeros. The file test also records the read requests and
// injects a short read, to pin down the block size and the error reported by each failing step.
TEST(Checksums, XorChecksum32PadsTheTailWithZeros)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> data;
        uint32_t expected;
    };
    const Row rows[] = {
        {"five_bytes", {1, 2, 3, 4, 5}, 0x04030204},          // bytes 4, 2, 3, 4 from low to high
        {"empty", {}, 0},
        {"one_word", {0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {"two_words_cancel", {1, 2, 3, 4, 1, 2, 3, 4}, 0},
        {"three_tail_bytes", {0, 0, 0, 0, 0xAA, 0xBB, 0xCC}, 0x00CCBBAA},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(XorChecksum32(row.data.data(), static_cast<uint32_t>(row.data.size())), row.expected);
    }
    // The ninth byte forms a second word of its own, so only the lowest byte changes: 1 ^ 9 = 8.
    const std::vector<uint8_t> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(XorChecksum64(nine.data(), 9), 0x0807060504030208ull);
}

TEST(Checksums, XorFoldChecksum)
{
    // Left uninitialised: the comparison covers all 16 bytes, so the function has to write each of
    // them even for empty input.
    uint8_t result[16];
    XorFoldChecksum(result, nullptr, 0);
    const uint8_t empty[16] = {0, 0, 0, 0, 0, 0, 0, 0x30, 0, 0x80, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(result, result + 16), std::vector<uint8_t>(empty, empty + 16));
    // Two groups: A = 0x04030201 ^ 0x000000AA, B = 0x08070605, C = 0x0C0B0A09.
    const uint8_t data[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xAA};
    XorFoldChecksum(result, data, 13);
    // A fills bytes 0 to 3. B is split, its low half in bytes 4 and 5 and its high half in 10 and
    // 11, and C fills 12 to 15. Bytes 6 to 9 are the same as in the empty result.
    const uint8_t expected[16] = {0xAB, 2, 3, 4, 5, 6, 0, 0x30, 0, 0x80, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(std::vector<uint8_t>(result, result + 16), std::vector<uint8_t>(expected, expected + 16));
    // A negative length counts as empty, and the previous result is overwritten.
    XorFoldChecksum(result, data, -5);
    EXPECT_EQ(std::vector<uint8_t>(result, result + 16), std::vector<uint8_t>(empty, empty + 16));
}

TEST(Checksums, FileXorChecksum)
{
    TempDeviceRoot root;
    root.MakeFile("nine.bin", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9));
    std::string big(200000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
    root.MakeFile("big.bin", big);
    int32_t error = -1;
    const platform::FileHandle nine = FileCreate("\\nine.bin", platform::kFileAccessRead, platform::kFileShareRead,
                                                 platform::FileDisposition::OpenExisting, 0, error);
    ASSERT_NE(nine, INVALID_FILE_HANDLE);
    int64_t position = 0;
    // Starting away from 0 shows that the checksum covers the whole file, not just the part after
    // the current position.
    platform::FileSeek(nine, 3, platform::SeekOrigin::Begin, position);
    EXPECT_EQ(FileXorChecksum(nine, error), 0x0807060504030208ull);   // bytes 8, 2, 3, 4, 5, 6, 7, 8
    EXPECT_EQ(error, ErrNone);
    platform::FileSeek(nine, 0, platform::SeekOrigin::Current, position);
    EXPECT_EQ(position, 3) << "the position is restored";
    platform::FileClose(nine);

    const platform::FileHandle handle = FileCreate("\\big.bin", platform::kFileAccessRead, platform::kFileShareRead,
                                                   platform::FileDisposition::OpenExisting, 0, error);
    ScopedFileFaults faults;
    EXPECT_EQ(FileXorChecksum(handle, error),
              XorChecksum64(big.data(), static_cast<uint32_t>(big.size())));
    // 200000 = 3 * 65536 + 3392. The exact list also rules out a further read to detect the end of
    // the file.
    EXPECT_EQ(faults.Requests(platform::FileOperation::Read), (std::vector<uint32_t>{65536, 65536, 65536, 3392}));
    faults.SetRule([](platform::FileOperation op, uint32_t, int, platform::FileFault& fault) {
        if (op != platform::FileOperation::Read) return false;
        // A read that delivers fewer bytes than requested must give 0 and an error, not the
        // checksum of a part.
        fault.shortCount = 10;
        return true;
    });
    EXPECT_EQ(FileXorChecksum(handle, error), 0u);
    EXPECT_EQ(error, ErrFileRead);
    platform::FileClose(handle);
    // The rule for short reads is still active, so getting ErrFileSeek here shows that the pointer
    // is moved before anything is read.
    EXPECT_EQ(FileXorChecksum(handle, error), 0u);
    EXPECT_EQ(error, ErrFileSeek) << "a closed handle cannot move its pointer";
}
