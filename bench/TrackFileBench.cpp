// TrackFileBench.cpp: track files of 100,000 points saved and loaded, in
// points per second, and the cost of one recorded point written to the file.
// Each is timed beside a reference in the same iteration, so the printed
// ratio survives the speed swings of a shared machine:
// - save: the same bytes written through the platform's replacing write in
//   one call (ReplaceDeviceFile: temporary file, sync, rename, as ours);
// - load: the same bytes read with one read call;
// - append: the platform's open, seek to the end less 16, one 24-byte write
//   and close, the file operations an append makes without our encoding,
//   recording rule and frames.
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvStartupSlots.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "platform/AtomicFile.h"
#include "platform/DeviceRoot.h"
#include "platform/Files.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPoints = 100000;
constexpr int32_t kAppends = 500;
constexpr double kT0 = 45429.5;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Library {
    Library()
    {
        platform::SetDeviceRoot(folder.OrAbort().Path());
        SetStartupSlot(StartupSlot::HighResolutionClockInitialize, {});
        RegisterGeodesyStartup();
        LibraryInitialize();
    }
    ~Library()
    {
        LibraryFinalize();
    }
    TempFolder folder{"vaerlo-bench-track"};
};

void MakeTrack(CNavTrack& track)
{
    for (int32_t i = 0; i < kPoints; ++i)
        track.AppendPoint({kT0 + i * (200.0 / kTrackStepsPerDay), 1000000 + 37 * i, -2000000 + 11 * (i % 500),
                           static_cast<uint32_t>(39 * i)});
}

std::string ReadWhole(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    std::string bytes(std::filesystem::file_size(hostPath), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));   // one read call
    return bytes;
}

void BM_TrackFile100k(benchmark::State& state)
{
    Library library;
    CNavTrack track(CNavTrack::WriteFile::No);
    MakeTrack(track);
    const CStr path("\\big.trk");
    const std::string host = library.folder.Path("big.trk");
    double save = 0, saveRef = 0, load = 0, loadRef = 0;
    for (auto _ : state) {
        int32_t error = 0;
        auto start = Clock::now();
        track.SaveToFile(path, error);
        save += SecondsSince(start);
        if (error != 0) state.SkipWithError("save failed");

        const std::string bytes = ReadWhole(host);
        start = Clock::now();
        platform::ReplaceDeviceFile("\\reference.trk", bytes);
        saveRef += SecondsSince(start);

        CNavTrack loaded(CNavTrack::WriteFile::No);
        start = Clock::now();
        loaded.LoadFile(path, error);
        load += SecondsSince(start);
        if (error != 0 || loaded.Count() != kPoints) state.SkipWithError("load failed");

        start = Clock::now();
        benchmark::DoNotOptimize(ReadWhole(host));
        loadRef += SecondsSince(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["save_points_per_s"] = kPoints * n / save;
    state.counters["save_vs_one_write"] = save / saveRef;   // time ratio: >1 slower
    state.counters["load_points_per_s"] = kPoints * n / load;
    state.counters["load_vs_one_read"] = load / loadRef;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(host));
}

void BM_TrackAppend(benchmark::State& state)
{
    Library library;
    double append = 0, reference = 0;
    for (auto _ : state) {
        CNavTrack track(CNavTrack::WriteFile::Yes);
        track.SetPath(CStr("\\rec.trk"));
        int32_t error = 0;
        // Alternating 1 and 3 m/s north: every fix a new point, one append each.
        double north = 0.0;
        const auto position = [&](int i) {
            north += (i % 2 == 0) ? 1.0 : 3.0;
            return CGeoPos{0.9 + north / 6371007.0, 0.1};
        };
        for (int i = 0; i < 2; ++i) track.AddTrackPoint(track.Recorder(), kT0 + i / 86400.0, position(i), error);
        auto start = Clock::now();
        for (int i = 2; i < kAppends + 2; ++i)
            track.AddTrackPoint(track.Recorder(), kT0 + i / 86400.0, position(i), error);
        append += SecondsSince(start);
        if (error != 0 || track.Count() != kAppends + 2) state.SkipWithError("append failed");

        const char record[24] = {};
        start = Clock::now();
        for (int i = 0; i < kAppends; ++i) {
            platform::FileHandle handle = platform::kInvalidFileHandle;
            platform::FileOpen("\\rec.trk", platform::kFileAccessRead | platform::kFileAccessWrite, 0,
                               platform::FileDisposition::OpenExisting, 0, handle);
            int64_t at = 0;
            platform::FileSeek(handle, -16, platform::SeekOrigin::End, at);
            uint32_t done = 0;
            platform::FileWrite(handle, record, sizeof record, done);
            platform::FileClose(handle);
        }
        reference += SecondsSince(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["append_us"] = append / (kAppends * n) * 1e6;
    state.counters["append_vs_raw_write"] = append / reference;
}

} // namespace

BENCHMARK(BM_TrackFile100k)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TrackAppend)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
