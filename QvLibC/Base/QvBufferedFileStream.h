// QvBufferedFileStream.h: a file stream that keeps one block of the file in
// a buffer, so that many small typed reads and writes cost one system read
// or write per block.
//
// Blocks are aligned to multiples of the buffer size; a seek inside the
// current block costs nothing. The buffer mirrors the file from the buffer
// start for `fill` bytes, with the buffered changes applied; `size` is the
// file's logical size including buffered bytes not yet written. Readers use
// 16,384 bytes with mode 0x20, writers 8,192 with the create mode (which
// replaces an existing file only when the stream is closed without a write
// error, see platform/Files.h).
//
// Errors: a short or failed block load ErrFileRead, a short or failed
// write-back ErrFileWrite, reading at the end ErrReadShort, a seek outside
// 0..size ErrFileSeek (nothing changed), a failed move of the file pointer
// ErrFileSeek, a failed flush to the medium ErrFileFlush, end of file
// ErrFileSetSize, close ErrFileClose. Reading or writing a closed stream
// gives ErrFileRead / ErrFileWrite.
//
// Close(force false) that cannot write back returns false and keeps buffer,
// handle and data, so the caller may retry; Close(force true) (also the
// destructor) releases everything and returns false when a write-back
// failed. Bytes a growing SetSize adds read as zeros.
#pragma once

#include "QvLibC/Base/QvStr.h"
#include "QvLibC/Base/QvStream.h"
#include "platform/Files.h"

#include <cstdint>

class CBufferedFileStream : public CStream {
public:
    // Opens at once; on failure the stream exists, closed, with the error set.
    // A buffer size below 1 throws CException.
    CBufferedFileStream(const CStr& name, int32_t mode, int32_t bufferSize, int32_t& error);
    CBufferedFileStream(const CBufferedFileStream&) = delete;
    CBufferedFileStream& operator=(const CBufferedFileStream&) = delete;
    ~CBufferedFileStream() override;

    bool Close(bool force, int32_t& error);
    bool IsOpen() const { return m_handle != platform::kInvalidFileHandle; }
    const CStr& FileName() const { return m_fileName; }

    int64_t GetPosition() const override { return m_bufferStart + m_bufferPosition; }
    int64_t GetSize() const override { return m_size; }
    int32_t Read(void* buffer, int32_t count, int32_t& error) override;
    int64_t Seek(int64_t offset, int32_t origin, int32_t& error) override;
    bool SetSize(int64_t size, int32_t& error) override;
    int32_t Write(const void* buffer, int32_t count, int32_t& error) override;

    bool DeleteOnClose = false;

private:
    void OpenFile(const CStr& name, int32_t mode, int32_t& error);
    // Bytes readable at the position (0 with the error set at the end or on
    // a failure); loads the next block when the buffer is used up.
    int32_t PrepareRead(int32_t& error);
    // Room at the position (0 with the error set on a failure).
    int32_t PrepareWrite(int32_t& error);
    bool LoadBuffer(int32_t count, int32_t& error);
    bool FlushBuffer(int32_t& error);
    bool MoveTo(int64_t offset, int32_t& error);
    void FreeBuffer();

    int32_t m_fill = 0;
    bool m_dirty = false;
    CStr m_fileName;
    platform::FileHandle m_handle = platform::kInvalidFileHandle;
    bool m_writable = false;
    uint8_t* m_buffer = nullptr;        // private heap, m_bufferSize bytes
    int32_t m_bufferSize = 0;
    int64_t m_bufferStart = 0;          // a multiple of m_bufferSize
    int32_t m_bufferPosition = 0;
    int64_t m_size = 0;
};
