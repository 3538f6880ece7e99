// Atomic replacement: a writer killed at any step leaves the old file or the
// new one, whole. The writer is a forked child that kills itself with
// SIGKILL at the step under test.
#include "platform/AtomicFile.h"

#include "tests/support/TempDeviceRoot.h"

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace platform;

namespace {

ReplaceStage g_killAt = ReplaceStage::TempHalfWritten;

void KillAtStage(void*, ReplaceStage stage, const std::string&)
{
    if (stage == g_killAt) raise(SIGKILL);
}

} // namespace

TEST(AtomicFile, ReplacesAndLeavesNoTemporaryFile)
{
    TempDeviceRoot root;
    root.MakeFile("hive.txt", "old");
    ASSERT_EQ(ReplaceHostFile(root.Host("hive.txt"), "new contents"), kErrorNone);
    EXPECT_EQ(root.ReadFile("hive.txt"), "new contents");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root.Path())) ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(ReplaceHostFile(root.Host("missing/hive.txt"), "x"), kErrorFileNotFound);
}

TEST(AtomicFile, KilledWriterLeavesAWholeFile)
{
    struct Row {
        const char* name;
        ReplaceStage stage;
        const char* expected;
    };
    const Row rows[] = {
        {"killed_half_written", ReplaceStage::TempHalfWritten, "old"},
        {"killed_before_rename", ReplaceStage::TempSynced, "old"},
        {"killed_after_rename", ReplaceStage::Renamed, "the new, longer contents"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot root;
        root.MakeFile("hive.txt", "old");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_killAt = row.stage;
            SetReplaceStageHook(&KillAtStage, nullptr);
            ReplaceHostFile(root.Host("hive.txt"), "the new, longer contents");
            _exit(0);                               // not reached: killed at the stage
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        EXPECT_EQ(root.ReadFile("hive.txt"), row.expected);
    }
}
