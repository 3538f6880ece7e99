/*
 * Checks the translation of host errno values into the platform's SystemError numbers. One table
 * pairs each errno with the number expected, and a loop passes every row through
 * SystemErrorFromErrno.
 */
#include "platform/SystemErrors.h"

#include <cerrno>

#include <gtest/gtest.h>

using namespace platform;

TEST(SystemErrors, HostErrnoGivesTheDeviceNumber)
{
    struct Row {
        const char* name;
        int errnoValue;
        SystemError expected;
    };
    // The mapping is not one to one: ENOSPC and EDQUOT share the disk-full number. The last row
    // takes an errno without a number of its own, which must fall back to the general failure.
    const Row rows[] = {
        {"missing", ENOENT, kErrorFileNotFound},
        {"not_a_folder", ENOTDIR, kErrorPathNotFound},
        {"permission", EACCES, kErrorAccessDenied},
        {"read_only_medium", EROFS, kErrorWriteProtect},
        {"disk_full", ENOSPC, kErrorDiskFull},
        {"quota", EDQUOT, kErrorDiskFull},
        {"name_too_long", ENAMETOOLONG, kErrorFileNameTooLong},
        {"busy", EBUSY, kErrorSharingViolation},
        {"no_memory", ENOMEM, kErrorNotEnoughMemory},
        {"no_medium", ENOMEDIUM, kErrorNotReady},
        {"unknown", EHWPOISON, kErrorGeneralFailure},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SystemErrorFromErrno(row.errnoValue), row.expected);
    }
}
