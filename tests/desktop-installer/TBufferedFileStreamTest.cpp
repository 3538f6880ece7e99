/*
 * Checks a file stream that keeps one window of the file in memory and moves data to and from the
 * disk through it. Reads and writes may cross windows, and changed bytes must reach the disk
 * before the window moves on or the stream closes. A derived class records the transfers, while
 * the other tests judge by the returned counts, the position and the file's final content. Streams
 * are closed by an inner scope before their file is read back, as buffered bytes may not be on
 * disk earlier.
 */
#include "desktop-installer/Installer/TBufferedFileStream.h"

#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using setup::EStreamError;
using setup::TBufferedFileStream;

namespace {

// Records the number of bytes of every transfer to the file.
class WatchedStream : public TBufferedFileStream {
public:
    using TBufferedFileStream::TBufferedFileStream;
    ~WatchedStream() override { Flush(); }      // while the overrides still exist

    std::vector<uint32_t> writes;
    // For reads the window's offset in the file is kept, not a byte count.
    std::vector<int64_t> reads;

protected:
    void WriteWindow() override
    {
        // Recorded before the base class writes, so the entry shows the window as it is about to
        // go out.
        writes.push_back(ValidBytes());
        TBufferedFileStream::WriteWindow();
    }
    void ReadWindow() override
    {
        reads.push_back(WindowStart());
        TBufferedFileStream::ReadWindow();
    }
};

// Byte i is seed + 7i modulo 256, so seed 3 gives 3, 10, 17. The same arguments give the same
// bytes, which lets a test build its expected data again.
std::vector<uint8_t> Pattern(std::size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

} // namespace

TEST(TBufferedFileStream, BufferSizeRoundsUpToKibibytesAndStopsAt32768)
{
    // Sizes go up to the next multiple of 1024: 1025 gives 2048, and 31745, one above 31 x 1024,
    // gives 32768. 40000 would round to 40960 and is held at the limit.
    const struct { int32_t requested; uint32_t size; } rows[] = {
        {1, 1024}, {1024, 1024}, {1025, 2048}, {31744, 31744}, {31745, 32768}, {40000, 32768},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.requested);
        EXPECT_EQ(TBufferedFileStream::RoundBufferSize(row.requested), row.size);
    }
    EXPECT_THROW(TBufferedFileStream::RoundBufferSize(0), EStreamError);
}

// 20000 bytes are two windows of 8192 and a rest of 3616. The full windows go out during Write;
// the rest waits in memory until Flush.
TEST(TBufferedFileStream, DownloadReachesTheDiskInWholeWindowsThenTheRest)
{
    TempDeviceRoot folder;
    const std::string path = folder.Host("download.bin");
    const std::vector<uint8_t> data = Pattern(20000, 3);
    std::vector<uint32_t> writes;
    {
        WatchedStream stream(path, TBufferedFileStream::kModeCreate, 8192);
        EXPECT_EQ(stream.Write(data.data(), static_cast<int32_t>(data.size())), 20000);
        // The size includes bytes still in the buffer: 16384 have been written at this point.
        EXPECT_EQ(stream.GetSize(), 20000);
        writes = stream.writes;
        EXPECT_EQ(writes, (std::vector<uint32_t>{8192, 8192}));
        // Filling a new file needs no reads, as there is nothing on disk to load into the window.
        EXPECT_TRUE(stream.reads.empty());
        stream.Flush();
        // Copied while the stream exists, because its record goes with it.
        writes = stream.writes;
    }
    EXPECT_EQ(writes, (std::vector<uint32_t>{8192, 8192, 3616}));
    const std::string bytes = folder.ReadFile("download.bin");
    ASSERT_EQ(bytes.size(), 20000u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), reinterpret_cast<const uint8_t*>(bytes.data())));
}

// The file ends exactly on the edge of its fourth window. Asking for 5000 bytes returns the 4096
// there are, and another read at the end returns 0 and does not throw.
TEST(TBufferedFileStream, ReadingAFileOfWholeWindowsToItsEndThenReadsZero)
{
    TempDeviceRoot folder;
    const std::vector<uint8_t> data = Pattern(4096, 9);
    folder.MakeFile("whole.bin", std::string(data.begin(), data.end()));
    TBufferedFileStream stream(folder.Host("whole.bin"), 0, 1024);
    std::vector<uint8_t> read(5000);
    EXPECT_EQ(stream.Read(read.data(), 5000), 4096);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), read.begin()));
    EXPECT_EQ(stream.Position(), 4096);
    EXPECT_EQ(stream.Read(read.data(), 10), 0);
}

// The written bytes run from 1000 to 1049: 24 in the first window and 26 in the second. Reading on
// to 4050 replaces that second window, so its changes must be saved first.
TEST(TBufferedFileStream, WriteInTheMiddleSurvivesReadingOnPastTheWindow)
{
    TempDeviceRoot folder;
    const std::vector<uint8_t> data = Pattern(5000, 1);
    folder.MakeFile("middle.bin", std::string(data.begin(), data.end()));
    std::vector<uint8_t> expected = data;
    {
        TBufferedFileStream stream(folder.Host("middle.bin"), 2, 1024);
        stream.Seek(1000, 0);
        // The other 47 bytes are zero.
        const uint8_t patch[50] = {0xAA, 0xBB, 0xCC};
        EXPECT_EQ(stream.Write(patch, 50), 50);                 // crosses into the second window
        std::copy(patch, patch + 50, expected.begin() + 1000);
        std::vector<uint8_t> rest(3000);
        EXPECT_EQ(stream.Read(rest.data(), 3000), 3000);       // on past that window
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), expected.begin() + 1050));
        // Goes back to the first window, which has to be loaded again: ten old bytes, then the
        // first ten of the patch.
        stream.Seek(990, 0);
        uint8_t back[20];
        EXPECT_EQ(stream.Read(back, 20), 20);
        EXPECT_TRUE(std::equal(back, back + 20, expected.begin() + 990));
    }
    const std::string bytes = folder.ReadFile("middle.bin");
    // Comparing the whole file also shows that bytes outside the patch kept their values.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
}

TEST(TBufferedFileStream, SeekAndSetSize)
{
    TempDeviceRoot folder;
    const std::string path = folder.Host("sized.bin");
    {
        TBufferedFileStream stream(path, TBufferedFileStream::kModeCreate, 1024);
        const std::vector<uint8_t> data = Pattern(1500, 5);
        stream.Write(data.data(), 1500);
        // Origin 2 counts from the end (1500 - 100 = 1400), 1 from the current position (1400 + 50
        // = 1450) and 0 from the start.
        EXPECT_EQ(stream.Seek(-100, 2), 1400);
        EXPECT_EQ(stream.Seek(50, 1), 1450);
        // A position may lie between 0 and the size. One byte past the end is refused, so a file
        // is made longer by writing or by SetSize, not by seeking.
        EXPECT_THROW(stream.Seek(1, 2), EStreamError);
        EXPECT_THROW(stream.Seek(-1, 0), EStreamError);
        EXPECT_THROW(stream.Seek(INT64_MIN, 1), EStreamError);
        try {
            stream.Seek(0, 3);
            ADD_FAILURE();
        } catch (const EStreamError& error) {
            EXPECT_STREQ(error.what(), "TBufferedFileStream.Seek: Invalid origin.");
        }
        try {
            stream.Seek(5000, 0);
            ADD_FAILURE();
        } catch (const EStreamError& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid new position in " + path);
        }
        stream.SetSize(1200);                   // position 1450 lies beyond: moves to the end
        EXPECT_EQ(stream.Position(), 1200);
        EXPECT_EQ(stream.GetSize(), 1200);
        stream.SetSize(1300);                   // grows with zeros
        stream.Seek(1190, 0);
        // Covers 1190 to 1299: ten bytes that were kept, then the hundred added by growing. The
        // bytes cut off at 1200 must not come back.
        uint8_t tail[110];
        EXPECT_EQ(stream.Read(tail, 110), 110);
        const std::vector<uint8_t> data2 = Pattern(1500, 5);
        EXPECT_TRUE(std::equal(tail, tail + 10, data2.begin() + 1190));
        EXPECT_TRUE(std::all_of(tail + 10, tail + 110, [](uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(folder.ReadFile("sized.bin").size(), 1300u);
}

// The folder "none" is not made by the test, so opening and creating both fail; the message tells
// which of the two was tried.
TEST(TBufferedFileStream, OpenFailuresNameTheFile)
{
    TempDeviceRoot folder;
    const std::string missing = folder.Host("none/file.bin");
    try {
        TBufferedFileStream stream(missing, 0, 1024);
        ADD_FAILURE();
    } catch (const EStreamError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + missing);
    }
    try {
        TBufferedFileStream stream(missing, TBufferedFileStream::kModeCreate, 1024);
        ADD_FAILURE();
    } catch (const EStreamError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + missing);
    }
}
