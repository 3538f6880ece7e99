// MXJ2DecodeBench.cpp: decoding chart tiles (DecodeMXJ2Tile) in pixels per
// second (the "pixels" column: 1.5G/s is 1,500 megapixels per second), for every tile form and block mode the chart writer can
// produce, beside memcpy of the decoded tile's bytes (256 x 256 words) as the
// reference line. Tiles come from a chart-like picture (water, land, a
// coastline, a graticule, a transparent corner) and from a noisy one that
// no mode can shrink much; a full tile is decoded in place, an edge tile
// (200 x 100) through the reused scratch image.
#include "QvLibC/MXJ2/QvMXJ2Constants.h"
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"
#include "tools/mxj2writer/QvMXJ2TileEncoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

enum class Picture { Chart, Noise };

// 256 x 256 ARGB words.
std::vector<uint32_t> MakePicture(Picture picture)
{
    std::vector<uint32_t> pixels(kMXJ2TilePixels);
    uint32_t noise = 2463534242u;
    for (int32_t y = 0; y < kMXJ2TileSize; ++y)
        for (int32_t x = 0; x < kMXJ2TileSize; ++x) {
            uint32_t argb = 0;
            if (picture == Picture::Noise) {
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

void DecodeTile(benchmark::State& state, Picture picture, MXJ2TileColours colours, MXJ2BlockMode mode, int32_t width,
                int32_t height)
{
    InitBitCountTable();
    const MXJ2EncodedTile tile = EncodeMXJ2Tile(MakePicture(picture).data(), {colours, mode});
    CMXJ2TileDecodeBuffers buffers;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    uint8_t transparent = 0, opaque = 0;
    int32_t colourLength = 0, error = 0;
    for (auto _ : state) {
        DecodeMXJ2Tile(buffers, pixels.data(), width, height, transparent, opaque, colourLength, tile.bytes.data(),
                       static_cast<uint32_t>(tile.bytes.size()), error);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    if (error != 0) state.SkipWithError("the tile did not decode");
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * width * height, benchmark::Counter::kIsRate);
    state.counters["stored_bytes"] = static_cast<double>(tile.bytes.size());
    state.counters["palette"] = tile.paletteSize;
}

// The reference: copying the decoded tile's bytes.
void MemcpyTile(benchmark::State& state)
{
    const std::vector<uint32_t> source = MakePicture(Picture::Chart);
    std::vector<uint32_t> destination(kMXJ2TilePixels);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kMXJ2TilePixels, benchmark::Counter::kIsRate);
}

constexpr int32_t kFull = kMXJ2TileSize;

} // namespace

BENCHMARK(MemcpyTile);
BENCHMARK_CAPTURE(DecodeTile, chart_auto, Picture::Chart, MXJ2TileColours::Auto, MXJ2BlockMode::Auto, kFull, kFull);
BENCHMARK_CAPTURE(DecodeTile, chart_palette_uniform, Picture::Chart, MXJ2TileColours::Palette, MXJ2BlockMode::Uniform,
                  kFull, kFull);
BENCHMARK_CAPTURE(DecodeTile, chart_palette_raw, Picture::Chart, MXJ2TileColours::Palette, MXJ2BlockMode::Raw, kFull,
                  kFull);
BENCHMARK_CAPTURE(DecodeTile, chart_palette_runs, Picture::Chart, MXJ2TileColours::Palette, MXJ2BlockMode::Runs, kFull,
                  kFull);
BENCHMARK_CAPTURE(DecodeTile, chart_palette_sub_palette, Picture::Chart, MXJ2TileColours::Palette,
                  MXJ2BlockMode::SubPalette, kFull, kFull);
BENCHMARK_CAPTURE(DecodeTile, chart_direct_uniform, Picture::Chart, MXJ2TileColours::Direct, MXJ2BlockMode::Uniform,
                  kFull, kFull);
BENCHMARK_CAPTURE(DecodeTile, chart_direct_raw, Picture::Chart, MXJ2TileColours::Direct, MXJ2BlockMode::Raw, kFull,
                  kFull);
BENCHMARK_CAPTURE(DecodeTile, chart_direct_runs, Picture::Chart, MXJ2TileColours::Direct, MXJ2BlockMode::Runs, kFull,
                  kFull);
BENCHMARK_CAPTURE(DecodeTile, chart_direct_sub_palette, Picture::Chart, MXJ2TileColours::Direct,
                  MXJ2BlockMode::SubPalette, kFull, kFull);
BENCHMARK_CAPTURE(DecodeTile, chart_auto_edge_200x100, Picture::Chart, MXJ2TileColours::Auto, MXJ2BlockMode::Auto,
                  200, 100);
BENCHMARK_CAPTURE(DecodeTile, noise_direct_raw, Picture::Noise, MXJ2TileColours::Direct, MXJ2BlockMode::Raw, kFull,
                  kFull);
BENCHMARK_CAPTURE(DecodeTile, noise_palette_raw, Picture::Noise, MXJ2TileColours::Palette, MXJ2BlockMode::Raw, kFull,
                  kFull);

BENCHMARK_MAIN();
