// SystemErrors.h: the handheld's system error numbers.
//
// The device's system calls report failures as these numbers (its "last
// error"); the foundation library maps them onto its own error codes. The
// platform layer gives the same numbers for the host's errno values, so the
// mapping above it works unchanged. Values are the device's.
#pragma once

#include <cstdint>

namespace platform {

using SystemError = uint32_t;

constexpr SystemError kErrorNone = 0;
constexpr SystemError kErrorFileNotFound = 2;
constexpr SystemError kErrorPathNotFound = 3;
constexpr SystemError kErrorTooManyOpenFiles = 4;
constexpr SystemError kErrorAccessDenied = 5;
constexpr SystemError kErrorInvalidHandle = 6;
constexpr SystemError kErrorNotEnoughMemory = 8;
constexpr SystemError kErrorBadFormat = 11;        // a file whose contents cannot be decoded
constexpr SystemError kErrorNotSameDevice = 17;
constexpr SystemError kErrorNoMoreFiles = 18;
constexpr SystemError kErrorWriteProtect = 19;
constexpr SystemError kErrorNotReady = 21;
constexpr SystemError kErrorWriteFault = 29;
constexpr SystemError kErrorReadFault = 30;
constexpr SystemError kErrorGeneralFailure = 31;
constexpr SystemError kErrorSharingViolation = 32;
constexpr SystemError kErrorLockViolation = 33;
constexpr SystemError kErrorHandleEof = 38;
constexpr SystemError kErrorFileExists = 80;
constexpr SystemError kErrorInvalidParameter = 87;
constexpr SystemError kErrorDiskFull = 112;
constexpr SystemError kErrorInsufficientBuffer = 122;
constexpr SystemError kErrorInvalidName = 123;
constexpr SystemError kErrorNegativeSeek = 131;
constexpr SystemError kErrorDirectoryNotEmpty = 145;
constexpr SystemError kErrorBadPathName = 161;
constexpr SystemError kErrorAlreadyExists = 183;
constexpr SystemError kErrorFileNameTooLong = 206;
constexpr SystemError kErrorFileTooLarge = 223;
constexpr SystemError kErrorMoreData = 234;
constexpr SystemError kErrorNoMoreItems = 259;
constexpr SystemError kErrorDirectory = 267;
constexpr SystemError kErrorIoPending = 997;
constexpr SystemError kErrorBadDatabase = 1009;   // a hive file that cannot be read
constexpr SystemError kErrorKeyDeleted = 1018;    // the key of an open handle was deleted
constexpr SystemError kErrorNoAssociation = 1155;
constexpr SystemError kErrorDdeFailed = 1156;
constexpr SystemError kErrorLibraryNotFound = 1157;
constexpr SystemError kErrorCancelled = 1223;
constexpr SystemError kErrorRequestAborted = 1235;
constexpr SystemError kErrorCantResolveFileName = 1921;

// The number the device would give for the host's errno (ENOENT -> 2, EACCES
// -> 5, ENOSPC -> 112 ...); anything unknown gives kErrorGeneralFailure.
SystemError SystemErrorFromErrno(int errnoValue);

} // namespace platform
