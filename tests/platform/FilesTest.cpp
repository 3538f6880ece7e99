// Open files of the emulated device: sharing between openers, replacement
// on CreateAlways, dispositions, the file pointer and names.
#include "platform/Files.h"

#include "tests/support/ScopedFileFaults.h"
#include "tests/support/StoppedDeviceChangeClock.h"
#include "tests/support/TempDeviceRoot.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr uint32_t kRead = kFileAccessRead;
constexpr uint32_t kWrite = kFileAccessWrite;
constexpr uint32_t kReadWrite = kFileAccessRead | kFileAccessWrite;

// Tests that accept a refused open set handle to kInvalidFileHandle first and afterwards close it
// only if it has changed.
SystemError Open(const char* path, uint32_t access, uint32_t share, FileDisposition disposition,
                 FileHandle& handle)
{
    return FileOpen(path, access, share, disposition, kFileAttributeNormal, handle);
}

// Writes at the file pointer, without a terminating zero. The count of bytes written is dropped,
// so a caller that cares about the content has to read it back.
SystemError WriteText(FileHandle handle, const std::string& text)
{
    uint32_t done = 0;
    return FileWrite(handle, text.data(), static_cast<uint32_t>(text.size()), done);
}

} // namespace

// The rule works in both directions: the second opener's access must be allowed by the first one's
// share, and the first one's access by the second one's share. In second_denies_first_reader the
// new reader is welcome to the first opener, but its own share of 0 shuts out the reader already
// there, so the open is refused.
TEST(Files, SharingBetweenOpenersFollowsTheDeviceRule)
{
    struct Row {
        const char* name;
        uint32_t firstAccess, firstShare, secondAccess, secondShare;
        SystemError expected;
    };
    const Row rows[] = {
        {"readers_sharing_read", kRead, kFileShareRead, kRead, kFileShareRead, kErrorNone},
        {"reader_not_sharing", kRead, 0, kRead, kFileShareRead, kErrorSharingViolation},
        {"second_denies_first_reader", kRead, kFileShareRead, kRead, 0, kErrorSharingViolation},
        {"writer_while_shared_read_only", kRead, kFileShareRead, kWrite, kFileShareRead,
         kErrorSharingViolation},
        {"writer_while_shared_write", kRead, kFileShareRead | kFileShareWrite, kWrite,
         kFileShareRead, kErrorNone},
        {"reader_after_exclusive_writer", kReadWrite, 0, kRead, kFileShareRead | kFileShareWrite,
         kErrorSharingViolation},
    };
    TempDeviceRoot root;
    root.MakeFile("data.bin", "0123456789");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FileHandle first = kInvalidFileHandle;
        ASSERT_EQ(Open("\\data.bin", row.firstAccess, row.firstShare, FileDisposition::OpenExisting, first),
                  kErrorNone);
        FileHandle second = kInvalidFileHandle;
        // The other spelling of the name must lead to the same file, or no row would ever see a
        // conflict.
        EXPECT_EQ(Open("\\DATA.BIN", row.secondAccess, row.secondShare, FileDisposition::OpenExisting,
                       second),
                  row.expected);
        // All rows use one file, so a handle left open here would decide the result of the next
        // row.
        if (second != kInvalidFileHandle) {
            EXPECT_EQ(FileClose(second), kErrorNone);
        }
        EXPECT_EQ(FileClose(first), kErrorNone);
    }
}

TEST(Files, DispositionsOnMissingAndExistingNames)
{
    struct Row {
        const char* name;
        FileDisposition disposition;
        bool exists;
        SystemError expected;
        // nullptr means that the name must not exist afterwards; "" means that the file exists and
        // is empty.
        const char* contentAfterClose;
    };
    const Row rows[] = {
        {"open_existing_missing", FileDisposition::OpenExisting, false, kErrorFileNotFound, nullptr},
        {"open_existing", FileDisposition::OpenExisting, true, kErrorNone, "old"},
        {"create_new_missing", FileDisposition::CreateNew, false, kErrorNone, ""},
        {"create_new_existing", FileDisposition::CreateNew, true, kErrorFileExists, "old"},
        {"open_always_missing", FileDisposition::OpenAlways, false, kErrorNone, ""},
        {"truncate_existing", FileDisposition::TruncateExisting, true, kErrorNone, ""},
        {"create_always_existing", FileDisposition::CreateAlways, true, kErrorNone, ""},
        {"create_always_missing", FileDisposition::CreateAlways, false, kErrorNone, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new root for each row, so that a file created by one row cannot count as existing in
        // the next.
        TempDeviceRoot root;
        if (row.exists) root.MakeFile("f.txt", "old");
        FileHandle handle = kInvalidFileHandle;
        EXPECT_EQ(Open("\\f.txt", kReadWrite, 0, row.disposition, handle), row.expected);
        if (handle != kInvalidFileHandle) {
            EXPECT_EQ(FileClose(handle), kErrorNone);
        }
        // The content is checked only after the close, because CreateAlways puts the new content
        // under the name no earlier than that.
        if (row.contentAfterClose != nullptr) {
            EXPECT_EQ(root.ReadFile("f.txt"), row.contentAfterClose);
        } else {
            EXPECT_FALSE(root.Exists("f.txt"));
        }
    }
}

// Until the close, the handle and the name show different content: the handle sees "new", the name
// on the host still "old track". The open uses another case than the host file, and the
// replacement must keep the host's spelling.
TEST(Files, CreateAlwaysReplacesOnlyAtClose)
{
    TempDeviceRoot root;
    root.MakeFile("Tracks/Track.trk", "old track");
    FileHandle handle = kInvalidFileHandle;
    ASSERT_EQ(Open("\\Tracks\\track.TRK", kReadWrite, 0, FileDisposition::CreateAlways, handle), kErrorNone);
    ASSERT_EQ(WriteText(handle, "new"), kErrorNone);
    EXPECT_EQ(root.ReadFile("Tracks/Track.trk"), "old track") << "a crash now keeps the old file";
    int64_t position = 0;
    // The write left the pointer at 3, behind the new bytes, so without this seek the read would
    // find nothing.
    ASSERT_EQ(FileSeek(handle, 0, SeekOrigin::Begin, position), kErrorNone);
    char back[3] = {};
    uint32_t done = 0;
    ASSERT_EQ(FileRead(handle, back, 3, done), kErrorNone);
    EXPECT_EQ(std::string(back, done), "new") << "the open file reads its new content";
    ASSERT_EQ(FileClose(handle), kErrorNone);
    EXPECT_EQ(root.ReadFile("Tracks/Track.trk"), "new");
    // Every entry must be Track.trk, which also rules out a second file spelled track.TRK beside
    // the old one.
    for (const auto& entry : std::filesystem::directory_iterator(root.Host("Tracks")))
        EXPECT_EQ(entry.path().filename(), "Track.trk") << "no temporary file left";
}

// One failed operation is enough to give up the replacement. The failure is remembered in the open
// file and comes out at FileClose, which then leaves the name as it was before the open: with its
// old content, or missing if it did not exist.
TEST(Files, AFailedWriteKeepsTheOldFileAtClose)
{
    struct Row {
        const char* name;
        FileOperation failing;
        bool existed;
    };
    const Row rows[] = {
        {"write_fails_existing", FileOperation::Write, true},
        {"flush_fails_existing", FileOperation::Flush, true},
        {"set_end_fails_existing", FileOperation::SetEnd, true},
        {"write_fails_new_name", FileOperation::Write, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot root;
        if (row.existed) root.MakeFile("log.txt", "good");
        FileHandle handle = kInvalidFileHandle;
        ASSERT_EQ(Open("\\log.txt", kReadWrite, 0, FileDisposition::CreateAlways, handle), kErrorNone);
        // This write succeeds, so at the close there is some new content that could wrongly
        // replace the old file.
        ASSERT_EQ(WriteText(handle, "partial"), kErrorNone);
        {
            // The faults end with this block, before FileClose, so the error from the close can
            // only come from the failure remembered. Returning false lets an operation run as
            // usual; returning true makes it fail with fault.error.
            ScopedFileFaults faults([&](FileOperation op, uint32_t, int, FileFault& fault) {
                if (op != row.failing) return false;
                fault.error = kErrorDiskFull;
                return true;
            });
            EXPECT_EQ(WriteText(handle, "more"), row.failing == FileOperation::Write ? kErrorDiskFull : kErrorNone);
            // Each operation reports only its own failure: after a failed write, the flush and the
            // set-end still return kErrorNone.
            EXPECT_EQ(FileFlush(handle), row.failing == FileOperation::Flush ? kErrorDiskFull : kErrorNone);
            EXPECT_EQ(FileSetEnd(handle), row.failing == FileOperation::SetEnd ? kErrorDiskFull : kErrorNone);
        }
        // The close answers with kErrorWriteFault, not with the kErrorDiskFull that the failed
        // operation gave.
        EXPECT_EQ(FileClose(handle), kErrorWriteFault);
        if (row.existed) {
            EXPECT_EQ(root.ReadFile("log.txt"), "good");
        } else {
            EXPECT_FALSE(root.Exists("log.txt"));
        }
    }
}

TEST(Files, ANewNameIsTakenFromTheOpenOn)
{
    TempDeviceRoot root;
    FileHandle handle = kInvalidFileHandle;
    ASSERT_EQ(Open("\\new.trk", kWrite, 0, FileDisposition::CreateAlways, handle), kErrorNone);
    FileHandle other = kInvalidFileHandle;
    // The new file is not closed yet, but its name already counts as existing. CreateNew therefore
    // fails on existence, while OpenExisting finds the file and fails on the first opener's share
    // of 0.
    EXPECT_EQ(Open("\\NEW.trk", kWrite, 0, FileDisposition::CreateNew, other), kErrorFileExists);
    EXPECT_EQ(Open("\\new.trk", kRead, kFileShareRead, FileDisposition::OpenExisting, other),
              kErrorSharingViolation);
    EXPECT_EQ(FileClose(handle), kErrorNone);
}

TEST(Files, AccessIsCheckedPerHandle)
{
    TempDeviceRoot root;
    root.MakeFile("a.bin", "abc");
    FileHandle reader = kInvalidFileHandle;
    ASSERT_EQ(Open("\\a.bin", kRead, kFileShareRead, FileDisposition::OpenExisting, reader), kErrorNone);
    // Both calls that would change the file are refused by the access given at the open, whatever
    // the host's permissions allow.
    EXPECT_EQ(WriteText(reader, "x"), kErrorAccessDenied);
    EXPECT_EQ(FileSetEnd(reader), kErrorAccessDenied);
    EXPECT_EQ(FileClose(reader), kErrorNone);
    EXPECT_EQ(FileClose(reader), kErrorInvalidHandle) << "a closed handle is gone";
    root.MakeFolder("Folder");
    EXPECT_EQ(Open("\\Folder", kRead, kFileShareRead, FileDisposition::OpenExisting, reader),
              kErrorAccessDenied);
}

TEST(Files, FilePointerAndEndOfFile)
{
    TempDeviceRoot root;
    root.MakeFile("p.bin", "0123456789");
    FileHandle handle = kInvalidFileHandle;
    ASSERT_EQ(Open("\\p.bin", kReadWrite, 0, FileDisposition::OpenExisting, handle), kErrorNone);
    int64_t position = -1;
    // The file has 10 bytes, so 2 before the end is position 8.
    EXPECT_EQ(FileSeek(handle, -2, SeekOrigin::End, position), kErrorNone);
    EXPECT_EQ(position, 8);
    // 8 - 9 is -1, before the start of the file.
    EXPECT_EQ(FileSeek(handle, -9, SeekOrigin::Current, position), kErrorNegativeSeek);
    EXPECT_EQ(FileSeek(handle, 0, SeekOrigin::Current, position), kErrorNone);
    EXPECT_EQ(position, 8) << "a refused seek keeps the pointer";
    // 8 + INT64_MAX does not fit in 64 bits, and neither does 10 + INT64_MAX from the end below.
    // Both must be refused before the sum is used, and with another error than a negative target.
    EXPECT_EQ(FileSeek(handle, INT64_MAX, SeekOrigin::Current, position), kErrorInvalidParameter);
    EXPECT_EQ(FileSeek(handle, INT64_MAX, SeekOrigin::End, position), kErrorInvalidParameter);
    EXPECT_EQ(FileSeek(handle, 0, SeekOrigin::Current, position), kErrorNone);
    EXPECT_EQ(position, 8);
    char buffer[10] = {};
    uint32_t done = 0;
    EXPECT_EQ(FileRead(handle, buffer, 10, done), kErrorNone);
    EXPECT_EQ(done, 2u) << "a read at the end gives fewer bytes without an error";
    EXPECT_EQ(FileSeek(handle, 4, SeekOrigin::Begin, position), kErrorNone);
    EXPECT_EQ(FileSetEnd(handle), kErrorNone);
    int64_t size = 0;
    EXPECT_EQ(FileGetSize(handle, size), kErrorNone);
    EXPECT_EQ(size, 4);
    // A seek past the end is allowed and does not change the size by itself; FileSetEnd then grows
    // the file from 4 to 6 bytes. The expected string needs its explicit length of 6, since a
    // plain literal would end at the first zero.
    EXPECT_EQ(FileSeek(handle, 6, SeekOrigin::Begin, position), kErrorNone);
    EXPECT_EQ(FileSetEnd(handle), kErrorNone);
    EXPECT_EQ(FileClose(handle), kErrorNone);
    EXPECT_EQ(root.ReadFile("p.bin"), std::string("0123\0\0", 6)) << "growing fills with zeros";
}

// A read at an offset (the tile loader's one call a tile) leaves the file
// pointer, gives fewer bytes only at the end, refuses offsets before the
// start, and goes through the same fault seam as a plain read.
TEST(Files, ReadAtAnOffsetLeavesTheFilePointer)
{
    TempDeviceRoot root;
    root.MakeFile("p.bin", "0123456789");
    FileHandle handle = kInvalidFileHandle;
    ASSERT_EQ(Open("\\p.bin", kRead, kFileShareRead, FileDisposition::OpenExisting, handle), kErrorNone);
    int64_t position = -1;
    // The pointer is put at 2, away from the start and from the offsets read below, so that a read
    // at an offset that moved it would show in the plain read later on.
    ASSERT_EQ(FileSeek(handle, 2, SeekOrigin::Begin, position), kErrorNone);
    char buffer[10] = {};
    uint32_t done = 0;
    EXPECT_EQ(FileReadAt(handle, 6, buffer, 3, done), kErrorNone);
    EXPECT_EQ(std::string(buffer, done), "678");
    EXPECT_EQ(FileReadAt(handle, 8, buffer, 10, done), kErrorNone);
    EXPECT_EQ(std::string(buffer, done), "89") << "fewer bytes at the end, without an error";
    EXPECT_EQ(FileReadAt(handle, -1, buffer, 1, done), kErrorNegativeSeek);
    // The offset itself is in range, but the end of the read, INT64_MAX + 1, is not.
    EXPECT_EQ(FileReadAt(handle, INT64_MAX, buffer, 1, done), kErrorInvalidParameter);
    EXPECT_EQ(FileRead(handle, buffer, 2, done), kErrorNone);
    EXPECT_EQ(std::string(buffer, done), "23") << "the pointer stayed at 2";
    {
        ScopedFileFaults faults([](FileOperation operation, uint32_t, int, FileFault& fault) {
            if (operation != FileOperation::Read) return false;
            fault.error = kErrorReadFault;
            return true;
        });
        EXPECT_EQ(FileReadAt(handle, 0, buffer, 1, done), kErrorReadFault);
        // The plain read before left 2 in done, so a failing read must itself set it to 0.
        EXPECT_EQ(done, 0u);
    }
    EXPECT_EQ(FileClose(handle), kErrorNone);
    ASSERT_EQ(Open("\\p.bin", kWrite, kFileShareRead, FileDisposition::OpenExisting, handle), kErrorNone);
    EXPECT_EQ(FileReadAt(handle, 0, buffer, 1, done), kErrorAccessDenied);
    EXPECT_EQ(FileClose(handle), kErrorNone);
}

// An open for reading skips its own stat where the resolution kept knows the
// name is a regular file; a folder made from outside under that name since
// is seen all the same once the watch's events are read (which forgets the
// kept answer) and refused as before. Before that, an open may still get
// the folder, and reading it is refused.
TEST(Files, AFileReplacedByAFolderIsRefused)
{
    // Made before the root, so that it is in force from the first look at the folder and outlives
    // the root. Outside changes then show when the test says so and not after some time has
    // passed.
    const StoppedDeviceChangeClock clock;
    TempDeviceRoot root;
    root.MakeFile("Charts/a.mxj2", "abc");
    FileHandle handle = kInvalidFileHandle;
    // The first round resolves the name; the second opens it again with that answer available,
    // which is the case that may skip the stat.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Open("\\charts\\A.MXJ2", kRead, kFileShareRead, FileDisposition::OpenExisting, handle), kErrorNone);
        EXPECT_EQ(FileClose(handle), kErrorNone);
    }
    // These calls go straight to the host, so the platform code learns of the change only through
    // its watch.
    std::filesystem::remove(root.Path() + "/Charts/a.mxj2");
    std::filesystem::create_directory(root.Path() + "/Charts/a.mxj2");
    const SystemError early = Open("\\charts\\A.MXJ2", kRead, kFileShareRead, FileDisposition::OpenExisting, handle);
    // Both outcomes are right before the events are read. If the open succeeds, the handle belongs
    // to a folder, and the refusal has to come from the read instead.
    if (early == kErrorNone) {
        char byte = 0;
        uint32_t done = 0;
        EXPECT_EQ(FileRead(handle, &byte, 1, done), kErrorAccessDenied);
        EXPECT_EQ(FileClose(handle), kErrorNone);
    } else {
        EXPECT_EQ(early, kErrorAccessDenied);
    }
    StoppedDeviceChangeClock::LetOutsideChangesShow();
    EXPECT_EQ(Open("\\charts\\A.MXJ2", kRead, kFileShareRead, FileDisposition::OpenExisting, handle),
              kErrorAccessDenied);
}

TEST(Files, NamesDeleteMoveFoldersAndAttributes)
{
    TempDeviceRoot root;
    root.MakeFile("Tracks/a.trk", "a");
    root.MakeFile("Tracks/b.trk", "b");
    // A move never replaces another file: b.trk is there, so a.trk stays where it is and the next
    // move can still use it.
    EXPECT_EQ(MoveFile("\\tracks\\A.TRK", "\\Tracks\\b.trk"), kErrorAlreadyExists);
    EXPECT_EQ(MoveFile("\\tracks\\A.TRK", "\\Tracks\\c.trk"), kErrorNone);
    EXPECT_EQ(root.ReadFile("Tracks/c.trk"), "a");
    EXPECT_EQ(MoveFile("\\Tracks\\c.trk", "\\Tracks\\C.TRK"), kErrorNone) << "a change of case is a rename";
    EXPECT_TRUE(root.Exists("Tracks/C.TRK"));

    FileHandle handle = kInvalidFileHandle;
    // This opener shares reading only, so the delete is refused until the handle is closed. The
    // same call then succeeds, and a second one no longer finds the name.
    ASSERT_EQ(Open("\\Tracks\\b.trk", kRead, kFileShareRead, FileDisposition::OpenExisting, handle), kErrorNone);
    EXPECT_EQ(DeleteFile("\\Tracks\\B.trk"), kErrorSharingViolation);
    EXPECT_EQ(FileClose(handle), kErrorNone);
    EXPECT_EQ(DeleteFile("\\Tracks\\B.trk"), kErrorNone);
    EXPECT_EQ(DeleteFile("\\Tracks\\B.trk"), kErrorFileNotFound);
    // DeleteFile takes files only; a folder has to go through RemoveFolder.
    EXPECT_EQ(DeleteFile("\\Tracks"), kErrorAccessDenied);

    EXPECT_EQ(CreateFolder("\\Tracks\\Old"), kErrorNone);
    EXPECT_EQ(CreateFolder("\\TRACKS\\old"), kErrorAlreadyExists);
    EXPECT_EQ(CreateFolder("\\Missing\\Old"), kErrorPathNotFound);
    uint32_t attributes = 0;
    EXPECT_EQ(GetFileAttributes("\\tracks\\old", attributes), kErrorNone);
    EXPECT_EQ(attributes & kFileAttributeDirectory, kFileAttributeDirectory);
    EXPECT_EQ(GetFileAttributes("\\tracks\\C.trk", attributes), kErrorNone);
    EXPECT_EQ(attributes & kFileAttributeDirectory, 0u);
    EXPECT_EQ(RemoveFolder("\\Tracks\\OLD"), kErrorNone);
    // Old and b.trk are gone by now, but C.TRK is still inside, and that is enough to keep the
    // folder.
    EXPECT_EQ(RemoveFolder("\\Tracks"), kErrorDirectoryNotEmpty);
}

// The root is the device's "\": it can be neither moved nor removed.
TEST(Files, TheRootStaysWhereItIs)
{
    TempDeviceRoot root;
    for (const char* path : {"\\", ""}) {
        SCOPED_TRACE(std::string("\"") + path + "\"");
        // Moving a file onto another spelling of its own name is a rename, but moving the root
        // onto itself is refused all the same.
        EXPECT_EQ(MoveFile(path, "\\"), kErrorAccessDenied);
        EXPECT_EQ(MoveFile(path, "\\Elsewhere"), kErrorAccessDenied);
        EXPECT_EQ(RemoveFolder(path), kErrorAccessDenied);
        EXPECT_TRUE(std::filesystem::is_directory(root.Path()));
    }
}

TEST(Files, WriteTimeIsHostTimeSince1601)
{
    TempDeviceRoot root;
    root.MakeFile("t.txt", "t");
    const std::string host = root.Host("t.txt");
    // The two times differ in their nanoseconds, so taking the access time by mistake would show.
    // File times count units of 100 ns, which makes 500 ns the 5 at the end. From 1601 to 1970
    // there are 11644473600 s; with 1000000000 s added and multiplied by 10^7 this gives
    // 126444736000000000, plus 5.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 500}};   // 2001-09-09 01:46:40 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
    uint64_t fileTime = 0;
    ASSERT_EQ(GetFileWriteTime("\\t.txt", fileTime), kErrorNone);
    // Python: (datetime(2001,9,9,1,46,40) - datetime(1601,1,1)).total_seconds() * 10**7 + 5
    EXPECT_EQ(fileTime, 126444736000000005ull);
}

TEST(Files, TemporaryNames)
{
    TempDeviceRoot root;
    EXPECT_EQ(GetTempPath(), "\\Temp\\");
    // The folder must exist once its path has been handed out.
    EXPECT_TRUE(root.Exists("Temp"));
    std::string name;
    // With 0 as the number, the function picks one itself and creates the file, so the name is
    // taken and the second call below has to find another.
    ASSERT_EQ(GetTempFileName("\\Temp", "rtlx", 0, name), kErrorNone);
    // Searching backwards from position 0 can match only there, so this tests the start of the
    // name.
    ASSERT_EQ(name.rfind("\\Temp\\rtl", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    uint32_t attributes = 0;
    EXPECT_EQ(GetFileAttributes(name, attributes), kErrorNone) << "the file was created";
    std::string second;
    ASSERT_EQ(GetTempFileName("\\Temp\\", "rtl", 0, second), kErrorNone);
    EXPECT_NE(second, name);
    // A number given by the caller goes into the name in hexadecimal, 0x1F2E as "1F2E", so the
    // result can be compared whole.
    EXPECT_EQ(GetTempFileName("\\Temp", "ab", 0x1F2E, name), kErrorNone);
    EXPECT_EQ(name, "\\Temp\\ab1F2E.tmp");
    EXPECT_EQ(GetTempFileName("\\NoSuchFolder", "rtl", 0, name), kErrorDirectory);
}

// The counterpart of AFailedWriteKeepsTheOldFileAtClose: a failure counts against the close only
// as long as it has not been made good. Here the same bytes are written again and flushed without
// an error, so the close succeeds and replaces "old".
TEST(Files, AFailureMadeGoodLaterStillReplaces)
{
    struct Row {
        const char* name;
        FileOperation failing;
    };
    const Row rows[] = {{"write_rewritten", FileOperation::Write}, {"flush_repeated", FileOperation::Flush}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot root;
        root.MakeFile("t.trk", "old");
        FileHandle handle = kInvalidFileHandle;
        ASSERT_EQ(Open("\\t.trk", kReadWrite, 0, FileDisposition::CreateAlways, handle), kErrorNone);
        {
            ScopedFileFaults faults([&](FileOperation op, uint32_t, int, FileFault& fault) {
                if (op != row.failing) return false;
                fault.error = kErrorDiskFull;
                return true;
            });
            // The results are not checked, because which of the two calls fails depends on the
            // row.
            WriteText(handle, "new");
            FileFlush(handle);
        }
        int64_t position = 0;
        // Back to the start, so that the next write covers exactly the range of the failed one,
        // wherever that one left the pointer.
        FileSeek(handle, 0, SeekOrigin::Begin, position);
        ASSERT_EQ(WriteText(handle, "new"), kErrorNone);      // covers the lost bytes
        ASSERT_EQ(FileFlush(handle), kErrorNone);
        EXPECT_EQ(FileClose(handle), kErrorNone);
        EXPECT_EQ(root.ReadFile("t.trk"), "new");
    }
}

// True while thread `tid` of this process waits in system call `number`
// (the kernel shows "running" or another number otherwise).
bool ThreadWaitsInSystemCall(pid_t tid, long number)
{
    // The first field is the number of the system call. For a running thread it is a word, and the
    // extraction fails. That result has to be tested as well as the number: a failed extraction
    // stores 0 in current, and 0 is the number of read on x86-64.
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long current = -1;
    return static_cast<bool>(file >> current) && current == number;
}

// A read that blocks (a terminal with no line yet, a named pipe, a slow
// card) holds up only its own file: another thread opens, reads and closes
// a file meanwhile. The blocked read still gets its bytes afterwards.
TEST(Files, ABlockedReadStallsOnlyItsOwnFile)
{
    TempDeviceRoot root;
    root.MakeFile("chart.txt", "tiles");
    int master = -1;
    int slave = -1;
    char slaveName[256] = {};
    ASSERT_EQ(openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
    // The link gives the terminal a name inside the device root, so that it can be opened through
    // FileOpen like any file.
    std::filesystem::create_symlink(slaveName, root.Host("terminal"));

    FileHandle terminal = kInvalidFileHandle;
    ASSERT_EQ(Open("\\terminal", kRead, kFileShareRead | kFileShareWrite, FileDisposition::OpenExisting, terminal),
              kErrorNone);
    // The two atomics are read while the reader is still running. line and lineLength are plain
    // variables, so this thread may look at them only after the join.
    std::atomic<bool> readReturned{false};
    std::atomic<pid_t> readerThread{0};
    std::string line(4, '\0');                   // a file read waits for all it asked for
    uint32_t lineLength = 0;
    std::thread blocked([&] {
        readerThread = gettid();
        // Canonical mode: the read waits for a whole line.
        FileRead(terminal, line.data(), static_cast<uint32_t>(line.size()), lineLength);
        readReturned = true;
    });
    // The other file is used only once the reader really waits in read().
    while (readerThread.load() == 0 || !ThreadWaitsInSystemCall(readerThread.load(), SYS_read))
        std::this_thread::yield();

    FileHandle chart = kInvalidFileHandle;
    ASSERT_EQ(Open("\\chart.txt", kRead, kFileShareRead, FileDisposition::OpenExisting, chart), kErrorNone);
    char bytes[8] = {};
    uint32_t done = 0;
    EXPECT_EQ(FileRead(chart, bytes, sizeof bytes, done), kErrorNone);
    EXPECT_EQ(std::string(bytes, done), "tiles");
    EXPECT_EQ(FileClose(chart), kErrorNone);
    // Shows that the chart was opened, read and closed while the other read was still blocked.
    EXPECT_FALSE(readReturned.load());

    // The newline completes the line and releases the reader. The 4 bytes are also exactly what it
    // asked for, so it does not wait for more.
    ASSERT_EQ(write(master, "$GP\n", 4), 4);
    blocked.join();
    EXPECT_EQ(line.substr(0, lineLength), "$GP\n");
    EXPECT_EQ(FileClose(terminal), kErrorNone);
    close(slave);
    close(master);
}
