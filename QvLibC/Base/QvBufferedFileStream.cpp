// QvBufferedFileStream.cpp: sections
//   opening and closing
//   block transfers (LoadBuffer, FlushBuffer, PrepareRead, PrepareWrite)
//   the stream operations
#include "QvLibC/Base/QvBufferedFileStream.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFiles.h"
#include "QvLibC/Base/QvHeap.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------- opening, closing

CBufferedFileStream::CBufferedFileStream(const CStr& name, int32_t mode, int32_t bufferSize, int32_t& error)
    : m_bufferSize(bufferSize)
{
    // Seek divides by this size and every block start is a multiple of it, so it is checked before
    // a file is opened.
    if (bufferSize < 1) throw CException("CBufferedFileStream: the buffer size must be positive");
    OpenFile(name, mode, error);
}

CBufferedFileStream::~CBufferedFileStream()
{
    // Close clears m_fileName when it succeeds, so the deletion needs a copy, and it has to wait
    // until the handle is closed. A stream that failed to open has an empty name and deletes
    // nothing.
    const CStr name = m_fileName;
    int32_t ignored = ErrNone;
    Close(true, ignored);
    if (DeleteOnClose && !name.IsEmpty()) FileDelete(name, ignored);
}

void CBufferedFileStream::OpenFile(const CStr& name, int32_t mode, int32_t& error)
{
    error = ErrNone;
    FileOpenMode open;
    const platform::FileHandle handle = OpenFileInMode(name, mode, open, error);
    if (error != ErrNone) return;
    int64_t size = 0;
    if (const platform::SystemError failure = platform::FileSeek(handle, 0, platform::SeekOrigin::End, size);
        failure != platform::kErrorNone) {
        error = ErrorCodeFromWin32(failure, ErrFileSeek, FileErrorKind::General);
        platform::FileClose(handle);        // a file that cannot be measured is not opened
        return;
    }
    // The members change only once the file is open and measured; an earlier return leaves the
    // invalid handle and null buffer that mark a closed stream.
    m_handle = handle;
    m_fileName = name;
    m_writable = (open.access & platform::kFileAccessWrite) != 0;
    m_buffer = static_cast<uint8_t*>(AllocOrThrow(m_bufferSize));
    m_size = size;
    m_bufferStart = 0;
    m_bufferPosition = 0;
    m_fill = 0;
    m_dirty = false;
}

// The null pointer is what Read, Write, Seek and SetSize test to recognise a closed stream, so it
// must be set together with the release.
void CBufferedFileStream::FreeBuffer()
{
    MemFree(m_buffer);
    m_buffer = nullptr;
}

bool CBufferedFileStream::Close(bool force, int32_t& error)
{
    error = ErrNone;
    if (m_buffer != nullptr) {
        // m_dirty drops as soon as the block is written. If the flush to the medium then fails, a
        // retry repeats that flush without writing the block again.
        if (m_dirty && FlushBuffer(error)) m_dirty = false;
        if (error == ErrNone && m_writable) {
            if (const platform::SystemError failure = platform::FileFlush(m_handle); failure != platform::kErrorNone)
                error = ErrorCodeFromWin32(failure, ErrFileFlush, FileErrorKind::Write);
        }
        if (error != ErrNone && !force) return false;     // everything kept for a retry
        FreeBuffer();
    }
    // Closing a stream that is already closed ends here and succeeds.
    if (!IsOpen()) return error == ErrNone;
    const platform::SystemError failure = platform::FileClose(m_handle);
    m_handle = platform::kInvalidFileHandle;       // released by the platform whatever the result
    m_writable = false;
    m_dirty = false;
    if (failure != platform::kErrorNone) {
        // A write-back failure said more; keep it.
        if (error == ErrNone) error = ErrorCodeFromWin32(failure, ErrFileClose, FileErrorKind::General);
        return false;
    }
    m_fileName.Clear();
    return error == ErrNone;
}

// ---------------------------------------------------------------- block transfers

bool CBufferedFileStream::MoveTo(int64_t offset, int32_t& error)
{
    // The helpers set `error` only on failure and never clear it; the public operations reset it
    // before calling them.
    int64_t ignored = 0;
    const platform::SystemError failure = platform::FileSeek(m_handle, offset, platform::SeekOrigin::Begin, ignored);
    if (failure == platform::kErrorNone) return true;
    error = ErrorCodeFromWin32(failure, ErrFileSeek, FileErrorKind::General);
    return false;
}

bool CBufferedFileStream::LoadBuffer(int32_t count, int32_t& error)
{
    // The system's file pointer is not tracked between transfers, so each one positions it first.
    // SetSize can therefore leave it anywhere.
    if (!MoveTo(m_bufferStart, error)) return false;
    uint32_t done = 0;
    const platform::SystemError failure = platform::FileRead(m_handle, m_buffer, static_cast<uint32_t>(count), done);
    if (failure != platform::kErrorNone) {
        error = ErrorCodeFromWin32(failure, ErrFileRead, FileErrorKind::Read);
        return false;
    }
    // Callers limit `count` to what m_size says the file holds, so fewer bytes are a failure and
    // not an ordinary end of file.
    if (done < static_cast<uint32_t>(count)) {
        error = ErrFileRead;
        return false;
    }
    return true;
}

// Writes the block from its start up to m_fill, not just the changed bytes. m_dirty is left to the
// caller, which clears it only after success, so a failed write keeps its data marked for another
// try.
bool CBufferedFileStream::FlushBuffer(int32_t& error)
{
    if (!MoveTo(m_bufferStart, error)) return false;
    uint32_t done = 0;
    const platform::SystemError failure = platform::FileWrite(m_handle, m_buffer, static_cast<uint32_t>(m_fill), done);
    if (failure != platform::kErrorNone) {
        error = ErrorCodeFromWin32(failure, ErrFileWrite, FileErrorKind::Write);
        return false;
    }
    if (done < static_cast<uint32_t>(m_fill)) {
        error = ErrFileWrite;
        return false;
    }
    return true;
}

int32_t CBufferedFileStream::PrepareRead(int32_t& error)
{
    // A non-zero m_fill covers the block up to its end or the end of the file, whichever comes
    // first. Zero means that nothing is loaded yet, as after a Seek to another block.
    const int32_t available = m_fill - m_bufferPosition;
    if (available > 0) return available;
    if (m_bufferStart + m_bufferPosition >= m_size) {
        error = ErrReadShort;
        return 0;
    }
    // The end of the file was ruled out above, so a block used up here is a full one and the next
    // starts exactly m_bufferSize further on.
    if (m_fill != 0) {                          // the buffer is used up: move to the next block
        if (m_dirty) {
            if (!FlushBuffer(error)) return 0;
            m_dirty = false;
        }
        m_bufferStart += m_bufferSize;
        m_fill = 0;
        m_bufferPosition = 0;
    }
    const auto n = static_cast<int32_t>(std::min<int64_t>(m_bufferSize, m_size - m_bufferStart));
    // On failure m_fill stays 0, so the next call tries the load again. The position may already
    // lie inside the block after a Seek, hence the subtraction below.
    if (!LoadBuffer(n, error)) return 0;
    m_fill = n;
    return n - m_bufferPosition;
}

int32_t CBufferedFileStream::PrepareWrite(int32_t& error)
{
    if (m_bufferPosition == m_bufferSize) {     // the buffer is full: move to the next block
        if (m_dirty) {
            if (!FlushBuffer(error)) return 0;
            m_dirty = false;
        }
        m_bufferPosition = 0;
        m_bufferStart += m_bufferSize;
        m_fill = 0;
    } else if (m_fill != 0) {
        return m_bufferSize - m_bufferPosition;
    }
    // FlushBuffer writes from the block's start, so the bytes around a partial change must be in
    // the buffer or they would be overwritten with leftovers.
    if (m_bufferStart < m_size) {               // the block exists in the file: load it first
        const auto n = static_cast<int32_t>(std::min<int64_t>(m_bufferSize, m_size - m_bufferStart));
        if (!LoadBuffer(n, error)) return 0;
        m_fill = n;
    }
    return m_bufferSize - m_bufferPosition;
}

// ---------------------------------------------------------------- stream operations

int32_t CBufferedFileStream::Read(void* buffer, int32_t count, int32_t& error)
{
    error = ErrNone;
    if (m_buffer == nullptr) {
        if (count > 0) error = ErrFileRead;
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    while (count > 0) {
        // A request may span blocks: with 16,384-byte blocks, 8 bytes at position 16,380 take two
        // passes of 4. At the end of the file the loop stops with ErrReadShort and returns what
        // was copied so far.
        const int32_t k = std::min(PrepareRead(error), count);
        if (error != ErrNone) break;
        std::memcpy(out + total, m_buffer + m_bufferPosition, static_cast<std::size_t>(k));
        m_bufferPosition += k;
        total += k;
        count -= k;
    }
    return total;
}

int32_t CBufferedFileStream::Write(const void* buffer, int32_t count, int32_t& error)
{
    error = ErrNone;
    if (m_buffer == nullptr) {
        if (count > 0) error = ErrFileWrite;
        return 0;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    int32_t total = 0;
    while (count > 0) {
        const int32_t k = std::min(PrepareWrite(error), count);
        if (error != ErrNone) return total;
        std::memcpy(m_buffer + m_bufferPosition, in + total, static_cast<std::size_t>(k));
        m_bufferPosition += k;
        // Overwriting inside the block leaves m_fill and m_size alone; they grow only when the
        // position passes them.
        m_fill = std::max(m_fill, m_bufferPosition);
        m_size = std::max(m_size, m_bufferStart + m_bufferPosition);
        m_dirty = true;
        total += k;
        count -= k;
    }
    return total;
}

int64_t CBufferedFileStream::Seek(int64_t offset, int32_t origin, int32_t& error)
{
    error = ErrNone;
    // `base` lies within 0..m_size, so the bounds compared with `offset` below cannot overflow.
    // With size 100 and position 40, offsets from -40 to 60 pass.
    const int64_t base = origin == kSeekFromStart ? 0 : origin == kSeekFromCurrent ? GetPosition() : m_size;
    const bool knownOrigin = origin >= kSeekFromStart && origin <= kSeekFromEnd;
    // offset comes from file contents: keep the sum from overflowing.
    if (!knownOrigin || m_buffer == nullptr || offset < -base || offset > m_size - base) {
        error = ErrFileSeek;
        return -1;
    }
    const int64_t target = base + offset;
    // With 8,192-byte blocks, target 20,000 gives block start 16,384 and position 3,616.
    const int64_t blockStart = target / m_bufferSize * m_bufferSize;
    if (blockStart != m_bufferStart) {
        // Must come before m_bufferStart changes, because FlushBuffer writes to that offset. The
        // new block is not loaded here; m_fill 0 leaves that to the next read or write.
        if (m_dirty) {
            if (!FlushBuffer(error)) return -1;
            m_dirty = false;
        }
        m_bufferStart = blockStart;
        m_fill = 0;
    }
    m_bufferPosition = static_cast<int32_t>(target - blockStart);
    return target;
}

bool CBufferedFileStream::SetSize(int64_t size, int32_t& error)
{
    error = ErrNone;
    if (size == m_size) return true;
    if (size < 0 || m_buffer == nullptr) {
        error = ErrFileSetSize;
        return false;
    }
    if (size > m_size) {
        // Growing from 10,000 to 20,000 with 8,192-byte blocks and the second one loaded raises
        // m_fill from 1,808 to 8,192 and zeroes the 6,384 bytes between, which may hold remains of
        // an earlier block.
        if (m_fill > 0 && m_bufferStart + m_bufferSize > m_size) {
            // The buffer reaches past the old end: the new bytes in it are zeros.
            const auto fill = static_cast<int32_t>(std::min<int64_t>(size - m_bufferStart, m_bufferSize));
            std::memset(m_buffer + m_fill, 0, static_cast<std::size_t>(fill - m_fill));
            m_fill = fill;
        }
        m_size = size;
    } else {
        // Set before the Seek, which takes m_size as its base for the end.
        m_size = size;
        if (GetPosition() > size && Seek(0, kSeekFromEnd, error) < 0) return false;
        // Without this cut a later FlushBuffer would write the removed bytes back and lengthen the
        // file again.
        if (m_bufferStart + m_fill > size) m_fill = static_cast<int32_t>(std::max<int64_t>(size - m_bufferStart, 0));
    }
    // FileSetEnd cuts or extends the file at the file pointer, so the pointer has to be moved
    // there first.
    if (!MoveTo(size, error)) return false;
    if (const platform::SystemError failure = platform::FileSetEnd(m_handle); failure != platform::kErrorNone) {
        error = ErrorCodeFromWin32(failure, ErrFileSetSize, FileErrorKind::Write);
        return false;
    }
    return true;
}
