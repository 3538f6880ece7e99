/*
 * Allocates objects from GlobalHeap, refusing any size that the cast to int32_t would change.
 */
#include "QvLibC/Base/QvObject.h"

#include <cstdint>
#include <limits>

void* CObject::operator new(std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) throw std::bad_alloc();
    void* block = CHeap::Alloc(GlobalHeap, static_cast<int32_t>(size));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
