// QvLibMemoryManager.h: the runtime layer's checking allocator, which a
// debug build of the installer routes its own allocations through
// (InstallQvMemoryManager, desktop-installer/Installer/QvMemory.h).
//
// Every block is laid out as
//     [front guard, 16 bytes 0xFD][the caller's bytes][back guard, 16 bytes 0xFD]
// and recorded with its size and allocation number until it is freed. A
// free checks both guards and the pointer (one this manager handed out and
// has not freed yet); the report at the end lists every problem found and
// every block still allocated (a leak), with its size and number, and
// checks the guards of those too. Freed bytes are filled with 0xDD first so
// that a use after the free reads nonsense rather than plausible values.
//
// It is an object the installer installs explicitly, not a replacement of
// the process's global allocator: libraries below the installer (Qt, the
// C++ runtime) and the sanitizers of the test build keep theirs.
//
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qvlib {

class QvMemoryManager {
public:
    static constexpr std::size_t kGuardBytes = 16;
    static constexpr uint8_t kGuardByte = 0xFD;
    static constexpr uint8_t kFreedByte = 0xDD;

    QvMemoryManager() = default;
    ~QvMemoryManager();
    QvMemoryManager(const QvMemoryManager&) = delete;
    QvMemoryManager& operator=(const QvMemoryManager&) = delete;

    // Null when the system has no memory left (size 0 gives a block too).
    void* Allocate(std::size_t size);
    // Null: nothing. A pointer this manager does not know, or one freed
    // already, is reported and left alone; damaged guards are reported and
    // the block is freed all the same.
    void Free(void* block);
    // Realloc's contract: null block = Allocate, size 0 = Free (null back);
    // null when the memory runs out, the old block then unchanged. A block
    // this manager does not know is reported and gives null.
    void* Reallocate(void* block, std::size_t size);

    // Whether `block` is one of this manager's blocks not freed yet.
    bool Owns(const void* block) const;
    std::size_t LiveBlocks() const;
    // Every problem found so far, one line each, oldest first: damaged
    // guards, unknown frees.
    std::vector<std::string> Problems() const;
    // The problems, then one line per block still allocated (a leak), in
    // allocation order, its guards checked; empty when all is well.
    std::vector<std::string> Report() const;

private:
    struct Block {
        std::size_t size = 0;
        uint64_t number = 0;
    };
    // Blocks are keyed by the caller's pointer.
    static uint8_t* Base(void* block) { return static_cast<uint8_t*>(block) - kGuardBytes; }
    void CheckGuards(const void* block, const Block& record, std::vector<std::string>& problems) const;

    mutable std::mutex m_lock;
    std::unordered_map<const void*, Block> m_blocks;
    std::vector<std::string> m_problems;
    uint64_t m_nextNumber = 1;
};

// True in a build without NDEBUG (the debug build).
bool IsDebugBuild();

// The process's checking allocator of the runtime layer (made on first use,
// alive until the process ends) and its three routines.
QvMemoryManager& ProcessMemoryManager();
void* MemMgrMalloc(std::size_t size);
void MemMgrFree(void* block);
void* MemMgrRealloc(void* block, std::size_t size);

} // namespace qvlib
