// Memory.h: the system heap behind the program's private heap.
//
// On the handheld the private heap is a system heap made with HeapCreate; here
// it is the C library's allocator. Blocks are not zeroed unless asked for. Tests can make the
// heap refuse requests to drive the program's out-of-memory paths.
#pragma once

#include <cstddef>

namespace platform {

// A block of at least `bytes` bytes, or null when the heap refuses.
void* SystemHeapAlloc(std::size_t bytes);

// The same, all bytes zero. A large block comes straight from the system's
// fresh pages, which are zero already: they are neither written here nor
// resident until something touches them.
void* SystemHeapAllocZeroed(std::size_t bytes);

// Resizes `block` (which may move). On refusal returns null and leaves the
// block allocated and unchanged.
void* SystemHeapReAlloc(void* block, std::size_t bytes);

// Frees a block of the system heap; null is ignored.
void SystemHeapFree(void* block);

// Test seam: while a refusal hook is set, every request (alloc or realloc)
// first asks it; a true answer refuses the request as a full heap would.
using AllocationRefusal = bool (*)(void* context, std::size_t bytes);
void SetAllocationRefusal(AllocationRefusal hook, void* context);

} // namespace platform
