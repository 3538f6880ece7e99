// QvBmpReader.cpp: BMP headers, colour table and rows.
//
// Sections: byte fields; header; row layout and reader; rows.
#include "QvLibC/Graphics/QvBmpReader.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvHeap.h"
#include "QvLibC/Base/QvPtrList.h"
#include "QvLibC/Base/QvStreamFunctions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// ---- byte fields ------------------------------------------------------------

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int32_t I32(const uint8_t* p)
{
    return static_cast<int32_t>(U32(p));
}

// ---- header -----------------------------------------------------------------

constexpr int32_t kFileHeaderBytes = 14;
constexpr int32_t kFirstReadBytes = 18;            // file header and the information header's size
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kLongCoreHeaderBytes = 240;     // core fields, then compression and colours used
constexpr int32_t kMaxHeaderRest = 36;             // the bytes of a 40-byte header after its size
constexpr int32_t kMaxPaletteBits = 8;

// The 40-byte header after its size field (offsets from byte 18 of the file).
void ParseInfoHeader(const uint8_t* b, CBmpHeader& header)
{
    header.width = I32(b + 0);
    header.height = I32(b + 4);
    header.planes = U16(b + 8);
    header.bitsPerPixel = U16(b + 10);
    header.compression = U32(b + 12);
    header.imageSize = U32(b + 16);
    header.xPixelsPerMetre = I32(b + 20);
    header.yPixelsPerMetre = I32(b + 24);
    header.coloursUsed = U32(b + 28);
    header.coloursImportant = U32(b + 32);
}

// The 12-byte core header (16-bit width, height, planes, bit count) and the
// 240-byte one, which adds compression and colours used. Width and height
// are unsigned 16-bit here, so never negative. Other fields stay as they are.
void ParseCoreHeader(const uint8_t* b, CBmpHeader& header)
{
    header.width = U16(b + 0);
    header.height = U16(b + 2);
    header.planes = U16(b + 4);
    header.bitsPerPixel = U16(b + 6);
    if (header.infoHeaderSize == kLongCoreHeaderBytes) {
        header.compression = U32(b + 8);
        header.coloursUsed = U32(b + 12);
        header.coloursImportant = header.coloursUsed;
    } else {
        header.compression = 0;
        header.coloursUsed = 0;
        header.coloursImportant = 0;
    }
}

// Width above 0, height not 0 (negative: top-down rows), and a size that a
// picture of this program can have. Checked before anything is sized.
void CheckBmpDimensions(const CBmpHeader& header, int32_t& error)
{
    error = ErrNone;
    if (header.width <= 0 || header.height == 0) {
        error = ErrFileHeader;
        return;
    }
    const int64_t rows = header.height < 0 ? -int64_t{header.height} : int64_t{header.height};
    if (header.width > kMaxBmpSide || rows > kMaxBmpSide || int64_t{header.width} * rows > kMaxBmpPixels)
        error = ErrImageTooLarge;
}

void SeekFromStart(CStream& stream, int64_t position, int32_t& error)
{
    stream.Seek(position, kSeekFromStart, error);
}

// `count` entries (at most 256): {blue, green, red, reserved} as stored after
// a 40-byte header, {blue, green, red} after the others.
void ReadColourTable(CStream& stream, uint32_t infoHeaderSize, int32_t count, CColourTable& colours,
                     int32_t& error)
{
    colours.fill(CColourTableEntry{});
    if (infoHeaderSize == kInfoHeaderBytes) {
        StreamReadBuffer(stream, colours.data(), count * static_cast<int32_t>(sizeof(CColourTableEntry)), error);
        return;
    }
    constexpr int32_t kTripleBytes = 3;
    uint8_t triples[kColourTableEntries * kTripleBytes];
    if (!StreamReadBuffer(stream, triples, count * kTripleBytes, error)) return;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* t = triples + i * kTripleBytes;
        colours[i] = CColourTableEntry{t[0], t[1], t[2], 0};
    }
}

// ---- row layout and reader --------------------------------------------------

struct BitCountRow {
    uint16_t bitsPerPixel;
    int32_t pixelFormat;
};
// 16-bit files are read as 1-5-5-5 (bit 15 the alpha) and 32-bit files keep
// their fourth byte as alpha: the program's own pictures carry it there.
constexpr BitCountRow kBitCounts[] = {
    {1, pfIndexed1}, {2, pfIndexed2}, {4, pfIndexed4}, {8, pfIndexed8},
    {16, pfARGB1555}, {24, pfRGB888}, {32, pfARGB8888},
};

struct CompressionRow {
    uint32_t compression;
    uint16_t requiredBits;       // 0: any bit count
    TScanlineCode code;
};
// Run-length rows write one or one half byte a pixel: with another bit
// count they would not fit the file's row.
constexpr CompressionRow kCompressions[] = {
    {kBmpCompressionNone, 0, scBmp},
    {kBmpCompressionRLE8, 8, scBmpRLE8},
    {kBmpCompressionRLE4, 4, scBmpRLE4},
};

// ---- rows -------------------------------------------------------------------

// A target as wide as the file, at most as high, with rows long enough for
// that width in its format.
bool TargetFits(const ImageRowLayout& file, const ImageRowLayout& target, const uint8_t* bits)
{
    if (!IsValidPixelFormat(target.pixelFormat) || target.width != file.width) return false;
    if (target.height < 0 || target.height > file.height) return false;
    if (target.direction != 1 && target.direction != -1) return false;
    if (target.height == 0) return true;
    return bits != nullptr && target.rowBytes >= PixelRowBytes(target.pixelFormat, target.width);
}

using CRowBuffer = std::unique_ptr<uint8_t, CMemFreeDeleter>;

// A zeroed row of `bytes`, or ErrOutOfMemory (also when the heap's
// out-of-memory handler throws).
CRowBuffer AllocateRow(int32_t bytes, int32_t& error)
{
    error = ErrNone;
    CRowBuffer row;
    try {
        row.reset(static_cast<uint8_t*>(CHeap::Alloc(GlobalHeap, bytes)));
    } catch (const CException&) {
        row.reset();
    } catch (const std::bad_alloc&) {
        row.reset();
    }
    if (row == nullptr) {
        error = ErrOutOfMemory;
        return row;
    }
    std::memset(row.get(), 0, static_cast<std::size_t>(bytes));
    return row;
}

} // namespace

void ReadBmpHeader(CStream& stream, CBmpHeader& header, CColourTable& colours, int32_t& error)
{
    error = ErrNone;
    const int64_t start = stream.GetPosition();
    uint8_t first[kFirstReadBytes];
    if (!StreamReadBuffer(stream, first, kFirstReadBytes, error)) return;
    header.signature[0] = first[0];
    header.signature[1] = first[1];
    header.fileSize = U32(first + 2);
    header.reserved = U32(first + 6);
    header.pixelDataOffset = U32(first + 10);
    header.infoHeaderSize = U32(first + 14);
    if (first[0] != 'B' || first[1] != 'M') {
        error = ErrFileHeader;
        return;
    }

    uint8_t rest[kMaxHeaderRest];
    if (header.infoHeaderSize == kInfoHeaderBytes) {
        if (!StreamReadBuffer(stream, rest, kMaxHeaderRest, error)) return;
        ParseInfoHeader(rest, header);
    } else if (header.infoHeaderSize == kCoreHeaderBytes || header.infoHeaderSize == kLongCoreHeaderBytes) {
        // Only the header's own bytes: a core header is 8 bytes after its
        // size, and a small file may end soon after it.
        const int32_t count =
            std::min(static_cast<int32_t>(header.infoHeaderSize) - 4, kMaxHeaderRest);
        if (!StreamReadBuffer(stream, rest, count, error)) return;
        ParseCoreHeader(rest, header);
    } else {
        error = ErrFileVersionUnknown;
        return;
    }
    if (header.planes != 1) {
        error = ErrPlaneCountUnsupported;
        return;
    }
    CheckBmpDimensions(header, error);
    if (error != ErrNone) return;

    if (header.bitsPerPixel > kMaxPaletteBits) {
        header.coloursUsed = 0;
    } else {
        SeekFromStart(stream, start + kFileHeaderBytes + header.infoHeaderSize, error);
        if (error != ErrNone) return;
        // More entries than the bit count can address, or than the table
        // holds, are never used: read only those that can be.
        const uint32_t addressable = 1u << header.bitsPerPixel;
        if (header.coloursUsed == 0 || header.coloursUsed > addressable) header.coloursUsed = addressable;
        ReadColourTable(stream, header.infoHeaderSize, static_cast<int32_t>(header.coloursUsed), colours, error);
        if (error != ErrNone) return;
    }
    SeekFromStart(stream, start + header.pixelDataOffset, error);
}

void GetBmpScanlineInfo(const CBmpHeader& header, ImageRowLayout& layout, int32_t& error)
{
    CheckBmpDimensions(header, error);
    if (error != ErrNone) return;
    const BitCountRow* row = nullptr;
    for (const BitCountRow& candidate : kBitCounts)
        if (candidate.bitsPerPixel == header.bitsPerPixel) row = &candidate;
    if (row == nullptr) {
        error = ErrBitCountUnsupported;
        return;
    }
    const bool topDown = header.height < 0;
    layout.pixelFormat = row->pixelFormat;
    // Within the size limits: at most 16384 x 32 bits.
    layout.rowBytes = static_cast<int32_t>(RowStrideBytes(header.width, header.bitsPerPixel));
    layout.width = header.width;
    layout.height = topDown ? -header.height : header.height;
    layout.direction = topDown ? 1 : -1;
}

void SelectBmpScanlineReader(const CBmpHeader& header, TScanlineReader& reader, int32_t& error)
{
    error = ErrNone;
    reader = nullptr;
    for (const CompressionRow& row : kCompressions) {
        if (row.compression != header.compression) continue;
        const bool compressed = row.requiredBits != 0;
        // A run-length file must be stored bottom-up.
        if ((compressed && header.bitsPerPixel != row.requiredBits) || (compressed && header.height < 0))
            break;
        reader = ScanlineReaders[row.code];
        return;
    }
    error = ErrCompressionUnsupported;
}

void PrepareBmpRows(const CBmpHeader& header, ImageRowLayout& layout, TScanlineReader& reader, int32_t& error)
{
    reader = nullptr;
    GetBmpScanlineInfo(header, layout, error);
    if (error == ErrNone) SelectBmpScanlineReader(header, reader, error);
}

void ReadBmpPixels(CStream& stream, const CBmpHeader& header, const CColourTable& colours, uint8_t* targetBits,
                   const ImageRowLayout& target, int32_t& error)
{
    ImageRowLayout file;
    TScanlineReader reader = nullptr;
    PrepareBmpRows(header, file, reader, error);
    if (error != ErrNone) return;
    if (!TargetFits(file, target, targetBits)) {
        error = ErrImageSizeMismatch;
        return;
    }
    const int32_t rows = target.height;
    if (rows == 0) return;

    // The file's first row goes to the target's first row when both run the
    // same way, else to its last row and upwards from there.
    const bool reversed = file.direction != target.direction;
    auto targetRow = [&](int32_t r) {
        const int32_t index = reversed ? rows - 1 - r : r;
        return targetBits + static_cast<std::ptrdiff_t>(index) * target.rowBytes;
    };
    int32_t skip = 0;
    if (file.pixelFormat == target.pixelFormat) {
        for (int32_t r = 0; r < rows; ++r) {
            reader(stream, targetRow(r), file.rowBytes, target.rowBytes, file.width, skip, error);
            if (error != ErrNone) return;
        }
        return;
    }
    const TRowConverter convert = RowConverters[file.pixelFormat][target.pixelFormat];
    const CRowBuffer scratch = AllocateRow(file.rowBytes, error);
    if (error != ErrNone) return;
    for (int32_t r = 0; r < rows; ++r) {
        reader(stream, scratch.get(), file.rowBytes, file.rowBytes, file.width, skip, error);
        if (error != ErrNone) return;
        convert(targetRow(r), scratch.get(), colours, file.width);
    }
}
