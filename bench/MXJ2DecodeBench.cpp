// MXJ2DecodeBench.cpp: decoding chart tiles (DecodeMXJ2Tile) for every tile
// form and block mode the chart writer can produce. The machine's speed
// swings with other work, so each case is reported as "x_memcpy": its time
// over the time of a memcpy of the decoded tile's bytes (256 x 256 words),
// the two measured in turn in the same loop in the thread's CPU time (1.0
// would be as fast as the copy). "pixels" is the decode rate (1.5G/s: 1,500 megapixels a second).
// Tiles come from a chart-like picture (water, land, a coastline, a
// graticule, a transparent corner), a picture of one colour, one of long
// horizontal runs, and a noisy one that no mode can shrink much; a full tile
// is decoded in place, an edge tile (200 x 100) through the reused scratch
// image.
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "tools/mxj2writer/QvMXJ2TileEncoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <time.h>

namespace {

enum class Picture { Chart, OneColour, LongRuns, Noise };

// 256 x 256 ARGB words.
std::vector<uint32_t> MakePicture(Picture picture)
{
    std::vector<uint32_t> pixels(kMXJ2TilePixels);
    uint32_t noise = 2463534242u;
    for (int32_t y = 0; y < kMXJ2TileSize; ++y)
        for (int32_t x = 0; x < kMXJ2TileSize; ++x) {
            uint32_t argb = 0;
            if (picture == Picture::OneColour) {
                argb = 0xFFD5EBF2u;                                                      // open water
            } else if (picture == Picture::LongRuns) {
                argb = (y / 37) % 2 == 0 ? 0xFFD5EBF2u : 0xFFF5E6B4u;                     // bands of water and land
            } else if (picture == Picture::Noise) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                argb = 0xFF000000u | (noise & 0xFFFFFF);
            } else {
                const double coast = 128 + 40 * std::sin(y / 23.0) + 15 * std::sin(y / 5.0);
                const double d = x - coast;
                argb = d < -1.0 ? 0xFFD5EBF2u : d > 1.0 ? 0xFFF5E6B4u : 0xFF282828u;   // water, land, coast
                if (x % 64 == 0 || y % 64 == 0) argb = 0xFF96A0AAu;                       // graticule
                if (x + y < 24) argb &= 0x00FFFFFFu;                                      // transparent corner
            }
            pixels[static_cast<size_t>(y) * kMXJ2TileSize + x] = argb;
        }
    return pixels;
}

// The thread's own CPU time in seconds: time the thread spends preempted by
// other work on a busy machine is not counted against either side.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double>& values)
{
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Decodes the tile and copies a decoded tile's bytes in turn, each timed on
// its own; the benchmark's time is the decode's.
void DecodeTile(benchmark::State& state, Picture picture, MXJ2TileColours colours, MXJ2BlockMode mode, int32_t width,
                int32_t height)
{
    InitBitCountTable();
    const std::vector<uint32_t> source = MakePicture(picture);
    const MXJ2EncodedTile tile = EncodeMXJ2Tile(source.data(), {colours, mode});
    CMXJ2TileDecodeBuffers buffers;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // The copy's destination lies half a page after its source modulo 4 KiB:
    // where the allocator happens to place the two a multiple of 4 KiB
    // apart, loads that seem to alias the stores just made slow the copy
    // several times over, and the reference would swing from case to case.
    std::vector<uint32_t> copyBlock(kMXJ2TilePixels + 1024);
    const uintptr_t apart =
        (reinterpret_cast<uintptr_t>(copyBlock.data()) - reinterpret_cast<uintptr_t>(source.data())) % 4096;
    uint32_t* copy = copyBlock.data() + ((2048 + 4096 - apart) % 4096) / 4;
    MXJ2TileDecodeResult result;
    std::vector<double> decodeSeconds;
    std::vector<double> copySeconds;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        result = DecodeMXJ2Tile(buffers, pixels.data(), width, height, tile.bytes.data(),
                                static_cast<uint32_t>(tile.bytes.size()));
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        const double decoded = ThreadSeconds();
        std::memcpy(copy, source.data(), source.size() * 4);
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
        const double copied = ThreadSeconds();
        decodeSeconds.push_back(decoded - start);
        copySeconds.push_back(copied - decoded);
        state.SetIterationTime(decoded - start);
    }
    if (result.error != ErrNone) state.SkipWithError("the tile did not decode");
    // Medians: an iteration that another process's work slowed down moves
    // neither side.
    const double copyMedian = Median(copySeconds);
    state.counters["x_memcpy"] = copyMedian > 0.0 ? Median(decodeSeconds) / copyMedian : 0.0;
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * width * height, benchmark::Counter::kIsRate);
    state.counters["stored_bytes"] = static_cast<double>(tile.bytes.size());
    state.counters["palette"] = tile.paletteSize;
}

constexpr int32_t kFull = kMXJ2TileSize;

} // namespace

BENCHMARK_CAPTURE(DecodeTile, one_colour_auto, Picture::OneColour, MXJ2TileColours::Auto, MXJ2BlockMode::Auto, kFull,
                  kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, one_colour_direct_uniform, Picture::OneColour, MXJ2TileColours::Direct,
                  MXJ2BlockMode::Uniform, kFull, kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, long_runs_auto, Picture::LongRuns, MXJ2TileColours::Auto, MXJ2BlockMode::Auto, kFull,
                  kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, chart_auto, Picture::Chart, MXJ2TileColours::Auto, MXJ2BlockMode::Auto, kFull, kFull)
    ->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, chart_palette_uniform, Picture::Chart, MXJ2TileColours::Palette, MXJ2BlockMode::Uniform,
                  kFull, kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, chart_palette_raw, Picture::Chart, MXJ2TileColours::Palette, MXJ2BlockMode::Raw, kFull,
                  kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, chart_palette_runs, Picture::Chart, MXJ2TileColours::Palette, MXJ2BlockMode::Runs, kFull,
                  kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, chart_palette_sub_palette, Picture::Chart, MXJ2TileColours::Palette,
                  MXJ2BlockMode::SubPalette, kFull, kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, chart_direct_uniform, Picture::Chart, MXJ2TileColours::Direct, MXJ2BlockMode::Uniform,
                  kFull, kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, chart_direct_raw, Picture::Chart, MXJ2TileColours::Direct, MXJ2BlockMode::Raw, kFull,
                  kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, chart_direct_runs, Picture::Chart, MXJ2TileColours::Direct, MXJ2BlockMode::Runs, kFull,
                  kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, chart_direct_sub_palette, Picture::Chart, MXJ2TileColours::Direct,
                  MXJ2BlockMode::SubPalette, kFull, kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, chart_auto_edge_200x100, Picture::Chart, MXJ2TileColours::Auto, MXJ2BlockMode::Auto,
                  200, 100)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, noise_direct_raw, Picture::Noise, MXJ2TileColours::Direct, MXJ2BlockMode::Raw, kFull,
                  kFull)->UseManualTime();
BENCHMARK_CAPTURE(DecodeTile, noise_palette_raw, Picture::Noise, MXJ2TileColours::Palette, MXJ2BlockMode::Raw, kFull,
                  kFull)->UseManualTime();

BENCHMARK_MAIN();
