// Sections: the process record; starting (pipes, descriptors, environment);
// waiting and the exit-code channel; the child side.
#include "platform/Processes.h"

#include "platform/CodePage.h"
#include "platform/DeviceRoot.h"
#include "platform/Log.h"
#include "platform/Module.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

struct Process {
    pid_t pid = -1;
    int exitChannel = -1;        // read end, non-blocking
    int output = -1;             // read end of the captured standard output, or -1
    // Once set, the process has been waited for and its number may belong to another one, so the
    // pid must not be waited for or signalled again.
    bool ended = false;
    bool signalled = false;      // ended by a signal (a crash, a kill), not by exiting
    int32_t exitCode = 0;
};

namespace {

// Descriptors below this are left alone when the write ends are placed, so
// that moving them onto 1 and kExitCodeDescriptor cannot overwrite each other.
constexpr int kFirstFreeDescriptor = 10;
// A child killed by SIGKILL (9) without having reported a code reads as 128 + 9 = 137.
constexpr int kSignalExitBase = 128;

// Resetting to -1 makes a second call harmless, so error paths can pass descriptors that were
// never opened.
void CloseDescriptor(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

// The write end at or above kFirstFreeDescriptor, both ends close-on-exec
// (the child gets its copy through the spawn's dup2); false (errno set).
bool PlaceEnds(int ends[2], int& readEnd, int& writeEnd)
{
    readEnd = ends[0];
    writeEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
    // The close below may change errno, and the caller needs the one from fcntl.
    const int saved = errno;
    close(ends[1]);
    if (writeEnd < 0) {
        CloseDescriptor(readEnd);
        errno = saved;
        return false;
    }
    return true;
}

bool MakePipe(int& readEnd, int& writeEnd)
{
    int ends[2];
    return pipe2(ends, O_CLOEXEC) == 0 && PlaceEnds(ends, readEnd, writeEnd);
}

// The exit-code channel is a socket, not a pipe: the child writes with
// MSG_NOSIGNAL, so a parent that has gone (the crash restart's) costs it an
// EPIPE instead of a SIGPIPE that would kill it.
bool MakeChannel(int& readEnd, int& writeEnd)
{
    int ends[2];
    return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0 && PlaceEnds(ends, readEnd, writeEnd);
}

// "PATH=/bin" gives "PATH"; an entry without '=' is its own name, since substr then takes the
// whole text.
std::string_view NameOf(std::string_view entry)
{
    return entry.substr(0, entry.find('='));
}

// The parent's environment without the entries `start` replaces and without
// our own channel's entry, then those entries and the child's channel.
std::vector<std::string> ChildEnvironment(const ProcessStart& start)
{
    auto replaced = [&](std::string_view entry) {
        // Both names are dropped even if this child is handed nothing; otherwise it would see its
        // parent's entry and take an unrelated descriptor for its own.
        if (NameOf(entry) == kExitCodeVariable || NameOf(entry) == kHandedDescriptorVariable) return true;
        for (const std::string& added : start.environment)
            if (NameOf(added) == NameOf(entry)) return true;
        return false;
    };
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (!replaced(*entry)) entries.emplace_back(*entry);
    for (const std::string& added : start.environment) entries.push_back(added);
    entries.push_back(std::string(kExitCodeVariable) + "=" + std::to_string(kExitCodeDescriptor));
    if (start.handedDescriptor >= 0)
        entries.push_back(std::string(kHandedDescriptorVariable) + "=" + std::to_string(kHandedDescriptor));
    return entries;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged until the
// spawn is done. The closing null is the end mark that argv and envp need.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// What the child left in its channel: the last whole 4-byte code, if any.
bool ReadChannel(int fd, int32_t& exitCode)
{
    uint8_t buffer[64];
    uint8_t last[4];
    // Bytes collected towards the next code, carried over from one read to the next, so a code
    // split between reads is still put together. A later whole code replaces an earlier one, and
    // one to three left-over bytes are ignored.
    std::size_t pending = 0;
    bool found = false;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;                       // empty (EAGAIN), end, or error
        for (ssize_t i = 0; i < n; ++i) {
            last[pending++] = buffer[i];
            if (pending < sizeof last) continue;
            // Little-endian, matching ReportExitCode: the bytes 00 07 00 04 give 0x04000700.
            exitCode = static_cast<int32_t>(static_cast<uint32_t>(last[0]) | static_cast<uint32_t>(last[1]) << 8 |
                                            static_cast<uint32_t>(last[2]) << 16 | static_cast<uint32_t>(last[3]) << 24);
            found = true;
            pending = 0;
        }
    }
    return found;
}

// A reported code wins over the wait status, which holds only 8 bits of an exit code. The signal
// flag is set regardless, so a child that reported and then crashed shows both facts.
void Decode(Process& process, int status)
{
    process.ended = true;
    process.signalled = WIFSIGNALED(status);
    if (ReadChannel(process.exitChannel, process.exitCode)) return;
    if (WIFEXITED(status)) process.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) process.exitCode = kSignalExitBase + WTERMSIG(status);
}

// True when the process has ended within timeoutMs (>= 0).
bool EndsWithin(pid_t pid, int32_t timeoutMs)
{
    // A pidfd becomes readable when the process ends, which allows a wait with a time limit.
    // Polling does not reap the child; WaitForProcess still has to call waitpid.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return false;
    pollfd watch{pidfd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&watch, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    close(pidfd);
    return ready > 0;
}

// The descriptor an environment entry names, or -1.
int DescriptorNamedBy(std::string_view variable)
{
    const char* value = std::getenv(std::string(variable).c_str());
    if (value == nullptr) return -1;
    const std::string_view text(value);
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    // The whole value must be a non-negative number: "3" gives 3, while "3x" and "-1" give -1.
    if (error != std::errc() || end != text.data() + text.size() || fd < 0) return -1;
    return fd;
}

} // namespace

// ---- starting ----------------------------------------------------------------

SystemError StartProcess(const std::string& hostExecutable, const ProcessStart& start, Process*& process)
{
    process = nullptr;
    auto made = std::make_unique<Process>();
    int channelWrite = -1;
    int outputWrite = -1;
    int handed = -1;
    // Every failure after this point leaves through here. The record has no destructor that closes
    // descriptors, so they are closed by hand, and errno is restored last because logging and
    // closing may change it.
    auto fail = [&](const char* what) {
        const int saved = errno;
        LogErrno(what, hostExecutable, saved);
        CloseDescriptor(made->exitChannel);
        CloseDescriptor(made->output);
        CloseDescriptor(channelWrite);
        CloseDescriptor(outputWrite);
        CloseDescriptor(handed);
        errno = saved;
        return SystemErrorFromErrno(saved);
    };
    if (!MakeChannel(made->exitChannel, channelWrite)) return fail("socketpair");
    if (start.captureOutput && !MakePipe(made->output, outputWrite)) return fail("pipe");
    // A copy above the numbers the child's descriptors are moved to, so that
    // no move overwrites it first.
    if (start.handedDescriptor >= 0) {
        handed = fcntl(start.handedDescriptor, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
        if (handed < 0) return fail("fcntl");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order they are added. The copies dup2 makes on 1, 3 and
    // 4 lose close-on-exec and survive into the new program, while the originals, at 10 or above,
    // vanish there.
    if (outputWrite >= 0) posix_spawn_file_actions_adddup2(&actions, outputWrite, STDOUT_FILENO);
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. If the file cannot be
    // opened, the spawn itself fails.
    if (!start.errorOutputHostPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, start.errorOutputHostPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    posix_spawn_file_actions_adddup2(&actions, channelWrite, kExitCodeDescriptor);
    if (handed >= 0) posix_spawn_file_actions_adddup2(&actions, handed, kHandedDescriptor);

    std::vector<std::string> arguments{hostExecutable};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    std::vector<std::string> environment = ChildEnvironment(start);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (start.ownSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int spawned = posix_spawn(&made->pid, hostExecutable.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawn returns its error instead of setting errno, which `fail` reads.
        errno = spawned;
        return fail("spawn");
    }
    CloseDescriptor(channelWrite);
    // The parent must give up its write end, or ReadProcessOutput would never see the end of the
    // output.
    CloseDescriptor(outputWrite);
    CloseDescriptor(handed);
    // Lets ReadChannel stop when the channel is empty even if some process still holds the other
    // end open. The two ends of a socket pair have separate flags, so the child's sends still
    // block.
    fcntl(made->exitChannel, F_SETFL, O_NONBLOCK);
    process = made.release();
    return kErrorNone;
}

SystemError StartDeviceProgram(std::string_view program, const ProcessStart& start, Process*& process)
{
    process = nullptr;
    std::string host;
    // The program's own name is checked first because its executable may lie where
    // ResolveDevicePath cannot lead.
    if (Cp1252ToUtf16(program) == ModuleFileName()) {
        host = ModuleHostFileName();
    } else if (const SystemError error = ResolveDevicePath(program, host); error != kErrorNone) {
        return error;
    }
    ProcessStart converted;
    converted.captureOutput = start.captureOutput;
    converted.ownSession = start.ownSession;
    // Already a host path, so it is copied as it stands, unlike the arguments and environment
    // below.
    converted.errorOutputHostPath = start.errorOutputHostPath;
    converted.handedDescriptor = start.handedDescriptor;
    for (const std::string& argument : start.arguments) converted.arguments.push_back(Cp1252ToUtf8(argument));
    for (const std::string& entry : start.environment) converted.environment.push_back(Cp1252ToUtf8(entry));
    return StartProcess(host, converted, process);
}

// ---- waiting -------------------------------------------------------------------

WaitResult WaitForProcess(Process* process, int32_t timeoutMs, int32_t& exitCode)
{
    // A child can be reaped only once, so later calls skip the wait and return the stored code.
    if (!process->ended) {
        // A negative timeout skips the poll and blocks in waitpid. With 0 or more, waitpid runs
        // only after the process is known to have ended, so it does not hold the caller up.
        if (timeoutMs >= 0 && !EndsWithin(process->pid, timeoutMs)) return WaitResult::TimedOut;
        int status = 0;
        pid_t waited;
        do {
            waited = waitpid(process->pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0) {
            LogErrno("waitpid", std::to_string(process->pid), errno);
            // Nothing is known about the end here; a zero status decodes as exit code 0 unless the
            // channel holds a report.
            status = 0;
        }
        Decode(*process, status);
    }
    exitCode = process->exitCode;
    return WaitResult::Ended;
}

// Blocks until end of file, and each byte is delivered once: a second call finds nothing more. The
// bytes are returned unconverted.
std::string ReadProcessOutput(Process* process)
{
    std::string text;
    if (process->output < 0) return text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(process->output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool ProcessEndedBySignal(const Process* process)
{
    return process->ended && process->signalled;
}

uint32_t ProcessId(const Process* process)
{
    return static_cast<uint32_t>(process->pid);
}

void KillProcess(Process* process)
{
    // A child that has died but has not been waited for keeps its pid as a zombie, so the signal
    // cannot hit a stranger. After the wait that protection is gone, hence the check.
    if (!process->ended) kill(process->pid, SIGKILL);
}

void CloseProcess(Process* process)
{
    if (process == nullptr) return;
    CloseDescriptor(process->exitChannel);
    CloseDescriptor(process->output);
    delete process;
}

// ---- the child side ------------------------------------------------------------------

int HandedDescriptor()
{
    return DescriptorNamedBy(kHandedDescriptorVariable);
}

int ReportExitCode(int32_t exitCode)
{
    const int fd = DescriptorNamedBy(kExitCodeVariable);
    if (fd >= 0) {
        // Shifting the unsigned form keeps the byte order plain for negative codes as well: -2 is
        // sent as FE FF FF FF.
        const auto code = static_cast<uint32_t>(exitCode);
        const uint8_t bytes[4] = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8),
                                  static_cast<uint8_t>(code >> 16), static_cast<uint8_t>(code >> 24)};
        std::size_t written = 0;
        // send may take fewer than four bytes, so the rest is offered again; the parent ignores an
        // incomplete code.
        while (written < sizeof bytes) {
            const ssize_t n = send(fd, bytes + written, sizeof bytes - written, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;                   // no parent listening (or not our channel): nothing to do
            written += static_cast<std::size_t>(n);
        }
    }
    // The part an exit status can carry: 0x04000700 comes out as 0, and only the channel delivers
    // the full value.
    return static_cast<int>(static_cast<uint32_t>(exitCode) & 0xFF);
}

void ExitProcess(int32_t exitCode)
{
    // The report goes out before the exit handlers run, so the parent has the code even if a
    // handler crashes.
    std::exit(ReportExitCode(exitCode));
}

} // namespace platform
