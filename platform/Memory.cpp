#include "platform/Memory.h"

#include <atomic>
#include <cstdlib>

namespace platform {
namespace {

// Set by tests only, and only while no other thread depends on the exact
// pairing of hook and context.
std::atomic<AllocationRefusal> g_refusalHook{nullptr};
std::atomic<void*> g_refusalContext{nullptr};

bool Refused(std::size_t bytes)
{
    const AllocationRefusal hook = g_refusalHook.load(std::memory_order_acquire);
    return hook != nullptr && hook(g_refusalContext.load(std::memory_order_acquire), bytes);
}

} // namespace

void* SystemHeapAlloc(std::size_t bytes)
{
    if (Refused(bytes)) return nullptr;
    return std::malloc(bytes);
}

void* SystemHeapAllocZeroed(std::size_t bytes)
{
    if (Refused(bytes)) return nullptr;
    return std::calloc(1, bytes);
}

void* SystemHeapReAlloc(void* block, std::size_t bytes)
{
    if (Refused(bytes)) return nullptr;
    return std::realloc(block, bytes);      // on failure the block stays valid
}

void SystemHeapFree(void* block)
{
    std::free(block);
}

void SetAllocationRefusal(AllocationRefusal hook, void* context)
{
    g_refusalContext.store(context, std::memory_order_release);
    g_refusalHook.store(hook, std::memory_order_release);
}

} // namespace platform
