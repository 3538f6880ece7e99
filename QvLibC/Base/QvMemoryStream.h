// QvMemoryStream.h: a stream on a growable block of the private heap.
//
// The chart engine builds and checks data blocks in it and may change the
// bytes in place (Memory(), GetSize() bytes). At most 2^31 - 1 bytes.
//
// - Read never fails: at or past the end it returns fewer bytes, or none,
//   with error 0 (the typed readers of QvStreamFunctions.h turn a short read
//   into ErrReadShort).
// - Bytes between the old end and a position a write or SetSize reaches
//   beyond it read as zeros.
// - Seek refuses a target below 0 (ErrFileSeek, position kept); any other
//   target, beyond the end too, is taken.
// - Growth: capacity + 1,024 while the capacity is at most 4,096 bytes,
//   capacity + capacity / 4 above, the needed size when that is more; so
//   appending small values stays cheap. SetSize resizes to exactly the size.
// - A write or SetSize past 2^31 - 1 bytes fails with ErrOutOfMemory; a
//   refused allocation follows the private heap (its handler throws).
#pragma once

#include "QvLibC/Base/QvStream.h"

#include <cstdint>

class CMemoryStream : public CStream {
public:
    CMemoryStream() = default;
    CMemoryStream(const CMemoryStream&) = delete;
    CMemoryStream& operator=(const CMemoryStream&) = delete;
    ~CMemoryStream() override;

    int64_t GetPosition() const override { return m_position; }
    int64_t GetSize() const override { return m_size; }
    int32_t Read(void* buffer, int32_t count, int32_t& error) override;
    int64_t Seek(int64_t offset, int32_t origin, int32_t& error) override;
    bool SetSize(int64_t size, int32_t& error) override;
    int32_t Write(const void* buffer, int32_t count, int32_t& error) override;

    // The block: GetSize() valid bytes; null while the capacity is 0.
    uint8_t* Memory() { return m_block; }
    const uint8_t* Memory() const { return m_block; }
    int64_t Capacity() const { return m_capacity; }

private:
    // Makes the block hold at least `needed` bytes by the growth rule.
    void Grow(int64_t needed);
    void Resize(int64_t capacity);
    void ZeroGap(int64_t from, int64_t to);

    uint8_t* m_block = nullptr;
    int64_t m_position = 0;
    int64_t m_size = 0;
    int64_t m_capacity = 0;
};
