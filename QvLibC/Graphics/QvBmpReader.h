// QvBmpReader.h: the BMP file reader behind CBmp::LoadBmp.
//
// A BMP file is outside input: any bytes give an error code through the last
// argument (set on every path, 0 on success), never a crash, a hang or a
// huge allocation. Layout (little-endian, assembled byte by byte):
//
//   offset size  field
//    0      2    "BM"
//    2      4    file size (not used)
//    6      4    reserved (not used)
//   10      4    offset of the pixel data from the start of the file header
//   14      4    information header size: 40, or 12 (core) or 240, whose
//                first fields are 16-bit width, height, planes, bit count
//   18      4    width, pixels (signed)
//   22      4    height, rows (signed; negative: rows stored top-down)
//   26      2    planes, must be 1
//   28      2    bits per pixel: 1, 2, 4, 8, 16 (read as 1-5-5-5), 24, 32
//                (the fourth byte is alpha)
//   30      4    compression: 0 none, 1 RLE8 (8 bits only), 2 RLE4 (4 bits
//                only); bit fields (3) and everything else are refused
//   34..45       image size, resolutions (not used)
//   46      4    colours used (0: 1 << bits per pixel)
//   50      4    colours important
// then the colour table ({blue, green, red, reserved} with the 40-byte
// header, {blue, green, red} with the others) and, at the offset, the rows,
// each padded to 4 bytes, bottom-up unless the height is negative.
//
// Errors: ErrFileHeader (no "BM", width <= 0, height 0),
// ErrFileVersionUnknown (another header size, so also the 108- and 124-byte
// v4/v5 headers), ErrPlaneCountUnsupported, ErrImageTooLarge (beyond
// kMaxBmpSide or kMaxBmpPixels), ErrBitCountUnsupported,
// ErrCompressionUnsupported (also RLE with a mismatched bit count or
// top-down rows), ErrImageSizeMismatch (a target layout that does not fit the
// file), and the stream's (ErrReadShort for a truncated file).
#pragma once

#include "QvLibC/Base/QvStream.h"
#include "QvLibC/Graphics/QvPixelConversion.h"
#include "QvLibC/Graphics/QvScanlineCodecs.h"

#include <cstdint>

// The file header and the information header as stored (54 bytes).
struct CBmpHeader {
    uint8_t signature[2] = {0, 0};
    uint32_t fileSize = 0;
    uint32_t reserved = 0;
    uint32_t pixelDataOffset = 0;
    uint32_t infoHeaderSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPixelsPerMetre = 0;
    int32_t yPixelsPerMetre = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
};

// Rows of an image, in a file or in a bitmap.
struct ImageRowLayout {
    int32_t pixelFormat = 0;    // TPixelFormat
    int32_t rowBytes = 0;       // from one row to the next
    int32_t width = 0;          // pixels
    int32_t height = 0;         // rows to transfer
    int32_t direction = 1;      // -1 rows stored bottom-up, +1 top-down
};

constexpr uint32_t kBmpCompressionNone = 0;
constexpr uint32_t kBmpCompressionRLE8 = 1;
constexpr uint32_t kBmpCompressionRLE4 = 2;

// Pictures the program reads are screen-sized at most; these limits keep a
// header from asking for memory no picture needs (2^24 pixels are 64 MiB of
// 32-bit pixels).
constexpr int32_t kMaxBmpSide = 16384;
constexpr int64_t kMaxBmpPixels = int64_t{1} << 24;

// Reads the headers and the colour table at the stream's position and leaves
// the stream at the pixel data. For up to 8 bits per pixel the colour table
// is cleared and min(colours used, 1 << bits) entries are read (colours used
// in the header becomes that count); above 8 bits colours used becomes 0
// and the table is left alone. Width and height are checked here, before
// anything is sized from them.
void ReadBmpHeader(CStream& stream, CBmpHeader& header, CColourTable& colours, int32_t& error);

// The file's row layout: row bytes (width x bits + 31) / 8 with the two low
// bits cleared, width, the number of rows, direction -1 (bottom-up), or +1
// for a negative height; the pixel format by bits per pixel.
void GetBmpScanlineInfo(const CBmpHeader& header, ImageRowLayout& layout, int32_t& error);

// The scanline reader of the header's compression, after checking it
// against the bit count and the row order.
void SelectBmpScanlineReader(const CBmpHeader& header, TScanlineReader& reader, int32_t& error);

// GetBmpScanlineInfo, then SelectBmpScanlineReader: everything about the
// rows a file can be refused for, checked before anything is sized.
void PrepareBmpRows(const CBmpHeader& header, ImageRowLayout& layout, TScanlineReader& reader, int32_t& error);

// Reads target.height rows into `targetBits` (target.height rows of
// target.rowBytes, in target.direction order), converting them from the
// file's pixel format with the colour table. The target must be as wide as
// the file and at most as high. The first error ends the transfer; rows
// already stored stay. An unsupported conversion (into a palette format)
// throws CException "Conversion not supported"; a 32-bit target with alpha
// accepts every file.
void ReadBmpPixels(CStream& stream, const CBmpHeader& header, const CColourTable& colours, uint8_t* targetBits,
                   const ImageRowLayout& target, int32_t& error);
