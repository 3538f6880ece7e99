// Processes: the full 32-bit exit code through the side channel, the 8-bit
// fall-back for programs that do not report, signals, arguments and
// environment, output capture, nested channels, waits with a limit, and the
// start of a program by its device path.
#include "platform/Processes.h"

#include "platform/DeviceRoot.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace platform;

// Each test starts a small probe program whose first argument tells it what to do, then compares
// its exit code or captured output with what was asked for. The usual order is start, read the
// output if it is captured, wait for the end, close; the process pointer must not be used after
// the close. RunProbe wraps that order for the table of exit codes and gives -1 if the start
// failed. The last test copies the probe below a temporary device root and starts it by a device
// path.
int32_t RunProbe(std::vector<std::string> arguments)
{
    ProcessStart start;
    start.arguments = std::move(arguments);
    Process* process = nullptr;
    EXPECT_EQ(StartProcess(QV_PROCESS_PROBE, start, process), kErrorNone);
    // EXPECT_EQ reports a failed start but does not leave the function, so the null pointer must
    // be caught here.
    if (process == nullptr) return -1;
    int32_t code = -1;
    EXPECT_EQ(WaitForProcess(process, kWaitForever, code), WaitResult::Ended);
    CloseProcess(process);
    return code;
}

TEST(Processes, ExitCodesArriveWhole)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int32_t code;
    };
    // A plain host exit status keeps 8 bits: 0xFFFFFF00 would arrive as 0 and look like success,
    // and 0x04000700 would too. The row that returns without reporting shows this loss, as 300 &
    // 0xFF is 44. A signal gives 128 plus its number, here 137.
    const Row kRows[] = {
        {"packed_version", {"exit", "04000700"}, 0x04000700},
        {"low_byte_zero_high_bits_set", {"exit", "ffffff00"}, static_cast<int32_t>(0xFFFFFF00)},
        {"small", {"exit", "7"}, 7},
        {"after_a_fault", {"fault", "c0000005"}, static_cast<int32_t>(0xC0000005)},
        {"unreported_return_keeps_8_bits", {"return", "300"}, 300 & 0xFF},
        {"killed_by_a_signal", {"signal"}, 128 + 9},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RunProbe(row.arguments), row.code);
    }
}

TEST(Processes, ArgumentsEnvironmentAndOutput)
{
    ProcessStart start;
    // The empty last argument must survive as an argument of its own; it shows as the blank line
    // in the expected output.
    start.arguments = {"arguments", "-exception", "/tmp/with space/rtl1.tmp", ""};
    start.environment = {"PROBE_VALUE=M\xC3\xBCnchen"};
    start.captureOutput = true;
    Process* process = nullptr;
    ASSERT_EQ(StartProcess(QV_PROCESS_PROBE, start, process), kErrorNone);
    EXPECT_NE(ProcessId(process), 0u);
    const std::string output = ReadProcessOutput(process);
    int32_t code = -1;
    EXPECT_EQ(WaitForProcess(process, kWaitForever, code), WaitResult::Ended);
    // Asking again after the end is allowed and needs no time, so even a limit of 0 gives Ended.
    // The code is still 0 when it is checked below.
    EXPECT_EQ(WaitForProcess(process, 0, code), WaitResult::Ended);     // ended stays ended
    EXPECT_FALSE(ProcessEndedBySignal(process));
    CloseProcess(process);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, "-exception\n/tmp/with space/rtl1.tmp\n\nPROBE_VALUE=M\xC3\xBCnchen\n");
}

TEST(Processes, AChildDetachedIntoASessionOfItsOwn)
{
    for (const bool ownSession : {false, true}) {
        SCOPED_TRACE(ownSession ? "own session" : "starter's session");
        ProcessStart start;
        start.arguments = {"session"};
        start.captureOutput = true;
        start.ownSession = ownSession;
        Process* process = nullptr;
        ASSERT_EQ(StartProcess(QV_PROCESS_PROBE, start, process), kErrorNone);
        const std::string output = ReadProcessOutput(process);
        int32_t code = -1;
        EXPECT_EQ(WaitForProcess(process, kWaitForever, code), WaitResult::Ended);
        CloseProcess(process);
        // The probe prints whether it leads its session. Without ownSession it stays a member of
        // the starter's.
        EXPECT_EQ(output, ownSession ? "leader\n" : "member\n");
    }
}

TEST(Processes, AChildsChildHasAChannelOfItsOwn)
{
    ProcessStart start;
    start.arguments = {"nested", "04000700"};
    start.captureOutput = true;
    Process* process = nullptr;
    ASSERT_EQ(StartProcess(QV_PROCESS_PROBE, start, process), kErrorNone);
    const std::string output = ReadProcessOutput(process);
    int32_t code = -1;
    WaitForProcess(process, kWaitForever, code);
    CloseProcess(process);
    // The inner process's code comes back as text in the output, while the child's own code comes
    // from the wait. If the two shared a channel, one could replace the other.
    EXPECT_EQ(output, "04000700\n");
    // 0xBEEF does not fit in 8 bits, so it can only have come through the side channel.
    EXPECT_EQ(code, 0x0000BEEF);
}

TEST(Processes, WaitWithoutBlockingKillAndFailedStarts)
{
    ProcessStart start;
    start.arguments = {"pause"};
    Process* process = nullptr;
    ASSERT_EQ(StartProcess(QV_PROCESS_PROBE, start, process), kErrorNone);
    int32_t code = -1;
    EXPECT_EQ(WaitForProcess(process, 0, code), WaitResult::TimedOut);
    // A wait that times out leaves the code as the caller set it.
    EXPECT_EQ(code, -1);
    KillProcess(process);
    EXPECT_EQ(WaitForProcess(process, kWaitForever, code), WaitResult::Ended);
    EXPECT_EQ(code, 128 + 9);
    EXPECT_TRUE(ProcessEndedBySignal(process));      // not an exit with code 137
    KillProcess(process);                    // ended: nothing
    CloseProcess(process);
    // Null is accepted, so clean-up code may close without a check.
    CloseProcess(nullptr);

    EXPECT_EQ(StartProcess("/nonexistent/program", ProcessStart{}, process), kErrorFileNotFound);
    // The pointer still held the closed process before this call, so a failed start must set it to
    // null itself.
    EXPECT_EQ(process, nullptr);
}

TEST(Processes, DevicePathsResolveBelowTheRoot)
{
    TempDeviceRoot root;
    // copy_file does not create folders, so these must exist first.
    std::filesystem::create_directories(root.Host("Program Files/Probe"));
    std::filesystem::copy_file(QV_PROCESS_PROBE, root.Host("Program Files/Probe/Probe"));
    ProcessStart start;
    start.arguments = {"exit", "04000700"};
    Process* process = nullptr;
    // The case differs from the names on disk in every part, and the host may tell case apart, so
    // the lookup has to match each folder without regard to it.
    ASSERT_EQ(StartDeviceProgram("\\PROGRAM FILES\\probe\\PROBE", start, process), kErrorNone);
    int32_t code = -1;
    WaitForProcess(process, kWaitForever, code);
    CloseProcess(process);
    EXPECT_EQ(code, 0x04000700);
    EXPECT_EQ(StartDeviceProgram("\\Program Files\\Probe\\Missing", start, process), kErrorFileNotFound);
    // A path that climbs with ".." is refused as a bad name before it can lead out of the root,
    // which differs from a file that is not found.
    EXPECT_EQ(StartDeviceProgram("\\..\\bin\\sh", start, process), kErrorInvalidName);
}

} // namespace
