// TBufferedFileStream.h: a file stream that reads and writes through one
// in-memory window of the file.
//
// The window is `BufferSize()` bytes (a multiple of 1024, at most 32768) and
// starts at a multiple of that size. Bytes reach the file only when the
// window is written back: when it is left, when a position outside it is
// sought, or at Flush (which the destructor runs). A downloaded file written
// with an 8192-byte window thus reaches the disk in whole-window writes and
// the remainder at the end.
//
// Every failure throws EStreamError with a fixed text and the file's full
// path (see the .cpp). The destructor cannot throw: a failed final write is
// logged there, so a writer that must know calls Flush itself first.
#pragma once

#include "desktop-installer/Installer/QvMemory.h"
#include "desktop-installer/Installer/TStream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace setup {

class TBufferedFileStream : public TStream {
public:
    // Creates (truncating) the file; any other mode opens it: 0 read,
    // 1 write, 2 read and write (the share bits above are ignored).
    static constexpr uint32_t kModeCreate = 0xFFFF;
    // Our own: creates a new file only (never over an existing file or
    // through a link), readable by its owner only.
    static constexpr uint32_t kModeCreateExclusive = 0x1FFFF;
    static constexpr uint32_t kMaxBufferSize = 32768;

    // fileName: host path (UTF-8). bufferSize: at least 1, rounded up to a
    // multiple of 1024 and limited to 32768.
    TBufferedFileStream(const std::string& fileName, uint32_t mode, int32_t bufferSize);
    ~TBufferedFileStream() override;
    TBufferedFileStream(const TBufferedFileStream&) = delete;
    TBufferedFileStream& operator=(const TBufferedFileStream&) = delete;

    static uint32_t RoundBufferSize(int32_t requested);

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t GetSize() override { return m_size; }
    void SetSize(int64_t newSize) override;
    void SetSize32(int32_t newSize) { SetSize(newSize); }

    // Writes back a dirty window and asks the system to write the file's
    // buffers to the disk.
    void Flush();

    uint32_t BufferSize() const { return m_bufferSize; }
    const std::string& FileName() const { return m_fileName; }

protected:
    // Loads the window from the file (valid bytes := bytes read) and writes
    // its valid bytes back; virtual so that a test can watch the transfers.
    virtual void ReadWindow();
    virtual void WriteWindow();

    int64_t WindowStart() const { return m_windowStart; }
    uint32_t ValidBytes() const { return m_validBytes; }

private:
    void WriteBackIfDirty();
    void MoveToNextWindow();

    std::unique_ptr<uint8_t, QvMemDeleter> m_buffer;     // one of the installer's own blocks
    uint32_t m_bufferSize = 0;
    int64_t m_windowStart = 0;
    uint32_t m_positionInWindow = 0;
    uint32_t m_validBytes = 0;          // 0: the window is not loaded
    int64_t m_size = 0;
    int m_handle = -1;
    bool m_dirty = false;
    std::string m_fileName;
};

} // namespace setup
