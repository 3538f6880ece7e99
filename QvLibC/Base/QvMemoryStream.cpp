/*
 * Keeps a byte stream in one heap block described by position, size and capacity. Size never
 * exceeds capacity, while the position may lie beyond both after a Seek. Write enlarges the block
 * with room to spare and SetSize to the exact size; both then zero the bytes they newly expose
 * before raising the size.
 */
#include "QvLibC/Base/QvMemoryStream.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvHeap.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t kMaxBytes = std::numeric_limits<int32_t>::max();
constexpr int64_t kSmallStep = 1024;
constexpr int64_t kSmallLimit = 4096;

} // namespace

CMemoryStream::~CMemoryStream() { MemFree(m_block); }

int32_t CMemoryStream::Read(void* buffer, int32_t count, int32_t& error)
{
    error = ErrNone;
    // This also covers a stream without a block, whose size is 0, so the copy never starts from
    // null.
    if (count <= 0 || m_position >= m_size) return 0;
    const int64_t n = std::min<int64_t>(count, m_size - m_position);
    std::memcpy(buffer, m_block + m_position, static_cast<std::size_t>(n));
    m_position += n;
    return static_cast<int32_t>(n);
}

int32_t CMemoryStream::Write(const void* buffer, int32_t count, int32_t& error)
{
    error = ErrNone;
    if (count <= 0) return 0;
    // The position may lie anywhere up to the largest int64 (Seek takes any
    // target): compare before adding.
    if (m_position > kMaxBytes - count) {
        error = ErrOutOfMemory;
        return 0;
    }
    const int64_t end = m_position + count;
    if (end > m_size) {
        if (end > m_capacity) Grow(end);
        // With size 10, position 15 and count 4, bytes 10 to 14 become zero, bytes 15 to 18 take
        // the data and the size becomes 19. Growing comes first because the gap lies in the new
        // room.
        ZeroGap(m_size, m_position);
        m_size = end;
    }
    std::memcpy(m_block + m_position, buffer, static_cast<std::size_t>(count));
    m_position = end;
    return count;
}

int64_t CMemoryStream::Seek(int64_t offset, int32_t origin, int32_t& error)
{
    error = ErrNone;
    int64_t base = 0;
    if (origin == kSeekFromCurrent) base = m_position;
    else if (origin == kSeekFromEnd) base = m_size;
    // Offsets come from file contents: guard the sum against overflow.
    if ((offset < 0 && base + offset < 0) || offset > std::numeric_limits<int64_t>::max() - base) {
        error = ErrFileSeek;
        return m_position;
    }
    m_position = base + offset;
    return m_position;
}

bool CMemoryStream::SetSize(int64_t size, int32_t& error)
{
    error = ErrNone;
    // An equal size returns before the resize, so spare capacity left by appends is kept.
    if (size == m_size) return true;
    if (size < 0) {
        error = ErrFileSetSize;
        return false;
    }
    if (size > kMaxBytes) {
        error = ErrOutOfMemory;
        return false;
    }
    const int64_t oldSize = m_size;
    Resize(size);
    // Does nothing when the stream shrinks, as the old size then lies above the new one.
    ZeroGap(oldSize, size);
    m_size = size;
    if (m_position > size) m_position = size;
    return true;
}

void CMemoryStream::Grow(int64_t needed)
{
    // Capacity 4,096 becomes 5,120, and 5,120 becomes 6,400.
    int64_t capacity = m_capacity <= kSmallLimit ? m_capacity + kSmallStep : m_capacity + m_capacity / 4;
    capacity = std::min(std::max(capacity, needed), kMaxBytes);
    Resize(capacity);
}

void CMemoryStream::Resize(int64_t capacity)
{
    // The block may move, so a pointer taken from Memory() earlier must be fetched again.
    m_block = static_cast<uint8_t*>(ReAllocOrThrow(m_block, static_cast<int32_t>(capacity)));
    m_capacity = capacity;
}

void CMemoryStream::ZeroGap(int64_t from, int64_t to)
{
    if (to > from) std::memset(m_block + from, 0, static_cast<std::size_t>(to - from));
}
