#include "platform/SystemErrors.h"

#include <cerrno>

namespace platform {
namespace {

struct ErrnoRow {
    int errnoValue;
    SystemError error;
};

// ENOENT says "no such file" whether the file or a folder on its way is
// missing; the path resolver tells the two apart (2 or 3) before it gets here.
constexpr ErrnoRow kErrnoRows[] = {
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},             // the device refuses to open a folder as a file
    {EBADF, kErrorInvalidHandle},
    {EMFILE, kErrorTooManyOpenFiles},
    {ENFILE, kErrorTooManyOpenFiles},
    {ENOMEM, kErrorNotEnoughMemory},
    {EXDEV, kErrorNotSameDevice},
    {EROFS, kErrorWriteProtect},
    {ENXIO, kErrorNotReady},
    {ENODEV, kErrorNotReady},
    {ENOMEDIUM, kErrorNotReady},
    {EIO, kErrorGeneralFailure},
    {EBUSY, kErrorSharingViolation},
    {ETXTBSY, kErrorSharingViolation},
    {EAGAIN, kErrorLockViolation},
    {EEXIST, kErrorAlreadyExists},
    {EINVAL, kErrorInvalidParameter},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
    {ENOTEMPTY, kErrorDirectoryNotEmpty},
    {ENAMETOOLONG, kErrorFileNameTooLong},
    {EFBIG, kErrorFileTooLarge},
    {ELOOP, kErrorCantResolveFileName},
};

} // namespace

SystemError SystemErrorFromErrno(int errnoValue)
{
    for (const ErrnoRow& row : kErrnoRows)
        if (row.errnoValue == errnoValue) return row.error;
    return kErrorGeneralFailure;
}

} // namespace platform
