// AISBench.cpp: AIS messages de-armoured, decoded and applied per second
// with 2,000 live targets (a busy port), beside a reference in the same
// iteration: de-armouring alone of the same payloads. The ratio (decode and
// apply / de-armour) survives the speed swings of a shared machine.
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvAisTargetList.h"
#include "platform/DeviceRoot.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTargets = 2000;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct AisBenchLibrary {
    AisBenchLibrary()
    {
        // Set before LibraryInitialize so that start-up already finds the temporary folder as
        // device root. The folder is a member, so it outlives LibraryFinalize in the destructor.
        platform::SetDeviceRoot(folder.OrAbort().Path());
        SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
        RegisterGeodesyStartup();
        LibraryInitialize();
    }
    ~AisBenchLibrary()
    {
        LibraryFinalize();
    }
    TempFolder folder{"vaerlo-bench-ais"};
};

// The armour of a type 1 report of `mmsi` (168 bits, 28 characters) moving
// north-east near 54 N 10 E.
std::string PositionReportPayload(uint32_t mmsi, uint32_t step)
{
    // 21 bytes hold the 168 bits. Fields that are not put stay zero.
    uint8_t bits[21] = {};
    auto put = [&](int32_t first, int32_t count, int64_t value) {
        for (int32_t i = 0; i < count; ++i) {
            // Writes the highest bit first and only sets ones, so fields must not overlap. put(0,
            // 6, 1) sets bit 5, making the first byte 0x04; -128 in 8 bits becomes 10000000.
            if ((static_cast<uint64_t>(value) >> (count - 1 - i)) & 1U) bits[(first + i) / 8] |= static_cast<uint8_t>(0x80U >> ((first + i) % 8));
        }
    };
    put(0, 6, 1);
    put(8, 30, mmsi);
    put(42, 8, -128);
    put(50, 10, 50 + mmsi % 200);
    // Positions are in 1/10000 minute: 6000000 / 600000 is 10 degrees east, and 32400000 below is
    // 54 north. The MMSI spreads the targets by up to about 0.05 degrees.
    put(61, 28, 6000000 + (mmsi % 1000) * 30 + step);
    put(89, 27, 32400000 + (mmsi / 1000 % 1000) * 30 + step);
    put(116, 12, 450);
    put(128, 9, 45);
    static const char kArmour[] = "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVW`abcdefghijklmnopqrstuvw";
    std::string payload;
    for (int32_t c = 0; c < 28; ++c) {
        uint32_t value = 0;
        // Collects six bits per character. The last one, c = 27 and b = 5, is bit 167, in byte 20.
        // The first value is 1 and gives the character '1'.
        for (int32_t b = 0; b < 6; ++b) value = (value << 1) | ((bits[(6 * c + b) / 8] >> (7 - (6 * c + b) % 8)) & 1U);
        payload += kArmour[value];
    }
    return payload;
}

void BM_AisDecodeAndApply2000Targets(benchmark::State& state)
{
    AisBenchLibrary library;
    CAisTargetList list(1000);
    std::vector<CStr> payloads;
    // The step of 7919 makes each MMSI different, so there are as many targets as payloads. The
    // largest, 226830081, fits the 30-bit field.
    for (uint32_t i = 0; i < kTargets; ++i) payloads.emplace_back(PositionReportPayload(211000000 + i * 7919, i % 50).c_str());
    CAisMessageSource source;
    source.portName = "COM1:";
    source.talker = "AI";
    int32_t error = 0;
    CAisBitBuffer buffer;
    for (const CStr& payload : payloads) {           // all targets live before timing
        AisDearmourPayload(buffer, payload, 0, error);
        list.HandleMessage(source, buffer, error);
    }
    CCoordinateSystem frame{};
    MakeHorizontalCoordinateSystem(frame, CGeoPos3{0.94, 0.17, 0.0});
    double applied = 0.0, reference = 0.0;
    int64_t messages = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (const CStr& payload : payloads) {
            source.time += 1;
            // This timed part de-armours as well, so the ratio compares the full path with its own
            // first stage.
            AisDearmourPayload(buffer, payload, 0, error);
            list.HandleMessage(source, buffer, error);
        }
        applied += SecondsSince(start);
        const Clock::time_point refStart = Clock::now();
        for (const CStr& payload : payloads) {
            AisDearmourPayload(buffer, payload, 0, error);
            // Keeps the compiler from dropping the reference work, whose result is not used.
            benchmark::DoNotOptimize(buffer);
        }
        reference += SecondsSince(refStart);
        messages += kTargets;
        CNavSchedulerChannel channel;
        channel.tick = source.time;
        channel.elapsed[0] = 1.0f;
        // Runs outside both timed parts, so its cost enters neither counter.
        list.Update(channel, 0.0f, CGeoPos{0.94, 0.17}, true, frame, CPoint2F{3.0f, 0.0f});
    }
    // A dropped or merged target would make the load lighter than stated, so the run is reported
    // as an error.
    if (list.Count() != kTargets) state.SkipWithError("targets lost");
    // Uses the two clocks above, because the benchmark's own time also contains the reference and
    // the Update call.
    state.counters["messages_per_s"] = static_cast<double>(messages) / applied;
    state.counters["apply_vs_dearmour"] = applied / reference;   // time ratio: >1 slower
}
BENCHMARK(BM_AisDecodeAndApply2000Targets)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
