// TileManagerBench.cpp: the chart engine drawing the demo Wadden chart (from
// tests/fixtures/demo-charts, written by the chart writer into a temporary
// device) into a 480 x 640 view, beside memcpy of one 480 x 640 x 4 frame
// measured in the same iterations, so the figures survive a machine whose
// speed swings:
//   CachedView     every tile in the cache: one full Draw; the counter
//                  ratio_to_memcpy is draw time / memcpy time.
//   ColdView       a new tile manager: from the first Draw until the worker
//                  has loaded every tile the view needs (its last 0x2700).
//   TileLoads      LoadMXJ2Tile over every level-0 tile (read + decode):
//                  tiles per second and pixels per second, and the ratio
//                  to the plain way to the same pixels (open, pread, close,
//                  the same decode into a reused buffer) timed tile by tile
//                  beside it, each way first for every other tile (the
//                  second decode of the same bytes finds the branch
//                  predictors and caches trained: about 0.1 of the ratio);
//                  ratio_to_plain_best the same of each tile's fastest time
//                  of either way (steadier on a loaded machine).
//   PanAcross      the view panned across the whole chart once in 32-pixel
//                  steps, cold (default 10 MiB cache, each frame waits for
//                  its new tiles) and warm (every tile cached): frames per
//                  second, the worst frame, and the peak resident memory
//                  during the pan (VmHWM) beside the cache limit.
#include "bench/DemoWaddenChart.h"

#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "QvLibC/MXJ2/QvTileManager.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kViewWidth = 480;
constexpr int32_t kViewHeight = 640;

// A 480 x 640 view in the chart's projection at magnification 1 whose
// top-left pixel is the chart pixel (x, y).
CGeodeticCalibration ViewAt(const CMXJ2Chart& chart, double x, double y)
{
    const CGeodeticCalibration& c = chart.Calibration();
    CGeodeticCalibration view;
    int32_t error = 0;
    auto shift = [&](const CPoint2D& p) { return CPoint2D{p.x - x, p.y - y}; };
    view.SetCalibration2(shift(c.PixelPoint(0)), shift(c.PixelPoint(1)), c.GridPoint(0), c.GridPoint(1), kViewWidth,
                         kViewHeight, c.CoordinateSystem(), error);
    return view;
}

void Draw(CMXJ2Chart& chart, CTileManager& tiles, CBmp32& target, const CGeodeticCalibration& view)
{
    chart.Draw(tiles, target, view, 1.0, 1, platform::WindowHandle::None, false, 0, 255);
}

// Draws until no tile of the view is missing (polling the manager: the
// benchmark has no window to receive 0x2700).
void DrawUntilLoaded(CMXJ2Chart& chart, CTileManager& tiles, CBmp32& target, const CGeodeticCalibration& view)
{
    for (;;) {
        Draw(chart, tiles, target, view);
        CCriticalSectionLock lock(tiles.Lock());
        if (tiles.PendingCount() == 0 && tiles.InUseCount() > 0) {
            // The worker may still hold the last request: one more look.
            bool idle = true;
            for (int i = 0; i < 3 && idle; ++i) idle = tiles.PendingCount() == 0;
            if (idle) break;
        }
        std::this_thread::yield();
    }
}

void ReleaseChart(CMXJ2Chart& chart, CTileManager& tiles)
{
    tiles.RequestTiles(&chart, chart.Info().FileName(), nullptr, 0, 1, platform::WindowHandle::None);
    tiles.Unlock();
}

void CachedView(benchmark::State& state)
{
    CMXJ2Chart& chart = DemoChart::Get().Chart();
    CTileManager tiles;
    CBmp32 target(kViewWidth, kViewHeight);
    const CGeodeticCalibration view = ViewAt(chart, 600, 300);
    DrawUntilLoaded(chart, tiles, target, view);
    DrawUntilLoaded(chart, tiles, target, view);
    std::vector<uint32_t> frame(size_t(kViewWidth) * kViewHeight, 0x12345678u);
    std::vector<uint32_t> copy(frame.size());
    double drawSeconds = 0.0;
    double copySeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Draw(chart, tiles, target, view);
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), frame.data(), frame.size() * 4);
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        drawSeconds += Seconds(t1 - t0);
        copySeconds += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    state.counters["memcpy_us"] = copySeconds / double(state.iterations()) * 1e6;
    state.counters["ratio_to_memcpy"] = drawSeconds / copySeconds;
    state.counters["frames_per_s"] = double(state.iterations()) / drawSeconds;
    ReleaseChart(chart, tiles);
}
BENCHMARK(CachedView)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ColdView(benchmark::State& state)
{
    CMXJ2Chart& chart = DemoChart::Get().Chart();
    CBmp32 target(kViewWidth, kViewHeight);
    const CGeodeticCalibration view = ViewAt(chart, 600, 300);
    int32_t tilesLoaded = 0;
    for (auto _ : state) {
        CTileManager tiles;
        const auto t0 = Clock::now();
        DrawUntilLoaded(chart, tiles, target, view);
        state.SetIterationTime(Seconds(Clock::now() - t0));
        tilesLoaded = tiles.InUseCount();
        ReleaseChart(chart, tiles);
    }
    state.counters["tiles"] = tilesLoaded;
}
BENCHMARK(ColdView)->UseManualTime()->Unit(benchmark::kMillisecond);

// The plain way to the same pixels: the host file opened, the stored bytes
// read with pread, the file closed, the same decode into a reused buffer.
bool PlainTileLoad(const std::string& hostPath, const MXJ2TileKey& key, CMXJ2TileDecodeBuffers& buffers,
                   std::vector<uint8_t>& stored, std::vector<uint32_t>& pixels)
{
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    stored.resize(key.storedLength);
    const ssize_t got = pread(fd, stored.data(), key.storedLength, off_t(key.offset));
    close(fd);
    if (got != ssize_t(key.storedLength)) return false;
    pixels.resize(size_t(key.width) * key.height);
    return DecodeMXJ2Tile(buffers, pixels.data(), key.width, key.height, stored.data(), key.storedLength).error ==
           ErrNone;
}

// Each tile loaded through LoadMXJ2Tile (device path, the platform's file
// table, a new bitmap) and, beside it, the plain way; which of the two goes
// first alternates from tile to tile and from one iteration to the next, so
// neither gains from the other's training of the caches and predictors:
// ratio_to_plain is the first's time over the second's.
void TileLoads(benchmark::State& state)
{
    CMXJ2Chart& chart = DemoChart::Get().Chart();
    const CMXJ2ChartInfo& info = chart.Info();
    const MXJ2Level& level = info.Levels()[0];
    std::string hostPath;
    if (platform::ResolveDevicePath(info.FileName().View(), hostPath) != platform::kErrorNone) std::abort();
    CMXJ2TileDecodeBuffers buffers;
    CMXJ2TileDecodeBuffers plainBuffers;
    std::vector<uint8_t> stored;
    std::vector<uint8_t> plainStored;
    std::vector<uint32_t> plainPixels;
    int64_t tiles = 0;
    int64_t pixels = 0;
    double loadSeconds = 0.0;
    double plainSeconds = 0.0;
    // Each tile's fastest time of either way over the iterations: a tile
    // whose time a preemption doubled counts at its undisturbed cost.
    const uint32_t tileCount = uint32_t(level.columns) * level.rows;
    std::vector<double> loadBest(tileCount, 1e9);
    std::vector<double> plainBest(tileCount, 1e9);
    const auto timeLoad = [&](const MXJ2TileKey& key) {
        uint8_t transparent = 0, opaque = 0;
        const auto t0 = Clock::now();
        auto bitmap = LoadMXJ2Tile(info.FileName(), key, transparent, opaque, buffers, stored);
        benchmark::DoNotOptimize(bitmap.get());
        const auto t1 = Clock::now();
        return Seconds(t1 - t0);
    };
    const auto timePlain = [&](const MXJ2TileKey& key) {
        const auto t0 = Clock::now();
        const bool plain = PlainTileLoad(hostPath, key, plainBuffers, plainStored, plainPixels);
        benchmark::DoNotOptimize(plain);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        return Seconds(t1 - t0);
    };
    bool loadFirst = true;
    for (auto _ : state) {
        for (uint32_t t = level.firstTile; t < level.firstTile + tileCount; ++t) {
            const MXJ2TileKey key = GetMXJ2TileKey(info.TileIndex(), t);
            double load = 0.0;
            double plain = 0.0;
            if (loadFirst) {
                load = timeLoad(key);
                plain = timePlain(key);
            } else {
                plain = timePlain(key);
                load = timeLoad(key);
            }
            loadFirst = !loadFirst;
            loadSeconds += load;
            plainSeconds += plain;
            loadBest[t - level.firstTile] = std::min(loadBest[t - level.firstTile], load);
            plainBest[t - level.firstTile] = std::min(plainBest[t - level.firstTile], plain);
            ++tiles;
            pixels += int64_t(key.width) * key.height;
        }
        if (tileCount % 2 == 0) loadFirst = !loadFirst;     // the other order for each tile next time
    }
    state.counters["tiles_per_s"] = double(tiles) / loadSeconds;
    state.counters["pixels_per_s"] = double(pixels) / loadSeconds;
    state.counters["ratio_to_plain"] = loadSeconds / plainSeconds;
    double loadBestSum = 0.0, plainBestSum = 0.0;
    for (uint32_t i = 0; i < tileCount; ++i) {
        loadBestSum += loadBest[i];
        plainBestSum += plainBest[i];
    }
    state.counters["ratio_to_plain_best"] = loadBestSum / plainBestSum;
}
BENCHMARK(TileLoads)->Unit(benchmark::kMillisecond);

// Peak resident memory of the process so far, in bytes.
double PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    }
    return 0.0;
}

// Forgets the peak so far (the chart writer's image made it), so that VmHWM
// afterwards is the pan's own.
void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Cold: each frame waits until its new tiles have loaded (the frame time
// includes reading and decoding); warm: every tile was drawn before, so the
// pan meets only cached tiles.
void PanAcross(benchmark::State& state)
{
    CMXJ2Chart& chart = DemoChart::Get().Chart();
    const bool warm = state.range(0) != 0;
    CBmp32 target(kViewWidth, kViewHeight);
    const double last = std::max(0, chart.Info().Width() - kViewWidth);
    int32_t frames = 0;
    double worst = 0.0;
    double seconds = 0.0;
    ResetPeakResident();
    for (auto _ : state) {
        CTileManager tiles;
        if (warm) {
            tiles.SetCacheLimit(512u << 20);
            for (double x = 0; x <= last; x += 32) DrawUntilLoaded(chart, tiles, target, ViewAt(chart, x, 200));
        }
        frames = 0;
        const auto t0 = Clock::now();
        for (double x = 0; x <= last; x += 32) {
            const auto f0 = Clock::now();
            if (warm) Draw(chart, tiles, target, ViewAt(chart, x, 200));
            else DrawUntilLoaded(chart, tiles, target, ViewAt(chart, x, 200));
            worst = std::max(worst, Seconds(Clock::now() - f0));
            ++frames;
        }
        const double iteration = Seconds(Clock::now() - t0);
        seconds += iteration;
        state.SetIterationTime(iteration);
        ReleaseChart(chart, tiles);
    }
    state.counters["frames"] = frames;
    state.counters["frames_per_s"] = double(frames) * double(state.iterations()) / seconds;
    state.counters["worst_frame_ms"] = worst * 1e3;
    state.counters["peak_rss_MiB"] = PeakResidentBytes() / (1 << 20);
    state.counters["cache_limit_MiB"] = double(warm ? 512u << 20 : CTileManager::kDefaultCacheLimit) / (1 << 20);
}
BENCHMARK(PanAcross)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
