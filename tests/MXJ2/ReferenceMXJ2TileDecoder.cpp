// ReferenceMXJ2TileDecoder.cpp: the straightforward tile decoder, one field
// at a time through a reader that keeps one 32-bit word, one pixel at a time
// through the block's row and column. The library's decoder reads and fills
// in wider steps for speed; MXJ2TileDecoderDifferentialTest holds it to this
// one's output bit for bit.
#include "tests/MXJ2/ReferenceMXJ2TileDecoder.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/MXJ2/QvMXJ2Constants.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

// Named so that its helpers meet no other file of the suite in a unity batch.
namespace reference_tile_decoder {

// Fields least significant bit first from little-endian 32-bit words; a new
// word only when the current one has too few unread bits.
class CReferenceBitReader {
public:
    // The stream starts at `data` with no unread bits; `end` is just after
    // the last byte the stream may use.
    CReferenceBitReader(const uint8_t* data, const uint8_t* end) : m_next(data), m_end(end) {}

    // The next field of `bits` bits, 1..24.
    uint32_t Read(uint32_t bits)
    {
        if (bits <= m_unread) {
            const uint32_t value = m_word & Mask(bits);
            m_word >>= bits;             // bits <= 24: no shift by 32
            m_unread -= bits;
            return value;
        }
        const uint32_t lowBits = m_unread;
        const uint32_t low = m_word;     // consumed bits are already shifted out
        const uint32_t word = FetchWord();
        const uint32_t highBits = bits - lowBits;
        m_word = word >> highBits;       // highBits is 1..24
        m_unread = 32u - highBits;
        return low | ((word & Mask(highBits)) << lowBits);
    }

    bool Failed() const { return m_failed; }
    // Just after the last word the stream touched.
    const uint8_t* End() const { return m_next; }

private:
    static constexpr uint32_t Mask(uint32_t bits) { return (1u << bits) - 1u; }

    uint32_t FetchWord()
    {
        if (m_end - m_next < 4) {
            m_failed = true;
            return 0;
        }
        const uint32_t word = static_cast<uint32_t>(m_next[0]) | static_cast<uint32_t>(m_next[1]) << 8 |
                              static_cast<uint32_t>(m_next[2]) << 16 | static_cast<uint32_t>(m_next[3]) << 24;
        m_next += 4;
        return word;
    }

    const uint8_t* m_next;
    const uint8_t* m_end;
    uint32_t m_word = 0;
    uint32_t m_unread = 0;
    bool m_failed = false;
};

// ---- Values, runs and blocks -------------------------------------------------------

constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t ColourFromBytes(const uint8_t* bgr)
{
    return kOpaque | static_cast<uint32_t>(bgr[0]) | static_cast<uint32_t>(bgr[1]) << 8 |
           static_cast<uint32_t>(bgr[2]) << 16;
}

class CIndexValues {
public:
    CIndexValues(CReferenceBitReader& bits, const uint32_t* palette, uint32_t count, uint32_t indexBits)
        : m_bits(bits), m_palette(palette), m_count(count), m_indexBits(indexBits)
    {
    }
    uint32_t Next()
    {
        const uint32_t index = m_bits.Read(m_indexBits);
        if (index >= m_count) {
            m_bad = true;
            return 0;
        }
        return m_palette[index];
    }
    bool Bad() const { return m_bad; }

private:
    CReferenceBitReader& m_bits;
    const uint32_t* m_palette;
    uint32_t m_count;
    uint32_t m_indexBits;
    bool m_bad = false;
};

class CDirectValues {
public:
    explicit CDirectValues(CReferenceBitReader& bits) : m_bits(bits) {}
    uint32_t Next() { return kOpaque | m_bits.Read(kMXJ2DirectColourBits); }
    bool Bad() const { return false; }

private:
    CReferenceBitReader& m_bits;
};

// ---- Block filling and runs --------------------------------------------------------
// `block` points at the block's top-left pixel in an image of 256-word rows;
// block pixel p (0..255) lies at row p / 16, column p % 16.

constexpr int32_t kRowWords = kMXJ2TileSize;

uint32_t* BlockPixel(uint32_t* block, uint32_t p)
{
    return block + (p / kMXJ2BlockSize) * kRowWords + (p % kMXJ2BlockSize);
}

void FillBlockSpan(uint32_t* block, uint32_t first, uint32_t count, uint32_t value)
{
    while (count > 0) {
        const uint32_t column = first % kMXJ2BlockSize;
        const uint32_t n = std::min<uint32_t>(kMXJ2BlockSize - column, count);
        std::fill_n(BlockPixel(block, first), n, value);
        first += n;
        count -= n;
    }
}

void FillBlock(uint32_t* block, uint32_t value)
{
    for (int32_t row = 0; row < kMXJ2BlockSize; ++row) std::fill_n(block + row * kRowWords, kMXJ2BlockSize, value);
}

template <typename Values>
void DecodeRawBlock(uint32_t* block, Values& values)
{
    for (int32_t row = 0; row < kMXJ2BlockSize; ++row) {
        uint32_t* pixel = block + row * kRowWords;
        for (int32_t column = 0; column < kMXJ2BlockSize; ++column) pixel[column] = values.Next();
    }
}

// Runs until the block's 256 pixels are filled: 1 flag bit (1 repeat, 0
// plain), 8 bits length - 1, then one value (repeat) or `length` values.
// False when a run passes the end of the block.
template <typename Values>
bool DecodeRuns(uint32_t* block, CReferenceBitReader& bits, Values& values)
{
    uint32_t p = 0;
    while (p < static_cast<uint32_t>(kMXJ2BlockPixels)) {
        const uint32_t repeat = bits.Read(kMXJ2RunFlagBits);
        const uint32_t length = bits.Read(kMXJ2RunLengthBits) + 1u;
        if (p + length > static_cast<uint32_t>(kMXJ2BlockPixels)) return false;
        if (repeat != 0) {
            FillBlockSpan(block, p, length, values.Next());
        } else {
            for (uint32_t i = 0; i < length; ++i) *BlockPixel(block, p + i) = values.Next();
        }
        p += length;
    }
    return true;
}

uint32_t* BlockOrigin(uint32_t* image, int32_t blockRow, int32_t blockColumn)
{
    return image + blockRow * kMXJ2BlockSize * kRowWords + blockColumn * kMXJ2BlockSize;
}

// ---- The palette image ------------------------------------------------------------
// One bit stream over all blocks; each block starts with an 8-bit mode:
//   0        one W-bit palette index for the whole block
//   255      256 W-bit palette indices
//   254      runs of W-bit palette indices
//   d=1..253 d W-bit palette indices (the sub-palette), then runs of w-bit
//            indices into it, w = bit count of d - 1
// Returns the start of the alpha runs, or null when the data is malformed.

const uint8_t* DecodePaletteImage(uint32_t* image, const uint8_t* data, const uint8_t* end, const uint32_t* palette,
                                  uint32_t paletteSize, const uint8_t* bitCounts)
{
    const uint32_t indexBits = bitCounts[paletteSize];
    CReferenceBitReader bits(data, end);
    CIndexValues paletteValues(bits, palette, paletteSize, indexBits);
    uint32_t subPalette[kMXJ2ModeMaxSubPalette];
    for (int32_t blockRow = 0; blockRow < kMXJ2BlocksPerRow; ++blockRow) {
        for (int32_t blockColumn = 0; blockColumn < kMXJ2BlocksPerRow; ++blockColumn) {
            uint32_t* block = BlockOrigin(image, blockRow, blockColumn);
            const uint32_t mode = bits.Read(kMXJ2ModeBits);
            bool runsFit = true;
            bool subBad = false;
            if (mode == kMXJ2ModeUniform) {
                FillBlock(block, paletteValues.Next());
            } else if (mode == kMXJ2ModeRaw) {
                DecodeRawBlock(block, paletteValues);
            } else if (mode == kMXJ2ModeRuns) {
                runsFit = DecodeRuns(block, bits, paletteValues);
            } else {
                for (uint32_t i = 0; i < mode; ++i) subPalette[i] = paletteValues.Next();
                CIndexValues subValues(bits, subPalette, mode, bitCounts[mode - 1u]);
                runsFit = DecodeRuns(block, bits, subValues);
                subBad = subValues.Bad();
            }
            if (!runsFit || subBad || paletteValues.Bad() || bits.Failed()) return nullptr;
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

const uint8_t* DecodeDirectImage(uint32_t* image, const uint8_t* data, const uint8_t* end, const uint8_t* bitCounts)
{
    constexpr int32_t kColourBytes = 3;
    uint32_t subPalette[kMXJ2ModeMaxSubPalette];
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
            bool runsFit = true;
            bool subBad = false;
            if (mode == kMXJ2ModeRaw || mode == kMXJ2ModeRuns) {
                CReferenceBitReader bits(data, end);
                CDirectValues values(bits);
                if (mode == kMXJ2ModeRaw) DecodeRawBlock(block, values);
                else runsFit = DecodeRuns(block, bits, values);
                if (!runsFit || bits.Failed()) return nullptr;
                data = bits.End();
                continue;
            }
            if (end - data < static_cast<ptrdiff_t>(mode) * kColourBytes) return nullptr;
            for (uint32_t i = 0; i < mode; ++i, data += kColourBytes) subPalette[i] = ColourFromBytes(data);
            CReferenceBitReader bits(data, end);
            CIndexValues subValues(bits, subPalette, mode, bitCounts[mode - 1u]);
            runsFit = DecodeRuns(block, bits, subValues);
            subBad = subValues.Bad();
            if (!runsFit || subBad || bits.Failed()) return nullptr;
            data = bits.End();
        }
    }
    return data;
}

// ---- Alpha runs ------------------------------------------------------------------------
// Written from the format's definition, not from the library's loop: each
// u16 value v is a run of pixels in raster order over the whole 256 x 256
// image; bit 15 set means the next (v & 0x7FFF) pixels are opaque (alpha
// 255), with the count 0 meaning 65,536; bit 15 clear means the next v
// pixels are transparent (alpha 0, colour bytes kept), and v = 0 is a run of
// no pixel. The runs end when they have covered 65,536 pixels. First every
// pixel's alpha byte is listed one run value at a time, then each pixel
// word gets its own byte 3 from the list. The all-transparent flag stays 1
// while no opaque run appears, the all-opaque flag while no transparent run
// (empty or not) appears. False when a run reaches past the last pixel or
// the data ends before the runs cover the image.

class CAlphaBytes {
public:
    // Appends one pixel's alpha; false when all 65,536 are already listed.
    bool Append(uint8_t alpha)
    {
        if (m_bytes.size() == static_cast<size_t>(kMXJ2TilePixels)) return false;
        m_bytes.push_back(alpha);
        return true;
    }
    bool Complete() const { return m_bytes.size() == static_cast<size_t>(kMXJ2TilePixels); }
    uint8_t operator[](size_t pixel) const { return m_bytes[pixel]; }

private:
    std::vector<uint8_t> m_bytes;
};

bool ApplyAlphaRuns(uint32_t* image, const uint8_t* data, const uint8_t* end, uint8_t& allTransparent,
                    uint8_t& allOpaque)
{
    allTransparent = 1;
    allOpaque = 1;
    CAlphaBytes alphas;
    while (!alphas.Complete()) {
        if (end - data < 2) return false;
        const uint32_t v = static_cast<uint32_t>(data[0]) + 256u * static_cast<uint32_t>(data[1]);
        data += 2;
        const bool opaqueRun = v >= 0x8000u;
        uint32_t pixels = opaqueRun ? v - 0x8000u : v;
        if (opaqueRun && pixels == 0) pixels = 65536u;
        if (opaqueRun) allTransparent = 0;
        else allOpaque = 0;
        for (uint32_t i = 0; i < pixels; ++i)
            if (!alphas.Append(opaqueRun ? 255 : 0)) return false;
    }
    for (size_t pixel = 0; pixel < static_cast<size_t>(kMXJ2TilePixels); ++pixel) {
        const uint32_t colour = image[pixel] % 0x01000000u;          // bytes 0 to 2
        image[pixel] = colour + 0x01000000u * alphas[pixel];
    }
    return true;
}

// ---- One decode ----------------------------------------------------------------

} // namespace reference_tile_decoder

MXJ2TileDecodeResult ReferenceDecodeMXJ2Tile(uint32_t* pixels, int32_t width, int32_t height, const uint8_t* stored,
                                             uint32_t storedLength)
{
    using namespace reference_tile_decoder;
    MXJ2TileDecodeResult result;
    const uint8_t* bitCounts = BitCountTable();
    if (storedLength < 2 || storedLength > kMXJ2MaxStoredTileBytes) {
        result.error = ErrFileFormat;
        return result;
    }
    const uint8_t* end = stored + storedLength;
    const uint32_t paletteSize = static_cast<uint32_t>(stored[0] | stored[1] << 8);
    const uint8_t* palette = stored + 2;
    if (static_cast<uint64_t>(paletteSize) * 3u > storedLength - 2u) {
        result.error = ErrFileFormat;
        return result;
    }
    std::vector<uint32_t> image(kMXJ2TilePixels);
    const uint8_t* alpha = nullptr;
    if (paletteSize > 0) {
        std::vector<uint32_t> words(paletteSize);
        for (uint32_t i = 0; i < paletteSize; ++i) words[i] = ColourFromBytes(palette + 3 * i);
        alpha = DecodePaletteImage(image.data(), palette + 3 * paletteSize, end, words.data(), paletteSize, bitCounts);
    } else {
        alpha = DecodeDirectImage(image.data(), palette, end, bitCounts);
    }
    uint8_t transparent = 0;
    uint8_t opaque = 0;
    if (alpha == nullptr || !ApplyAlphaRuns(image.data(), alpha, end, transparent, opaque)) {
        result.error = ErrFileFormat;
        return result;
    }
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(pixels + row * width, image.data() + row * kRowWords, static_cast<size_t>(width) * 4);
    result.allTransparent = transparent;
    result.allOpaque = opaque;
    result.colourDataLength = static_cast<int32_t>(alpha - stored);
    return result;
}
