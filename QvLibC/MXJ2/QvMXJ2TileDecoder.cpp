// Sections: bit-count table; value sources; blocks and runs; the
// palette image; the direct image; alpha runs; one decode; the public entry
// points.
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvFormat.h"
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/MXJ2/QvMXJ2BitReader.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// ---- Bit-count table ------------------------------------------------------------

uint8_t g_bitCounts[65536];

// The largest palette index table: 2^16 words for W = 16.
constexpr uint32_t kPaletteTableWords = 65536;

// ---- Value sources ----------------------------------------------------------------
// A source turns the next field of a block into a pixel word. Every colour
// is opaque (alpha byte 0xFF) from the start: the alpha runs then only clear
// the transparent pixels, and a tile that is opaque throughout (the common
// case) needs no pass over its pixels for alpha at all.
//
// Index sources look up a table of 2^bits words: the palette (or block
// sub-palette) followed by zero words up to the next power of two. An index
// at or beyond the palette thus yields a word with alpha 0, never a read
// outside the table; the block loops AND every word they produce into an
// accumulator and refuse the block when its alpha byte is no longer 0xFF.
// That is one AND per pixel instead of a compare and a branch.

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t ColourFromBytes(const uint8_t* bgr)
{
    return kOpaque | static_cast<uint32_t>(bgr[0]) | static_cast<uint32_t>(bgr[1]) << 8 |
           static_cast<uint32_t>(bgr[2]) << 16;
}

bool AllValuesValid(uint32_t alphaAccumulator)
{
    return (alphaAccumulator & kOpaque) == kOpaque;
}

// Passed by value, so that the hot loops keep table and width in registers
// (a store to a pixel word could otherwise change them as far as the
// compiler knows).
struct CTableValues {
    const uint32_t* table;       // 2^indexBits words
    uint32_t indexBits;
    // Null, or the 2^(2 indexBits) pixel pairs of the table (see
    // BuildPairTable): two pixels of a plain run with one load.
    const uint64_t* pairs = nullptr;

    uint32_t Next(CMXJ2BitReader& bits) const { return table[bits.Read(indexBits)]; }
    uint32_t FromField(uint32_t field) const { return table[field]; }
    uint32_t FieldBits() const { return indexBits; }
    const uint64_t* Pairs() const { return pairs; }
};

struct CDirectValues {
    uint32_t Next(CMXJ2BitReader& bits) const { return kOpaque | bits.Read(kMXJ2DirectColourBits); }
    uint32_t FromField(uint32_t field) const { return kOpaque | field; }
    uint32_t FieldBits() const { return kMXJ2DirectColourBits; }
    const uint64_t* Pairs() const { return nullptr; }
};

// Fills table[count .. 2^indexBits) with zero words (alpha 0: invalid).
void PadIndexTable(uint32_t* table, uint32_t count, uint32_t indexBits)
{
    std::fill(table + count, table + (uint32_t{1} << indexBits), 0u);
}

// ---- Blocks -------------------------------------------------------------------------------
// `block` points at the block's top-left pixel in an image of 256-word rows;
// block pixel p (0..255) lies at row p / 16, column p % 16. Runs are decoded
// into a stage that holds the block's pixels in stream order, so that a run
// is one contiguous fill whatever rows it spans, and the stage is then
// copied into the block's 16 rows.

constexpr int32_t kRowWords = kMXJ2TileSize;
constexpr uint32_t kBlockPixels = kMXJ2BlockPixels;
// A repeat run is filled in steps of this many words, the last step
// running past the run's end: the next run overwrites those words, and the
// stage has a step's room after the block's last pixel.
constexpr uint32_t kFillStep = 16;

// Bits one 64-bit load at any bit position holds for certain (Peek64).
constexpr uint32_t kBitsPerLoad = 57;

// Fields of each width (0..24 bits) one load holds, without a division.
constexpr std::array<uint8_t, kMXJ2DirectColourBits + 1> MakeFieldsPerLoad()
{
    std::array<uint8_t, kMXJ2DirectColourBits + 1> table{};
    for (uint32_t width = 1; width <= kMXJ2DirectColourBits; ++width)
        table[width] = static_cast<uint8_t>(kBitsPerLoad / width);
    return table;
}

constexpr auto kFieldsPerLoad = MakeFieldsPerLoad();

struct alignas(64) CBlockStage {
    uint32_t words[kBlockPixels + kFillStep];
};

void FillBlock(uint32_t* block, uint32_t value)
{
    for (int32_t row = 0; row < kMXJ2BlockSize; ++row) std::fill_n(block + row * kRowWords, kMXJ2BlockSize, value);
}

void CopyStageToBlock(const CBlockStage& stage, uint32_t* block)
{
    for (int32_t row = 0; row < kMXJ2BlockSize; ++row)
        std::memcpy(block + row * kRowWords, stage.words + row * kMXJ2BlockSize, kMXJ2BlockSize * sizeof(uint32_t));
}

// `length` words from `out`, and up to kFillStep - 1 words past them.
void FillSteps(uint32_t* out, uint32_t length, uint32_t value)
{
    for (uint32_t i = 0; i < length; i += kFillStep)
        for (uint32_t k = 0; k < kFillStep; ++k) out[i + k] = value;
}

// 256 fields of kBits bits, one per pixel. Where the stream holds the whole
// block (all but its last few hundred bytes), each 64-bit load gives a
// fixed number of fields at fixed shifts; near its end every field goes
// through the checked Read.
template <uint32_t kBits, typename Values>
void DecodeRawBlock(uint32_t* block, CMXJ2BitReader& bits, Values values, uint32_t& alpha)
{
    uint32_t valid = kOpaque;
    if (!bits.CanPeek(uint64_t{kBits} * kBlockPixels)) {
        for (int32_t row = 0; row < kMXJ2BlockSize; ++row) {
            uint32_t* out = block + row * kRowWords;
            for (int32_t column = 0; column < kMXJ2BlockSize; ++column) {
                out[column] = values.Next(bits);
                valid &= out[column];
            }
        }
        alpha &= valid;
        return;
    }
    // Fields per load: a divisor of 16 whose bits fit the 57 a load holds.
    constexpr uint32_t kPerLoad = 16 * kBits <= kBitsPerLoad   ? 16
                                  : 8 * kBits <= kBitsPerLoad ? 8
                                  : 4 * kBits <= kBitsPerLoad ? 4
                                                              : 2;
    constexpr uint64_t kMask = (uint64_t{1} << kBits) - 1u;
    for (int32_t row = 0; row < kMXJ2BlockSize; ++row) {
        uint32_t* out = block + row * kRowWords;
        for (uint32_t column = 0; column < static_cast<uint32_t>(kMXJ2BlockSize); column += kPerLoad) {
            const uint64_t fields = bits.Peek64();
            for (uint32_t k = 0; k < kPerLoad; ++k) {
                const uint32_t value = values.FromField(static_cast<uint32_t>((fields >> (k * kBits)) & kMask));
                out[column + k] = value;
                valid &= value;
            }
            bits.Skip(kPerLoad * kBits);
        }
    }
    alpha &= valid;
}

// Raw palette blocks by index width (1..16 bits; entry 0 unused).
using RawIndexBlock = void (*)(uint32_t*, CMXJ2BitReader&, CTableValues, uint32_t&);

template <uint32_t... kWidths>
constexpr std::array<RawIndexBlock, sizeof...(kWidths) + 1>
MakeRawIndexBlocks(std::integer_sequence<uint32_t, kWidths...>)
{
    return {nullptr, &DecodeRawBlock<kWidths + 1, CTableValues>...};
}

constexpr auto kRawIndexBlocks = MakeRawIndexBlocks(std::make_integer_sequence<uint32_t, 16>{});

// Raw palette blocks of narrow indices (up to kMaxPairIndexBits bits) go
// two pixels at a time: a table of 2^(2W) pixel pairs, built at the tile's
// first raw block, gives both words of one 2W-bit field with one load and
// one 64-bit store. A pair with an invalid index has a word with alpha 0.
constexpr uint32_t kMaxPairIndexBits = 5;
constexpr uint32_t kMaxPairTableWords = uint32_t{1} << (2 * kMaxPairIndexBits);

uint64_t PixelPair(uint32_t first, uint32_t second)
{
    const uint32_t words[2] = {first, second};
    uint64_t pair = 0;
    std::memcpy(&pair, words, sizeof pair);      // `first` at the lower address
    return pair;
}

void BuildPairTable(uint64_t* pairs, CTableValues palette)
{
    const uint32_t count = uint32_t{1} << palette.indexBits;
    for (uint32_t second = 0; second < count; ++second)
        for (uint32_t first = 0; first < count; ++first)
            pairs[first | second << palette.indexBits] = PixelPair(palette.table[first], palette.table[second]);
}

template <uint32_t kBits>
void DecodeRawPairBlock(uint32_t* block, CMXJ2BitReader& bits, CTableValues palette, const uint64_t* pairs,
                        uint32_t& alpha)
{
    if (!bits.CanPeek(uint64_t{kBits} * kBlockPixels)) {
        DecodeRawBlock<kBits>(block, bits, palette, alpha);
        return;
    }
    constexpr uint32_t kPerLoad = 16 * kBits <= kBitsPerLoad ? 16 : 8;
    constexpr uint64_t kPairMask = (uint64_t{1} << (2 * kBits)) - 1u;
    uint64_t valid = ~uint64_t{0};
    for (int32_t row = 0; row < kMXJ2BlockSize; ++row) {
        uint32_t* out = block + row * kRowWords;
        for (uint32_t column = 0; column < static_cast<uint32_t>(kMXJ2BlockSize); column += kPerLoad) {
            const uint64_t fields = bits.Peek64();
            for (uint32_t k = 0; k < kPerLoad; k += 2) {
                const uint64_t pair = pairs[(fields >> (k * kBits)) & kPairMask];
                std::memcpy(out + column + k, &pair, sizeof pair);
                valid &= pair;
            }
            bits.Skip(kPerLoad * kBits);
        }
    }
    alpha &= static_cast<uint32_t>(valid) & static_cast<uint32_t>(valid >> 32);
}

using RawPairBlock = void (*)(uint32_t*, CMXJ2BitReader&, CTableValues, const uint64_t*, uint32_t&);

template <uint32_t... kWidths>
constexpr std::array<RawPairBlock, sizeof...(kWidths) + 1>
MakeRawPairBlocks(std::integer_sequence<uint32_t, kWidths...>)
{
    return {nullptr, &DecodeRawPairBlock<kWidths + 1>...};
}

constexpr auto kRawPairBlocks = MakeRawPairBlocks(std::make_integer_sequence<uint32_t, kMaxPairIndexBits>{});

// The palette of a tile with its pair table, built at the first block that
// can use it (raw or runs) when the indices are narrow enough.
class CPaletteValues {
public:
    explicit CPaletteValues(CTableValues palette) : m_palette(palette) {}

    CTableValues Plain() const { return m_palette; }

    CTableValues WithPairs()
    {
        if (m_palette.indexBits <= kMaxPairIndexBits && m_palette.pairs == nullptr) {
            BuildPairTable(m_pairs, m_palette);
            m_palette.pairs = m_pairs;
        }
        return m_palette;
    }

    // A raw block: by pairs for narrow indices, else one index at a time.
    void DecodeRaw(uint32_t* block, CMXJ2BitReader& bits, uint32_t& alpha)
    {
        if (m_palette.indexBits > kMaxPairIndexBits) {
            kRawIndexBlocks[m_palette.indexBits](block, bits, m_palette, alpha);
            return;
        }
        kRawPairBlocks[m_palette.indexBits](block, bits, m_palette, WithPairs().pairs, alpha);
    }

private:
    CTableValues m_palette;
    uint64_t m_pairs[kMaxPairTableWords];
};

// `length` values of a plain run. Where the stream holds them all, one
// 64-bit load gives 57 / width of them (two at a time through the pair
// table when there is one); near its end each goes through the checked Read.
template <typename Values>
void DecodePlainRun(uint32_t* out, uint32_t length, CMXJ2BitReader& bits, Values values, uint32_t& valid)
{
    const uint32_t width = values.FieldBits();
    if (!bits.CanPeek(uint64_t{length} * width)) {
        for (uint32_t i = 0; i < length; ++i) {
            out[i] = values.Next(bits);
            valid &= out[i];
        }
        return;
    }
    const uint64_t mask = (uint64_t{1} << width) - 1u;
    uint32_t i = 0;
    if (const uint64_t* pairs = values.Pairs(); pairs != nullptr) {
        const uint32_t pairsPerLoad = kFieldsPerLoad[width] / 2;        // width <= 5: at least 5
        const uint64_t pairMask = (uint64_t{1} << (2 * width)) - 1u;
        uint64_t validPairs = ~uint64_t{0};
        while (length - i >= 2) {
            const uint64_t fields = bits.Peek64();
            const uint32_t n = std::min(pairsPerLoad, (length - i) / 2);
            uint32_t shift = 0;
            for (const uint32_t last = i + 2 * n; i < last; i += 2, shift += 2 * width) {
                const uint64_t pair = pairs[(fields >> shift) & pairMask];
                std::memcpy(out + i, &pair, sizeof pair);
                validPairs &= pair;
            }
            bits.Skip(2 * n * width);
        }
        valid &= static_cast<uint32_t>(validPairs) & static_cast<uint32_t>(validPairs >> 32);
    }
    const uint32_t perLoad = kFieldsPerLoad[width];
    while (i < length) {
        const uint64_t fields = bits.Peek64();
        const uint32_t n = std::min(perLoad, length - i);
        // Each field shifted out on its own: no chain of shifts through the load.
        uint32_t shift = 0;
        for (const uint32_t last = i + n; i < last; ++i, shift += width) {
            out[i] = values.FromField(static_cast<uint32_t>((fields >> shift) & mask));
            valid &= out[i];
        }
        bits.Skip(n * width);
    }
}

// Runs until the block's 256 pixels are filled: 1 flag bit (1 repeat, 0
// plain), 8 bits length - 1, then one value (repeat) or `length` values.
// A run's header and a repeat run's value come from one 64-bit load.
// False when a run passes the end of the block.
template <typename Values>
bool DecodeRuns(CBlockStage& stage, CMXJ2BitReader& stream, Values values, uint32_t& alpha)
{
    constexpr uint32_t kHeaderBits = kMXJ2RunFlagBits + kMXJ2RunLengthBits;
    // A copy in registers: stores to the pixels cannot touch it.
    CMXJ2BitReader bits = stream;
    const uint32_t width = values.FieldBits();
    const uint64_t mask = (uint64_t{1} << width) - 1u;
    uint32_t valid = kOpaque;
    uint32_t p = 0;
    while (p < kBlockPixels) {
        uint32_t header = 0;
        uint32_t repeatValue = 0;
        if (bits.CanPeek(kHeaderBits + kMXJ2DirectColourBits)) [[likely]] {
            const uint64_t fields = bits.Peek64();
            header = static_cast<uint32_t>(fields) & ((1u << kHeaderBits) - 1u);
            repeatValue = values.FromField(static_cast<uint32_t>((fields >> kHeaderBits) & mask));
            bits.Skip((header & 1u) != 0 ? kHeaderBits + width : kHeaderBits);
        } else {
            header = bits.Read(kHeaderBits);
            if ((header & 1u) != 0) repeatValue = values.Next(bits);
        }
        const uint32_t length = (header >> kMXJ2RunFlagBits) + 1u;
        if (length > kBlockPixels - p) return false;
        uint32_t* out = stage.words + p;
        if ((header & 1u) != 0) {
            valid &= repeatValue;
            FillSteps(out, length, repeatValue);
        } else {
            DecodePlainRun(out, length, bits, values, valid);
        }
        p += length;
    }
    stream = bits;
    alpha &= valid;
    return true;
}

template <typename Values>
bool DecodeRunsBlock(uint32_t* block, CBlockStage& stage, CMXJ2BitReader& bits, Values values, uint32_t& alpha)
{
    if (!DecodeRuns(stage, bits, values, alpha)) return false;
    CopyStageToBlock(stage, block);
    return true;
}

uint32_t* BlockOrigin(uint32_t* image, int32_t blockRow, int32_t blockColumn)
{
    return image + blockRow * kMXJ2BlockSize * kRowWords + blockColumn * kMXJ2BlockSize;
}

// The largest sub-palette index table: 253 entries take 8-bit indices.
constexpr uint32_t kSubPaletteTableWords = 256;
// Sub-palettes of 1- and 2-bit indices get a pair table (at most 16 pairs,
// cheaper to build per block than the plain runs they speed up).
constexpr uint32_t kMaxSubPalettePairBits = 2;

struct CSubPalette {
    uint32_t words[kSubPaletteTableWords];
    uint64_t pairs[uint32_t{1} << (2 * kMaxSubPalettePairBits)];

    // The first `count` words as an index table (padded with invalid words)
    // and the width of its indices.
    CTableValues Values(uint32_t count)
    {
        CTableValues values{words, g_bitCounts[count - 1u]};
        PadIndexTable(words, count, values.indexBits);
        if (values.indexBits <= kMaxSubPalettePairBits) {
            BuildPairTable(pairs, values);
            values.pairs = pairs;
        }
        return values;
    }
};

// ---- The palette image ------------------------------------------------------------
// One bit stream over all blocks; each block starts with an 8-bit mode:
//   0        one W-bit palette index for the whole block
//   255      256 W-bit palette indices
//   254      runs of W-bit palette indices
//   d=1..253 d W-bit palette indices (the sub-palette), then runs of w-bit
//            indices into it, w = bit count of d - 1
// `palette` is the padded index table of the palette. Returns the start of
// the alpha runs, or null when the data is malformed.

const uint8_t* DecodePaletteImage(uint32_t* image, const uint8_t* data, const uint8_t* end, CTableValues palette)
{
    CMXJ2BitReader bits(data, end);
    CPaletteValues paletteValues(palette);
    CBlockStage stage;
    CSubPalette subPalette;
    for (int32_t blockRow = 0; blockRow < kMXJ2BlocksPerRow; ++blockRow) {
        for (int32_t blockColumn = 0; blockColumn < kMXJ2BlocksPerRow; ++blockColumn) {
            uint32_t* block = BlockOrigin(image, blockRow, blockColumn);
            const uint32_t mode = bits.Read(kMXJ2ModeBits);
            uint32_t alpha = kOpaque;
            bool runsFit = true;
            if (mode == kMXJ2ModeUniform) {
                const uint32_t value = palette.Next(bits);
                alpha &= value;
                FillBlock(block, value);
            } else if (mode == kMXJ2ModeRaw) {
                paletteValues.DecodeRaw(block, bits, alpha);
            } else if (mode == kMXJ2ModeRuns) {
                runsFit = DecodeRunsBlock(block, stage, bits, paletteValues.WithPairs(), alpha);
            } else {
                for (uint32_t i = 0; i < mode; ++i) {
                    subPalette.words[i] = palette.Next(bits);
                    alpha &= subPalette.words[i];
                }
                runsFit = DecodeRunsBlock(block, stage, bits, subPalette.Values(mode), alpha);
            }
            if (!runsFit || !AllValuesValid(alpha) || bits.Failed()) return nullptr;
        }
    }
    return bits.End();
}

// ---- The direct image ---------------------------------------------------------------
// Each block starts on a byte with its mode byte:
//   0        3 colour bytes (blue, green, red) for the whole block
//   255      a fresh bit stream of 256 24-bit colours
//   254      a fresh bit stream of runs of 24-bit colours
//   d=1..253 d colours of 3 bytes, then a fresh bit stream of runs of w-bit
//            indices into them
// A fresh stream ends after the last word it touched; the next block's mode
// byte follows at once. Returns the start of the alpha runs, or null.

const uint8_t* DecodeDirectImage(uint32_t* image, const uint8_t* data, const uint8_t* end)
{
    constexpr int32_t kColourBytes = 3;
    CBlockStage stage;
    CSubPalette subPalette;
    for (int32_t blockRow = 0; blockRow < kMXJ2BlocksPerRow; ++blockRow) {
        for (int32_t blockColumn = 0; blockColumn < kMXJ2BlocksPerRow; ++blockColumn) {
            uint32_t* block = BlockOrigin(image, blockRow, blockColumn);
            if (data >= end) return nullptr;
            const uint32_t mode = *data++;
            if (mode == kMXJ2ModeUniform) {
                if (end - data < kColourBytes) return nullptr;
                FillBlock(block, ColourFromBytes(data));
                data += kColourBytes;
                continue;
            }
            uint32_t alpha = kOpaque;
            bool runsFit = true;
            if (mode != kMXJ2ModeRaw && mode != kMXJ2ModeRuns) {
                if (end - data < static_cast<ptrdiff_t>(mode) * kColourBytes) return nullptr;
                for (uint32_t i = 0; i < mode; ++i, data += kColourBytes) subPalette.words[i] = ColourFromBytes(data);
            }
            CMXJ2BitReader bits(data, end);
            if (mode == kMXJ2ModeRaw) DecodeRawBlock<kMXJ2DirectColourBits>(block, bits, CDirectValues{}, alpha);
            else if (mode == kMXJ2ModeRuns) runsFit = DecodeRunsBlock(block, stage, bits, CDirectValues{}, alpha);
            else runsFit = DecodeRunsBlock(block, stage, bits, subPalette.Values(mode), alpha);
            if (!runsFit || !AllValuesValid(alpha) || bits.Failed()) return nullptr;
            data = bits.End();
        }
    }
    return data;
}

// ---- Alpha runs ------------------------------------------------------------------------
// u16 v per run over the 65,536 pixels in raster order. Bit 15 set: the next
// v & 0x7FFF pixels are opaque, 0 meaning 65,536; clear: the next v pixels
// are transparent (v = 0 covers none but still counts as a transparent run).
// False when the runs pass 65,536 pixels or the data ends first. The pixels
// arrive opaque, so only transparent runs touch them.

bool ApplyAlphaRuns(uint32_t* image, const uint8_t* data, const uint8_t* end, uint8_t& allTransparent,
                    uint8_t& allOpaque)
{
    allTransparent = 1;
    allOpaque = 1;
    uint32_t covered = 0;
    while (covered < static_cast<uint32_t>(kMXJ2TilePixels)) {
        if (end - data < 2) return false;
        const uint16_t run = static_cast<uint16_t>(data[0] | data[1] << 8);
        data += 2;
        uint32_t count = run & kMXJ2AlphaCountMask;
        if ((run & kMXJ2AlphaOpaqueBit) != 0) {
            if (count == 0) count = kMXJ2TilePixels;
            if (count > kMXJ2TilePixels - covered) return false;
            allTransparent = 0;
        } else {
            if (count > kMXJ2TilePixels - covered) return false;
            for (uint32_t* p = image + covered; p != image + covered + count; ++p) *p &= 0x00FFFFFFu;
            allOpaque = 0;
        }
        covered += count;
    }
    return true;
}

// ---- One decode --------------------------------------------------------------------------

// A block of the private heap, freed on every path.
class CHeapBlock {
public:
    explicit CHeapBlock(int32_t bytes) : m_block(bytes > 0 ? CHeap::Alloc(GlobalHeap, bytes) : nullptr) {}
    CHeapBlock(const CHeapBlock&) = delete;
    CHeapBlock& operator=(const CHeapBlock&) = delete;
    ~CHeapBlock() { MemFree(m_block); }
    uint32_t* Words() const { return static_cast<uint32_t*>(m_block); }

private:
    void* m_block;
};

void CheckTileSize(int32_t width, int32_t height)
{
    if (width < 1 || width > kMXJ2TileSize || height < 1 || height > kMXJ2TileSize)
        throw CException(Format("DecodeMXJ2Tile: tile size %d x %d outside 1..256", width, height));
}

// The palette and the scratch image of one decode: either blocks of the
// private heap freed with it, or borrowed from reusable buffers (the own
// blocks are then of 0 bytes, which allocates nothing).
class CDecodeMemory {
public:
    CDecodeMemory(CMXJ2TileDecodeBuffers* buffers, uint32_t paletteWords, bool needScratch)
        : m_ownPalette(buffers == nullptr ? static_cast<int32_t>(paletteWords) * 4 : 0),
          m_ownScratch(buffers == nullptr && needScratch ? kMXJ2TilePixels * 4 : 0)
    {
        if (buffers == nullptr) {
            m_palette = m_ownPalette.Words();
            m_scratch = m_ownScratch.Words();
            return;
        }
        m_palette = paletteWords > 0 ? buffers->Palette() : nullptr;
        m_scratch = needScratch ? buffers->Scratch() : nullptr;
    }
    uint32_t* Palette() const { return m_palette; }
    uint32_t* Scratch() const { return m_scratch; }

private:
    CHeapBlock m_ownPalette;
    CHeapBlock m_ownScratch;
    uint32_t* m_palette = nullptr;
    uint32_t* m_scratch = nullptr;
};

MXJ2TileDecodeResult Failed(int32_t error)
{
    MXJ2TileDecodeResult result;
    result.error = error;
    return result;
}

MXJ2TileDecodeResult Decode(CMXJ2TileDecodeBuffers* buffers, uint32_t* pixels, int32_t width, int32_t height,
                            const uint8_t* stored, uint32_t storedLength)
{
    CheckTileSize(width, height);
    if (g_bitCounts[0] == 0) throw CException("DecodeMXJ2Tile: InitBitCountTable has not run");
    if (storedLength < 2 || storedLength > kMXJ2MaxStoredTileBytes) return Failed(ErrFileFormat);
    const uint8_t* end = stored + storedLength;
    const uint32_t paletteSize = static_cast<uint32_t>(stored[0] | stored[1] << 8);
    const uint8_t* palette = stored + 2;
    if (static_cast<uint64_t>(paletteSize) * 3u > storedLength - 2u) return Failed(ErrFileFormat);

    const bool inPlace = width == kMXJ2TileSize && height == kMXJ2TileSize;
    // The palette as an index table of 2^W words (W = the index width).
    const uint32_t indexBits = g_bitCounts[paletteSize];
    const uint32_t tableWords = paletteSize > 0 ? uint32_t{1} << indexBits : 0u;
    const CDecodeMemory memory(buffers, tableWords, !inPlace);
    uint32_t* image = inPlace ? pixels : memory.Scratch();
    if (image == nullptr || (paletteSize > 0 && memory.Palette() == nullptr)) return Failed(ErrOutOfMemory);

    const uint8_t* alpha = nullptr;
    if (paletteSize > 0) {
        uint32_t* words = memory.Palette();
        for (uint32_t i = 0; i < paletteSize; ++i) words[i] = ColourFromBytes(palette + 3 * i);
        PadIndexTable(words, paletteSize, indexBits);
        alpha = DecodePaletteImage(image, palette + 3 * paletteSize, end, {words, indexBits});
    } else {
        alpha = DecodeDirectImage(image, palette, end);
    }
    uint8_t transparent = 0;
    uint8_t opaque = 0;
    if (alpha == nullptr || !ApplyAlphaRuns(image, alpha, end, transparent, opaque)) return Failed(ErrFileFormat);
    if (!inPlace) {
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(pixels + row * width, image + row * kRowWords, static_cast<size_t>(width) * 4);
    }
    MXJ2TileDecodeResult result;
    result.allTransparent = transparent;
    result.allOpaque = opaque;
    result.colourDataLength = static_cast<int32_t>(alpha - stored);
    return result;
}

} // namespace

// ---- The bit-count table, the buffers and DecodeMXJ2Tile ---------------------------------------------

void InitBitCountTable()
{
    g_bitCounts[0] = 1;
    uint8_t bits = 1;
    for (uint32_t k = 1; k < 65536; ++k) {
        if (k >= (1u << bits)) ++bits;
        g_bitCounts[k] = bits;
    }
}

const uint8_t* BitCountTable()
{
    return g_bitCounts;
}

CMXJ2TileDecodeBuffers::~CMXJ2TileDecodeBuffers()
{
    MemFree(m_palette);
    MemFree(m_scratch);
}

uint32_t* CMXJ2TileDecodeBuffers::Palette()
{
    if (m_palette == nullptr) m_palette = static_cast<uint32_t*>(CHeap::Alloc(GlobalHeap, kPaletteTableWords * 4));
    return m_palette;
}

uint32_t* CMXJ2TileDecodeBuffers::Scratch()
{
    if (m_scratch == nullptr) m_scratch = static_cast<uint32_t*>(CHeap::Alloc(GlobalHeap, kMXJ2TilePixels * 4));
    return m_scratch;
}

MXJ2TileDecodeResult DecodeMXJ2Tile(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* stored,
                                    uint32_t storedLength)
{
    return Decode(nullptr, pixels, width, height, stored, storedLength);
}

MXJ2TileDecodeResult DecodeMXJ2Tile(CMXJ2TileDecodeBuffers& buffers, uint32_t* pixels, int32_t width, int32_t height,
                                    const uint8_t* stored, uint32_t storedLength)
{
    return Decode(&buffers, pixels, width, height, stored, storedLength);
}
