// QvMemory.h: the installer's own allocation routines and the debug
// memory manager behind them.
//
// The installer's raw blocks (the pointer arrays of TFastList, the window
// of TBufferedFileStream) come from QvGetMem / QvReallocMem / QvFreeMem.
// They go to the C library's malloc, realloc and free, except between
// InstallQvMemoryManager and RestoreMemoryManager in a debug build
// (qvlib::IsDebugBuild), where they go to the runtime layer's checking
// allocator (qvlib::MemMgrMalloc, MemMgrFree, MemMgrRealloc: guard bytes
// around every block, a leak report at the end). The program installs it
// right after the runtime layer starts and restores the previous routines
// right before the runtime layer ends; the restore logs the report (one
// error line per problem or leak) and returns it. Release builds are
// unchanged: both calls do nothing there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace setup {

void* QvGetMem(std::size_t size);
// Result 0, as the routine the installer replaces gives.
int QvFreeMem(void* block);
void* QvReallocMem(void* block, std::size_t size);

// True: the checking allocator was installed (a debug build).
bool InstallQvMemoryManager();
// The previous routines back; the checking allocator's report (empty in a
// release build, when nothing was installed, or when all is well).
std::vector<std::string> RestoreMemoryManager();

// A unique_ptr deleter for blocks of QvGetMem.
struct QvMemDeleter {
    void operator()(void* block) const { QvFreeMem(block); }
};

} // namespace setup
