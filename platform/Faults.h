// Faults.h: processor faults as the device's structured exceptions.
//
// On the handheld a processor fault (an access violation, an integer divide
// by zero, an illegal instruction) raises a system exception that the
// program's guarded entry points catch with an exception filter. On Linux the
// same faults arrive as the signals SIGSEGV, SIGBUS, SIGFPE and SIGILL. This
// header turns them into the device's shapes: an exception record with the
// device's exception codes and a processor context of the machine that
// faulted, and offers the one operation a guarded entry point needs:
// CallCatchingFaults runs a body and, when the body faults, abandons it and
// returns the fault's record and context.
//
// A faulted body is never resumed: the signal handler jumps back to the
// innermost guard of the faulting thread (siglongjmp), skipping every frame in
// between without running its destructors. What those frames held (locks,
// memory) stays held, so after a fault has been reported the program must
// end: the exception manager shows the fault and then calls
// EndProcessAfterFault.
//
// A fault outside any guard is not ours: the handler puts back the handler
// that was there before (the default action, or AddressSanitizer's report) and
// lets the fault happen again.
//
// Sanitizers: AddressSanitizer installs its own SIGSEGV/SIGBUS/SIGFPE handlers
// and, with its default handle_segv=1 (and handle_sigbus=1, handle_sigfpe=1),
// lets a program replace them; ours replace them on first use and chain back
// to them for faults outside a guard. With handle_segv=2 the sanitizer keeps
// its own handler and guarded faults end the process with its report.
#pragma once

#include <cstdint>

namespace platform {

// Exception codes of the device's system exceptions.
constexpr uint32_t kExceptionGuardPage = 0x80000001;
constexpr uint32_t kExceptionDatatypeMisalignment = 0x80000002;
constexpr uint32_t kExceptionBreakpoint = 0x80000003;
constexpr uint32_t kExceptionSingleStep = 0x80000004;
constexpr uint32_t kExceptionAccessViolation = 0xC0000005;
constexpr uint32_t kExceptionInPageError = 0xC0000006;
constexpr uint32_t kExceptionInvalidHandle = 0xC0000008;
constexpr uint32_t kExceptionNoMemory = 0xC0000017;
constexpr uint32_t kExceptionIllegalInstruction = 0xC000001D;
constexpr uint32_t kExceptionNoncontinuable = 0xC0000025;
constexpr uint32_t kExceptionInvalidDisposition = 0xC0000026;
constexpr uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t kExceptionFloatDenormalOperand = 0xC000008D;
constexpr uint32_t kExceptionFloatDivideByZero = 0xC000008E;
constexpr uint32_t kExceptionFloatInexactResult = 0xC000008F;
constexpr uint32_t kExceptionFloatInvalidOperation = 0xC0000090;
constexpr uint32_t kExceptionFloatOverflow = 0xC0000091;
constexpr uint32_t kExceptionFloatStackCheck = 0xC0000092;
constexpr uint32_t kExceptionFloatUnderflow = 0xC0000093;
constexpr uint32_t kExceptionIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kExceptionIntegerOverflow = 0xC0000095;
constexpr uint32_t kExceptionPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kExceptionStackOverflow = 0xC00000FD;
// Raised by the language runtime for a thrown object; parameter 1 holds the
// object's address.
constexpr uint32_t kExceptionLanguage = 0xE06D7363;
// Raised by another compiler's runtime for its own exception objects; the
// program ignores it.
constexpr uint32_t kExceptionForeignRuntime = 0x0EEDFADE;

// Bits of SystemExceptionRecord::flags.
constexpr uint32_t kExceptionFlagNoncontinuable = 1;

// parameters[0] of an access violation: the kind of access that faulted.
constexpr uintptr_t kAccessRead = 0;      // a read, or fetching an instruction
constexpr uintptr_t kAccessWrite = 1;

constexpr int kExceptionParameterCount = 15;

// The device's exception record. Addresses are host addresses (64 bits here).
struct SystemExceptionRecord {
    uint32_t code = 0;
    uint32_t flags = 0;
    const SystemExceptionRecord* nestedRecord = nullptr;   // never set on Linux
    uintptr_t address = 0;              // code address of the faulting instruction
    uint32_t parameterCount = 0;
    // Access violations: [0] kAccessRead or kAccessWrite, [1] the address
    // the access touched. Language exceptions: [1] the thrown object.
    uintptr_t parameters[kExceptionParameterCount] = {};
};

// Bits of ProcessorContext::contents: which groups of fields hold values.
constexpr uint32_t kContextControl = 1;     // rip, rsp, rbp, rflags
constexpr uint32_t kContextInteger = 2;     // the other general registers
constexpr uint32_t kContextFault = 4;       // trapNumber, errorCode, faultAddress
constexpr uint32_t kContextFloat = 8;       // mxcsr, fpuControlWord, fpuStatusWord

// The processor state at a fault: the x86-64 registers as the kernel saved
// them for the signal. On another host architecture only `contents` = 0 is
// filled (the crash report then shows no registers). A context made by the
// program itself holds only rip (CException's captured context).
struct ProcessorContext {
    uint32_t contents = 0;
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rbp = 0;
    uint64_t rsp = 0;                   // stack pointer
    uint64_t rip = 0;                   // program counter
    uint64_t rflags = 0;
    uint64_t trapNumber = 0;            // x86 exception vector: 0 divide error, 6 invalid opcode, 13 general protection, 14 page fault
    uint64_t errorCode = 0;             // page fault: bit 1 write, bit 4 instruction fetch
    uint64_t faultAddress = 0;          // the address a page fault touched (CR2)
    uint32_t mxcsr = 0;                 // SSE control and status
    uint16_t fpuControlWord = 0;
    uint16_t fpuStatusWord = 0;

    uint64_t ProgramCounter() const { return rip; }
    uint64_t StackPointer() const { return rsp; }
};

// Runs body(argument) on the calling thread. Returns false when the body
// returned (a language exception passes through unchanged). Returns true when
// the body faulted: the body has been abandoned at the fault and `record` and
// `context` describe it (record.flags 0, the device's faults being
// continuable; this program never continues them). Guards nest; a fault goes
// to the innermost guard of its thread.
bool CallCatchingFaults(void (*body)(void* argument), void* argument, SystemExceptionRecord& record,
                        ProcessorContext& context);

// Ends the process at once with `exitCode` (its low 8 bits as the Linux
// status, the whole code to a parent that started it through Processes.h), without
// running exit procedures, static destructors or atexit handlers, which could
// meet the locks and half-changed state a faulted body left behind.
[[noreturn]] void EndProcessAfterFault(int32_t exitCode);

} // namespace platform
