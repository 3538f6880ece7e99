// GraphicsBench.cpp: a full-screen CBmp32::Draw (480 x 640, the handheld's
// back buffer), as a plain copy and as an alpha blend, beside memcpy of the
// same bytes as the reference line. The row path is taken: source and
// destination are the same size. The scaled path (nearest neighbour) fills
// the same screen from a source of two thirds its size, a chart zoomed in.
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvRowFunctions.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;
constexpr int64_t kBytes = int64_t{kWidth} * kHeight * 4;

// A source with every kind of alpha, so the blend cannot take shortcuts.
void FillSource(CBmp32& source)
{
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x)
            source.Row(y)[x] = (static_cast<uint32_t>((x + y) & 0xFF) << 24) | static_cast<uint32_t>(x * 7919 + y);
}

// The whole source drawn over the whole screen; a smaller source takes the
// scaled path.
void DrawFullScreen(benchmark::State& state, uint32_t mode, int32_t sourceWidth = kWidth,
                    int32_t sourceHeight = kHeight)
{
    InitPixelTables();
    CBmp32 source(sourceWidth, sourceHeight);
    CBmp32 destination(kWidth, kHeight);
    FillSource(source);
    destination.Fill(0xFF336699u);
    for (auto _ : state) {
        source.Draw(destination, destination.GetPixelRect(), source.GetPixelRect(), mode, 0);
        benchmark::DoNotOptimize(destination.PixelBase());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_DrawCopy(benchmark::State& state)
{
    DrawFullScreen(state, bmBlendNone);
}

void BM_DrawAlphaBlend(benchmark::State& state)
{
    DrawFullScreen(state, bmBlendAlpha);
}

// 320 x 426 stretched over 480 x 640: steps that are not whole pixels.
void BM_DrawScaledCopy(benchmark::State& state)
{
    DrawFullScreen(state, bmBlendNone, kWidth * 2 / 3, kHeight * 2 / 3);
}

void BM_MemcpyReference(benchmark::State& state)
{
    std::vector<uint32_t> source(static_cast<std::size_t>(kWidth) * kHeight, 0x80FF8040u);
    std::vector<uint32_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), static_cast<std::size_t>(kBytes));
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(BM_MemcpyReference);
BENCHMARK(BM_DrawCopy);
BENCHMARK(BM_DrawAlphaBlend);
BENCHMARK(BM_DrawScaledCopy);

} // namespace

BENCHMARK_MAIN();
