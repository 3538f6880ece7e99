// Sections: run planning; block candidates; the palette form; the direct
// form; alpha runs; EncodeMXJ2Tile.
#include "tools/mxj2writer/QvMXJ2TileEncoder.h"

#include "tools/mxj2writer/QvMXJ2BitWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

namespace {

// Bits needed to write k (the decoder's bit-count table).
uint32_t BitCount(uint32_t k)
{
    // Zero still takes one bit, as a field of no width could not be written; 255 gives 8 and 256
    // gives 9.
    return k == 0 ? 1u : static_cast<uint32_t>(std::bit_width(k));
}

// A block's values in block order: pixel p at row p / 16, column p % 16.
using BlockValues = std::array<uint32_t, kMXJ2BlockPixels>;

void AppendU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void AppendColour(std::vector<uint8_t>& out, uint32_t rgb)
{
    out.push_back(static_cast<uint8_t>(rgb));          // blue
    out.push_back(static_cast<uint8_t>(rgb >> 8));     // green
    out.push_back(static_cast<uint8_t>(rgb >> 16));    // red
}

uint32_t WordBytes(uint64_t bits)
{
    // Rounds up to whole 32-bit words and returns bytes: 32 bits give 4, 33 bits give 8.
    return static_cast<uint32_t>((bits + 31) / 32 * 4);
}

// ---- Run planning -------------------------------------------------------------------
// Cuts a block into runs with the fewest bits. A run costs 9 bits (flag and
// length) plus one value (repeat, all values equal) or `length` values
// (plain). Dynamic programme over the 256 pixels: best[i] = the cheapest
// coding of pixels 0..i-1.

struct Run {
    bool repeat = false;
    // For a repeat run the value at this pixel stands for the whole run; the runs of a plan follow
    // each other without gaps and cover all 256 pixels.
    uint32_t first = 0;
    uint32_t length = 0;
};

struct RunPlan {
    std::vector<Run> runs;
    uint64_t bits = 0;       // flags, lengths and values
};

// Runs in one pass instead of trying every start for every end. A plain run from j to i costs
// best[j] + header + (i - j) * valueBits, so the best start is the one with the least best[j] - j
// * valueBits, whatever i is. With 8-bit values, 200 equal pixels and then 56 that all differ cost
// 9 + 8 = 17 bits for the repeat and 9 + 56 * 8 = 457 for the plain run, 474 in all.
RunPlan PlanRuns(const BlockValues& values, uint32_t valueBits)
{
    constexpr uint32_t kRunHeader = kMXJ2RunFlagBits + kMXJ2RunLengthBits;
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max() / 2;
    std::array<int64_t, kMXJ2BlockPixels + 1> best{};
    std::array<Run, kMXJ2BlockPixels + 1> last{};
    int64_t plainMin = kNone;      // min over j < i of best[j] - j * valueBits
    uint32_t plainArg = 0;
    int64_t repeatMin = kNone;     // min of best[j] over j in the current stretch of equal values
    uint32_t repeatArg = 0;
    best[0] = 0;
    for (uint32_t i = 1; i <= kMXJ2BlockPixels; ++i) {
        const uint32_t j = i - 1;
        const int64_t shifted = best[j] - static_cast<int64_t>(j) * valueBits;
        if (shifted < plainMin) { plainMin = shifted; plainArg = j; }
        // A repeat run cannot reach across a change of value, so starts before j are dropped; the
        // next line then takes j itself as the first start of the new stretch.
        if (j == 0 || values[j] != values[j - 1]) { repeatMin = kNone; }
        if (best[j] < repeatMin) { repeatMin = best[j]; repeatArg = j; }
        const int64_t plain = plainMin + kRunHeader + static_cast<int64_t>(i) * valueBits;
        const int64_t repeat = repeatMin + kRunHeader + valueBits;
        // Both candidates end at pixel i - 1 and have a valid start by now, since j was offered to
        // both minima above. Equal costs go to the repeat run.
        if (repeat <= plain) {
            best[i] = repeat;
            last[i] = Run{true, repeatArg, i - repeatArg};
        } else {
            best[i] = plain;
            last[i] = Run{false, plainArg, i - plainArg};
        }
    }
    RunPlan plan;
    plan.bits = static_cast<uint64_t>(best[kMXJ2BlockPixels]);
    // Each entry of last names only the run that ends there, so the plan is read from the end of
    // the block back to pixel 0 and then reversed into stream order.
    for (uint32_t i = kMXJ2BlockPixels; i > 0; i = last[i].first) plan.runs.push_back(last[i]);
    std::reverse(plan.runs.begin(), plan.runs.end());
    return plan;
}

// The values and valueBits must be those the plan was made with; otherwise a repeat run could
// replace differing pixels by its first one, and the bits written would not match plan.bits.
void WriteRuns(CMXJ2BitWriter& bits, const BlockValues& values, const RunPlan& plan, uint32_t valueBits)
{
    for (const Run& run : plan.runs) {
        bits.Write(run.repeat ? 1u : 0u, kMXJ2RunFlagBits);
        // The length is stored less one, so that a run over the whole block, 256 pixels, is
        // written as 255; a run is never empty.
        bits.Write(run.length - 1u, kMXJ2RunLengthBits);
        if (run.repeat) {
            bits.Write(values[run.first], valueBits);
        } else {
            for (uint32_t p = run.first; p < run.first + run.length; ++p) bits.Write(values[p], valueBits);
        }
    }
}

// A run plan computed on first use: the cost comparison and the writing of
// a block need the same plan.
class CLazyPlan {
public:
    // Keeps a reference to the values, not a copy, so the block must outlive this object. The
    // encoders meet this by declaring the BlockAnalysis before the plans in the same loop pass.
    CLazyPlan(const BlockValues& values, uint32_t valueBits) : m_values(values), m_valueBits(valueBits) {}
    const RunPlan& Get()
    {
        if (!m_done) {
            m_plan = PlanRuns(m_values, m_valueBits);
            m_done = true;
        }
        return m_plan;
    }

private:
    const BlockValues& m_values;
    uint32_t m_valueBits;
    RunPlan m_plan;
    bool m_done = false;
};

// ---- Block candidates ------------------------------------------------------------------
// Everything a block can be written as; costs in bits (palette form) or
// bytes (direct form) are computed by the forms below.

struct BlockAnalysis {
    BlockValues values{};                 // palette indices or 24-bit colours
    bool uniform = false;
    std::vector<uint32_t> subPalette;     // sorted distinct values; empty when more than 253
    BlockValues subIndices{};             // into subPalette
};

BlockAnalysis AnalyseBlock(const BlockValues& values)
{
    BlockAnalysis a;
    a.values = values;
    a.uniform = std::all_of(values.begin(), values.end(), [&](uint32_t v) { return v == values[0]; });
    if (a.uniform) {                       // most blocks of a chart: no sorting
        // With one entry and all indices 0, a uniform block can still be written in the
        // sub-palette mode when that mode is forced.
        a.subPalette.assign(1, values[0]);
        return a;                          // subIndices stay 0
    }
    std::vector<uint32_t> distinct(values.begin(), values.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // The count itself is written in the mode field, which also holds the codes of the other
    // modes, and this bounds how many distinct values may be listed.
    if (distinct.size() <= kMXJ2ModeMaxSubPalette) {
        a.subPalette = distinct;
        for (uint32_t p = 0; p < kMXJ2BlockPixels; ++p)
            a.subIndices[p] = static_cast<uint32_t>(std::lower_bound(distinct.begin(), distinct.end(), values[p]) -
                                                    distinct.begin());
    }
    return a;
}

// Auto is never possible, so a forced mode of Auto drops through to the cost comparison in
// ChooseMode. Runs and Raw suit every block, which guarantees that a choice exists.
bool ModePossible(MXJ2BlockMode mode, const BlockAnalysis& a)
{
    if (mode == MXJ2BlockMode::Uniform) return a.uniform;
    if (mode == MXJ2BlockMode::SubPalette) return !a.subPalette.empty();
    return mode != MXJ2BlockMode::Auto;
}

// Picks the forced mode when the block allows it, else the cheapest of the
// possible modes by `cost` (ties go to the earlier mode of the list).
template <typename Cost>
MXJ2BlockMode ChooseMode(MXJ2BlockMode forced, const BlockAnalysis& a, Cost cost)
{
    if (ModePossible(forced, a)) return forced;
    // A uniform block costs one value; every other mode costs more.
    if (a.uniform) return MXJ2BlockMode::Uniform;
    constexpr MXJ2BlockMode kModes[] = {MXJ2BlockMode::Uniform, MXJ2BlockMode::SubPalette, MXJ2BlockMode::Runs,
                                        MXJ2BlockMode::Raw};
    MXJ2BlockMode chosen = MXJ2BlockMode::Raw;
    uint64_t chosenCost = std::numeric_limits<uint64_t>::max();
    for (MXJ2BlockMode mode : kModes) {
        if (!ModePossible(mode, a)) continue;
        // Cost is asked only for modes the block can take, so the sub-palette plan is not computed
        // for a block without a sub-palette.
        const uint64_t c = cost(mode);
        if (c < chosenCost) { chosen = mode; chosenCost = c; }
    }
    return chosen;
}

BlockValues GatherBlock(const uint32_t* values, int32_t blockRow, int32_t blockColumn)
{
    BlockValues block{};
    // Block row 2, column 3 starts at 2 * 16 * 256 + 3 * 16 = 8240; its pixel 17 is one row down
    // and one column right, at 8240 + 257 = 8497.
    const uint32_t* origin = values + blockRow * kMXJ2BlockSize * kMXJ2TileSize + blockColumn * kMXJ2BlockSize;
    for (uint32_t p = 0; p < kMXJ2BlockPixels; ++p)
        block[p] = origin[(p / kMXJ2BlockSize) * kMXJ2TileSize + p % kMXJ2BlockSize];
    return block;
}

// ---- The palette form -------------------------------------------------------------------

void EncodePaletteForm(const std::vector<uint32_t>& palette, const std::vector<uint32_t>& indices,
                       MXJ2BlockMode forced, MXJ2EncodedTile& tile)
{
    std::vector<uint8_t>& out = tile.bytes;
    // The width comes from the colour count, not from the highest index: 256 colours give 9 bits
    // although the indices end at 255. The sub-palette width below does start from d - 1.
    const uint32_t indexBits = BitCount(static_cast<uint32_t>(palette.size()));
    AppendU16(out, static_cast<uint32_t>(palette.size()));
    for (uint32_t rgb : palette) AppendColour(out, rgb);
    // One bit writer serves all blocks, so a block may begin in the middle of a byte. The size and
    // palette must be in the buffer before it starts.
    CMXJ2BitWriter bits(out);
    for (int32_t blockRow = 0; blockRow < kMXJ2BlocksPerRow; ++blockRow) {
        for (int32_t blockColumn = 0; blockColumn < kMXJ2BlocksPerRow; ++blockColumn) {
            const BlockAnalysis a = AnalyseBlock(GatherBlock(indices.data(), blockRow, blockColumn));
            const uint32_t d = static_cast<uint32_t>(a.subPalette.size());
            // An empty sub-palette is caught first because d - 1 would wrap around to 32 bits; 17
            // entries have a highest index of 16 and take 5 bits.
            const uint32_t subBits = d > 0 ? BitCount(d - 1u) : 1u;
            CLazyPlan fullRuns(a.values, indexBits);
            CLazyPlan subRuns(a.subIndices, subBits);
            // The mode field is the same for each choice and is left out. With 1000 palette
            // colours (10 bits) and 4 in the block, the sub-palette costs 40 bits plus at most 9 +
            // 256 * 2 = 521 for the runs, against 2560 raw.
            auto cost = [&](MXJ2BlockMode mode) -> uint64_t {
                switch (mode) {
                case MXJ2BlockMode::Uniform: return indexBits;
                case MXJ2BlockMode::Raw: return uint64_t{kMXJ2BlockPixels} * indexBits;
                case MXJ2BlockMode::Runs: return fullRuns.Get().bits;
                default: return uint64_t{d} * indexBits + subRuns.Get().bits;
                }
            };
            const MXJ2BlockMode mode = ChooseMode(forced, a, cost);
            ++tile.blocksByMode[static_cast<int>(mode)];
            switch (mode) {
            case MXJ2BlockMode::Uniform:
                bits.Write(kMXJ2ModeUniform, kMXJ2ModeBits);
                bits.Write(a.values[0], indexBits);
                break;
            case MXJ2BlockMode::Raw:
                bits.Write(kMXJ2ModeRaw, kMXJ2ModeBits);
                for (uint32_t v : a.values) bits.Write(v, indexBits);
                break;
            case MXJ2BlockMode::Runs:
                bits.Write(kMXJ2ModeRuns, kMXJ2ModeBits);
                WriteRuns(bits, a.values, fullRuns.Get(), indexBits);
                break;
            default:
                // Here the mode field carries the number of entries. They are indices into the
                // tile's palette, and the runs after them hold positions in this short list.
                bits.Write(d, kMXJ2ModeBits);
                for (uint32_t v : a.subPalette) bits.Write(v, indexBits);
                WriteRuns(bits, a.subIndices, subRuns.Get(), subBits);
                break;
            }
        }
    }
    // Has to come before the caller takes colourLength and appends the alpha runs to the same
    // buffer.
    bits.Finish();
}

// ---- The direct form ----------------------------------------------------------------------

void EncodeDirectForm(const std::vector<uint32_t>& colours, MXJ2BlockMode forced, MXJ2EncodedTile& tile)
{
    std::vector<uint8_t>& out = tile.bytes;
    // A palette size of zero marks the direct form; a palette has at least one colour, so the two
    // cannot be confused.
    AppendU16(out, 0);
    for (int32_t blockRow = 0; blockRow < kMXJ2BlocksPerRow; ++blockRow) {
        for (int32_t blockColumn = 0; blockColumn < kMXJ2BlocksPerRow; ++blockColumn) {
            const BlockAnalysis a = AnalyseBlock(GatherBlock(colours.data(), blockRow, blockColumn));
            const uint32_t d = static_cast<uint32_t>(a.subPalette.size());
            const uint32_t subBits = d > 0 ? BitCount(d - 1u) : 1u;
            CLazyPlan fullRuns(a.values, kMXJ2DirectColourBits);
            CLazyPlan subRuns(a.subIndices, subBits);
            // In bytes, since every block has its own bit writer here and its bits are counted in
            // whole words. Raw takes 256 * 24 / 8 = 768 bytes; the mode byte is common to all
            // choices and left out.
            auto cost = [&](MXJ2BlockMode mode) -> uint64_t {
                switch (mode) {
                case MXJ2BlockMode::Uniform: return 3;
                case MXJ2BlockMode::Raw: return WordBytes(uint64_t{kMXJ2BlockPixels} * kMXJ2DirectColourBits);
                case MXJ2BlockMode::Runs: return WordBytes(fullRuns.Get().bits);
                default: return 3u * d + WordBytes(subRuns.Get().bits);
                }
            };
            const MXJ2BlockMode mode = ChooseMode(forced, a, cost);
            ++tile.blocksByMode[static_cast<int>(mode)];
            if (mode == MXJ2BlockMode::Uniform) {
                out.push_back(static_cast<uint8_t>(kMXJ2ModeUniform));
                AppendColour(out, a.values[0]);
                continue;
            }
            if (mode == MXJ2BlockMode::Raw) {
                out.push_back(static_cast<uint8_t>(kMXJ2ModeRaw));
                // The writer lives for this block only and is finished before the next block
                // appends its mode byte straight to the buffer.
                CMXJ2BitWriter bits(out);
                for (uint32_t v : a.values) bits.Write(v, kMXJ2DirectColourBits);
                bits.Finish();
                continue;
            }
            if (mode == MXJ2BlockMode::Runs) {
                out.push_back(static_cast<uint8_t>(kMXJ2ModeRuns));
                CMXJ2BitWriter bits(out);
                WriteRuns(bits, a.values, fullRuns.Get(), kMXJ2DirectColourBits);
                bits.Finish();
                continue;
            }
            out.push_back(static_cast<uint8_t>(d));
            // Unlike in the palette form, the entries are whole colours of three bytes, placed
            // ahead of the bit data.
            for (uint32_t rgb : a.subPalette) AppendColour(out, rgb);
            CMXJ2BitWriter bits(out);
            WriteRuns(bits, a.subIndices, subRuns.Get(), subBits);
            bits.Finish();
        }
    }
}

// ---- Alpha runs -------------------------------------------------------------------------------
// Raster order over the whole tile; runs of at most 32,767 pixels, except a
// wholly opaque tile, which is the single run 0x8000 (65,536 pixels).

void EncodeAlpha(const uint32_t* pixels, std::vector<uint8_t>& out)
{
    // Count 0 with the opaque bit is free for this purpose because the loop below writes no count
    // under 1.
    if (std::all_of(pixels, pixels + kMXJ2TilePixels, IsStoredOpaque)) {
        AppendU16(out, kMXJ2AlphaOpaqueBit);
        return;
    }
    uint32_t p = 0;
    while (p < static_cast<uint32_t>(kMXJ2TilePixels)) {
        const bool opaque = IsStoredOpaque(pixels[p]);
        uint32_t length = 1;
        // A longer stretch goes on in another entry with the same opaque bit: 40,000 opaque pixels
        // become 32,767 and 7,233, stored as 0xFFFF and 0x9C41.
        while (p + length < static_cast<uint32_t>(kMXJ2TilePixels) && length < kMXJ2AlphaCountMask &&
               IsStoredOpaque(pixels[p + length]) == opaque)
            ++length;
        AppendU16(out, length | (opaque ? kMXJ2AlphaOpaqueBit : 0u));
        p += length;
    }
}

} // namespace

// ---- EncodeMXJ2Tile ------------------------------------------------------------------------------

MXJ2EncodedTile EncodeMXJ2Tile(const uint32_t* pixels, const MXJ2TileEncodeOptions& options)
{
    std::vector<uint32_t> colours(pixels, pixels + kMXJ2TilePixels);
    // Alpha is cleared so that pixels differing only in alpha share one palette colour;
    // EncodeAlpha reads it from the untouched input.
    for (uint32_t& c : colours) c &= 0x00FFFFFFu;

    std::vector<uint32_t> palette(colours);
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    // A tile can hold 65,536 distinct colours, a count that would wrap to 0 in the u16 size field
    // and read as direct colours.
    const bool paletteFits = palette.size() <= kMXJ2MaxPaletteSize;

    MXJ2EncodedTile direct;
    // Also covers a forced palette that does not fit, so at least one of the two forms is always
    // produced.
    if (options.colours != MXJ2TileColours::Palette || !paletteFits)
        EncodeDirectForm(colours, options.blockMode, direct);

    MXJ2EncodedTile tile;
    if (paletteFits && options.colours != MXJ2TileColours::Direct) {
        std::vector<uint32_t> indices(colours.size());
        for (size_t i = 0; i < colours.size(); ++i)
            indices[i] = static_cast<uint32_t>(std::lower_bound(palette.begin(), palette.end(), colours[i]) -
                                               palette.begin());
        EncodePaletteForm(palette, indices, options.blockMode, tile);
        tile.paletteSize = static_cast<uint32_t>(palette.size());
    }
    // Empty bytes mean the form was not tried. A tie keeps the palette form, and alpha is left out
    // because it is the same for both. The whole struct moves, so paletteSize and blocksByMode
    // stay with the bytes they describe.
    if (tile.bytes.empty() || (!direct.bytes.empty() && direct.bytes.size() < tile.bytes.size())) tile = std::move(direct);
    // Must be taken before EncodeAlpha adds to the same buffer, as it marks where the alpha runs
    // begin.
    tile.colourLength = static_cast<uint32_t>(tile.bytes.size());
    EncodeAlpha(pixels, tile.bytes);
    return tile;
}
