/*
 * Keeps an open file handle together with its own record of the file's position and size, so both
 * can be told without a system call. Opening measures the file by moving the pointer to the end
 * and back; after that Read, Write, Seek and SetSize keep the record in step with the real
 * pointer. Moves of the pointer go through MoveTo, and failing platform calls are turned into
 * program error codes by ErrorCodeFromWin32.
 */
#include "QvLibC/Base/QvFileStream.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFileMode.h"
#include "QvLibC/Base/QvFiles.h"

#include <string>

namespace {

constexpr platform::SeekOrigin kOrigins[] = {platform::SeekOrigin::Begin, platform::SeekOrigin::Current,
                                             platform::SeekOrigin::End};

} // namespace

CFileStream::CFileStream(const CStr& name, int32_t mode, int32_t& error) { OpenFile(name, mode, error); }

CFileStream::~CFileStream()
{
    // Copied first because a successful Close clears m_fileName, and the deletion comes after it.
    const CStr name = m_fileName;
    int32_t ignored = ErrNone;
    if (IsOpen()) Close(ignored);
    if (DeleteOnClose && !name.IsEmpty()) FileDelete(name, ignored);
}

bool CFileStream::MoveTo(int64_t offset, platform::SeekOrigin origin, int64_t& result, int32_t& error)
{
    const platform::SystemError failure = platform::FileSeek(m_handle, offset, origin, result);
    if (failure == platform::kErrorNone) return true;
    error = ErrorCodeFromWin32(failure, ErrFileSeek, FileErrorKind::General);
    return false;
}

void CFileStream::OpenFile(const CStr& name, int32_t mode, int32_t& error)
{
    error = ErrNone;
    // Thrown before anything is touched, so the file already open stays usable.
    if (IsOpen()) throw CException("CFileStream::OpenFile: the stream is open");
    FileOpenMode open;
    const platform::FileHandle handle = OpenFileInMode(name, mode, open, error);
    if (error != ErrNone) return;
    m_handle = handle;
    int64_t size = 0;
    int64_t start = 0;
    // The first move yields the size, the second puts the pointer back to 0 to agree with
    // m_position.
    if (!MoveTo(0, platform::SeekOrigin::End, size, error) || !MoveTo(0, platform::SeekOrigin::Begin, start, error)) {
        platform::FileClose(m_handle);      // a file that cannot be measured is not opened
        m_handle = platform::kInvalidFileHandle;
        return;
    }
    m_fileName = name;
    m_size = size;
    m_position = 0;
}

bool CFileStream::Close(int32_t& error)
{
    error = ErrNone;
    if (!IsOpen()) return true;
    const platform::SystemError failure = platform::FileClose(m_handle);
    m_handle = platform::kInvalidFileHandle;       // released by the platform whatever the result
    if (failure != platform::kErrorNone) {
        error = ErrorCodeFromWin32(failure, ErrFileClose, FileErrorKind::General);
        // Returns before the clearing below, so the name is still there for the destructor.
        return false;
    }
    m_fileName.Clear();
    m_position = 0;
    m_size = 0;
    return true;
}

int32_t CFileStream::Read(void* buffer, int32_t count, int32_t& error)
{
    error = ErrNone;
    // Also keeps a negative count from becoming a huge unsigned one in the cast below.
    if (count <= 0) return 0;
    uint32_t done = 0;
    const platform::SystemError failure = platform::FileRead(m_handle, buffer, static_cast<uint32_t>(count), done);
    if (failure != platform::kErrorNone) {
        error = ErrorCodeFromWin32(failure, ErrFileRead, FileErrorKind::Read);
        return -1;
    }
    m_position += done;
    // A short read still counts: asking for 100 bytes with 40 left returns 40, moves the position
    // by 40 and sets the error.
    if (done < static_cast<uint32_t>(count)) error = ErrReadShort;
    return static_cast<int32_t>(done);
}

int32_t CFileStream::Write(const void* buffer, int32_t count, int32_t& error)
{
    error = ErrNone;
    if (count <= 0) return 0;
    uint32_t done = 0;
    const platform::SystemError failure = platform::FileWrite(m_handle, buffer, static_cast<uint32_t>(count), done);
    if (failure != platform::kErrorNone) {
        error = ErrorCodeFromWin32(failure, ErrFileWrite, FileErrorKind::Write);
        return -1;
    }
    m_position += done;
    // Size 100 and position 90: writing 20 bytes makes both 110, while a write that ends inside
    // the file leaves the size alone.
    if (m_position > m_size) m_size = m_position;
    if (done < static_cast<uint32_t>(count)) error = ErrWriteShort;
    return static_cast<int32_t>(done);
}

int64_t CFileStream::Seek(int64_t offset, int32_t origin, int32_t& error)
{
    error = ErrNone;
    if (origin < kSeekFromStart || origin > kSeekFromEnd) {
        error = ErrFileSeek;
        return m_position;
    }
    int64_t position = 0;
    // A failed move returns the old position, so only `error` tells the caller that nothing moved.
    if (MoveTo(offset, kOrigins[origin], position, error)) m_position = position;
    return m_position;
}

bool CFileStream::SetSize(int64_t size, int32_t& error)
{
    error = ErrNone;
    int64_t ignored = 0;
    // The file is cut or extended at the pointer, so the pointer goes to the new size first.
    if (!MoveTo(size, platform::SeekOrigin::Begin, ignored, error)) return false;
    if (const platform::SystemError failure = platform::FileSetEnd(m_handle); failure != platform::kErrorNone) {
        error = ErrorCodeFromWin32(failure, ErrFileSetSize, FileErrorKind::Write);
        int32_t moveError = ErrNone;
        // Read and Write go on from the real pointer, so it returns to the tracked position; a
        // separate error variable keeps the first failure from being overwritten.
        MoveTo(m_position, platform::SeekOrigin::Begin, ignored, moveError);
        return false;
    }
    int64_t actual = 0;
    if (const platform::SystemError failure = platform::FileGetSize(m_handle, actual); failure != platform::kErrorNone) {
        error = ErrorCodeFromWin32(failure, ErrFileGetSize, FileErrorKind::Read);
        return false;
    }
    if (actual != size) {
        error = ErrDiskFull;
        return false;
    }
    m_size = size;
    // Cutting to 200 bytes pulls a position of 500 back to 200; a position of 100 stays.
    if (m_position > size) m_position = size;
    if (!MoveTo(m_position, platform::SeekOrigin::Begin, ignored, error)) {
        // The pointer is still at the new end from the first move, so the record follows it.
        m_position = m_size;
        return false;
    }
    return true;
}
