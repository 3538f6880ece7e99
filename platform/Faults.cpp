// Sections: signal-to-exception table; per-thread guard chain and signal
// stack; the signal handler; CallCatchingFaults; EndProcessAfterFault.
#include "platform/Faults.h"

#include "platform/Processes.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <mutex>

namespace platform {
namespace {

// ---- signal-to-exception table ---------------------------------------------

constexpr int kAnyCode = -1000;           // matches every si_code

struct SignalRow {
    int signal;
    int siCode;                           // kAnyCode: any
    uint32_t code;                        // 0: no device code ("Unknown hardware exception")
};

// First matching row wins, so the kAnyCode row of a signal comes last.
constexpr SignalRow kSignalRows[] = {
    {SIGSEGV, kAnyCode, kExceptionAccessViolation},
    {SIGBUS, BUS_ADRALN, kExceptionDatatypeMisalignment},
    {SIGBUS, kAnyCode, kExceptionAccessViolation},        // a mapped file shorter than its mapping
    {SIGFPE, FPE_INTDIV, kExceptionIntegerDivideByZero},  // also INT_MIN / -1 on x86
    {SIGFPE, FPE_INTOVF, kExceptionIntegerOverflow},
    {SIGFPE, FPE_FLTDIV, kExceptionFloatDivideByZero},
    {SIGFPE, FPE_FLTOVF, kExceptionFloatOverflow},
    {SIGFPE, FPE_FLTUND, kExceptionFloatUnderflow},
    {SIGFPE, FPE_FLTRES, kExceptionFloatInexactResult},
    {SIGFPE, FPE_FLTINV, kExceptionFloatInvalidOperation},
    {SIGFPE, FPE_FLTSUB, kExceptionArrayBoundsExceeded},  // subscript out of range
    {SIGFPE, kAnyCode, 0},                                // sent by kill(): no hardware cause
    {SIGILL, ILL_PRVOPC, kExceptionPrivilegedInstruction},
    {SIGILL, ILL_PRVREG, kExceptionPrivilegedInstruction},
    {SIGILL, kAnyCode, kExceptionIllegalInstruction},
};

constexpr int kHandledSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kHandledSignalCount = sizeof kHandledSignals / sizeof kHandledSignals[0];

uint32_t ExceptionCodeOf(int signal, int siCode)
{
    for (const SignalRow& row : kSignalRows)
        if (row.signal == signal && (row.siCode == kAnyCode || row.siCode == siCode)) return row.code;
    return 0;
}

// x86 page-fault error code: bit 1 set for a write.
constexpr uint64_t kPageFaultWriteBit = 2;
// A fault this close below the lowest usable stack address is the stack
// running into its guard region: a stack overflow.
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

// ---- per-thread guard chain and signal stack -------------------------------

struct GuardFrame {
    sigjmp_buf jump;
    GuardFrame* outer = nullptr;
    SystemExceptionRecord record;
    ProcessorContext context;
};

// Plain pointers and numbers only: the signal handler reads them, and a
// thread_local with a constructor would go through an initialisation call.
constinit thread_local GuardFrame* t_innermost = nullptr;
constinit thread_local uintptr_t t_stackLow = 0;       // lowest usable stack address

struct sigaction g_previous[kHandledSignalCount];
std::once_flag g_installOnce;

// The signal stack of a thread we gave one: a stack overflow can only be
// handled on a stack of its own. Released when the thread ends.
class AlternateSignalStack {
public:
    AlternateSignalStack() = default;
    AlternateSignalStack(const AlternateSignalStack&) = delete;
    AlternateSignalStack& operator=(const AlternateSignalStack&) = delete;
    ~AlternateSignalStack()
    {
        if (m_memory == nullptr) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(m_memory, m_size);
    }

    // Looks once per thread: every guarded call (each dispatched message)
    // comes here, and a thread's signal stack does not go away by itself.
    void EnsureInstalled()
    {
        if (m_checked) return;
        m_checked = true;
        stack_t current{};
        if (sigaltstack(nullptr, &current) != 0) return;
        if ((current.ss_flags & SS_DISABLE) == 0) return;   // one exists (ours or the sanitizer's)
        const long minimum = sysconf(_SC_SIGSTKSZ);
        m_size = std::max<std::size_t>(minimum > 0 ? static_cast<std::size_t>(minimum) : 0, 64 * 1024);
        m_memory = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_memory == MAP_FAILED) {
            m_memory = nullptr;
            return;                          // faults still work; a stack overflow will not
        }
        stack_t stack{};
        stack.ss_sp = m_memory;
        stack.ss_size = m_size;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(m_memory, m_size);
            m_memory = nullptr;
        }
    }

private:
    bool m_checked = false;
    void* m_memory = nullptr;
    std::size_t m_size = 0;
};

thread_local AlternateSignalStack t_signalStack;

void RememberStackBounds()
{
    if (t_stackLow != 0) return;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0) t_stackLow = reinterpret_cast<uintptr_t>(low);
    pthread_attr_destroy(&attributes);
}

// ---- the signal handler ----------------------------------------------------

int SignalIndex(int signal)
{
    for (int i = 0; i < kHandledSignalCount; ++i)
        if (kHandledSignals[i] == signal) return i;
    return -1;
}

// Not ours: put back what was there before and let the fault happen again
// (a hardware fault repeats when the handler returns; a signal sent by kill()
// is sent again).
void PassOn(int signal, const siginfo_t* info)
{
    const int index = SignalIndex(signal);
    struct sigaction previous = g_previous[index];
    if (previous.sa_handler == SIG_IGN) {
        previous.sa_handler = SIG_DFL;       // an ignored fault would repeat forever
        previous.sa_flags = 0;
    }
    sigaction(signal, &previous, nullptr);
    if (info->si_code <= 0) raise(signal);
}

void FillContext(const void* machineContext, ProcessorContext& context)
{
    context = ProcessorContext{};
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(machineContext);
    const greg_t* r = uc->uc_mcontext.gregs;
    auto reg = [r](int index) { return static_cast<uint64_t>(r[index]); };
    context.contents = kContextControl | kContextInteger | kContextFault;
    context.rax = reg(REG_RAX); context.rbx = reg(REG_RBX); context.rcx = reg(REG_RCX);
    context.rdx = reg(REG_RDX); context.rsi = reg(REG_RSI); context.rdi = reg(REG_RDI);
    context.r8 = reg(REG_R8);   context.r9 = reg(REG_R9);   context.r10 = reg(REG_R10);
    context.r11 = reg(REG_R11); context.r12 = reg(REG_R12); context.r13 = reg(REG_R13);
    context.r14 = reg(REG_R14); context.r15 = reg(REG_R15);
    context.rbp = reg(REG_RBP); context.rsp = reg(REG_RSP);
    context.rip = reg(REG_RIP); context.rflags = reg(REG_EFL);
    context.trapNumber = reg(REG_TRAPNO);
    context.errorCode = reg(REG_ERR);
    context.faultAddress = reg(REG_CR2);
    if (uc->uc_mcontext.fpregs != nullptr) {
        context.contents |= kContextFloat;
        context.mxcsr = uc->uc_mcontext.fpregs->mxcsr;
        context.fpuControlWord = uc->uc_mcontext.fpregs->cwd;
        context.fpuStatusWord = uc->uc_mcontext.fpregs->swd;
    }
#else
    (void)machineContext;                    // no register set for this architecture yet
#endif
}

bool IsWriteAccess(const ProcessorContext& context)
{
    return (context.contents & kContextFault) != 0 && (context.errorCode & kPageFaultWriteBit) != 0;
}

bool IsStackOverflow(uintptr_t faultAddress)
{
    return t_stackLow != 0 && faultAddress < t_stackLow + static_cast<uintptr_t>(getpagesize()) &&
           faultAddress + kStackOverflowReach >= t_stackLow;
}

void FillRecord(int signal, const siginfo_t* info, const ProcessorContext& context,
                SystemExceptionRecord& record)
{
    record = SystemExceptionRecord{};
    record.code = ExceptionCodeOf(signal, info->si_code);
    record.address = static_cast<uintptr_t>(context.rip);
    if (record.code != kExceptionAccessViolation) return;
    const auto touched = reinterpret_cast<uintptr_t>(info->si_addr);
    if (signal == SIGSEGV && IsStackOverflow(touched)) {
        record.code = kExceptionStackOverflow;
        return;
    }
    record.parameterCount = 2;
    record.parameters[0] = IsWriteAccess(context) ? kAccessWrite : kAccessRead;
    record.parameters[1] = touched;
}

// Async-signal-safe: fills the guard's record by plain stores and jumps.
void OnFault(int signal, siginfo_t* info, void* machineContext)
{
    GuardFrame* frame = t_innermost;
    if (frame == nullptr) {
        PassOn(signal, info);
        return;
    }
    FillContext(machineContext, frame->context);
    FillRecord(signal, info, frame->context, frame->record);
    siglongjmp(frame->jump, 1);
}

void InstallHandlers()
{
    for (int i = 0; i < kHandledSignalCount; ++i) {
        struct sigaction action{};
        action.sa_sigaction = &OnFault;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kHandledSignals[i], &action, &g_previous[i]);
    }
}

} // namespace

// ---- CallCatchingFaults ----------------------------------------------------

bool CallCatchingFaults(void (*body)(void* argument), void* argument, SystemExceptionRecord& record,
                        ProcessorContext& context)
{
    std::call_once(g_installOnce, &InstallHandlers);
    t_signalStack.EnsureInstalled();
    RememberStackBounds();

    GuardFrame frame;
    frame.outer = t_innermost;
    // The signal mask is saved (second argument 1): the handler runs with its
    // signal blocked, and the jump must unblock it again.
    if (sigsetjmp(frame.jump, 1) != 0) {
        t_innermost = frame.outer;
        record = frame.record;
        context = frame.context;
        return true;
    }
    t_innermost = &frame;
    try {
        body(argument);
    } catch (...) {
        t_innermost = frame.outer;          // the language exception is the caller's
        throw;
    }
    t_innermost = frame.outer;
    return false;
}

// ---- EndProcessAfterFault --------------------------------------------------

void EndProcessAfterFault(int32_t exitCode)
{
    _exit(ReportExitCode(exitCode));          // the full code to a waiting parent, its low 8 bits as status
}

} // namespace platform
