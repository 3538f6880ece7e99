// QvScanlineCodecs.h: the row codecs of the image-file layer, reached
// through two tables indexed by a scanline code (file format and row coding).
//
// The BMP reader uses reader codes 0 to 2. The PCX and TGA readers and the
// writers are offered but no header reader or writer for PCX and TGA exists
// and the program writes no image files. Writers marked "not implemented"
// throw CException "<name>: not implemented" at once and write nothing.
//
// Readers: (stream, row out, file row bytes, wanted bytes, pixels in the
// row, skip counter, error out). `wanted bytes` is the room in `row`: no
// reader writes more than that many bytes, nor more than the row's pixels,
// whatever the file holds; a run, packet or delta that reaches past the row
// is cut at the row's end (the rest of a run is dropped, the rest of an
// absolute run or raw packet is read and dropped). Every reader consumes
// file bytes on every pass of its loop, so it ends at the latest at the end
// of the stream. The skip counter (pixels still to be skipped, shared by
// the rows of one picture) is used by the BMP RLE readers only. Errors are
// the stream's (ErrReadShort at its end).
//
// Writers: (stream, row, row bytes, file row bytes, error out).
#pragma once

#include "QvLibC/Base/QvStream.h"

#include <array>
#include <cstdint>

enum TScanlineCode : int32_t {
    scBmp = 0,                  // BMP, uncompressed
    scBmpRLE4 = 1,              // BMP, RLE4: 4-bit pixels, two a byte, first in the high half
    scBmpRLE8 = 2,              // BMP, RLE8: one byte a pixel
    scPcxRLE = 3,               // PCX, run-length, one plane
    scPcxRLE4 = 4,              // PCX, run-length, four bit planes
    scPcxRLEOnePlane = 5,       // PCX, run-length, one plane (same entries as 3)
    scPcxRLE24 = 6,             // PCX, run-length, three colour planes
    scTga = 7,                  // TGA, uncompressed
    scTgaRLE8 = 8,              // TGA, run-length, 1 byte a pixel
    scTgaRLE16 = 9,             // TGA, run-length, 2 bytes a pixel
    scTgaRLE24 = 10,            // TGA, run-length, 3 bytes a pixel
    scTgaRLE32 = 11,            // TGA, run-length, 4 bytes a pixel
};
constexpr int32_t kScanlineCodeCount = 12;

using TScanlineReader = void (*)(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                                 int32_t pixels, int32_t& skip, int32_t& error);
using TScanlineWriter = void (*)(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                                 int32_t& error);

// Indexed by TScanlineCode.
extern const std::array<TScanlineReader, kScanlineCodeCount> ScanlineReaders;
extern const std::array<TScanlineWriter, kScanlineCodeCount> ScanlineWriters;

// The skip counter after an end-of-bitmap code: every later pixel is index 0.
constexpr int32_t kSkipToEnd = 2147483647;

// ---- readers ----
// Reads the wanted bytes of the file row (all of it when there is room) and
// moves past the rest of the file row.
void BmpReadScanline(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes, int32_t pixels,
                     int32_t& skip, int32_t& error);
// RLE4 and RLE8 rows: runs, absolute runs, and the escapes end of line
// (the rest of the row is index 0), end of bitmap (skip counter
// kSkipToEnd) and delta dx, dy (skip counter dx + pixels x dy). Skipped
// pixels are index 0; a row also ends when a skip reaches its end.
void BmpReadScanlineRLE4(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                         int32_t pixels, int32_t& skip, int32_t& error);
void BmpReadScanlineRLE8(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                         int32_t pixels, int32_t& skip, int32_t& error);
// PCX rows decode `fileRowBytes` bytes: a byte below 0xC0 is itself, a byte
// b from 0xC0 on repeats the next byte (b & 0x3F) times, cut at the row's
// end. RLE4 then packs four bit planes of fileRowBytes / 4 bytes into 4-bit
// pixels (pixel bit k from plane k); RLE24 turns three planes of
// fileRowBytes / 3 bytes (red, green, blue) into blue, green, red pixels.
void PcxReadScanlineRLE(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                        int32_t pixels, int32_t& skip, int32_t& error);
void PcxReadScanlineRLE4(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                         int32_t pixels, int32_t& skip, int32_t& error);
void PcxReadScanlineRLE24(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                          int32_t pixels, int32_t& skip, int32_t& error);
// As BmpReadScanline.
void TgaReadScanlineRGB(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                        int32_t pixels, int32_t& skip, int32_t& error);
// Packets: header h, count (h & 0x7F) + 1; bit 7 set: one pixel repeated
// count times, else count pixels copied. Pixels of 1, 2, 3 or 4 bytes.
void TgaReadScanlineRLE8(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                         int32_t pixels, int32_t& skip, int32_t& error);
void TgaReadScanlineRLE16(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                          int32_t pixels, int32_t& skip, int32_t& error);
void TgaReadScanlineRLE24(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                          int32_t pixels, int32_t& skip, int32_t& error);
void TgaReadScanlineRLE32(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                          int32_t pixels, int32_t& skip, int32_t& error);

// ---- writers ----
// The row bytes, at most the file row bytes, then zeros up to the file row
// bytes.
void BmpWriteScanline(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                      int32_t& error);
// One row of `rowBytes` 8-bit pixels as RLE8 runs and absolute runs,
// closed by the end-of-line code 0, 0.
void BmpWriteScanlineRLE8(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                          int32_t& error);
void BmpWriteScanlineRLE4(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                          int32_t& error);
void PcxWriteScanlineRLE(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                         int32_t& error);
void PcxWriteScanlineRLE4(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                          int32_t& error);
void PcxWriteScanlineRLE24(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                           int32_t& error);
void TgaWriteScanlineRGB(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                         int32_t& error);
void TgaWriteScanlineRLE8(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                          int32_t& error);
void TgaWriteScanlineRLE16(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                           int32_t& error);
void TgaWriteScanlineRLE24(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                           int32_t& error);
void TgaWriteScanlineRLE32(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                           int32_t& error);
