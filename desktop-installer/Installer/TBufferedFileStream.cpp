/*
 * Reads and writes a file through one buffer, the window, which lies at a multiple of the buffer
 * size. Read, Write and Seek work on the window and move it when they leave it; a changed window
 * is written back first. m_validBytes tells how much of the buffer holds file data, 0 meaning not
 * loaded, and m_size is the logical size, which may run ahead of the file until the window is
 * written. Flush or the destructor writes the last changes.
 */
#include "desktop-installer/Installer/TBufferedFileStream.h"

#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {
namespace {

constexpr uint32_t kBufferGranule = 1024;

int OpenFlags(uint32_t mode)
{
    // The two create modes are compared as whole values before the low two bits are taken as the
    // access mode.
    if (mode == TBufferedFileStream::kModeCreate) return O_RDWR | O_CREAT | O_TRUNC;
    if (mode == TBufferedFileStream::kModeCreateExclusive) return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
    switch (mode & 3) {
    case 0: return O_RDONLY;
    case 1: return O_WRONLY;
    default: return O_RDWR;
    }
}

std::string FullPath(const std::string& fileName)
{
    if (!fileName.empty() && fileName.front() == '/') return fileName;
    char folder[4096];
    if (getcwd(folder, sizeof folder) == nullptr) return fileName;
    return std::string(folder) + "/" + fileName;
}

} // namespace

uint32_t TBufferedFileStream::RoundBufferSize(int32_t requested)
{
    if (requested < 1) throw EStreamError("TBufferedFileStream: Invalid buffer size.");
    // Rounds up to whole granules: 1 gives 1024, 1025 gives 2048. The sum is unsigned, so a
    // request near the int32 limit does not overflow.
    const uint32_t rounded = (static_cast<uint32_t>(requested) + kBufferGranule - 1) / kBufferGranule *
                             kBufferGranule;
    return std::min(rounded, kMaxBufferSize);
}

TBufferedFileStream::TBufferedFileStream(const std::string& fileName, uint32_t mode, int32_t bufferSize)
    : m_bufferSize(RoundBufferSize(bufferSize))
{
    const bool creating = mode == kModeCreate || mode == kModeCreateExclusive;
    // A file created exclusively is open to its owner only. O_CLOEXEC keeps the descriptor out of
    // programs started later.
    m_handle = open(fileName.c_str(), OpenFlags(mode) | O_CLOEXEC, mode == kModeCreateExclusive ? 0600 : 0644);
    if (m_handle < 0) {
        platform::LogErrno("open", fileName, errno);
        throw EStreamError((creating ? "Cannot create file " : "Cannot open file ") + fileName);
    }
    m_fileName = FullPath(fileName);
    m_buffer.reset(static_cast<uint8_t*>(QvGetMem(m_bufferSize)));
    if (m_buffer == nullptr) {
        // The destructor does not run when a constructor throws, so the descriptor has to be
        // closed by hand here and below.
        close(m_handle);
        throw std::bad_alloc();
    }
    std::memset(m_buffer.get(), 0, m_bufferSize);
    const off_t end = lseek(m_handle, 0, SEEK_END);
    if (end < 0) {
        close(m_handle);
        throw EStreamError("Seek EOF failed in " + m_fileName);
    }
    m_size = end;
}

TBufferedFileStream::~TBufferedFileStream()
{
    if (m_buffer) {
        try {
            Flush();
        } catch (const EStreamError& error) {
            // An exception must not leave a destructor, so a failed last write is only logged. A
            // caller who needs to know of it calls Flush first.
            platform::Log(platform::LogLevel::Error, error.what());
        }
    }
    if (m_handle >= 0) close(m_handle);
}

int32_t TBufferedFileStream::Read(void* buffer, int32_t count)
{
    // Bytes up to the logical end; a request beyond it is cut short. With a size of 1500, a buffer
    // of 1024 and position 1000, a request for 600 yields 500: 24 from this window and 476 from
    // the next.
    const int64_t left = m_size - (m_windowStart + m_positionInWindow);
    if (count <= 0 || left <= 0) return 0;
    const auto wanted = static_cast<uint32_t>(std::min<int64_t>(count, left));
    if (m_validBytes == 0) ReadWindow();
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t remaining = wanted;
    for (;;) {
        const uint32_t part = std::min(remaining, m_bufferSize - m_positionInWindow);
        std::memcpy(out, m_buffer.get() + m_positionInWindow, part);
        out += part;
        m_positionInWindow += part;
        remaining -= part;
        if (remaining == 0) break;
        WriteBackIfDirty();
        MoveToNextWindow();
        ReadWindow();
    }
    // Keeps the position below the buffer size between calls. The next window is not loaded yet,
    // as there may be nothing behind it.
    if (m_positionInWindow == m_bufferSize) {
        WriteBackIfDirty();
        MoveToNextWindow();
    }
    return static_cast<int32_t>(wanted);
}

int32_t TBufferedFileStream::Write(const void* buffer, int32_t count)
{
    if (count <= 0) return 0;
    // The window is written back from its start, so the file's bytes around the new ones must be
    // loaded before they are partly overwritten.
    if (m_validBytes == 0 && m_windowStart < m_size) ReadWindow();
    const auto* in = static_cast<const uint8_t*>(buffer);
    auto remaining = static_cast<uint32_t>(count);
    for (;;) {
        const uint32_t part = std::min(remaining, m_bufferSize - m_positionInWindow);
        std::memcpy(m_buffer.get() + m_positionInWindow, in, part);
        in += part;
        m_positionInWindow += part;
        remaining -= part;
        m_dirty = true;
        if (remaining == 0) break;
        m_validBytes = m_bufferSize;        // the whole window holds data now
        WriteWindow();
        m_dirty = false;
        MoveToNextWindow();
        // At or past the end there is nothing to load, and ReadWindow would throw on reading no
        // bytes.
        if (m_windowStart < m_size) ReadWindow();
    }
    // Writing in the middle must not drop the valid bytes behind the position, hence the maximum;
    // the size likewise only grows here.
    m_validBytes = std::max(m_validBytes, m_positionInWindow);
    m_size = std::max(m_size, m_windowStart + m_validBytes);
    if (m_positionInWindow == m_bufferSize) {
        WriteWindow();
        m_dirty = false;
        MoveToNextWindow();
    }
    return count;
}

int64_t TBufferedFileStream::Seek(int64_t offset, int origin)
{
    int64_t base = 0;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = m_windowStart + m_positionInWindow; break;
    case 2: base = m_size; break;
    default: throw EStreamError("TBufferedFileStream.Seek: Invalid origin.");
    }
    // Checked before adding: an offset read from a file may be near the
    // int64 limits.
    if (offset < -base || offset > m_size - base) throw EStreamError("Invalid new position in " + m_fileName);
    const int64_t position = base + offset;
    // Rounds down to a window start: with a buffer of 1024, position 2500 gives 2048 and a place
    // of 452 in the window. Within the same window the buffer stays as it is, changes included.
    const int64_t windowStart = position - position % m_bufferSize;
    if (windowStart != m_windowStart) {
        WriteBackIfDirty();
        m_validBytes = 0;
        m_windowStart = windowStart;
    }
    m_positionInWindow = static_cast<uint32_t>(position - m_windowStart);
    return position;
}

void TBufferedFileStream::SetSize(int64_t newSize)
{
    if (newSize == m_size) return;
    if (newSize < 0) throw EStreamError("TBufferedFileStream.SetSize: Set end of file failed in " + m_fileName);
    if (newSize < m_size) {
        // Set before the Seek below, which measures against m_size. That Seek also brings the
        // window start to newSize or before it, so the subtraction after it cannot go negative.
        m_size = newSize;
        if (m_windowStart + m_positionInWindow > newSize) Seek(newSize, 0);
        if (m_windowStart + m_validBytes > newSize) m_validBytes = static_cast<uint32_t>(newSize - m_windowStart);
    } else {
        // Only a loaded window that reaches past the old end has room to grow; `grown` stops at
        // the buffer's end.
        if (m_validBytes > 0 && m_windowStart + m_bufferSize > m_size) {
            const auto grown = static_cast<uint32_t>(std::min<int64_t>(newSize - m_windowStart, m_bufferSize));
            // The new bytes of the window read as zeros, as the extended
            // file does, instead of whatever the buffer held before.
            if (grown > m_validBytes) std::memset(m_buffer.get() + m_validBytes, 0, grown - m_validBytes);
            m_validBytes = grown;
        }
        m_size = newSize;
    }
    if (lseek(m_handle, newSize, SEEK_SET) < 0)
        throw EStreamError("TBufferedFileStream.SetSize: Seek failed in " + m_fileName);
    // Comes after a possible write-back in Seek, so bytes written past the new end are cut off
    // again. When growing, the system fills the added part with zeros.
    if (ftruncate(m_handle, newSize) != 0)
        throw EStreamError("TBufferedFileStream.SetSize: Set end of file failed in " + m_fileName);
}

void TBufferedFileStream::Flush()
{
    WriteBackIfDirty();
    // EINVAL means that this kind of file cannot be synchronised and is passed over. Other
    // failures are logged, whereas a failed write throws.
    if (m_handle >= 0 && fsync(m_handle) != 0 && errno != EINVAL)
        platform::LogErrno("fsync", m_fileName, errno);
}

void TBufferedFileStream::ReadWindow()
{
    if (lseek(m_handle, m_windowStart, SEEK_SET) < 0) throw EStreamError("Seek on reading failed in " + m_fileName);
    uint32_t got = 0;
    // One read may return less than asked for, so this goes on until the buffer is full or nothing
    // more comes. The file's last window usually stays partly filled, which m_validBytes records.
    while (got < m_bufferSize) {
        const ssize_t n = read(m_handle, m_buffer.get() + got, m_bufferSize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<uint32_t>(n);
    }
    if (got == 0) throw EStreamError("Read failed in " + m_fileName);
    m_validBytes = got;
}

void TBufferedFileStream::WriteWindow()
{
    // Every transfer sets the file offset itself, so no other method has to keep it. m_dirty is
    // left to the caller.
    if (lseek(m_handle, m_windowStart, SEEK_SET) < 0) throw EStreamError("Seek on writing failed in " + m_fileName);
    uint32_t written = 0;
    while (written < m_validBytes) {
        const ssize_t n = write(m_handle, m_buffer.get() + written, m_validBytes - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            platform::LogErrno("write", m_fileName, errno);
            throw EStreamError("Write failed in " + m_fileName);
        }
        written += static_cast<uint32_t>(n);
    }
}

void TBufferedFileStream::WriteBackIfDirty()
{
    if (!m_dirty) return;
    WriteWindow();
    m_dirty = false;
}

void TBufferedFileStream::MoveToNextWindow()
{
    // Drops the buffer's content without writing it; callers write a changed window back first.
    m_windowStart += m_bufferSize;
    m_positionInWindow = 0;
    m_validBytes = 0;
}

} // namespace setup
