// PtyInstrument.h: an instrument at a pseudo-terminal that answers a port
// under test in step with the thread that listens on that port. The test
// runs the listener on FakeTimeSource and calls Answer from the clock's
// sleep hook, so the instrument talks between two looks of the listener at
// its ports; what a listening pass hears then does not hang on how soon any
// thread runs on a busy machine.
//
// The instrument looks at the line speed the port under test set on its
// pty (termios belongs to the terminal, so the instrument's own slave
// descriptor shows it) and talks only while the port holds the line open
// at the instrument's rate, and only until the port has read what it said.
#pragma once

#include "platform/SystemTime.h"
#include "tests/NavMsg/support/ProcessResources.h"
#include "tests/NavMsg/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

// How long a peer of the code under test (an instrument, a sleep hook)
// waits for it: a bound for a broken run, never reached by a working one.
inline constexpr auto kPeerTimeLimit = std::chrono::seconds(10);

// Waits in real time until `done` answers true, at most kPeerTimeLimit;
// false when the limit ended the wait.
inline bool WaitForPeer(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPeerTimeLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class PtyInstrument {
public:
    // Sends `text` at every look while the port under test holds the line
    // at `talkRate` baud (0: never talks), from `delayMs` of the clock after
    // the first look that found it so on (a receiver ticks at its own phase).
    PtyInstrument(std::string text, uint32_t talkRate, int64_t delayMs = 0)
        : m_text(std::move(text)), m_talkSpeed(SpeedCode(talkRate)), m_delayMs(delayMs)
    {
        if (!pty.Ok()) return;
        m_slave = open(pty.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        m_ownDescriptors = DescriptorsOn(pty.SlavePath());
    }
    ~PtyInstrument()
    {
        if (m_slave >= 0) close(m_slave);
    }
    PtyInstrument(const PtyInstrument&) = delete;
    PtyInstrument& operator=(const PtyInstrument&) = delete;

    PseudoTerminal pty;

    bool Ok() const { return pty.Ok() && m_slave >= 0; }

    // On the listener's thread, in its sleep: the ports are opened and
    // closed on that thread too, so the line stays as the instrument finds it.
    void Answer()
    {
        termios settings{};
        if (tcgetattr(m_slave, &settings) != 0) return;
        const speed_t speed = cfgetispeed(&settings);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_seen.insert(speed);
        }
        if (m_talkSpeed == B0 || speed != m_talkSpeed || !PortHoldsTheLine() || !PhaseReached()) return;
        pty.Send(m_text);
        EXPECT_TRUE(WaitUntilTaken()) << "the port under test did not read what " << pty.SlavePath() << " sent";
    }
    // Whether a look found the line at `rate` baud.
    bool Saw(uint32_t rate)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_seen.count(SpeedCode(rate)) != 0;
    }

private:
    static speed_t SpeedCode(uint32_t rate)
    {
        static constexpr std::pair<uint32_t, speed_t> kSpeeds[] = {
            {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
        for (const auto& [baud, code] : kSpeeds)
            if (baud == rate) return code;
        return B0;
    }

    // The port under test has the slave open besides the pty's and our own descriptor.
    bool PortHoldsTheLine() const { return DescriptorsOn(pty.SlavePath()) > m_ownDescriptors; }

    // On the clock of the listener, from the first look at the rate.
    bool PhaseReached()
    {
        const int64_t now = platform::MonotonicMilliseconds();
        if (m_firstAtRateMs < 0) m_firstAtRateMs = now;
        return now - m_firstAtRateMs >= m_delayMs;
    }

    // Until the port's reader has emptied the terminal's input queue. A poll
    // on our slave descriptor first moves what the master wrote into that
    // queue (the terminal hands bytes on from a work queue), so an empty
    // queue means read, not still under way. The reader hands a block on to
    // the listener only after reading it, so the instrument talks at every
    // look: the block of one look has been handed on once the next look's
    // block was read.
    bool WaitUntilTaken() const
    {
        bool measured = true;
        const bool emptied = WaitForPeer([&] {
            pollfd entry{m_slave, POLLIN, 0};
            poll(&entry, 1, 0);
            int queued = 0;
            measured = ioctl(m_slave, FIONREAD, &queued) == 0;
            return !measured || queued == 0;
        });
        return measured && emptied;
    }

    std::string m_text;
    speed_t m_talkSpeed;
    int64_t m_delayMs;
    int64_t m_firstAtRateMs = -1;
    int m_slave = -1;
    int m_ownDescriptors = 0;
    std::mutex m_lock;
    std::set<speed_t> m_seen;
};
