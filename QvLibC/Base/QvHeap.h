// QvHeap.h: the program's private heap.
//
// Every object and string of the program is allocated here: through
// CHeap::Alloc / CHeap::ReAlloc with GlobalHeap as first argument, freed with
// MemFree. When the system heap refuses a request, the out-of-memory callback
// may free memory (the chart engine drops cached tiles) and ask for a retry;
// the application's own callback never returns but throws "Out of memory".
#pragma once

#include "QvLibC/Base/QvCallback.h"

#include <cstdint>

class CHeap {
public:
    // Called with the requested size in bytes: non-zero asks for another
    // try, zero gives up. Empty: no callback.
    using OutOfMemoryCallback = CCallback<int32_t(int32_t size)>;

    // A new block of `size` bytes (0 becomes 1), not zeroed, or null when the
    // system heap refuses and the callback gives up (or there is none).
    static void* Alloc(CHeap* heap, int32_t size);

    // Resizes `block`, which may move. A null block behaves as Alloc; size 0
    // frees the block and returns null. On failure returns null and the block
    // passed in stays allocated, unchanged and owned by the caller.
    static void* ReAlloc(CHeap* heap, void* block, int32_t size);

    // Read again on every retry, so a callback replaced meanwhile takes effect
    // at once. The caller that installs a callback restores the old one.
    OutOfMemoryCallback GetOutOfMemoryCallback() const;
    void SetOutOfMemoryCallback(OutOfMemoryCallback callback);

private:
    template <typename Request>
    static void* RetryWhileRefused(CHeap* heap, int32_t size, Request request);

    OutOfMemoryCallback m_outOfMemoryCallback;
};

// The one private heap: a static object that lives from static initialisation
// to process exit, after LibraryFinalize.
CHeap& PrivateHeap();

// Points at PrivateHeap() from the first step of LibraryInitialize to the end
// of LibraryFinalize; null outside that span. Alloc and ReAlloc given a null
// heap use the private heap, so code running before start-up (static data,
// tests of single units) still allocates from it.
extern CHeap* GlobalHeap;

// Frees a block of the private heap; null is ignored.
void MemFree(void* block);

// Alloc / ReAlloc on GlobalHeap for callers that cannot go on without the
// block (strings, containers): a refused request throws std::bad_alloc. With
// the application's handler installed the handler throws first.
void* AllocOrThrow(int32_t size);
void* ReAllocOrThrow(void* block, int32_t size);
