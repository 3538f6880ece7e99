// The crash restart across processes: a program fails, writes its report
// and starts itself again with exactly {"-exception", <hand-over file>}; the
// new instance shows the message naming the report file, deletes the
// hand-over file and stops. The program is tests/Base/probes/CrashProbe.cpp;
// both instances write to the one captured standard output, which ends when
// the second has ended.
#include "platform/Processes.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ProbeRun {
    std::string output;
    int32_t exitCode = -1;
};

ProbeRun RunProbe(const TempDeviceRoot& device, const std::string& mode)
{
    platform::ProcessStart start;
    start.arguments = {mode};
    start.environment = {"VAERLO_DEVICE=" + device.Path(), "VAERLO_DISPLAY=headless"};
    start.captureOutput = true;
    platform::Process* process = nullptr;
    ProbeRun run;
    EXPECT_EQ(platform::StartProcess(QV_CRASH_PROBE, start, process), platform::kErrorNone);
    if (process == nullptr) return run;
    run.output = platform::ReadProcessOutput(process);        // until both instances have ended
    platform::WaitForProcess(process, platform::kWaitForever, run.exitCode);
    platform::CloseProcess(process);
    return run;
}

std::vector<std::string> ArgumentsOf(const std::string& output)
{
    std::vector<std::string> arguments;
    std::size_t at = 0;
    while ((at = output.find("ARG ", at)) != std::string::npos) {
        const std::size_t end = output.find('\n', at);
        arguments.push_back(output.substr(at + 4, end - at - 4));
        at = end;
    }
    return arguments;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

TEST(CrashRestart, FailureRestartsWithTheHandOverFileAndShowsWhereTheReportIs)
{
    struct Row {
        const char* name;
        const char* mode;
        const char* exceptionLine;
    };
    constexpr Row kRows[] = {
        {"access_violation", "fault", "  Exception   = Access violation\r\n"},
        {"program_exception", "throw", "  Message     = 'probe failure'\r\n"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        TempDeviceRoot device;
        const ProbeRun run = RunProbe(device, row.mode);
        EXPECT_EQ(run.exitCode, 0) << run.output;                  // the failed instance ends with 0

        const std::vector<std::string> arguments = ArgumentsOf(run.output);
        ASSERT_EQ(arguments.size(), 2u) << run.output;
        EXPECT_EQ(arguments[0], "-exception");
        EXPECT_EQ(arguments[1].rfind("\\Temp\\rtl", 0), 0u) << arguments[1];

        const std::string box = "BOX Vaerlo 4R Mobile 4\nAn error occured in Vaerlo 4R Mobile 4.0.7.0. The error "
                                "report has been written to \"\\Temp\\QvCrashProbe.errlog\"\r\n\r\nYou can help us";
        EXPECT_NE(run.output.find(box), std::string::npos) << run.output;

        const std::string report = device.ReadFile("Temp/QvCrashProbe.errlog");
        EXPECT_EQ(report.rfind("// *****", 0), 0u);
        EXPECT_NE(report.find(row.exceptionLine), std::string::npos) << report;
        // The hand-over file has served and is gone; only the report stays.
        EXPECT_EQ(FilesIn(device.Host("Temp")), std::vector<std::string>{"QvCrashProbe.errlog"});
    }
}

} // namespace
