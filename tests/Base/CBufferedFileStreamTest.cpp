// CBufferedFileStream: block loads and write-backs counted through the
// platform's fault seam, and its edge cases with injected failures.
#include "QvLibC/Base/QvBufferedFileStream.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "tests/support/ScopedFileFaults.h"
#include "tests/support/TempDeviceRoot.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using platform::FileOperation;

namespace {

// Checks the buffered stream against real files in a temporary device root. ScopedFileFaults
// watches the platform calls below the stream: without a rule the tests use it to read the sizes
// requested, with a rule it makes chosen calls fail. Where it is created matters, because it sees
// only the calls made during its lifetime, and several tests therefore open the stream first. File
// contents are compared after the close, when buffered data has been written.
std::string Pattern(std::size_t length)
{
    std::string bytes(length, '\0');
    // i * 13 alone would repeat every 256 bytes. Adding i / 256 shifts each stretch of 256, so a
    // block loaded from the wrong place shows up in a comparison.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 13 + i / 256);
    return bytes;
}

// Fails every call of `operation` with `error`.
ScopedFileFaults::Rule Failing(FileOperation operation, platform::SystemError error = platform::kErrorDiskFull)
{
    // Captures by value, because the rule is used after Failing has returned and its parameters
    // are gone. Returning false leaves other operations alone.
    return [=](FileOperation op, uint32_t, int, platform::FileFault& fault) {
        if (op != operation) return false;
        fault.error = error;
        return true;
    };
}

} // namespace

TEST(CBufferedFileStream, ReadsAFileInThreeBlockLoads)
{
    TempDeviceRoot root;
    const std::string bytes = Pattern(40000);
    root.MakeFile("chart.bmp", bytes);
    int32_t error = -1;
    CBufferedFileStream stream("\\chart.bmp", kFileModeReadShareRead, 16384, error);
    ASSERT_EQ(error, ErrNone);
    ScopedFileFaults faults;
    std::string back;
    char small[7];
    for (;;) {
        const int32_t n = stream.Read(small, 7, error);
        // Appends before looking at the error: 5714 reads of 7 bytes make 39998, and the last read
        // delivers the remaining 2 together with ErrReadShort.
        back.append(small, static_cast<std::size_t>(n));
        if (error != ErrNone) break;
    }
    EXPECT_EQ(error, ErrReadShort);
    EXPECT_EQ(back, bytes);
    // Two full blocks make 32768 bytes, which leaves 7232. The last request is for what the file
    // still holds, not for a whole block.
    EXPECT_EQ(faults.Requests(FileOperation::Read), (std::vector<uint32_t>{16384, 16384, 7232}));
    EXPECT_EQ(stream.Read(small, 7, error), 0);
    EXPECT_EQ(error, ErrReadShort);
    EXPECT_EQ(faults.Requests(FileOperation::Read).size(), 3u) << "nothing more to load";
}

TEST(CBufferedFileStream, SeekBoundsAndBlocks)
{
    TempDeviceRoot root;
    root.MakeFile("f.bin", Pattern(100));
    int32_t error = -1;
    CBufferedFileStream stream("\\f.bin", kFileModeReadShareRead, 16, error);
    // The end itself is a valid position. One byte further is refused, and a refused seek leaves
    // the position where it was.
    EXPECT_EQ(stream.Seek(100, kSeekFromStart, error), 100);
    EXPECT_EQ(error, ErrNone);
    EXPECT_EQ(stream.Seek(1, kSeekFromEnd, error), -1);
    EXPECT_EQ(error, ErrFileSeek);
    EXPECT_EQ(stream.GetPosition(), 100) << "nothing changed";
    EXPECT_EQ(stream.Seek(-101, kSeekFromCurrent, error), -1);
    EXPECT_EQ(stream.Seek(INT64_MAX, kSeekFromCurrent, error), -1) << "no overflow";
    ScopedFileFaults faults;
    EXPECT_EQ(stream.Seek(33, kSeekFromStart, error), 33);
    uint8_t byte = 0;
    EXPECT_TRUE(StreamRead8(stream, byte, error));
    EXPECT_EQ(byte, static_cast<uint8_t>(Pattern(100)[33]));
    EXPECT_EQ(stream.Seek(40, kSeekFromStart, error), 40);
    EXPECT_TRUE(StreamRead8(stream, byte, error));
    // With blocks of 16 bytes, positions 33 and 40 both lie in the block from 32 to 47.
    EXPECT_EQ(faults.Requests(FileOperation::Read), std::vector<uint32_t>{16}) << "same block: no new load";
}

TEST(CBufferedFileStream, WritesFullBlocksAndTheRestAtClose)
{
    TempDeviceRoot root;
    int32_t error = -1;
    {
        CBufferedFileStream stream("\\ten.bin", kFileModeCreate, 8192, error);
        EXPECT_EQ(stream.Write("0123456789", 10, error), 10);
        EXPECT_TRUE(stream.Close(false, error));
    }
    EXPECT_EQ(root.ReadFile("ten.bin"), "0123456789");

    const std::string bytes = Pattern(8193);
    CBufferedFileStream stream("\\log.txt", kFileModeCreate, 8192, error);
    ScopedFileFaults faults;
    // Single bytes show that writes are gathered: a full buffer is written back only when another
    // byte needs room.
    for (std::size_t i = 0; i < 8192; ++i) stream.Write(&bytes[i], 1, error);
    EXPECT_TRUE(faults.Requests(FileOperation::Write).empty()) << "8,192 bytes fit the buffer";
    stream.Write(&bytes[8192], 1, error);
    EXPECT_EQ(faults.Requests(FileOperation::Write), std::vector<uint32_t>{8192}) << "the 8,193rd byte";
    EXPECT_TRUE(stream.Close(false, error));
    // The close adds the one byte left in the buffer, 8192 + 1 = 8193.
    EXPECT_EQ(faults.Requests(FileOperation::Write), (std::vector<uint32_t>{8192, 1}));
    EXPECT_EQ(faults.Requests(FileOperation::Flush).size(), 1u) << "synced to the medium at close";
    EXPECT_EQ(root.ReadFile("log.txt"), bytes);
}

TEST(CBufferedFileStream, OverwritingKeepsTheRestOfTheBlock)
{
    TempDeviceRoot root;
    const std::string bytes = Pattern(100);
    root.MakeFile("p.bin", bytes);
    int32_t error = -1;
    {
        CBufferedFileStream stream("\\p.bin", kFileModeReadWrite, 8192, error);
        ScopedFileFaults faults;
        stream.Seek(50, kSeekFromStart, error);
        EXPECT_EQ(stream.Write("XY", 2, error), 2);
        // Changing two bytes needs the rest of the block in the buffer, or the write-back would
        // lose it. The file has 100 bytes, so only 100 are requested although the buffer holds
        // 8192.
        EXPECT_EQ(faults.Requests(FileOperation::Read), std::vector<uint32_t>{100}) << "the block is loaded first";
        EXPECT_TRUE(stream.Close(false, error));
    }
    std::string expected = bytes;
    expected.replace(50, 2, "XY");
    EXPECT_EQ(root.ReadFile("p.bin"), expected);
}

TEST(CBufferedFileStream, SetSize)
{
    TempDeviceRoot root;
    root.MakeFile("s.bin", Pattern(100));
    int32_t error = -1;
    {
        CBufferedFileStream stream("\\s.bin", kFileModeReadWrite, 64, error);
        stream.Seek(90, kSeekFromStart, error);
        // Cuts the file below the current position of 90.
        ASSERT_TRUE(stream.SetSize(70, error));
        EXPECT_EQ(stream.GetPosition(), 70) << "below the position: moved to the new end";
        uint8_t byte = 0;
        EXPECT_FALSE(StreamRead8(stream, byte, error));
        EXPECT_EQ(error, ErrReadShort);
        stream.Seek(60, kSeekFromStart, error);
        StreamRead8(stream, byte, error);           // loads the block 64..69 into the buffer
        ASSERT_TRUE(stream.SetSize(120, error));
        stream.Seek(0, kSeekFromEnd, error);
        stream.Write("E", 1, error);
        EXPECT_TRUE(stream.Close(false, error));
    }
    // 70 bytes survive the cut, 50 zeros fill the gap up to 120, and the written letter is byte
    // 121.
    const std::string expected = Pattern(70) + std::string(50, '\0') + "E";
    EXPECT_EQ(root.ReadFile("s.bin"), expected) << "grown bytes are zeros, never old buffer contents";
}

TEST(CBufferedFileStream, FailedLoadsAndWriteBacks)
{
    struct Row {
        const char* name;
        FileOperation failing;
        platform::SystemError systemError;
        int32_t readError;     // reading the second block after writing into the first
    };
    const Row rows[] = {
        {"load_fails", FileOperation::Read, platform::kErrorNotReady, ErrDeviceNotReady},
        {"write_back_fails", FileOperation::Write, platform::kErrorDiskFull, ErrDiskFull},
        {"pointer_move_fails", FileOperation::Seek, platform::kErrorGeneralFailure, ErrFileSeek},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot root;
        const std::string bytes = Pattern(64);
        root.MakeFile("f.bin", bytes);
        int32_t error = -1;
        CBufferedFileStream stream("\\f.bin", kFileModeReadWrite, 32, error);
        // Leaves the first block changed in the buffer, so moving on to the second block needs a
        // write-back as well as a load.
        ASSERT_EQ(stream.Write("AB", 2, error), 2);
        stream.Seek(30, kSeekFromStart, error);
        // Installed only now, so that the preparation above runs without failures.
        ScopedFileFaults faults(Failing(row.failing, row.systemError));
        char buffer[4];
        // Bytes 30 and 31 come from the buffered first block. The third byte needs the next block,
        // where the injected failure strikes.
        EXPECT_EQ(stream.Read(buffer, 4, error), 2) << "the bytes before the failure";
        EXPECT_EQ(error, row.readError);
    }
    TempDeviceRoot root;
    root.MakeFile("short.bin", Pattern(64));
    int32_t error = -1;
    CBufferedFileStream stream("\\short.bin", kFileModeReadShareRead, 32, error);
    ScopedFileFaults faults([](FileOperation op, uint32_t, int, platform::FileFault& fault) {
        if (op != FileOperation::Read) return false;
        // 5 bytes would cover the 4 asked for, yet a load that brings less than its block counts
        // as failed and delivers nothing.
        fault.shortCount = 5;
        return true;
    });
    char buffer[4];
    EXPECT_EQ(stream.Read(buffer, 4, error), 0);
    EXPECT_EQ(error, ErrFileRead) << "a short block load";
}

TEST(CBufferedFileStream, AWriteFailingWhenTheBufferFillsReturnsTheBytesTaken)
{
    TempDeviceRoot root;
    int32_t error = -1;
    CBufferedFileStream stream("\\w.bin", kFileModeCreate, 16, error);
    ScopedFileFaults faults(Failing(FileOperation::Write));
    const std::string bytes = Pattern(40);
    // The first 16 of the 40 bytes fill the buffer. The next one forces a write-back, which fails,
    // so the count covers only what the buffer took.
    EXPECT_EQ(stream.Write(bytes.data(), 40, error), 16);
    EXPECT_EQ(error, ErrDiskFull);
}

TEST(CBufferedFileStream, CloseWithoutForceKeepsTheDataForARetry)
{
    TempDeviceRoot root;
    root.MakeFile("track.trk", "old track");
    int32_t error = -1;
    {
        CBufferedFileStream stream("\\track.trk", kFileModeCreate, 8192, error);
        stream.Write("new track", 9, error);
        {
            // The failure is limited to this inner scope, so the second close reaches the medium
            // again.
            ScopedFileFaults faults(Failing(FileOperation::Write));
            EXPECT_FALSE(stream.Close(false, error));
            EXPECT_EQ(error, ErrDiskFull);
            EXPECT_TRUE(stream.IsOpen()) << "buffer, handle and data kept";
        }
        EXPECT_TRUE(stream.Close(false, error)) << "the retry writes it";
        EXPECT_EQ(error, ErrNone);
    }
    EXPECT_EQ(root.ReadFile("track.trk"), "new track");
}

TEST(CBufferedFileStream, ADestructorAfterAFailedWriteBackKeepsTheOldFile)
{
    TempDeviceRoot root;
    root.MakeFile("track.trk", "old track");
    int32_t error = -1;
    {
        // Locals are destroyed in reverse order, so declaring the faults before the stream keeps
        // them active during the stream's destructor.
        ScopedFileFaults faults(Failing(FileOperation::Write));     // outlives the stream
        CBufferedFileStream stream("\\track.trk", kFileModeCreate, 8192, error);
        stream.Write("half-written new track", 22, error);
        EXPECT_FALSE(stream.Close(false, error));
    }   // the destructor closes regardless; its write-back fails again
    EXPECT_EQ(root.ReadFile("track.trk"), "old track") << "never a partial replacement";

    CBufferedFileStream stream("\\track.trk", kFileModeCreate, 8192, error);
    stream.Write("x", 1, error);
    // Here the data can be written but not synced. That is enough to leave the old file in place,
    // even though the forced close gives up the stream.
    ScopedFileFaults faults(Failing(FileOperation::Flush, platform::kErrorNotReady));
    EXPECT_FALSE(stream.Close(true, error)) << "a forced close reports what failed";
    EXPECT_EQ(error, ErrDeviceNotReady);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(root.ReadFile("track.trk"), "old track");
}

TEST(CBufferedFileStream, DeleteOnCloseAndClosedStreams)
{
    TempDeviceRoot root;
    root.MakeFile("a.tmp", "x");
    root.MakeFile("b.tmp", "x");
    int32_t error = -1;
    {
        CBufferedFileStream stream("\\a.tmp", kFileModeReadShareRead, 16384, error);
        // Takes effect when the destructor closes a stream that is still open. The second stream
        // below is closed explicitly, and its file stays although the flag is set.
        stream.DeleteOnClose = true;
    }
    EXPECT_FALSE(root.Exists("a.tmp"));
    {
        CBufferedFileStream stream("\\b.tmp", kFileModeReadShareRead, 16384, error);
        stream.DeleteOnClose = true;
        EXPECT_TRUE(stream.Close(false, error));
        char buffer[2];
        // A closed stream reports ErrFileRead, not the ErrReadShort of a file at its end, so
        // callers can tell the two apart.
        EXPECT_EQ(stream.Read(buffer, 2, error), 0);
        EXPECT_EQ(error, ErrFileRead);
        EXPECT_EQ(stream.Write("x", 1, error), 0);
        EXPECT_EQ(error, ErrFileWrite);
        EXPECT_EQ(stream.Seek(0, kSeekFromStart, error), -1);
    }
    EXPECT_TRUE(root.Exists("b.tmp"));
    // The constructor reports a missing file through `error` and leaves an object that is not
    // open.
    CBufferedFileStream missing("\\missing.bin", kFileModeReadShareRead, 16384, error);
    EXPECT_EQ(error, ErrFileNotFound);
    EXPECT_FALSE(missing.IsOpen());
}

TEST(CBufferedFileStream, WritingThroughAReadOnlyStreamFailsAtTheWriteBack)
{
    TempDeviceRoot root;
    root.MakeFile("r.bin", "abcdef");
    int32_t error = -1;
    CBufferedFileStream stream("\\r.bin", kFileModeReadShareRead, 4, error);
    EXPECT_EQ(stream.Write("XY", 2, error), 2) << "taken into the buffer";
    // The buffer holds 4 bytes and "XY" took two of them, so two more fit. The next byte forces
    // the write-back, and only there does the read-only handle refuse.
    EXPECT_EQ(stream.Write("ZZZZ", 4, error), 2);
    EXPECT_EQ(error, ErrWriteAccessDenied);
    EXPECT_FALSE(stream.Close(false, error));
    EXPECT_EQ(error, ErrWriteAccessDenied);
    // Forcing the close does not hide the lost data: the result is still false.
    EXPECT_FALSE(stream.Close(true, error));
    EXPECT_EQ(root.ReadFile("r.bin"), "abcdef");
}
