// LoadFileToBuffer: a file's bytes with their size, the previous block given
// up first, and each failure leaving the holder empty.
#include "QvLibC/Base/QvLoadFileToBuffer.h"

#include "QvLibC/Base/QvErrors.h"
#include "tests/support/ScopedFileFaults.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The first bytes of a RIFF wave file: "RIFF", the size, "WAVE".
const std::string kWaveStart("RIFF\x24\x00\x00\x00WAVEfmt ", 16);

TEST(LoadFileToBuffer, KeepsTheBytesWithTheirSize)
{
    TempDeviceRoot device;
    device.MakeFile("Sounds/Alarm.wav", kWaveStart);
    device.MakeFile("Sounds/Empty.wav", "");
    CByteBuffer holder;
    // Starts at a value that is not expected afterwards, so ErrNone below proves that the call
    // wrote it.
    int32_t error = -1;
    // The spelling differs in case from the file made above, so the lookup must ignore case.
    LoadFileToBuffer(holder, CStr("\\sounds\\ALARM.WAV"), error);
    EXPECT_EQ(error, ErrNone);
    // ASSERT ends the test here on a wrong size, before memcmp reads 16 bytes from a shorter block
    // or from null.
    ASSERT_EQ(holder.size, 16);
    EXPECT_EQ(std::memcmp(holder.data, kWaveStart.data(), 16), 0);

    // The holder still has the 16-byte block; an empty file must replace it with null and size 0
    // and still count as success.
    LoadFileToBuffer(holder, CStr("\\Sounds\\Empty.wav"), error);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(holder.size, 0);
    EXPECT_EQ(holder.data, nullptr);
}

TEST(LoadFileToBuffer, FailuresLeaveTheHolderEmpty)
{
    TempDeviceRoot device;
    device.MakeFile("Sounds/Alarm.wav", kWaveStart);
    device.MakeFile("Sounds/Huge.wav", "");
    std::filesystem::resize_file(device.Host("Sounds/Huge.wav"), kMaxLoadedFileBytes + 1);   // sparse
    device.MakeFile("Sounds/Limit.wav", "");
    std::filesystem::resize_file(device.Host("Sounds/Limit.wav"), kMaxLoadedFileBytes);

    struct Row {
        const char* name;
        const char* path;
        bool failRead;
        int32_t error;
    };
    const Row kRows[] = {
        {"missing_file", "\\Sounds\\Missing.wav", false, ErrFileNotFound},
        {"above_the_limit", "\\Sounds\\Huge.wav", false, ErrFileFormat},
        {"failed_read", "\\Sounds\\Alarm.wav", true, ErrFileRead},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        CByteBuffer holder;
        int32_t error = ErrNone;
        LoadFileToBuffer(holder, CStr("\\Sounds\\Alarm.wav"), error);     // something to give up
        ASSERT_EQ(holder.size, 16);
        // Installed after the first load, which must succeed. Returning false lets an operation go
        // through; returning true makes it fail with the error stored in fault. This happens just
        // for reads in the failed_read row, and the object ends with the loop pass, so the next
        // row's first load is unaffected.
        ScopedFileFaults faults([&](platform::FileOperation operation, uint32_t, int, platform::FileFault& fault) {
            if (!row.failRead || operation != platform::FileOperation::Read) return false;
            fault.error = platform::kErrorReadFault;
            return true;
        });
        LoadFileToBuffer(holder, CStr(row.path), error);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(holder.size, 0);
        EXPECT_EQ(holder.data, nullptr);
    }

    CByteBuffer holder;
    int32_t error = -1;
    LoadFileToBuffer(holder, CStr("\\Sounds\\Limit.wav"), error);         // exactly the limit is taken
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(holder.size, kMaxLoadedFileBytes);
}

} // namespace
