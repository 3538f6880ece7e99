// QvFiles.h: files and folders of the device for the whole program.
//
// Paths are Windows-1252 device paths ("\Storage Card\MXJ2 Charts\"), see
// platform/DeviceRoot.h. Every function with an error out-parameter sets it
// on every path (0 on success); system errors are translated by
// ErrorCodeFromWin32 with the default code and kind each function names.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStringList.h"
#include "platform/Files.h"
#include "platform/SystemErrors.h"

#include <cstdint>

// What a failing call was doing, for the access-denied codes.
enum class FileErrorKind : int32_t {
    General = 0,
    Read = 1,
    Write = 2,
};

constexpr platform::FileHandle INVALID_FILE_HANDLE = platform::kInvalidFileHandle;

// System error number -> error code; numbers without a row give
// `defaultCode`. Access denied depends on the kind (read, write, general).
int32_t ErrorCodeFromWin32(platform::SystemError systemError, int32_t defaultCode, FileErrorKind kind);

// Creates every missing folder of the path (a trailing '\' changes nothing);
// stops at the first that cannot be made (default ErrDirCreate, write).
void ForceDirectories(const CStr& path, int32_t& error);
bool DirectoryExists(const CStr& path);
// True when the first entry matching `name` (which may hold wildcards) is
// not a folder.
bool FileExists(const CStr& name);
// Opens or creates a file (platform/Files.h access, sharing, disposition);
// INVALID_FILE_HANDLE on failure (default ErrFileCreate; kind read for
// read-only access, write for write-only, general otherwise).
platform::FileHandle FileCreate(const CStr& name, uint32_t access, uint32_t sharing,
                                platform::FileDisposition disposition, uint32_t attributes, int32_t& error);
// A new empty file in `folder` named prefix (its first three bytes) + a
// number + ".tmp"; empty on failure (default ErrTempFileCreate, write).
CStr CreateTempFileName(const CStr& folder, const CStr& prefix, int32_t& error);
// The device's temporary folder, "\Temp\".
CStr GetTempFolder();
// Default ErrFileDelete, write.
void FileDelete(const CStr& name, int32_t& error);
// Last-write time (100-ns intervals since 1601-01-01 UTC) of the first entry
// matching `name`; `writeTime` may be null (default ErrFileGetTime, read).
void FileGetTime(const CStr& name, uint64_t* writeTime, int32_t& error);
// folder\base + extension, or the first free folder\base (n) + extension,
// n = 1, 2, ... ("Track (2).trk"). A folder of that name does not count.
CStr MakeUniqueFileName(const CStr& folder, const CStr& base, const CStr& extension);
// Appends the files (not folders) of `folder` matching `mask`, then, when
// recursive, those of its subfolders (the last found first). Symbolic links
// to folders are not followed, so a link cycle cannot make it run forever.
void FindFiles(const CStr& folder, const CStr& mask, bool recursive, CStringList& list);
