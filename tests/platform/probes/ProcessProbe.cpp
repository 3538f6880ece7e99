// The child program of ProcessesTest. The first argument says what it does:
//   exit <hex>          ends through ExitProcess with that 32-bit code
//   return <decimal>    returns the value from main without reporting it
//   fault <hex>         ends through EndProcessAfterFault with that code
//   signal              kills itself with SIGKILL
//   pause               waits until it is killed
//   arguments ...       writes the rest of its arguments, one per line, and
//                       the value of PROBE_VALUE to standard output
//   session             writes "leader" when it leads a session of its
//                       own, else "member"
//   nested <hex>        starts itself with "exit <hex>", writes the code it
//                       read back, then ends with code 0x0000BEEF
#include "platform/Faults.h"
#include "platform/Module.h"
#include "platform/Processes.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

uint32_t Parse(const char* text, int base)
{
    const std::string_view view(text);
    uint32_t value = 0;
    std::from_chars(view.data(), view.data() + view.size(), value, base);
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return 99;
    const std::string_view mode(argv[1]);
    if (mode == "exit" && argc == 3) platform::ExitProcess(static_cast<int32_t>(Parse(argv[2], 16)));
    if (mode == "return" && argc == 3) return static_cast<int>(Parse(argv[2], 10));
    if (mode == "fault" && argc == 3) platform::EndProcessAfterFault(static_cast<int32_t>(Parse(argv[2], 16)));
    if (mode == "signal") std::raise(SIGKILL);
    if (mode == "pause") {
        for (;;) pause();
    }
    if (mode == "arguments") {
        for (int i = 2; i < argc; ++i) std::printf("%s\n", argv[i]);
        const char* value = std::getenv("PROBE_VALUE");
        std::printf("PROBE_VALUE=%s\n", value != nullptr ? value : "(none)");
        return platform::ReportExitCode(0);
    }
    if (mode == "session") {
        std::printf("%s\n", getsid(0) == getpid() ? "leader" : "member");
        return platform::ReportExitCode(0);
    }
    if (mode == "nested" && argc == 3) {
        platform::ProcessStart start;
        start.arguments = {"exit", argv[2]};
        platform::Process* child = nullptr;
        if (platform::StartProcess(platform::ModuleHostFileName(), start, child) != platform::kErrorNone) return 98;
        int32_t code = 0;
        platform::WaitForProcess(child, platform::kWaitForever, code);
        platform::CloseProcess(child);
        std::printf("%08x\n", static_cast<uint32_t>(code));
        std::fflush(stdout);
        platform::ExitProcess(0x0000BEEF);
    }
    return 97;
}
