// CFileStream on the emulated device: modes, short reads, SetSize, close and
// delete-on-close.
#include "QvLibC/Base/QvFileStream.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvStreamFunctions.h"
#include "tests/support/ScopedFileFaults.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

// Each row gets a fresh device root, so no file is left over from the row before. A stream that
// failed to open can still be asked for its size and position, and answers 0 to both.
TEST(CFileStream, OpenModes)
{
    struct Row {
        const char* name;
        bool exists;
        int32_t mode;
        int32_t error;
        int64_t size;
    };
    const Row rows[] = {
        {"missing_read", false, kFileModeReadShareRead, ErrFileNotFound, 0},
        {"missing_write", false, kFileModeWrite, ErrFileNotFound, 0},
        {"create_missing", false, kFileModeCreate, ErrNone, 0},
        {"create_existing_starts_empty", true, kFileModeCreate, ErrNone, 0},
        {"read_existing", true, kFileModeReadShareRead, ErrNone, 5},
        {"read_write_existing", true, kFileModeReadWrite, ErrNone, 5},
        {"undefined_access", true, 0x13, ErrFileCreate, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot root;
        if (row.exists) root.MakeFile("data.bin", "12345");
        // Starts with a value that no row expects, so the constructor has to set the error itself,
        // on success too.
        int32_t error = -1;
        // The file was made as "data.bin": device names are matched without regard to case.
        CFileStream stream("\\Data.BIN", row.mode, error);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(stream.IsOpen(), row.error == ErrNone);
        EXPECT_EQ(stream.GetSize(), row.size);
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

TEST(CFileStream, ShortReadAtTheEnd)
{
    TempDeviceRoot root;
    root.MakeFile("f.bin", "0123456789ABCDEF");
    int32_t error = -1;
    CFileStream stream("\\f.bin", kFileModeReadShareRead, error);
    // The file has 16 bytes, so 4 before the end is position 12. The read of 10 then finds only 4:
    // it returns that count and reports ErrReadShort, and the position ends at 16.
    EXPECT_EQ(stream.Seek(-4, kSeekFromEnd, error), 12);
    char buffer[10];
    EXPECT_EQ(stream.Read(buffer, 10, error), 4);
    EXPECT_EQ(error, ErrReadShort);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    // The target would be 16 - 20 = -4. A refused seek returns the unchanged position, so the
    // error has to be checked to notice the refusal.
    EXPECT_EQ(stream.Seek(-20, kSeekFromCurrent, error), 16) << "a refused seek keeps the position";
    EXPECT_EQ(error, ErrFileSeek);
    // Offsets come from file contents: one that would carry the target past
    // the largest position is refused, not wrapped around.
    for (const int32_t origin : {kSeekFromCurrent, kSeekFromEnd}) {
        SCOPED_TRACE(origin);
        EXPECT_EQ(stream.Seek(INT64_MAX, origin, error), 16);
        EXPECT_EQ(error, ErrFileSeek);
    }
    EXPECT_EQ(stream.Write("x", 1, error), -1);
    EXPECT_EQ(error, ErrWriteAccessDenied) << "opened for reading";
    // The first stream has to be still open here: the refusal comes from its sharing mode, not
    // from the file.
    CFileStream second("\\f.bin", kFileModeReadWrite, error);
    EXPECT_EQ(error, ErrSharingViolation) << "the first opener shares reading only";
}

TEST(CFileStream, ReadAndWriteFailuresFromThePlatform)
{
    TempDeviceRoot root;
    root.MakeFile("f.bin", "0123456789");
    int32_t error = -1;
    CFileStream stream("\\f.bin", kFileModeReadWrite, error);
    // Installed after the open, so only the transfers are disturbed. A read gets an error; a write
    // succeeds but moves just 2 bytes.
    ScopedFileFaults faults([](platform::FileOperation op, uint32_t, int, platform::FileFault& fault) {
        if (op == platform::FileOperation::Read) fault.error = platform::kErrorNotReady;
        else if (op == platform::FileOperation::Write) fault.shortCount = 2;
        else return false;
        return true;
    });
    char buffer[4];
    // A failed transfer returns -1, a short one returns the bytes moved with its own error. The
    // failed read leaves the position at 0, so the short write ends at 2.
    EXPECT_EQ(stream.Read(buffer, 4, error), -1);
    EXPECT_EQ(error, ErrDeviceNotReady);
    EXPECT_EQ(stream.Write("abcd", 4, error), 2);
    EXPECT_EQ(error, ErrWriteShort);
    EXPECT_EQ(stream.GetPosition(), 2);
}

TEST(CFileStream, SetSize)
{
    TempDeviceRoot root;
    int32_t error = -1;
    {
        CFileStream stream("\\s.bin", kFileModeCreate, error);
        ASSERT_EQ(stream.Write("0123456789", 10, error), 10);
        ASSERT_TRUE(stream.SetSize(4, error));
        // Writing left the position at 10. Shrinking to 4 pulls it back, and growing to 6 then
        // leaves it at 4: growing does not move the position.
        EXPECT_EQ(stream.GetPosition(), 4) << "a position beyond the new size moves to it";
        ASSERT_TRUE(stream.SetSize(6, error));
        EXPECT_EQ(stream.GetPosition(), 4);
        EXPECT_EQ(stream.GetSize(), 6);
        // Declared after the stream and therefore removed before the stream is destroyed. Only the
        // change of size fails, and the old size of 6 must survive it.
        ScopedFileFaults faults([](platform::FileOperation op, uint32_t, int, platform::FileFault& fault) {
            if (op != platform::FileOperation::SetEnd) return false;
            fault.error = platform::kErrorDiskFull;
            return true;
        });
        EXPECT_FALSE(stream.SetSize(100, error));
        EXPECT_EQ(error, ErrDiskFull);
        EXPECT_EQ(stream.GetSize(), 6);
    }
    EXPECT_FALSE(root.Exists("s.bin")) << "the create mode's new file was never completed";
    {
        CFileStream stream("\\s.bin", kFileModeCreate, error);
        stream.Write("0123456789", 10, error);
        ASSERT_TRUE(stream.SetSize(4, error));
        ASSERT_TRUE(stream.SetSize(6, error));
        // In create mode the file appears under its name only through a successful Close. The
        // block above ended without one, and its data was dropped.
        ASSERT_TRUE(stream.Close(error));
    }
    // The length is given because the expected text contains zeros, at the first of which a plain
    // literal would end.
    EXPECT_EQ(root.ReadFile("s.bin"), std::string("0123\0\0", 6)) << "grown bytes are zeros";
}

// Despite its name, the flag takes effect when a stream that is still open is destroyed. An
// explicit Close keeps the file, and the destructor then has nothing left to delete.
TEST(CFileStream, DeleteOnClose)
{
    TempDeviceRoot root;
    root.MakeFile("handover.tmp", "x");
    root.MakeFile("kept.tmp", "x");
    int32_t error = -1;
    {
        CFileStream stream("\\handover.tmp", kFileModeReadShareRead, error);
        stream.DeleteOnClose = true;
    }
    EXPECT_FALSE(root.Exists("handover.tmp"));
    {
        CFileStream stream("\\kept.tmp", kFileModeReadShareRead, error);
        stream.DeleteOnClose = true;
        EXPECT_TRUE(stream.Close(error));
        EXPECT_TRUE(stream.Close(error)) << "closing a closed stream";
    }
    EXPECT_TRUE(root.Exists("kept.tmp")) << "closed first: the name was forgotten";
}

// Opening twice is a programming error, so it throws instead of setting the error code. The first
// open is asserted, because without an open stream the second call would be an ordinary open.
TEST(CFileStream, OpenFileOnAnOpenStreamIsABrokenContract)
{
    TempDeviceRoot root;
    root.MakeFile("a.bin", "x");
    int32_t error = -1;
    CFileStream stream;
    stream.OpenFile("\\a.bin", kFileModeReadShareRead, error);
    ASSERT_EQ(error, ErrNone);
    EXPECT_THROW(stream.OpenFile("\\a.bin", kFileModeReadShareRead, error), CException);
}
