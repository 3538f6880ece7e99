// WaypointBench.cpp: 10,000 waypoints added to a waypoint database, each
// found by GUID and by name, and removed, in operations per second. The
// reference line, timed in the same iteration, does the same with a
// std::map from the 16 GUID bytes to the name (insert, find, a linear scan
// for the name as FindByName does, erase), so the printed ratio survives the
// speed swings of a shared machine.
//
// Note that finding by name is a linear scan in both (FindByName walks the
// list, as the device transfers use it), so that column is quadratic in the
// count; it is there to show what one lookup costs at 10,000 waypoints.
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Nav/QvWaypointManager.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWaypoints = 10000;
constexpr int32_t kNameLookups = 200;   // every 50th waypoint: a full scan each

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Add, find by GUID, find by name, remove: seconds per phase.
std::array<double, 4> RunWaypoints(CWaypointManager& manager)
{
    std::array<double, 4> seconds{};
    CWaypointDatabase& database = manager.CreateDatabase();
    std::vector<CWaypoint*> added;
    added.reserve(kWaypoints);
    int32_t error = 0;
    auto start = Clock::now();
    for (int32_t i = 0; i < kWaypoints; ++i)
        added.push_back(database.CreateWaypoint({0.001 * (i % 1000), 0.001 * (i / 1000), 0.0}, error));
    seconds[0] = SecondsSince(start);
    start = Clock::now();
    int64_t found = 0;
    for (const CWaypoint* waypoint : added) found += database.WaypointList().IndexOfGuid(waypoint->Guid()) >= 0;
    seconds[1] = SecondsSince(start);
    start = Clock::now();
    for (int32_t i = 0; i < kNameLookups; ++i)
        found += FindByName(database.WaypointList(), added[static_cast<std::size_t>(i * (kWaypoints / kNameLookups))]->Name()) >= 0;
    seconds[2] = SecondsSince(start);
    benchmark::DoNotOptimize(found);
    start = Clock::now();
    for (CWaypoint* waypoint : added) waypoint->Delete(error);
    seconds[3] = SecondsSince(start);
    return seconds;
}

std::array<double, 4> RunReference()
{
    std::array<double, 4> seconds{};
    std::map<std::array<uint8_t, 16>, std::string> map;
    std::vector<std::array<uint8_t, 16>> keys;
    keys.reserve(kWaypoints);
    auto start = Clock::now();
    for (int32_t i = 0; i < kWaypoints; ++i) {
        const GUID guid = CreateObjectGuid();
        std::array<uint8_t, 16> key{};
        uint8_t bytes[16];
        GuidToBytes(guid, bytes);
        std::copy(std::begin(bytes), std::end(bytes), key.begin());
        keys.push_back(key);
        map.emplace(key, "wp" + std::to_string(i + 1));
    }
    seconds[0] = SecondsSince(start);
    start = Clock::now();
    int64_t found = 0;
    for (const auto& key : keys) found += map.count(key);
    seconds[1] = SecondsSince(start);
    start = Clock::now();
    for (int32_t i = 0; i < kNameLookups; ++i) {
        const std::string name = "wp" + std::to_string(i * (kWaypoints / kNameLookups) + 1);
        for (const auto& [key, value] : map)
            if (value == name) {
                ++found;
                break;
            }
    }
    seconds[2] = SecondsSince(start);
    benchmark::DoNotOptimize(found);
    start = Clock::now();
    for (const auto& key : keys) map.erase(key);
    seconds[3] = SecondsSince(start);
    return seconds;
}

void BM_WaypointDatabase10k(benchmark::State& state)
{
    CBmp32 image(1, 1);
    image.Fill(0xFF000000u);
    CWaypointManager manager(image, image, 0.0f, 0.0f, CStr("Tahoma"));
    std::array<double, 4> model{};
    std::array<double, 4> reference{};
    for (auto _ : state) {
        const auto m = RunWaypoints(manager);
        const auto r = RunReference();
        for (std::size_t i = 0; i < 4; ++i) {
            model[i] += m[i];
            reference[i] += r[i];
        }
    }
    const double n = static_cast<double>(state.iterations());
    const char* const phases[] = {"add", "find_guid", "find_name", "remove"};
    const double counts[] = {kWaypoints, kWaypoints, kNameLookups, kWaypoints};
    for (std::size_t i = 0; i < 4; ++i) {
        state.counters[std::string(phases[i]) + "_per_s"] = counts[i] * n / model[i];
        state.counters[std::string(phases[i]) + "_vs_map"] = model[i] / reference[i];   // time ratio: >1 slower
    }
}

} // namespace

BENCHMARK(BM_WaypointDatabase10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
