// ChartViewerBench.cpp: the chart viewer panning across the demo Wadden
// chart (bench/DemoWaddenChart.h) in a 480 x 640 view, as the chart view
// control drives it: each frame scrolls the view 32 pixels to the east
// (CMXJ2ChartViewer::ScrollBy: a new view calibration, the visible charts
// rebuilt) and draws it (CMXJ2ChartViewer::Draw: the back buffer drawn
// again through the tile manager and copied into the window's buffer).
//   ViewerPan/0  cold: a new tile manager with the default 10 MiB cache;
//                each frame waits until its new tiles have loaded.
//   ViewerPan/1  warm: the pan was made once before with a cache large
//                enough for every tile, so each frame meets cached tiles.
// Counters: frames a pan, frames_per_s, worst_frame_ms, and ratio_to_memcpy:
// the frames' time over the time of a memcpy of one 480 x 640 x 4 frame
// timed right after each frame in the same process (the machines' speed
// swings; the ratio does not).
#include "bench/DemoWaddenChart.h"

#include "QvLibC/Base/QvCriticalSection.h"
#include "QvLibC/MXJ2/QvMXJ2ChartViewer.h"
#include "QvLibC/MXJ2/QvTileManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kViewWidth = 480;
constexpr int32_t kViewHeight = 640;
constexpr int32_t kStep = 32;   // pixels a frame

bool Busy(CTileManager& tiles)
{
    CCriticalSectionLock lock(tiles.Lock());
    return tiles.Busy();
}

// Draws until a draw found every tile it needs (the manager idle before
// and after it).
void DrawUntilLoaded(CMXJ2ChartViewer& viewer, CTileManager& tiles, CBmp32& target)
{
    for (;;) {
        const bool idleBefore = !Busy(tiles);
        viewer.Invalidate();
        viewer.Draw(target);
        if (idleBefore && !Busy(tiles)) return;
        std::this_thread::yield();
    }
}

// The view at the chart's own scale with its west edge on the chart's.
int32_t StartAtWestEdge(CMXJ2ChartViewer& viewer, CMXJ2Chart& chart)
{
    viewer.ShowChart(&chart);
    const int32_t offset = chart.Info().Width() / 2 - kViewWidth / 2;
    viewer.Scroll(CPoint2D{double(offset), 0.0});
    return std::max(0, (chart.Info().Width() - kViewWidth) / kStep);
}

void ViewerPan(benchmark::State& state)
{
    CMXJ2Chart& chart = DemoChart::Get().Chart();
    const bool warm = state.range(0) != 0;
    CBmp32 window(kViewWidth, kViewHeight);
    std::vector<uint32_t> frame(size_t(kViewWidth) * kViewHeight, 0x12345678u);
    std::vector<uint32_t> copy(frame.size());
    int32_t frames = 0;
    double worst = 0.0;
    double frameSeconds = 0.0;
    double copySeconds = 0.0;
    int64_t framesTotal = 0;
    for (auto _ : state) {
        CTileManager tiles;
        CMXJ2ChartViewer viewer(nullptr, 1);
        viewer.TileManager = &tiles;
        viewer.SetBounds(0, 0, kViewWidth, kViewHeight);
        viewer.AddChart(&chart);
        frames = StartAtWestEdge(viewer, chart);
        if (warm) {
            tiles.SetCacheLimit(512u << 20);
            DrawUntilLoaded(viewer, tiles, window);
            for (int32_t i = 0; i < frames; ++i) {
                viewer.ScrollBy(-kStep, 0);
                DrawUntilLoaded(viewer, tiles, window);
            }
            StartAtWestEdge(viewer, chart);
        }
        DrawUntilLoaded(viewer, tiles, window);
        double iteration = 0.0;
        for (int32_t i = 0; i < frames; ++i) {
            const auto f0 = Clock::now();
            viewer.ScrollBy(-kStep, 0);
            if (warm) viewer.Draw(window);
            else DrawUntilLoaded(viewer, tiles, window);
            const auto f1 = Clock::now();
            std::memcpy(copy.data(), frame.data(), frame.size() * 4);
            benchmark::ClobberMemory();
            const auto f2 = Clock::now();
            worst = std::max(worst, Seconds(f1 - f0));
            iteration += Seconds(f1 - f0);
            copySeconds += Seconds(f2 - f1);
        }
        frameSeconds += iteration;
        framesTotal += frames;
        state.SetIterationTime(iteration);
        viewer.RemoveAllCharts();
    }
    state.counters["frames"] = frames;
    state.counters["frames_per_s"] = double(framesTotal) / frameSeconds;
    state.counters["worst_frame_ms"] = worst * 1e3;
    state.counters["ratio_to_memcpy"] = frameSeconds / copySeconds;
}
BENCHMARK(ViewerPan)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
