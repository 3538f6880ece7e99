// QvByteBuffer.h: a temporary block of bytes on the private heap.
//
// Whoever fills it allocates `data` (CHeap::Alloc on GlobalHeap) and sets
// `size`; the destructor frees the data. Not copyable: one owner.
#pragma once

#include "QvLibC/Base/QvHeap.h"

#include <cstdint>

class CByteBuffer {
public:
    CByteBuffer() = default;
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;
    ~CByteBuffer() { MemFree(data); }

    int32_t size = 0;
    uint8_t* data = nullptr;
};
