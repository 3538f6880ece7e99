/*
 * Translates error codes to texts and host errno values to error codes by scanning two constant
 * tables. Both lookups have a fallback, so a caller gets an answer for any input.
 */
#include "desktop-installer/QvLib/QvLibErrors.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace qvlib {
namespace {

struct ErrorRow {
    uint32_t code;
    std::string_view text;
};
constexpr ErrorRow kErrorTexts[] = {
    {kQvOk, "No error."},
    {kQvErrFileNotFound, "The file was not found."},
    {kQvErrPathNotFound, "The folder was not found."},
    {kQvErrAccessDenied, "Access denied."},
    {kQvErrFileIo, "The file could not be read or written."},
    {kQvErrInvalidHandle, "Invalid search handle."},
    {kQvErrFileTooLarge, "The file is too large."},
    {kQvErrIniSyntax, "The ini file is damaged."},
    {kQvErrRegValueNotFound, "The registry value was not found."},
    {kQvErrRegistry, "The registry of the device could not be read or written."},
    {kQvErrLinkLost, "The connection to the device has been lost."},
    {kQvErrNotConnected, "No device is connected."},
};

struct ErrnoRow {
    int errnoValue;
    uint32_t code;
};
// Several errno values share one code, so the translation cannot be reversed. ELOOP is what
// opening a link with O_NOFOLLOW gives. Values not listed, such as ENOSPC, end up as kQvErrFileIo.
constexpr ErrnoRow kErrnoCodes[] = {
    {ENOENT, kQvErrFileNotFound}, {ENOTDIR, kQvErrPathNotFound}, {EACCES, kQvErrAccessDenied},
    {EPERM, kQvErrAccessDenied},  {EROFS, kQvErrAccessDenied},   {EISDIR, kQvErrAccessDenied},
    {ELOOP, kQvErrAccessDenied},  {EFBIG, kQvErrFileTooLarge},
};

} // namespace

std::string ErrorToStr(uint32_t code)
{
    for (const ErrorRow& row : kErrorTexts) {
        if (row.code == code) return std::string(row.text);
    }
    char text[32];
    // Padded to eight digits: 0x20009 gives "Error 0x00020009", which with its end mark takes 17
    // of the 32 bytes.
    std::snprintf(text, sizeof text, "Error 0x%08X", static_cast<unsigned>(code));
    return text;
}

uint32_t ErrorFromErrno(int errnoValue)
{
    for (const ErrnoRow& row : kErrnoCodes) {
        if (row.errnoValue == errnoValue) return row.code;
    }
    return kQvErrFileIo;
}

} // namespace qvlib
