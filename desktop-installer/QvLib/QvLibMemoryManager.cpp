/*
 * Hands out heap blocks with guard bytes on both sides and records each one in a map until it is
 * freed. Allocate, Free and Reallocate keep that map, while CheckGuards inspects a block when it
 * is freed and again in Report for those still live. One mutex covers the map, the problem list
 * and the numbering; it is not recursive, so no method may call another locking one while holding
 * it.
 */
#include "desktop-installer/QvLib/QvLibMemoryManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvlib {
namespace {

std::string AddressText(const void* block)
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", block);
    return address;
}

std::string BlockName(const void* block, std::size_t size, uint64_t number)
{
    return "block #" + std::to_string(number) + " of " + std::to_string(size) + " bytes at " + AddressText(block);
}

bool AllGuardBytes(const uint8_t* bytes)
{
    return std::all_of(bytes, bytes + QvMemoryManager::kGuardBytes,
                       [](uint8_t byte) { return byte == QvMemoryManager::kGuardByte; });
}

} // namespace

QvMemoryManager::~QvMemoryManager()
{
    // The map holds the callers' pointers, and malloc's own address lies one guard earlier. Blocks
    // still live are released here without a guard check or a report.
    for (auto& [block, record] : m_blocks) std::free(Base(const_cast<void*>(block)));
}

void* QvMemoryManager::Allocate(std::size_t size)
{
    // Keeps the sum below from wrapping round to a small allocation.
    if (size > SIZE_MAX - 2 * kGuardBytes) return nullptr;
    auto* base = static_cast<uint8_t*>(std::malloc(size + 2 * kGuardBytes));
    if (base == nullptr) return nullptr;
    std::memset(base, kGuardByte, kGuardBytes);
    // For a size of 10 the allocation is 42 bytes: the caller's bytes start at offset 16 and the
    // back guard at offset 26.
    std::memset(base + kGuardBytes + size, kGuardByte, kGuardBytes);
    void* block = base + kGuardBytes;
    const std::lock_guard<std::mutex> guard(m_lock);
    m_blocks[block] = Block{size, m_nextNumber++};
    return block;
}

void QvMemoryManager::Free(void* block)
{
    if (block == nullptr) return;
    const std::lock_guard<std::mutex> guard(m_lock);
    // The pointer is looked up before any memory around it is touched, so an unknown address is
    // reported without being read.
    const auto found = m_blocks.find(block);
    if (found == m_blocks.end()) {
        m_problems.push_back("free of " + AddressText(block) + ": not allocated here, or freed already");
        return;
    }
    // The guards must be checked before the fill overwrites them.
    CheckGuards(block, found->second, m_problems);
    std::memset(Base(block), kFreedByte, found->second.size + 2 * kGuardBytes);
    std::free(Base(block));
    // Erased last, because the fill above still takes the size from this record.
    m_blocks.erase(found);
}

void* QvMemoryManager::Reallocate(void* block, std::size_t size)
{
    if (block == nullptr) return Allocate(size);
    if (size == 0) {
        Free(block);
        return nullptr;
    }
    std::size_t oldSize = 0;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto found = m_blocks.find(block);
        if (found == m_blocks.end()) {
            m_problems.push_back("reallocation of " + AddressText(block) + ": not allocated here, or freed already");
            return nullptr;
        }
        oldSize = found->second.size;
    }
    // A new block each time, so that a caller still holding the old address
    // reads the freed fill, not its old data.
    void* grown = Allocate(size);
    if (grown == nullptr) return nullptr;
    // Growing from 10 to 20 bytes copies 10 and leaves the rest uninitialised; shrinking from 20
    // to 10 also copies 10.
    std::memcpy(grown, block, std::min(oldSize, size));
    // This also checks the old block's guards, so an overrun made before the reallocation is
    // reported here.
    Free(block);
    return grown;
}

bool QvMemoryManager::Owns(const void* block) const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_blocks.count(block) != 0;
}

std::size_t QvMemoryManager::LiveBlocks() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_blocks.size();
}

std::vector<std::string> QvMemoryManager::Problems() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_problems;
}

std::vector<std::string> QvMemoryManager::Report() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // Works on a copy, so guard damage found in live blocks is not added to m_problems and
    // repeated reports do not pile up.
    std::vector<std::string> report = m_problems;
    std::vector<std::pair<const void*, Block>> live(m_blocks.begin(), m_blocks.end());
    // The map has no useful order; the numbers restore the order of allocation.
    std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return a.second.number < b.second.number; });
    for (const auto& [block, record] : live) {
        CheckGuards(block, record, report);
        report.push_back("leak: " + BlockName(block, record.size, record.number) + " was never freed");
    }
    return report;
}

// Expects the caller to hold the lock, and adds to the list it is given: m_problems from Free, the
// local copy from Report.
void QvMemoryManager::CheckGuards(const void* block, const Block& record, std::vector<std::string>& problems) const
{
    const auto* bytes = static_cast<const uint8_t*>(block);
    if (!AllGuardBytes(bytes - kGuardBytes))
        problems.push_back("guard bytes before " + BlockName(block, record.size, record.number) + " overwritten");
    if (!AllGuardBytes(bytes + record.size))
        problems.push_back("guard bytes after " + BlockName(block, record.size, record.number) + " overwritten");
}

// Reflects how this source file was compiled, whatever the setting of the calling code.
bool IsDebugBuild()
{
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

QvMemoryManager& ProcessMemoryManager()
{
    // Never destroyed: blocks may still be freed while the process ends.
    static auto* manager = new QvMemoryManager();
    return *manager;
}

void* MemMgrMalloc(std::size_t size) { return ProcessMemoryManager().Allocate(size); }

void MemMgrFree(void* block) { ProcessMemoryManager().Free(block); }

void* MemMgrRealloc(void* block, std::size_t size) { return ProcessMemoryManager().Reallocate(block, size); }

} // namespace qvlib
