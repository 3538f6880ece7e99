// PseudoTerminal.h: an openpty pair registered as a serial device ("COM1:")
// in the current device profile. The test plays the instrument at the
// master end; the port under test opens the slave by its name.
#pragma once

#include "platform/DeviceProfile.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) return;
        m_slavePath = name;
        fcntl(m_master, F_SETFD, FD_CLOEXEC);
        fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    }
    ~PseudoTerminal() { CloseBoth(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Ok() const { return m_master >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }

    // Maps `deviceName` to this pty's slave in the device profile.
    void Register(const std::string& deviceName = "COM1:") const
    {
        platform::DeviceProfile profile = platform::LoadDeviceProfile();
        std::erase_if(profile.serialPorts, [&](const auto& port) { return port.deviceName == deviceName; });
        profile.serialPorts.push_back({deviceName, m_slavePath});
        ASSERT_EQ(platform::SaveDeviceProfile(profile), platform::kErrorNone);
    }

    // Writes all bytes into the master (the instrument sends them).
    void Send(const std::string& bytes) const
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN) return;
        }
    }
    // What the port wrote, waiting up to `timeoutMs` for `count` bytes.
    std::string Receive(std::size_t count, int timeoutMs = 5000) const
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd entry{m_master, POLLIN, 0};
            if (poll(&entry, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // The instrument goes away (an unplugged adapter): both test ends close.
    void CloseBoth()
    {
        if (m_slave >= 0) close(m_slave);
        if (m_master >= 0) close(m_master);
        m_slave = m_master = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

// Dispatches the user-interface thread's messages until `done` answers true
// or `timeoutMs` passed (a failing test then says so instead of hanging).
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (PumpQueuedMessages() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}
