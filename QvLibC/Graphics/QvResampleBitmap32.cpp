// QvResampleBitmap32.cpp: box-filter resampling of 32-bit pixels.
#include "QvLibC/Graphics/QvResampleBitmap32.h"

#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHeap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Resizes 32-bit pixel arrays one axis at a time. ResampleBitmap32 decides which axes change, has
// BuildBoxFilter work out the input range and weights of each output position, and hands that
// filter to ResamplePass, which walks rows or columns depending on the strides it gets. When both
// axes change, the first pass writes rounded pixels into a scratch array that the second pass
// reads. Filters and scratch are allocated before the target is written, so an exception leaves
// the target untouched.
constexpr double kMinAlpha = 0.5;         // below this an output pixel is transparent black
constexpr int32_t kChannelMax = 255;

// One heap block: the record, `n` entries, then `n` runs of `run` weights.
CBoxFilterBlock AllocateFilter(int32_t n, int32_t run)
{
    // Summed in 64 bits because AllocOrThrow is given a 32-bit size; the limit must be checked
    // before the narrowing cast.
    const int64_t bytes = static_cast<int64_t>(sizeof(CBoxFilter)) +
                          int64_t{n} * static_cast<int64_t>(sizeof(CBoxFilterEntry)) +
                          int64_t{n} * run * static_cast<int64_t>(sizeof(double));
    if (bytes > std::numeric_limits<int32_t>::max()) throw CException("BuildBoxFilter: filter too large");
    CBoxFilterBlock block(static_cast<CBoxFilter*>(AllocOrThrow(static_cast<int32_t>(bytes))));
    auto* entries = reinterpret_cast<CBoxFilterEntry*>(block.get() + 1);
    block->count = n;
    block->entries = entries;
    auto* weights = reinterpret_cast<double*>(entries + n);
    // Output i owns `run` consecutive weights, so freeing the record releases everything. The
    // `first` and `last` fields and the weights themselves are left for BuildBoxFilter to fill.
    for (int32_t i = 0; i < n; ++i) entries[i].weights = weights + static_cast<std::ptrdiff_t>(i) * run;
    return block;
}

uint32_t Channel(uint32_t pixel, int32_t shift)
{
    return (pixel >> shift) & 0xFFu;
}

// Adding 0.5 before truncation rounds halves up, 127.5 to 128. The clamp keeps the result within
// eight bits, so it cannot spill into a neighbouring channel when shifted.
uint32_t RoundedChannel(double value)
{
    return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(value + 0.5), 0, kChannelMax));
}

// Output i of every line: lines `lines` apart, pixels `step` apart.
void ResamplePass(uint32_t* out, std::ptrdiff_t outStep, std::ptrdiff_t outLine, const uint32_t* in,
                  std::ptrdiff_t inStep, std::ptrdiff_t inLine, int32_t lines, const CBoxFilter& filter)
{
    // A horizontal pass has step 1 and line distance equal to the row width; a vertical pass swaps
    // the two, so `lines` then counts columns.
    for (int32_t line = 0; line < lines; ++line) {
        const uint32_t* input = in + line * inLine;
        uint32_t* output = out + line * outLine;
        for (int32_t i = 0; i < filter.count; ++i) {
            const CBoxFilterEntry& entry = filter.entries[i];
            double a = 0.0, r = 0.0, g = 0.0, b = 0.0;
            for (int32_t j = entry.first; j <= entry.last; ++j) {
                const uint32_t p = input[j * inStep];
                const double weight = Channel(p, 24) * entry.weights[j - entry.first];   // a x w
                a += weight;
                r += Channel(p, 16) * weight;
                g += Channel(p, 8) * weight;
                b += Channel(p, 0) * weight;
            }
            uint32_t pixel = 0;
            // The threshold also keeps the divisions away from zero. An opaque red and a
            // transparent pixel at weight 0.5 each give a = 127.5 and r / a = 255: alpha 128, red
            // still full.
            if (a >= kMinAlpha)
                pixel = RoundedChannel(a) << 24 | RoundedChannel(r / a) << 16 | RoundedChannel(g / a) << 8 |
                        RoundedChannel(b / a);
            output[i * outStep] = pixel;
        }
    }
}

} // namespace

CBoxFilterBlock BuildBoxFilter(int32_t n, int32_t m)
{
    if (n < 1 || m < 1) return nullptr;
    // The extra weight is for a box that starts inside an input: 2 outputs from 5 inputs have
    // boxes 2.5 wide, and run is 4.
    const int32_t run = (m + n - 1) / n + 1;          // ceil(m / n) + 1 weights an output
    CBoxFilterBlock filter = AllocateFilter(n, run);
    auto* entries = const_cast<CBoxFilterEntry*>(filter->entries);
    const double s = static_cast<double>(n) / m;
    const double k = static_cast<double>(m) / n;
    for (int32_t i = 0; i < n; ++i) {
        CBoxFilterEntry& entry = entries[i];
        auto* weights = const_cast<double*>(entry.weights);
        const double c = i * k + k / 2.0;
        // The limits keep the range inside the source row and inside the `run` weights reserved
        // for this output, even when a box edge falls exactly on the end of the source.
        entry.first = std::min(static_cast<int32_t>(c - k / 2.0), m - 1);
        entry.last = std::min({static_cast<int32_t>(c + k / 2.0), m - 1, entry.first + run - 1});
        if (s < 1.0) {
            const double inner = k / 2.0 - 0.5;       // distance up to which an input is wholly inside
            for (int32_t j = entry.first; j <= entry.last; ++j) {
                const double d = std::abs(c - (j + 0.5));
                // For 2 outputs from 5 inputs, output 0 has c = 1.25 and inner = 0.75. Inputs 0
                // and 1 are covered fully, input 2 at d = 1.25 by half, so the weights are 0.4,
                // 0.4 and 0.2, which sum to 1.
                const double coverage = d <= inner ? 1.0 : 1.0 - (d - inner);
                weights[j - entry.first] = coverage * s;
            }
        } else if (entry.first == entry.last) {
            weights[0] = 1.0;
        } else {
            entry.last = entry.first + 1;
            // The box is at most one input wide here, so two weights suffice. For 3 outputs from 2
            // inputs, output 1 straddles inputs 0 and 1: w = 1 x 1.5 - 1 = 0.5, half from each.
            const double w = entry.last * s - i;
            weights[0] = w;
            weights[1] = 1.0 - w;
        }
    }
    return filter;
}

void ResampleBitmap32(uint32_t* target, int32_t targetWidth, int32_t targetHeight, const uint32_t* source,
                      int32_t sourceWidth, int32_t sourceHeight)
{
    if (target == nullptr || source == nullptr) return;
    if (targetWidth <= 0 || targetHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    const bool sameWidth = targetWidth == sourceWidth;
    const bool sameHeight = targetHeight == sourceHeight;
    if (sameWidth && sameHeight) {
        std::memcpy(target, source, static_cast<std::size_t>(targetWidth) * targetHeight * sizeof(uint32_t));
        return;
    }
    if (sameWidth) {
        // The size checks above rule out the null result of BuildBoxFilter, so the filter can be
        // dereferenced directly.
        const CBoxFilterBlock columns = BuildBoxFilter(targetHeight, sourceHeight);
        ResamplePass(target, targetWidth, 1, source, sourceWidth, 1, targetWidth, *columns);
        return;
    }
    const CBoxFilterBlock rows = BuildBoxFilter(targetWidth, sourceWidth);
    if (sameHeight) {
        ResamplePass(target, 1, targetWidth, source, 1, sourceWidth, sourceHeight, *rows);
        return;
    }
    const int64_t scratchBytes = int64_t{targetWidth} * sourceHeight * static_cast<int64_t>(sizeof(uint32_t));
    if (scratchBytes > std::numeric_limits<int32_t>::max()) throw CException("ResampleBitmap32: scratch too large");
    const std::unique_ptr<uint32_t, CMemFreeDeleter> scratch(
        static_cast<uint32_t*>(AllocOrThrow(static_cast<int32_t>(scratchBytes))));
    // All source rows are narrowed or widened first, because the vertical pass needs several of
    // them for one output pixel. Scaling 4 x 6 to 2 x 3 goes through a 2 x 6 scratch.
    ResamplePass(scratch.get(), 1, targetWidth, source, 1, sourceWidth, sourceHeight, *rows);
    const CBoxFilterBlock columns = BuildBoxFilter(targetHeight, sourceHeight);
    ResamplePass(target, targetWidth, 1, scratch.get(), targetWidth, 1, targetWidth, *columns);
}
