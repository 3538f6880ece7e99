/*
 * Hands out raw blocks through a table of three function pointers, which a debug build can switch
 * from the C library to the checking allocator and back. Each call chooses its table under a
 * mutex, then runs the routine after the lock is released. Blocks that outlive a restore are
 * recognised by ownership and still reach the allocator they came from.
 */
#include "desktop-installer/Installer/QvMemory.h"

#include "desktop-installer/QvLib/QvLibMemoryManager.h"
#include "platform/Log.h"

#include <cstdlib>
#include <mutex>

namespace setup {
namespace {

struct AllocationRoutines {
    void* (*get)(std::size_t size);
    void (*free)(void* block);
    void* (*realloc)(void* block, std::size_t size);
};

constexpr AllocationRoutines kSystemRoutines = {&std::malloc, &std::free, &std::realloc};
constexpr AllocationRoutines kCheckingRoutines = {&qvlib::MemMgrMalloc, &qvlib::MemMgrFree, &qvlib::MemMgrRealloc};

struct RoutineState {
    std::mutex lock;
    AllocationRoutines current = kSystemRoutines;
    AllocationRoutines saved = kSystemRoutines;
    bool installed = false;
    // Once installed, blocks of the checking allocator may outlive the
    // restore: they go back to it, never to the C library.
    bool everInstalled = false;
};

RoutineState& State()
{
    static RoutineState state;
    return state;
}

// The routines that own `block` (any for null).
AllocationRoutines RoutinesFor(const void* block)
{
    RoutineState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    // Null is left out of the ownership test, so after a restore new blocks come from the current
    // table.
    if (state.everInstalled && !state.installed && block != nullptr && qvlib::ProcessMemoryManager().Owns(block))
        return kCheckingRoutines;
    return state.current;
}

} // namespace

void* QvGetMem(std::size_t size) { return RoutinesFor(nullptr).get(size); }

int QvFreeMem(void* block)
{
    RoutinesFor(block).free(block);
    return 0;
}

void* QvReallocMem(void* block, std::size_t size) { return RoutinesFor(block).realloc(block, size); }

bool InstallQvMemoryManager()
{
    if (!qvlib::IsDebugBuild()) return false;
    RoutineState& state = State();
    const std::lock_guard<std::mutex> guard(state.lock);
    // A second install must not save again, or the checking routines would become the ones to
    // restore.
    if (state.installed) return true;
    state.saved = state.current;
    state.current = kCheckingRoutines;
    state.installed = true;
    state.everInstalled = true;
    return true;
}

std::vector<std::string> RestoreMemoryManager()
{
    if (!qvlib::IsDebugBuild()) return {};
    {
        RoutineState& state = State();
        const std::lock_guard<std::mutex> guard(state.lock);
        if (!state.installed) return {};
        state.current = state.saved;
        state.installed = false;
    }
    // The lock is already released here: the mutex is not recursive, so a QvGetMem call made while
    // reporting or logging would otherwise deadlock.
    std::vector<std::string> report = qvlib::ProcessMemoryManager().Report();
    for (const std::string& line : report) platform::Log(platform::LogLevel::Error, "memory manager: " + line);
    return report;
}

} // namespace setup
