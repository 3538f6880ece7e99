// Processes.h: starting programs and reading their exit codes.
//
// On the handheld a program is started through the shell (ShellExecuteEx,
// CreateProcess) and its exit code is a 32-bit value: the navigation program
// reports its packed version (0x04000700) when started with "-d", and the
// setup library stores it. A Linux exit status carries 8 bits. So a child
// started here gets a side channel: a socket whose write end it finds as
// file descriptor kExitCodeDescriptor, named in its environment
// (VAERLO_EXIT_CODE_FD); the child's platform exit (ReportExitCode,
// ExitProcess, EndProcessAfterFault) writes the 4 bytes of its code there,
// little-endian, before it ends. The parent reads them once the child has
// ended; a child that wrote nothing (another program, or one that ended by
// returning from main without ReportExitCode) gives its 8-bit status, and a
// child ended by a signal gives 128 + the signal number, as a shell does. A
// child whose parent has gone loses its report quietly (no SIGPIPE).
//
// A process closed without being waited for stays a zombie until this
// process ends (the crash restart's parent ends at once).
//
// A child's own children get channels of their own: the descriptor and the
// environment entry are replaced for them, never inherited.
#pragma once

#include "platform/SystemErrors.h"
#include "platform/Threads.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kExitCodeDescriptor = 3;
constexpr std::string_view kExitCodeVariable = "VAERLO_EXIT_CODE_FD";
// A descriptor the starter hands to the child (ProcessStart::handedDescriptor)
// is this one in the child, named in its environment like the channel; a
// child that is handed none finds neither (never inherited from further up).
constexpr int kHandedDescriptor = 4;
constexpr std::string_view kHandedDescriptorVariable = "VAERLO_HANDED_FD";

struct ProcessStart {
    std::vector<std::string> arguments;      // after the program name
    // "NAME=value" entries added to the parent's environment (an entry of
    // the same name is replaced).
    std::vector<std::string> environment;
    // Standard output into a pipe that ReadProcessOutput reads.
    bool captureOutput = false;
    // Standard error into this host file (created or emptied, owner-only);
    // empty: inherited. What a program says when it refuses, kept for its
    // starter to show (a file, so that a detached grandchild that inherits
    // it never holds the starter up as a pipe would).
    std::string errorOutputHostPath;
    // A session of its own (setsid): the process is detached from the
    // starter's terminal and process group, so it goes on when the starter
    // ends or its terminal closes (the desktop's application manager hands
    // an installation over this way and returns).
    bool ownSession = false;
    // A descriptor of the starter that the child gets as kHandedDescriptor
    // and keeps after the starter has closed its own (the lock of a device
    // installation that goes on in the child, DeviceInstallLock.h); -1: none.
    int handedDescriptor = -1;
};

// A started process; released with CloseProcess (which does not end it).
struct Process;

// hostExecutable: a host path (UTF-8); arguments and environment UTF-8.
// Errors: kErrorFileNotFound, kErrorAccessDenied ... (errno mapped, logged;
// errno is left as the failure set it, for its text).
SystemError StartProcess(const std::string& hostExecutable, const ProcessStart& start, Process*& process);

// The shell's start of a program by its device name (Windows-1252): a device
// path below the device root, or the program's own module file name
// (ModuleFileName, Module.h), which names this program's executable also
// when that lies outside the device root. Arguments and environment are
// Windows-1252 here and converted for the host.
SystemError StartDeviceProgram(std::string_view program, const ProcessStart& start, Process*& process);

// Waits up to timeoutMs (kWaitForever: no limit; 0: just looks) for the
// process to end; exitCode is its full 32-bit code when it ended.
WaitResult WaitForProcess(Process* process, int32_t timeoutMs, int32_t& exitCode);

// Everything the process (and any child of it that shares its standard
// output) writes until the last of them closes it. Empty without
// captureOutput. Read it before waiting when it may exceed the pipe's 64 KiB.
std::string ReadProcessOutput(Process* process);

// After WaitForProcess gave Ended: whether a signal ended the process (a
// crash or a kill) rather than its own exit. Its exit code then is 128 + the
// signal number, or what it reported before it died.
bool ProcessEndedBySignal(const Process* process);

uint32_t ProcessId(const Process* process);

// Ends the process at once (SIGKILL: its exit code then reads 128 + 9).
void KillProcess(Process* process);

// Releases the handle; a running process goes on. Null is ignored.
void CloseProcess(Process* process);

// The child side: the descriptor its starter handed it, or -1.
int HandedDescriptor();

// The child side: writes the full code to the parent's channel (when there
// is one) and returns its low 8 bits, for main to return.
int ReportExitCode(int32_t exitCode);
// ReportExitCode, then the normal end of the process (exit handlers run).
[[noreturn]] void ExitProcess(int32_t exitCode);

} // namespace platform
