/*
 * Makes random (version 4) GUIDs: bytes come from the kernel, or from a source set for tests, into
 * a local buffer, get their version and variant bits stamped, and reach the caller only on
 * success.
 */
#include "platform/Guids.h"

#include "platform/Log.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kVersionByte = 7;   // high nibble of Data3, little-endian
constexpr std::size_t kVariantByte = 8;   // Data4[0]

RandomSource g_testSource = nullptr;
void* g_testContext = nullptr;

// getrandom from the urandom pool; a kernel without the call (ENOSYS) or a
// sandbox that forbids it falls back to reading /dev/urandom.
bool ReadSystemRandom(uint8_t* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        // May deliver fewer bytes than asked, so each pass continues at `done`.
        const ssize_t n = getrandom(bytes + done, count - done, 0);
        if (n > 0) { done += static_cast<std::size_t>(n); continue; }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (done == count) return true;
    LogErrno("getrandom", "", errno);
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LogErrno("open", "/dev/urandom", errno);
        return false;
    }
    // Starts over at the first byte, overwriting any part getrandom had filled.
    done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, bytes + done, count - done);
        if (n > 0) { done += static_cast<std::size_t>(n); continue; }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(fd);
    return done == count;
}

} // namespace

bool CreateGuid(GuidBytes& out)
{
    // A failure below leaves the caller all zeros, not an old value.
    out.fill(0);
    GuidBytes random{};
    const bool ok = g_testSource != nullptr ? g_testSource(g_testContext, random.data(), random.size())
                                            : ReadSystemRandom(random.data(), random.size());
    if (!ok) {
        Log(LogLevel::Error, "no random source for a new GUID");
        return false;
    }
    // Keeps the low nibble and sets the high one to 4: 0xA7 becomes 0x47.
    random[kVersionByte] = static_cast<uint8_t>((random[kVersionByte] & 0x0F) | 0x40);
    // Keeps six bits under a leading binary 10: 0xFF becomes 0xBF.
    random[kVariantByte] = static_cast<uint8_t>((random[kVariantByte] & 0x3F) | 0x80);
    out = random;
    return true;
}

// A null source brings back the system's randomness; `context` is handed to the source at each
// call.
void SetRandomSourceForTests(RandomSource source, void* context)
{
    g_testSource = source;
    g_testContext = context;
}

} // namespace platform
