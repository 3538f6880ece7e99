#include "platform/CloseRequestSignals.h"

#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "platform/Threads.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 2> kCloseSignals{SIGTERM, SIGINT};

// The pipe's write end while a watch lives, else -1. Read by the handler, so
// it must be lock-free.
std::atomic<int> g_signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: one byte into a non-blocking pipe (a full pipe already
// holds a wake-up), errno left as the interrupted code had it.
void OnCloseSignal(int)
{
    const int savedErrno = errno;
    const int pipe = g_signalPipe.load();
    if (pipe >= 0) {
        const char byte = 's';
        [[maybe_unused]] const ssize_t written = write(pipe, &byte, 1);
    }
    errno = savedErrno;
}

bool HasDefaultDisposition(int signalNumber)
{
    struct sigaction current {};
    return sigaction(signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_DFL;
}

} // namespace

// The pipe, its reader thread, the taken-over signals and the message
// source through which the user-interface thread's loop delivers the close
// request.
class CloseRequestSignals::Watch final : public MessageSource {
public:
    Watch() : m_loopThread(CurrentThreadId())
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        m_readEnd = ends[0];
        m_writeEnd = ends[1];
        fcntl(m_writeEnd, F_SETFL, fcntl(m_writeEnd, F_GETFL) | O_NONBLOCK);
        AddMessageSource(this);
        m_reader = std::thread([this] { ReadSignals(); });
        g_signalPipe.store(m_writeEnd);
        for (size_t i = 0; i < kCloseSignals.size(); ++i) TakeOver(i);
    }

    ~Watch() override
    {
        for (size_t i = 0; i < kCloseSignals.size(); ++i)
            if (m_taken[i]) sigaction(kCloseSignals[i], &m_earlier[i], nullptr);
        g_signalPipe.store(-1);
        if (m_writeEnd >= 0) close(m_writeEnd);   // the reader sees the end of the pipe
        if (m_reader.joinable()) m_reader.join();
        if (m_readEnd >= 0) {
            RemoveMessageSource(this);
            close(m_readEnd);
        }
    }

    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    bool Handles(int signalNumber) const
    {
        for (size_t i = 0; i < kCloseSignals.size(); ++i)
            if (kCloseSignals[i] == signalNumber) return m_taken[i];
        return false;
    }

    // On the loop's thread: the close request goes to the foreground window
    // as a posted message, which the loop takes next.
    bool TakeDueMessage(uint32_t threadId, Message&) override
    {
        if (threadId == m_loopThread && m_requested.exchange(false)) InjectCloseRequest();
        return false;
    }

    int32_t MillisecondsUntilDue(uint32_t) override { return -1; }

private:
    void TakeOver(size_t index)
    {
        const int signalNumber = kCloseSignals[index];
        if (!HasDefaultDisposition(signalNumber)) return;   // SDL's, or the host's ignore
        struct sigaction action {};
        action.sa_handler = &OnCloseSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        m_taken[index] = sigaction(signalNumber, &action, &m_earlier[index]) == 0;
    }

    void ReadSignals()
    {
        for (;;) {
            char byte = 0;
            const ssize_t got = read(m_readEnd, &byte, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            m_requested.store(true);
            WakeThreadQueue(m_loopThread);
        }
    }

    const uint32_t m_loopThread;
    int m_readEnd = -1;
    int m_writeEnd = -1;
    std::thread m_reader;
    std::atomic<bool> m_requested{false};
    std::array<bool, kCloseSignals.size()> m_taken{};
    std::array<struct sigaction, kCloseSignals.size()> m_earlier{};
};

CloseRequestSignals::CloseRequestSignals() : m_watch(std::make_unique<Watch>()) {}

CloseRequestSignals::~CloseRequestSignals() = default;

bool CloseRequestSignals::Handles(int signalNumber) const
{
    return m_watch->Handles(signalNumber);
}

} // namespace platform
