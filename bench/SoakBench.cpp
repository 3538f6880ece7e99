// SoakBench.cpp: a 24-hour voyage on the NMEA simulator, faster than real
// time on a fake clock, with what the program writes while it sails.
//
// The simulator's worker runs in lockstep with the owner (ten 100 ms sleeps,
// then the owner's second, as the scheduler's device and view channels do
// it): the sentences go through the NMEA 0183 protocol into the own ship's
// GPS, every fix into the recording "Track.trk" (with its continuations at
// 12,500 points), and the last position into the settings record, saved
// every five seconds as the main window saves it. The helm changes every ten
// minutes, so that the track keeps turning.
//
// Reported per simulated hour: track points written (read back from the
// files at the end: every file must decode, and the point where a
// continuation begins is in both files, so it counts once), registry hive
// saves; at the end: the track files and any other file left in the tracks
// folder, the resident set size after the first hour, the largest at any
// later hour and at the end (MB), and the real seconds per simulated hour.
// A voyage that leaks or writes more than it should shows here.
#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/Base/QvHighResolutionClock.h"
#include "QvLibC/Base/QvLocaleSettings.h"
#include "QvLibC/Base/QvRegistryApp.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/Nav/QvNavBoat.h"
#include "QvLibC/Nav/QvNavClock.h"
#include "QvLibC/Nav/QvNavTrack.h"
#include "QvLibC/Nav/QvNavVectors.h"
#include "QvLibC/NavMsg/NMEA/QvNMEAProtocol.h"
#include "QvLibC/NavMsg/QvGPSClock.h"
#include "QvLibC/NavMsg/QvNMEASimulatorPort.h"
#include "QvLibC/NavMsg/QvNavMsgDeviceManager.h"
#include "QvLibC/NavMsg/QvNavMsgGPS.h"
#include "handheld/common/Vaerlo4Settings.h"
#include "platform/Registry.h"
#include "tests/Nav/support/SimulatorVoyage.h"
#include "tests/Nav/support/SteppedWorkerClock.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedLibrary.h"
#include "tests/support/TempDeviceRoot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kSoakHours = 24;
constexpr int kSoakSecondsPerHour = 3600;
constexpr int kSoakWorkerSleepsPerSecond = 10;
constexpr int kSoakSaveEverySeconds = 5;
constexpr int kSoakHelmEverySeconds = 600;
constexpr double kSoakDegree = 3.141592653589793 / 180.0;

std::atomic<int> g_soakHiveSaves{0};

bool CountHiveSave(void*, platform::SystemError&)
{
    ++g_soakHiveSaves;
    return false;
}

struct SoakTrackFiles {
    int trackFiles = 0;
    int otherFiles = 0;
    int undecodable = 0;
    int64_t points = 0;
};

// Reads every track file back as the program would load it.
SoakTrackFiles ReadTrackFolder(const TempDeviceRoot& device)
{
    SoakTrackFiles found;
    for (const auto& entry : std::filesystem::directory_iterator(device.Host("Tracks"))) {
        if (entry.path().extension() != ".trk") {
            ++found.otherFiles;
            continue;
        }
        CNavTrack track(CNavTrack::WriteFile::No);
        int32_t error = 0;
        track.LoadFile(CStr(("\\Tracks\\" + entry.path().filename().string()).c_str()), error);
        ++found.trackFiles;
        if (error != 0) ++found.undecodable;
        found.points += track.Count();
    }
    if (found.trackFiles > 1) found.points -= found.trackFiles - 1;
    return found;
}

// The resident set size in MB, from the kernel's account of this process.
double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

void BM_Soak_DayAtSeaOnTheSimulator(benchmark::State& state)
{
    for (auto _ : state) {
        FakeTimeSource time{FakeTimeSource::UtcMs(2026, 6, 12, 6, 0, 0, 0)};
        ScopedLibrary library{{{StartupSlot::InitLocaleSettings, {&InitLocaleSettings}},
                               {StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}},
                               {StartupSlot::GPSClockCreate, {&CGPSClock::Create}}}};
        library.Device().MakeFolder("Tracks");
        RegisterNMEAProtocol();
        RegisterNMEASimulator();
        SteppedWorkerClock clock{time};
        CRegistryApp registry{CStr("Vaerlo\\4R Mobile")};
        CNavMsgDeviceManager devices;
        g_soakHiveSaves = 0;
        platform::SetRegistrySaveHook(&CountHiveSave, nullptr);
        double firstHourMegabytes = 0.0;
        double laterHoursMegabytes = 0.0;
        const auto started = std::chrono::steady_clock::now();
        {
            CSettings settings(registry);
            CNavBoat boat(nullptr, &devices, {});
            auto* simulator = dynamic_cast<CNMEASimulatorPort*>(boat.SimulatorPort());
            if (simulator == nullptr) {
                state.SkipWithError("no simulator");
                return;
            }
            UseProgramSimulatorSentences(*simulator);
            simulator->SetPosition(CGeoPos{53.2 * kSoakDegree, 5.1 * kSoakDegree});
            simulator->SetThrottle(0.3F);
            int32_t error = 0;
            boat.GPS()->SetPort(simulator, error);
            boat.GPS()->SetEnabled(true);
            auto track = std::make_unique<CNavTrack>(CNavTrack::WriteFile::Yes);
            track->SetPath(CStr("\\Tracks\\Track.trk"));
            boat.RecordingTrack = track.get();
            boat.Start();
            clock.WaitForWorker();
            for (int second = 1; second <= kSoakHours * kSoakSecondsPerHour; ++second) {
                if (second % kSoakHelmEverySeconds == 0)
                    simulator->SetRudder(std::sin(second / static_cast<double>(kSoakHelmEverySeconds)) * 0.3F);
                clock.Run(kSoakWorkerSleepsPerSecond);
                while (PumpQueuedMessages() > 0) {
                }
                uint32_t changes = 0;
                boat.Update(OneSecondTick(), 0.0F, changes);
                settings.SetLastPosition(boat.Vectors().GroundTrack().Angle(), boat.Position(), boat.PositionValid());
                if (second % kSoakSaveEverySeconds == 0) settings.SaveLastPosition();
                if (second == kSoakSecondsPerHour) firstHourMegabytes = ResidentMegabytes();
                else if (second % kSoakSecondsPerHour == 0)
                    laterHoursMegabytes = std::max(laterHoursMegabytes, ResidentMegabytes());
            }
            clock.RunFree();
            boat.Stop();
            boat.RecordingTrack = nullptr;
        }
        platform::SetRegistrySaveHook(nullptr, nullptr);
        const double realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const SoakTrackFiles files = ReadTrackFolder(library.Device());
        state.counters["points_per_hour"] = static_cast<double>(files.points) / kSoakHours;
        state.counters["hive_saves_per_hour"] = static_cast<double>(g_soakHiveSaves.load()) / kSoakHours;
        state.counters["track_files"] = files.trackFiles;
        state.counters["undecodable_track_files"] = files.undecodable;
        state.counters["other_files"] = files.otherFiles;
        state.counters["rss_mb_after_1h"] = firstHourMegabytes;
        state.counters["rss_mb_max_later_hour"] = laterHoursMegabytes;
        state.counters["rss_mb_after_24h"] = ResidentMegabytes();
        state.counters["real_s_per_sim_hour"] = realSeconds / kSoakHours;
    }
}
BENCHMARK(BM_Soak_DayAtSeaOnTheSimulator)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
