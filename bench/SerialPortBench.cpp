// SerialPortBench.cpp: the serial port's receive path over pseudo-terminals.
//
// Throughput: 256 KiB written into the master end at full speed by another
// thread, delivered in records on the user-interface thread (reader thread,
// receive queue, main event queue, ReadRecord). Reference, interleaved in
// the same iteration: the same bytes read from a second pty with a plain
// read() loop. Counters: both rates in MB/s and port / reference.
//
// Latency: one 32-byte block written, the time until the port's receive
// callback has it on the user-interface thread; median and 99th percentile
// in microseconds, beside the same for the plain read loop.
#include "QvLibC/NavMsg/QvSerialPort.h"
#include "platform/DeviceProfile.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kThroughputBytes = 256 * 1024;
constexpr std::size_t kLatencyBlock = 32;

struct Pty {
    Pty()
    {
        char name[256] = {};
        openpty(&master, &slave, name, nullptr, nullptr);
        path = name;
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    ~Pty()
    {
        close(slave);
        close(master);
    }
    int master = -1;
    int slave = -1;
    std::string path;
};

void SendAll(int fd, const char* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd, bytes + done, count - done);
        if (n > 0) done += static_cast<std::size_t>(n);
    }
}

// Reads exactly `count` bytes with a plain loop.
void ReadAll(int fd, std::size_t count)
{
    char buffer[256];
    std::size_t got = 0;
    while (got < count) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 200) <= 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
}

struct Delivered {
    std::size_t bytes = 0;
    void OnReceive(CSerialPort* port)
    {
        uint8_t buffer[CSerialPort::kRecordSize];
        int32_t length = 0;
        int64_t stamp = 0;
        if (port->ReadRecord(buffer, length, stamp)) bytes += static_cast<std::size_t>(length);
    }
};

// Runs the user-interface thread's messages until `count` bytes arrived.
void PumpUntilDelivered(const Delivered& delivered, std::size_t count)
{
    while (delivered.bytes < count) {
        if (PumpQueuedMessages() == 0) std::this_thread::yield();
    }
}

// The library, a pty registered as "COM1:" and an open port on it.
struct PortRig {
    PortRig()
    {
        platform::DeviceProfile profile;
        profile.serialPorts.push_back({"COM1:", pty.path});
        platform::SaveDeviceProfile(profile);
        port.Path = "COM1:";
        port.OnReceive = CSerialPort::ReceiveCallback::Bind<&Delivered::OnReceive>(delivered);
        int32_t error = 0;
        port.Open(SerialPortMode::Read, error);
        ok = error == 0;
    }
    ~PortRig() { port.Close(); }
    ScopedLibrary library;
    Pty pty;
    Delivered delivered;
    CSerialPort port{nullptr};
    bool ok = false;
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

void BM_PtyToUserInterfaceThread(benchmark::State& state)
{
    PortRig rig;
    if (!rig.ok) {
        state.SkipWithError("cannot open the pty as COM1:");
        return;
    }
    Pty reference;
    const std::string bytes(kThroughputBytes, 'N');
    double portSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : state) {
        auto start = Clock::now();
        std::thread plainWriter([&] { SendAll(reference.master, bytes.data(), bytes.size()); });
        ReadAll(reference.slave, bytes.size());
        plainWriter.join();
        referenceSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        const std::size_t target = rig.delivered.bytes + bytes.size();
        start = Clock::now();
        std::thread portWriter([&] { SendAll(rig.pty.master, bytes.data(), bytes.size()); });
        PumpUntilDelivered(rig.delivered, target);
        portWriter.join();
        portSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double megabytes = static_cast<double>(state.iterations()) * static_cast<double>(bytes.size()) / 1e6;
    state.counters["port_MBps"] = megabytes / portSeconds;
    state.counters["plain_read_MBps"] = megabytes / referenceSeconds;
    state.counters["port_vs_plain"] = referenceSeconds / portSeconds;
    state.counters["dropped_records"] = static_cast<double>(rig.port.DroppedRecords());
}

void BM_WriteToDeliveredLatency(benchmark::State& state)
{
    PortRig rig;
    if (!rig.ok) {
        state.SkipWithError("cannot open the pty as COM1:");
        return;
    }
    Pty reference;
    const std::string block(kLatencyBlock, '$');
    std::vector<double> portUs;
    std::vector<double> plainUs;
    for (auto _ : state) {
        auto start = Clock::now();
        SendAll(reference.master, block.data(), block.size());
        ReadAll(reference.slave, block.size());
        plainUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());

        const std::size_t target = rig.delivered.bytes + block.size();
        start = Clock::now();
        SendAll(rig.pty.master, block.data(), block.size());
        PumpUntilDelivered(rig.delivered, target);
        portUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["port_median_us"] = Percentile(portUs, 0.5);
    state.counters["port_p99_us"] = Percentile(portUs, 0.99);
    state.counters["plain_median_us"] = Percentile(plainUs, 0.5);
    state.counters["plain_p99_us"] = Percentile(plainUs, 0.99);
    state.counters["median_port_vs_plain"] = Percentile(portUs, 0.5) / std::max(Percentile(plainUs, 0.5), 1e-9);
}

} // namespace

BENCHMARK(BM_PtyToUserInterfaceThread)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WriteToDeliveredLatency)->Unit(benchmark::kMicrosecond)->Iterations(2000);

BENCHMARK_MAIN();
