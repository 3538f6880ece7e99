/*
 * Reads a host file block by block with POSIX calls until its end, an error or the size limit, and
 * closes it on each of these ways out.
 */
#include "platform/ReadHostFile.h"

#include "platform/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

SystemError ReadHostFile(const std::string& hostPath, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FailWithErrno("open", hostPath);
    char buffer[65536];
    SystemError error = kErrorNone;
    // Tested between blocks, so up to 65536 bytes can come in past `maxBytes`.
    while (bytes.size() <= maxBytes) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = FailWithErrno("read", hostPath);
            break;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return error;
}

} // namespace platform
