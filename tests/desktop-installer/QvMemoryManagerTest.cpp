// The debug memory manager: the runtime layer's checking allocator reports
// a block never freed and guard bytes overwritten before or after a block,
// frees of pointers it does not know, and keeps realloc's contract; the
// installer's own blocks (the pointer list, the stream's window) go through
// it between InstallQvMemoryManager and RestoreMemoryManager in a debug
// build, and back to the C library afterwards; a release build (NDEBUG)
// installs nothing and keeps the C library's allocator.
#include "desktop-installer/Installer/QvMemory.h"
#include "desktop-installer/Installer/TBufferedFileStream.h"
#include "desktop-installer/Installer/TFastList.h"
#include "desktop-installer/QvLib/QvLibMemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using qvlib::QvMemoryManager;

// True when at least one line contains the part; an empty list gives false. Report lines hold more
// text than the tests compare, so a partial match is enough.
bool AnyLineHas(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

TEST(QvMemoryManager, ReportsALeakWithItsSizeAndNumber)
{
    QvMemoryManager manager;
    void* kept = manager.Allocate(100);
    void* freed = manager.Allocate(200);
    // Blocks are numbered from 1 in the order of allocation, and frees do not give numbers back:
    // this third block stays #3 when the other two are gone.
    void* leaked = manager.Allocate(333);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(leaked, nullptr);
    // Freed in another order than allocated, which the manager's records have to allow.
    manager.Free(freed);
    manager.Free(kept);
    EXPECT_EQ(manager.LiveBlocks(), 1U);
    const std::vector<std::string> report = manager.Report();
    ASSERT_EQ(report.size(), 1U);
    EXPECT_NE(report[0].find("leak: block #3 of 333 bytes"), std::string::npos) << report[0];
    manager.Free(leaked);
    // A leak is a block still live at the time of the report, so it vanishes from the next report
    // once freed.
    EXPECT_TRUE(manager.Report().empty());
}

TEST(QvMemoryManager, ReportsGuardBytesOverwrittenAtTheFreeAndInTheLeakReport)
{
    struct Row {
        const char* name;
        // Signed, because half of the rows write in front of the block.
        std::ptrdiff_t offset;        // from the block's first byte
        const char* problem;
    };
    constexpr std::size_t kSize = 24;
    // For 24 bytes the guard after the block begins at offset 24, and the one before it ends at
    // offset -1. The rows hit the first and last byte of each guard, so a check that skips an edge
    // would fail here.
    const Row rows[] = {
        {"one byte past the end", kSize, "guard bytes after block #1 of 24 bytes"},
        {"the last guard byte", kSize + QvMemoryManager::kGuardBytes - 1, "guard bytes after block #1 of 24 bytes"},
        {"one byte before the start", -1, "guard bytes before block #1 of 24 bytes"},
        {"the first guard byte", -static_cast<std::ptrdiff_t>(QvMemoryManager::kGuardBytes),
         "guard bytes before block #1 of 24 bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool freeIt : {true, false}) {
            SCOPED_TRACE(freeIt ? "found at the free" : "found in the leak report");
            // A new manager for each case, so the block is #1 in every expected text.
            QvMemoryManager manager;
            auto* block = static_cast<uint8_t*>(manager.Allocate(kSize));
            ASSERT_NE(block, nullptr);
            std::memset(block, 0x41, kSize);           // the block's own bytes are no problem
            // Changes one guard byte, since 0 is not the guard value.
            block[row.offset] = 0;
            if (freeIt) {
                // The damage is noted as a problem before the block goes. It therefore still
                // appears in the later report although no live block is left.
                manager.Free(block);
                EXPECT_EQ(manager.LiveBlocks(), 0U) << "freed all the same";
            }
            const std::vector<std::string> report = manager.Report();
            EXPECT_TRUE(AnyLineHas(report, row.problem)) << (report.empty() ? "(empty)" : report[0]);
            // Freed: the guard line alone. Not freed: the guard line and the leak line for the
            // same block.
            EXPECT_EQ(report.size(), freeIt ? 1U : 2U) << "the problem, and the leak when not freed";
            if (!freeIt) {
                // Puts the guard byte back, so the clean-up free finds an undamaged block.
                block[row.offset] = QvMemoryManager::kGuardByte;
                manager.Free(block);
            }
        }
    }
}

TEST(QvMemoryManager, ReportsFreesOfBlocksItDoesNotKnowAndLeavesThemAlone)
{
    QvMemoryManager manager;
    void* block = manager.Allocate(8);
    manager.Free(block);
    // The block is no longer in the manager's records, so the second free is noted and the memory
    // is not touched.
    manager.Free(block);                               // twice
    int onTheStack = 0;
    manager.Free(&onTheStack);                         // never its own
    // An unknown pointer cannot be resized, as its size is not known: the call gives null, notes a
    // problem and leaves the memory alone.
    EXPECT_EQ(manager.Reallocate(&onTheStack, 16), nullptr);
    manager.Free(nullptr);                             // nothing
    const std::vector<std::string> problems = manager.Problems();
    // Three entries: the second free, the free of the stack address and the reallocation. The
    // first free and the free of null add none.
    ASSERT_EQ(problems.size(), 3U);
    EXPECT_NE(problems[0].find("free of"), std::string::npos);
    EXPECT_NE(problems[1].find("free of"), std::string::npos);
    EXPECT_NE(problems[2].find("reallocation of"), std::string::npos);
}

TEST(QvMemoryManager, ReallocationKeepsTheBytesAndFollowsReallocsContract)
{
    QvMemoryManager manager;
    auto* block = static_cast<uint8_t*>(manager.Reallocate(nullptr, 4));       // null: allocate
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcd", 4);
    // Growing may move the block, so from here on the old pointer must not be used, only the
    // returned one.
    auto* grown = static_cast<uint8_t*>(manager.Reallocate(block, 4000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "abcd", 4), 0);
    // Shrinking keeps the bytes that still fit, here the first two.
    auto* shrunk = static_cast<uint8_t*>(manager.Reallocate(grown, 2));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(std::memcmp(shrunk, "ab", 2), 0);
    // Null means success here, not failure: the block has been freed, as the live count below
    // confirms.
    EXPECT_EQ(manager.Reallocate(shrunk, 0), nullptr);                          // size 0: free
    EXPECT_EQ(manager.LiveBlocks(), 0U);
    // Also shows that no step left its earlier block behind or damaged a guard.
    EXPECT_TRUE(manager.Report().empty());
}

TEST(InstallQvMemoryManager, TheInstallersBlocksGoThroughTheCheckingAllocatorInADebugBuild)
{
    if (!qvlib::IsDebugBuild()) GTEST_SKIP() << "a release build (NDEBUG) has no checking allocator to install";
    // One manager serves the whole process, so the test compares with a starting count instead of
    // expecting absolute numbers.
    QvMemoryManager& process = qvlib::ProcessMemoryManager();
    ASSERT_TRUE(setup::InstallQvMemoryManager());
    const std::size_t before = process.LiveBlocks();
    {
        setup::TFastList<int> list;
        int item = 0;
        // The list stores pointers to the one item on the stack. Twenty entries make its array
        // grow, yet one live block remains, so outgrown arrays are given back.
        for (int i = 0; i < 20; ++i) list.Add(&item);
        EXPECT_EQ(process.LiveBlocks(), before + 1) << "the list's array";
        // The process number in the name keeps test runs at the same time from sharing the file.
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("qvmem-" + std::to_string(::getpid()) + ".bin");
        {
            setup::TBufferedFileStream stream(file.string(), setup::TBufferedFileStream::kModeCreate, 4096);
            EXPECT_EQ(process.LiveBlocks(), before + 2) << "and the stream's window";
            stream.Write("hello", 5);
        }
        // The inner scope has closed the stream by now, so its window is freed and the file can be
        // removed.
        std::filesystem::remove(file);
        EXPECT_EQ(process.LiveBlocks(), before + 1);
    }
    EXPECT_EQ(process.LiveBlocks(), before);
    // A deliberate leak of 4321 bytes, and a block whose end is overwritten.
    void* leaked = setup::QvGetMem(4321);
    auto* overrun = static_cast<uint8_t*>(setup::QvGetMem(10));
    // Offset 10 is the first byte behind a block of 10 bytes and so its first guard byte.
    overrun[10] = 0;
    // Finds the damage and frees the block; the finding is kept for the report that
    // RestoreMemoryManager returns.
    setup::QvFreeMem(overrun);
    const std::vector<std::string> report = setup::RestoreMemoryManager();
    EXPECT_TRUE(AnyLineHas(report, "of 4321 bytes")) << "the leak";
    EXPECT_TRUE(AnyLineHas(report, "guard bytes after")) << "the overrun";

    // Restored: new blocks come from the C library; the leaked block still
    // goes back to the allocator that made it.
    void* plain = setup::QvGetMem(16);
    EXPECT_FALSE(process.Owns(plain));
    setup::QvFreeMem(plain);
    // QvFreeMem has to go by who owns the pointer, not by which allocator is installed now.
    // Handing this block to the C library would be wrong, as it did not make it.
    setup::QvFreeMem(leaked);
    EXPECT_FALSE(process.Owns(leaked));
    EXPECT_TRUE(setup::RestoreMemoryManager().empty()) << "nothing installed: nothing to report";
}

// The counterpart for release builds; in each build one of the two tests is skipped.
TEST(InstallQvMemoryManager, AReleaseBuildKeepsTheCLibrarysAllocator)
{
    if (qvlib::IsDebugBuild()) GTEST_SKIP() << "a debug build installs the checking allocator (the test above)";
    // False means that nothing was installed, so the blocks below keep coming from the C library.
    EXPECT_FALSE(setup::InstallQvMemoryManager());
    void* block = setup::QvGetMem(4321);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(qvlib::ProcessMemoryManager().Owns(block)) << "from the C library";
    // The block is still live at this point, but the checking allocator does not know it and
    // cannot report it.
    EXPECT_TRUE(setup::RestoreMemoryManager().empty()) << "nothing installed: no report, not even of this block";
    setup::QvFreeMem(block);
}

} // namespace
