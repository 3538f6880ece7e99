// Files.h: files and folders of the emulated handheld.
//
// Every name is a device path (DeviceRoot.h): Windows-1252 bytes below the
// device root. Every function returns the device's system error number
// (SystemErrors.h), kErrorNone on success; the host's errno behind a failure
// goes to the log (Log.h).
//
// Device behaviour kept on Linux:
// - Sharing. An open file remembers its access and what it lets others do;
//   a second open whose access the first one does not share, or that does
//   not share the first one's access, fails with kErrorSharingViolation, and
//   so does deleting or renaming an open file. The rules hold between the
//   openers of one process (the host has no such locks between processes).
// - Replacement. CreateAlways writes into a hidden temporary file in the same
//   folder; FileClose syncs it and renames it over the name, then syncs the
//   folder, so a crash or a full disk leaves the previous file whole. A new
//   name exists (empty) from the open on. When a write, end-of-file or flush
//   failed and no later call made it good (a write covering the lost bytes,
//   a successful end-of-file or flush), the close discards the new content
//   and reports kErrorWriteFault.
// - Opening a folder as a file gives kErrorAccessDenied, reading through a
//   handle without read access (or writing without write access) as well.
//
// Threads: the calls on one open file run one at a time; calls on different
// files never wait for each other, also when one of them blocks in the host
// (a named pipe, a terminal, a slow card): the table of open files is locked
// only to find a record. FileClose waits for a call in progress on the same
// file. Handles are numbers of our own, not host descriptors.
#pragma once

#include "platform/SystemErrors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using FileHandle = intptr_t;
constexpr FileHandle kInvalidFileHandle = -1;

// Access of an open file.
constexpr uint32_t kFileAccessRead = 0x1;
constexpr uint32_t kFileAccessWrite = 0x2;

// What an open file lets other openers do.
constexpr uint32_t kFileShareRead = 0x1;
constexpr uint32_t kFileShareWrite = 0x2;

enum class FileDisposition {
    CreateNew,          // fails with kErrorFileExists when the name exists
    CreateAlways,       // replaces the file when it is closed (see above)
    OpenExisting,
    OpenAlways,
    TruncateExisting,
};

// File attribute bits as the device reports them.
constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeHidden = 0x02;     // host names starting with '.'
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeArchive = 0x20;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kFileAttributeReparsePoint = 0x400;   // a host symbolic link

enum class SeekOrigin { Begin, Current, End };

// `attributes` is accepted for the device's signature; new files get the
// host's default permissions.
SystemError FileOpen(std::string_view devicePath, uint32_t access, uint32_t share,
                     FileDisposition disposition, uint32_t attributes, FileHandle& handle);
// Opens the program's own executable file for reading (ModuleHostFileName,
// Module.h), sharing as `share` says: the crash report reads its headers and
// checksum also when it lies outside the device root, which no device path
// reaches. No other host file can be opened this way.
SystemError FileOpenProgramModule(uint32_t share, FileHandle& handle);
// Reads up to `count` bytes at the file pointer; fewer only at the end.
SystemError FileRead(FileHandle handle, void* buffer, uint32_t count, uint32_t& done);
// The same at `offset` (pread): the file pointer stays where it is. One call
// where a seek and a read would be two: the tile worker reads thousands of
// tiles, and on a virtual machine each call into the kernel costs
// microseconds.
SystemError FileReadAt(FileHandle handle, int64_t offset, void* buffer, uint32_t count, uint32_t& done);
SystemError FileWrite(FileHandle handle, const void* buffer, uint32_t count, uint32_t& done);
// A target below 0 gives kErrorNegativeSeek, one past the largest 64-bit
// position kErrorInvalidParameter; both leave the pointer.
SystemError FileSeek(FileHandle handle, int64_t offset, SeekOrigin origin, int64_t& position);
// Sets the end of the file at the file pointer (growing fills with zeros).
SystemError FileSetEnd(FileHandle handle);
SystemError FileGetSize(FileHandle handle, int64_t& size);
// Writes the host's buffers of the file to the medium (fsync).
SystemError FileFlush(FileHandle handle);
// The handle is released whatever the result.
SystemError FileClose(FileHandle handle);

// Attributes of a file or folder (the target's, for a symbolic link).
SystemError GetFileAttributes(std::string_view devicePath, uint32_t& attributes);
// Last-write time: 100-nanosecond intervals since 1601-01-01 UTC.
SystemError GetFileWriteTime(std::string_view devicePath, uint64_t& fileTime);
// The same for an open file (GetFileTime).
SystemError FileGetWriteTime(FileHandle handle, uint64_t& fileTime);
// The parent folder must exist; an existing name gives kErrorAlreadyExists.
SystemError CreateFolder(std::string_view devicePath);
// The root cannot be removed or moved (kErrorAccessDenied).
SystemError RemoveFolder(std::string_view devicePath);
SystemError DeleteFile(std::string_view devicePath);
// Fails with kErrorAlreadyExists when `to` exists.
SystemError MoveFile(std::string_view from, std::string_view to);

// The device's temporary folder, "\Temp\", created when missing.
std::string GetTempPath();
// A new empty file named folder + '\' + the first three bytes of the prefix +
// a hexadecimal number (`unique`, or one the platform picks when 0) + ".tmp".
// With `unique` 0 the file is created; otherwise only the name is made.
SystemError GetTempFileName(std::string_view folder, std::string_view prefix, uint32_t unique,
                            std::string& devicePath);

// Host seconds and nanoseconds to the device's file time.
uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);

// Test seam: before each operation on an open file (and before FileOpen
// and MoveFile) the hook may make it fail with `error`, or, for reads and
// writes, move only `shortCount` bytes. `requested` is the byte count of a
// read or write.
enum class FileOperation { Open, Read, Write, Seek, SetEnd, GetSize, Flush, Close, Move };
struct FileFault {
    SystemError error = kErrorNone;
    int64_t shortCount = -1;        // >= 0: transfer only this many bytes
};
using FileFaultHook = bool (*)(void* context, FileOperation operation, FileHandle handle,
                               uint32_t requested, FileFault& fault);
void SetFileFaultHook(FileFaultHook hook, void* context);

} // namespace platform
