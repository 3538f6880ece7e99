// QvStream.h: the byte stream every file format of the program is read and
// written through.
//
// Positions and sizes are signed 64-bit byte counts. Every operation sets its
// error out-parameter (a code of QvErrors.h) on every path: 0 on success.
// Streams are used by one thread at a time.
#pragma once

#include "QvLibC/Base/QvObject.h"

#include <cstdint>

// Origins of Seek.
constexpr int32_t kSeekFromStart = 0;
constexpr int32_t kSeekFromCurrent = 1;
constexpr int32_t kSeekFromEnd = 2;        // counts from the size

class CStream : public CObject {
public:
    virtual int64_t GetPosition() const = 0;
    virtual int64_t GetSize() const = 0;
    // Up to `count` bytes from the position; the number read.
    virtual int32_t Read(void* buffer, int32_t count, int32_t& error) = 0;
    // The new position.
    virtual int64_t Seek(int64_t offset, int32_t origin, int32_t& error) = 0;
    virtual bool SetSize(int64_t size, int32_t& error) = 0;
    // `count` bytes at the position; the number written.
    virtual int32_t Write(const void* buffer, int32_t count, int32_t& error) = 0;
};
