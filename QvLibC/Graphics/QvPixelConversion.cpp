// QvPixelConversion.cpp: the 10 x 10 table of row converters.
//
// Every cell is one of five kinds, chosen by CellOf:
//   copy     the row's bytes unchanged (same layout; also 1-5-5-5 to 5-5-5
//            and 32-bit with alpha to 32-bit without, which keep bit 15 or
//            the alpha byte as they are)
//   expand   palette index into a wider index field
//   table    palette index to direct colour through the colour table
//   direct   direct colour to direct colour
//   refused  anything into a palette format that is not a widening
// Table and direct cells share one loop: the source pixel is decoded into
// 8-bit channels (5- and 6-bit fields shifted up, low bits zero), an alpha
// (255 unless the source has one) and the fourth byte of format 8 (the
// palette entry's reserved byte, else 0), and encoded into the target.
// Shifting down again gives back the source's fields exactly, so 5-6-5 to
// 5-5-5 drops green's lowest bit and 5-5-5 to 5-6-5 widens green by a zero
// bit.
#include "QvLibC/Graphics/QvPixelConversion.h"

#include "QvLibC/Base/QvException.h"

#include <cstring>
#include <utility>

namespace {

enum class Cell { Copy, Expand, Table, Direct, Refused };

constexpr bool IsPalette(int32_t format)
{
    return format <= pfIndexed8;
}

constexpr Cell CellOf(int32_t source, int32_t target)
{
    if (source == target) return Cell::Copy;
    if ((source == pfARGB1555 && target == pfRGB555) || (source == pfARGB8888 && target == pfXRGB8888))
        return Cell::Copy;
    if (IsPalette(target)) return IsPalette(source) && source < target ? Cell::Expand : Cell::Refused;
    return IsPalette(source) ? Cell::Table : Cell::Direct;
}

constexpr int32_t BitsOf(int32_t format)
{
    return PixelFormatTable[format].bitsPerPixel;
}

// 8-bit channels of one pixel on its way from source to target.
struct Channels {
    uint32_t blue;
    uint32_t green;
    uint32_t red;
    uint32_t alpha;        // 255 for sources without alpha
    uint32_t fourth;       // the fourth byte written to format 8
};

constexpr uint32_t kOpaque = 255;
constexpr uint32_t kBit15 = 0x8000;
constexpr uint32_t kHalfAlpha = 128;      // alpha from here on sets bit 15

// Pixel i of a palette row of `Bits` bits, the first pixel in the top bits.
template <int32_t Bits>
uint32_t ReadIndex(const uint8_t* row, int64_t i)
{
    if constexpr (Bits == 8) {
        return row[i];
    } else {
        const int64_t bit = i * Bits;
        const int32_t shift = 8 - Bits - static_cast<int32_t>(bit & 7);
        return (static_cast<uint32_t>(row[bit >> 3]) >> shift) & ((1u << Bits) - 1u);
    }
}

template <int32_t Bits>
void WriteIndex(uint8_t* row, int64_t i, uint32_t index)
{
    if constexpr (Bits == 8) {
        row[i] = static_cast<uint8_t>(index);
    } else {
        const int64_t bit = i * Bits;
        const int32_t shift = 8 - Bits - static_cast<int32_t>(bit & 7);
        const uint32_t mask = ((1u << Bits) - 1u) << shift;
        uint8_t& byte = row[bit >> 3];
        byte = static_cast<uint8_t>((byte & ~mask) | ((index << shift) & mask));
    }
}

uint32_t Read16(const uint8_t* row, int64_t i)
{
    return static_cast<uint32_t>(row[2 * i]) | static_cast<uint32_t>(row[2 * i + 1]) << 8;
}

void Write16(uint8_t* row, int64_t i, uint32_t value)
{
    row[2 * i] = static_cast<uint8_t>(value);
    row[2 * i + 1] = static_cast<uint8_t>(value >> 8);
}

constexpr uint32_t Field(uint32_t value, int32_t shift, int32_t bits)
{
    return (value >> shift) & ((1u << bits) - 1u);
}

template <int32_t Format>
Channels Decode(const uint8_t* row, int64_t i, const CColourTable& colours)
{
    if constexpr (IsPalette(Format)) {
        const CColourTableEntry& entry = colours[ReadIndex<BitsOf(Format)>(row, i)];
        return {entry.blue, entry.green, entry.red, kOpaque, entry.reserved};
    } else if constexpr (Format == pfRGB555 || Format == pfARGB1555) {
        const uint32_t v = Read16(row, i);
        const uint32_t alpha = Format == pfRGB555 || (v & kBit15) != 0 ? kOpaque : 0;
        return {Field(v, 0, 5) << 3, Field(v, 5, 5) << 3, Field(v, 10, 5) << 3, alpha, 0};
    } else if constexpr (Format == pfRGB565) {
        const uint32_t v = Read16(row, i);
        return {Field(v, 0, 5) << 3, Field(v, 5, 6) << 2, Field(v, 11, 5) << 3, kOpaque, 0};
    } else if constexpr (Format == pfRGB888) {
        const uint8_t* p = row + 3 * i;
        return {p[0], p[1], p[2], kOpaque, 0};
    } else {
        // 8: the fourth byte means nothing (8 to 9 makes the pixel opaque);
        // 9: it is the alpha.
        const uint8_t* p = row + 4 * i;
        return {p[0], p[1], p[2], Format == pfARGB8888 ? p[3] : kOpaque, 0};
    }
}

template <int32_t Format>
void Encode(uint8_t* row, int64_t i, const Channels& c)
{
    if constexpr (Format == pfRGB555 || Format == pfARGB1555) {
        uint32_t v = (c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3;
        if (Format == pfARGB1555 && c.alpha >= kHalfAlpha) v |= kBit15;
        Write16(row, i, v);
    } else if constexpr (Format == pfRGB565) {
        Write16(row, i, (c.red >> 3) << 11 | (c.green >> 2) << 5 | c.blue >> 3);
    } else if constexpr (Format == pfRGB888) {
        uint8_t* p = row + 3 * i;
        p[0] = static_cast<uint8_t>(c.blue);
        p[1] = static_cast<uint8_t>(c.green);
        p[2] = static_cast<uint8_t>(c.red);
    } else {
        uint8_t* p = row + 4 * i;
        p[0] = static_cast<uint8_t>(c.blue);
        p[1] = static_cast<uint8_t>(c.green);
        p[2] = static_cast<uint8_t>(c.red);
        p[3] = static_cast<uint8_t>(Format == pfARGB8888 ? c.alpha : c.fourth);
    }
}

template <int32_t Source, int32_t Target>
void ConvertRow(uint8_t* target, const uint8_t* source, const CColourTable& colours, int32_t count)
{
    if (count <= 0) return;
    constexpr Cell kCell = CellOf(Source, Target);
    if constexpr (kCell == Cell::Copy) {
        std::memcpy(target, source, static_cast<std::size_t>(PixelRowBytes(Source, count)));
    } else if constexpr (kCell == Cell::Expand) {
        for (int64_t i = 0; i < count; ++i)
            WriteIndex<BitsOf(Target)>(target, i, ReadIndex<BitsOf(Source)>(source, i));
    } else {
        for (int64_t i = 0; i < count; ++i) Encode<Target>(target, i, Decode<Source>(source, i, colours));
    }
}

// The one function of every refused cell.
void RefuseConversion(uint8_t*, const uint8_t*, const CColourTable&, int32_t)
{
    throw CException("Conversion not supported");
}

template <int32_t Source, int32_t Target>
constexpr TRowConverter CellFunction()
{
    if constexpr (CellOf(Source, Target) == Cell::Refused)
        return &RefuseConversion;
    else
        return &ConvertRow<Source, Target>;
}

using TableRow = std::array<TRowConverter, kPixelFormatCount>;

template <int32_t Source, std::size_t... Target>
constexpr TableRow MakeRow(std::index_sequence<Target...>)
{
    return {CellFunction<Source, static_cast<int32_t>(Target)>()...};
}

template <std::size_t... Source>
constexpr std::array<TableRow, kPixelFormatCount> MakeTable(std::index_sequence<Source...>)
{
    return {MakeRow<static_cast<int32_t>(Source)>(std::make_index_sequence<kPixelFormatCount>{})...};
}

} // namespace

const std::array<std::array<TRowConverter, kPixelFormatCount>, kPixelFormatCount> RowConverters =
    MakeTable(std::make_index_sequence<kPixelFormatCount>{});

int64_t PixelRowBytes(int32_t format, int32_t count)
{
    if (!IsValidPixelFormat(format) || count <= 0) return 0;
    return (static_cast<int64_t>(count) * BitsOf(format) + 7) / 8;
}
