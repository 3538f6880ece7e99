// QvFileStream.h: a stream straight on a device file.
//
// Tracks position and size itself (no system call to learn them). Opened
// with the modes of QvFileMode.h; the create mode replaces an existing file
// only when the stream is closed, so a crash or a failed write keeps the old
// file (platform/Files.h).
//
// - Read: fewer bytes than asked give ErrReadShort (with the count read); a
//   failing system read gives -1 (default ErrFileRead).
// - Write: fewer bytes give ErrWriteShort; a failing write -1 (ErrFileWrite).
// - A failed move of the file pointer gives ErrFileSeek and stops the call.
// - Close: a failing close reports ErrFileClose and false; the handle is gone
//   either way (the platform releases it), so the stream then counts as
//   closed but keeps its name for delete-on-close.
// - DeleteOnClose: the destructor deletes the file after closing it; a
//   stream closed explicitly before has forgotten its name and deletes nothing.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStream.h"
#include "platform/Files.h"

#include <cstdint>

class CFileStream : public CStream {
public:
    // A closed stream.
    CFileStream() = default;
    // Opens at once; on failure the stream exists, closed, with the error set.
    CFileStream(const CStr& name, int32_t mode, int32_t& error);
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;
    ~CFileStream() override;

    // Opens a file on a closed stream (an open one throws CException).
    void OpenFile(const CStr& name, int32_t mode, int32_t& error);
    bool Close(int32_t& error);
    bool IsOpen() const { return m_handle != platform::kInvalidFileHandle; }
    const CStr& FileName() const { return m_fileName; }
    platform::FileHandle Handle() const { return m_handle; }

    int64_t GetPosition() const override { return m_position; }
    int64_t GetSize() const override { return m_size; }
    int32_t Read(void* buffer, int32_t count, int32_t& error) override;
    int64_t Seek(int64_t offset, int32_t origin, int32_t& error) override;
    bool SetSize(int64_t size, int32_t& error) override;
    int32_t Write(const void* buffer, int32_t count, int32_t& error) override;

    bool DeleteOnClose = false;

private:
    // Moves the file pointer; false with ErrFileSeek (or the mapped error).
    bool MoveTo(int64_t offset, platform::SeekOrigin origin, int64_t& result, int32_t& error);

    CStr m_fileName;
    platform::FileHandle m_handle = platform::kInvalidFileHandle;
    int64_t m_position = 0;
    int64_t m_size = 0;
};
