#include "QvLibC/Base/QvHeap.h"

#include "platform/Memory.h"

#include <atomic>
#include <new>

CHeap* GlobalHeap = nullptr;

namespace {

// A request for 0 bytes is served as 1 byte, so every block is distinct. A
// negative size (a size computed from bad data) is what the device's heap saw
// as a request of nearly 4 GiB: it is refused like any request that is too big.
constexpr std::size_t kRefusedSize = 0;

std::size_t BlockSize(int32_t size)
{
    if (size < 0) return kRefusedSize;
    return size == 0 ? 1u : static_cast<std::size_t>(size);
}

// The callback is written by its owner on the UI thread and read by whatever
// thread ran out of memory: keep the pair consistent with a tiny lock.
std::atomic_flag g_callbackLock = ATOMIC_FLAG_INIT;

class CallbackLockGuard {
public:
    CallbackLockGuard() { while (g_callbackLock.test_and_set(std::memory_order_acquire)) {} }
    ~CallbackLockGuard() { g_callbackLock.clear(std::memory_order_release); }
    CallbackLockGuard(const CallbackLockGuard&) = delete;
    CallbackLockGuard& operator=(const CallbackLockGuard&) = delete;
};

} // namespace

CHeap& PrivateHeap()
{
    static CHeap heap;
    return heap;
}

template <typename Request>
void* CHeap::RetryWhileRefused(CHeap* heap, int32_t size, Request request)
{
    if (heap == nullptr) heap = &PrivateHeap();
    void* block = request();
    while (block == nullptr) {
        const OutOfMemoryCallback callback = heap->GetOutOfMemoryCallback();
        if (!callback || callback(size) == 0) return nullptr;
        block = request();
    }
    return block;
}

void* CHeap::Alloc(CHeap* heap, int32_t size)
{
    const std::size_t bytes = BlockSize(size);
    return RetryWhileRefused(heap, size, [bytes]() -> void* {
        return bytes == kRefusedSize ? nullptr : platform::SystemHeapAlloc(bytes);
    });
}

void* CHeap::ReAlloc(CHeap* heap, void* block, int32_t size)
{
    if (block == nullptr) return Alloc(heap, size);
    if (size == 0) {
        MemFree(block);
        return nullptr;
    }
    const std::size_t bytes = BlockSize(size);
    return RetryWhileRefused(heap, size, [block, bytes]() -> void* {
        return bytes == kRefusedSize ? nullptr : platform::SystemHeapReAlloc(block, bytes);
    });
}

CHeap::OutOfMemoryCallback CHeap::GetOutOfMemoryCallback() const
{
    CallbackLockGuard guard;
    return m_outOfMemoryCallback;
}

void CHeap::SetOutOfMemoryCallback(OutOfMemoryCallback callback)
{
    CallbackLockGuard guard;
    m_outOfMemoryCallback = callback;
}

void MemFree(void* block)
{
    platform::SystemHeapFree(block);
}

void* AllocOrThrow(int32_t size)
{
    void* block = CHeap::Alloc(GlobalHeap, size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* ReAllocOrThrow(void* block, int32_t size)
{
    void* resized = CHeap::ReAlloc(GlobalHeap, block, size);
    if (resized == nullptr && size != 0) throw std::bad_alloc();
    return resized;
}
