// TStream.h: the stream interface the installer's file streams implement,
// and the stream-error exception they raise.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace setup {

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Positions and sizes in bytes. Seek origins: 0 from the start, 1 from the
// current position, 2 from the end.
class TStream {
public:
    virtual ~TStream() = default;

    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual int64_t GetSize() = 0;
    virtual void SetSize(int64_t newSize) = 0;

    int64_t Position() { return Seek(0, 1); }
};

} // namespace setup
