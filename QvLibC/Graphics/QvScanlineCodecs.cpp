// QvScanlineCodecs.cpp: row readers and writers of BMP, PCX and TGA files.
//
// Sections: helpers; BMP readers; PCX readers; TGA readers; writers; tables.
//
// Every reader bounds its writes by the row's room (wanted bytes) and its
// pixel count, and reads at least one byte on each pass of its loop; a file
// that lies about its runs can therefore neither write past the row nor keep
// a reader going after the stream's end.
#include "QvLibC/Graphics/QvScanlineCodecs.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvException.h"
#include "QvLibC/Base/QvStreamFunctions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// ---- helpers ----------------------------------------------------------------

int32_t NonNegative(int32_t value)
{
    return std::max(value, 0);
}

int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// Skips `count` bytes of the stream.
void SkipBytes(CStream& stream, int32_t count, int32_t& error)
{
    error = ErrNone;
    if (count > 0) stream.Seek(count, kSeekFromCurrent, error);
}

// `count` bytes or an error: a short write is ErrWriteShort.
bool WriteBytes(CStream& stream, const void* data, int32_t count, int32_t& error)
{
    error = ErrNone;
    if (count <= 0) return true;
    const int32_t written = stream.Write(data, count, error);
    if (error == ErrNone && written != count) error = ErrWriteShort;
    return error == ErrNone;
}

// Reads the wanted bytes and skips the rest of the file row (BMP and TGA
// rows without compression).
void ReadPlainRow(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes, int32_t& error)
{
    const int32_t fileBytes = NonNegative(fileRowBytes);
    const int32_t wanted = NonNegative(wantedBytes);
    if (wanted >= fileBytes) {
        StreamReadBuffer(stream, row, fileBytes, error);
        return;
    }
    if (!StreamReadBuffer(stream, row, wanted, error)) return;
    SkipBytes(stream, fileBytes - wanted, error);
}

// ---- BMP readers ------------------------------------------------------------

constexpr uint8_t kEscape = 0;          // a count of 0 starts an escape
constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;           // dx, dy follow
constexpr int32_t kMaxAbsoluteBytes = 256;   // 255 pixels of RLE8 and a pad byte

// Sequential writer of palette indexes of `Bits` (4 or 8) bits into a row of
// `pixels` pixels whose buffer has room for `wantedBytes`. Pixels past the
// room are counted but not stored.
template <int32_t Bits>
class CRleRow {
public:
    CRleRow(uint8_t* row, int32_t wantedBytes, int32_t pixels)
        : m_row(row),
          m_pixels(NonNegative(pixels)),
          m_room(static_cast<int32_t>(
              std::min<int64_t>(m_pixels, int64_t{NonNegative(wantedBytes)} * (8 / Bits))))
    {
    }

    int32_t Left() const { return m_pixels - m_x; }

    // Up to `count` pixels, value(k) for the k-th; the rest is dropped.
    template <typename Value>
    void Put(int32_t count, Value value)
    {
        const int32_t n = std::min(count, Left());
        for (int32_t k = 0; k < n; ++k, ++m_x)
            if (m_x < m_room) Store(m_x, value(k));
    }

    void PutZeros(int32_t count)
    {
        Put(count, [](int32_t) { return uint32_t{0}; });
    }

private:
    void Store(int32_t x, uint32_t index)
    {
        if constexpr (Bits == 8) {
            m_row[x] = static_cast<uint8_t>(index);
        } else {
            uint8_t& byte = m_row[x >> 1];
            byte = (x & 1) == 0 ? static_cast<uint8_t>((byte & 0x0F) | (index << 4))
                                : static_cast<uint8_t>((byte & 0xF0) | (index & 0x0F));
        }
    }

    uint8_t* m_row;
    int32_t m_pixels;
    int32_t m_room;
    int32_t m_x = 0;
};

// Pixel k of a run byte: RLE8 the byte itself, RLE4 its high and low halves
// in turn, starting with the high half.
template <int32_t Bits>
uint32_t RunPixel(uint8_t value, int32_t k)
{
    if constexpr (Bits == 8) return value;
    return (k & 1) == 0 ? uint32_t{value} >> 4 : value & 0x0Fu;
}

// An absolute run of `count` pixels: RLE8 count bytes, RLE4 (count + 1) / 2
// bytes; either padded to an even number of bytes.
template <int32_t Bits>
void ReadAbsoluteRun(CStream& stream, CRleRow<Bits>& out, int32_t count, int32_t& error)
{
    const int32_t dataBytes = Bits == 8 ? count : (count + 1) / 2;
    const int32_t fileBytes = dataBytes + (dataBytes & 1);
    uint8_t data[kMaxAbsoluteBytes];
    if (!StreamReadBuffer(stream, data, fileBytes, error)) return;
    out.Put(count, [&data](int32_t k) { return Bits == 8 ? uint32_t{data[k]} : RunPixel<4>(data[k >> 1], k); });
}

template <int32_t Bits>
void ReadRleRow(CStream& stream, uint8_t* row, int32_t wantedBytes, int32_t pixels, int32_t& skip,
                int32_t& error)
{
    error = ErrNone;
    CRleRow<Bits> out(row, wantedBytes, pixels);
    for (;;) {
        if (skip > 0) {
            const int32_t n = std::min(skip, out.Left());
            out.PutZeros(n);
            skip -= n;
            if (out.Left() == 0) return;            // the skip filled the row
        }
        uint8_t code[2];
        if (!StreamReadBuffer(stream, code, 2, error)) return;
        if (code[0] != kEscape) {
            out.Put(code[0], [value = code[1]](int32_t k) { return RunPixel<Bits>(value, k); });
            continue;
        }
        switch (code[1]) {
        case kEndOfLine:
            // RLE4 as RLE8: the rest of the row is index 0 (not whatever an
            // earlier row left in a reused buffer).
            out.PutZeros(out.Left());
            return;
        case kEndOfBitmap:
            skip = kSkipToEnd;
            break;
        case kDelta: {
            uint8_t delta[2];
            if (!StreamReadBuffer(stream, delta, 2, error)) return;
            skip = ClampToInt32(int64_t{delta[0]} + int64_t{NonNegative(pixels)} * delta[1]);
            break;
        }
        default:
            ReadAbsoluteRun(stream, out, code[1], error);
            if (error != ErrNone) return;
            break;
        }
    }
}

// ---- PCX readers ------------------------------------------------------------

constexpr uint8_t kPcxRunFlag = 0xC0;
constexpr uint8_t kPcxCountMask = 0x3F;

// Decodes `count` bytes, handing each to sink(position, byte). False on a
// stream error.
template <typename Sink>
bool DecodePcxBytes(CStream& stream, int32_t count, int32_t& error, Sink sink)
{
    error = ErrNone;
    int32_t produced = 0;
    while (produced < count) {
        uint8_t b = 0;
        if (!StreamRead8(stream, b, error)) return false;
        if (b < kPcxRunFlag) {
            sink(produced++, b);
            continue;
        }
        uint8_t value = 0;
        if (!StreamRead8(stream, value, error)) return false;
        const int32_t n = std::min<int32_t>(b & kPcxCountMask, count - produced);
        for (int32_t k = 0; k < n; ++k) sink(produced++, value);
    }
    return true;
}

// Nibble bits of a pair of plane bits, per plane, indexed by (bit of the
// first pixel) x 2 + (bit of the second pixel).
constexpr uint8_t kPlaneNibbles[4][4] = {
    {0, 1, 16, 17},
    {0, 2, 32, 34},
    {0, 4, 64, 68},
    {0, 8, 128, 136},
};
constexpr int32_t kPcxBitPlanes = 4;
constexpr int32_t kPcxColourPlanes = 3;

// ---- TGA readers ------------------------------------------------------------

constexpr uint8_t kTgaRunFlag = 0x80;
constexpr uint8_t kTgaCountMask = 0x7F;

template <int32_t PixelBytes>
void ReadTgaRleRow(CStream& stream, uint8_t* row, int32_t wantedBytes, int32_t pixels, int32_t& error)
{
    error = ErrNone;
    const int32_t total = NonNegative(pixels);
    const int32_t room = NonNegative(wantedBytes) / PixelBytes;
    int32_t x = 0;
    uint8_t pixel[PixelBytes];
    auto store = [&](int32_t at) {
        if (at < room) std::memcpy(row + static_cast<std::ptrdiff_t>(at) * PixelBytes, pixel, PixelBytes);
    };
    while (x < total) {
        uint8_t header = 0;
        if (!StreamRead8(stream, header, error)) return;
        const int32_t count = (header & kTgaCountMask) + 1;
        if ((header & kTgaRunFlag) != 0) {
            if (!StreamReadBuffer(stream, pixel, PixelBytes, error)) return;
            for (int32_t k = 0; k < count && x < total; ++k) store(x++);
            continue;
        }
        // A raw packet is read whole; pixels past the row are dropped.
        for (int32_t k = 0; k < count; ++k) {
            if (!StreamReadBuffer(stream, pixel, PixelBytes, error)) return;
            if (x < total) store(x++);
        }
    }
}

// ---- writers ----------------------------------------------------------------

// Collects RLE8 codes and writes them in blocks.
class CCodeWriter {
public:
    CCodeWriter(CStream& stream, int32_t& error) : m_stream(stream), m_error(error) { m_error = ErrNone; }

    bool Put(const uint8_t* bytes, int32_t count)
    {
        if (m_used + count > kCapacity && !Flush()) return false;
        std::memcpy(m_buffer + m_used, bytes, static_cast<std::size_t>(count));
        m_used += count;
        return true;
    }
    bool PutPair(uint8_t a, uint8_t b)
    {
        const uint8_t pair[2] = {a, b};
        return Put(pair, 2);
    }
    bool Flush()
    {
        const bool written = WriteBytes(m_stream, m_buffer, m_used, m_error);
        m_used = 0;
        return written;
    }

private:
    static constexpr int32_t kCapacity = 1024;       // above the longest code, 259 bytes
    CStream& m_stream;
    int32_t& m_error;
    uint8_t m_buffer[kCapacity];
    int32_t m_used = 0;
};

constexpr int32_t kMaxRunLength = 255;
constexpr int32_t kMinAbsoluteRun = 3;      // shorter stretches are written as runs of 1

// True when the bytes at i, i + 1 and i + 2 exist and are equal.
bool ThreeEqualAt(const uint8_t* row, int32_t n, int32_t i)
{
    return i + 2 < n && row[i] == row[i + 1] && row[i + 1] == row[i + 2];
}

[[noreturn]] void ThrowNotImplemented(const char* name)
{
    throw CException(CStr(name).ConcatText(": not implemented"));
}

} // namespace

// ---- BMP readers ------------------------------------------------------------

void BmpReadScanline(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes, int32_t,
                     int32_t&, int32_t& error)
{
    ReadPlainRow(stream, row, fileRowBytes, wantedBytes, error);
}

void BmpReadScanlineRLE4(CStream& stream, uint8_t* row, int32_t, int32_t wantedBytes, int32_t pixels,
                         int32_t& skip, int32_t& error)
{
    ReadRleRow<4>(stream, row, wantedBytes, pixels, skip, error);
}

void BmpReadScanlineRLE8(CStream& stream, uint8_t* row, int32_t, int32_t wantedBytes, int32_t pixels,
                         int32_t& skip, int32_t& error)
{
    ReadRleRow<8>(stream, row, wantedBytes, pixels, skip, error);
}

// ---- PCX readers ------------------------------------------------------------

void PcxReadScanlineRLE(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes, int32_t,
                        int32_t&, int32_t& error)
{
    const int32_t room = NonNegative(wantedBytes);
    DecodePcxBytes(stream, NonNegative(fileRowBytes), error, [row, room](int32_t at, uint8_t b) {
        if (at < room) row[at] = b;
    });
}

void PcxReadScanlineRLE4(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes, int32_t,
                         int32_t&, int32_t& error)
{
    // Plane byte p of plane k holds bit k of pixels 8p..8p+7, which form the
    // output bytes 4p..4p+3; the output is built by OR-ing plane by plane.
    const int32_t fileBytes = NonNegative(fileRowBytes);
    const int32_t planeBytes = fileBytes / kPcxBitPlanes;
    const int64_t room = std::min<int64_t>(NonNegative(wantedBytes), int64_t{planeBytes} * kPcxBitPlanes);
    std::memset(row, 0, static_cast<std::size_t>(room));
    DecodePcxBytes(stream, fileBytes, error, [row, room, planeBytes](int32_t at, uint8_t b) {
        if (at >= planeBytes * kPcxBitPlanes) return;          // bytes beyond four whole planes
        const int32_t plane = at / planeBytes;
        const int64_t first = int64_t{at % planeBytes} * 4;
        for (int32_t q = 0; q < 4 && first + q < room; ++q)
            row[first + q] |= kPlaneNibbles[plane][(b >> (6 - 2 * q)) & 3];
    });
}

void PcxReadScanlineRLE24(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes,
                          int32_t pixels, int32_t&, int32_t& error)
{
    // Planes red, green, blue; pixel i is written as blue, green, red.
    const int32_t fileBytes = NonNegative(fileRowBytes);
    const int32_t planeBytes = fileBytes / kPcxColourPlanes;
    const int32_t count = std::min(NonNegative(pixels), planeBytes);
    const int64_t room = std::min<int64_t>(NonNegative(wantedBytes), int64_t{count} * kPcxColourPlanes);
    std::memset(row, 0, static_cast<std::size_t>(room));
    DecodePcxBytes(stream, fileBytes, error, [row, room, planeBytes, count](int32_t at, uint8_t b) {
        if (at >= planeBytes * kPcxColourPlanes) return;
        const int32_t plane = at / planeBytes;
        const int32_t i = at % planeBytes;
        const int64_t to = int64_t{i} * kPcxColourPlanes + (kPcxColourPlanes - 1 - plane);
        if (i < count && to < room) row[to] = b;
    });
}

// ---- TGA readers ------------------------------------------------------------

void TgaReadScanlineRGB(CStream& stream, uint8_t* row, int32_t fileRowBytes, int32_t wantedBytes, int32_t,
                        int32_t&, int32_t& error)
{
    ReadPlainRow(stream, row, fileRowBytes, wantedBytes, error);
}

void TgaReadScanlineRLE8(CStream& stream, uint8_t* row, int32_t, int32_t wantedBytes, int32_t pixels, int32_t&,
                         int32_t& error)
{
    ReadTgaRleRow<1>(stream, row, wantedBytes, pixels, error);
}

void TgaReadScanlineRLE16(CStream& stream, uint8_t* row, int32_t, int32_t wantedBytes, int32_t pixels,
                          int32_t&, int32_t& error)
{
    ReadTgaRleRow<2>(stream, row, wantedBytes, pixels, error);
}

void TgaReadScanlineRLE24(CStream& stream, uint8_t* row, int32_t, int32_t wantedBytes, int32_t pixels,
                          int32_t&, int32_t& error)
{
    ReadTgaRleRow<3>(stream, row, wantedBytes, pixels, error);
}

void TgaReadScanlineRLE32(CStream& stream, uint8_t* row, int32_t, int32_t wantedBytes, int32_t pixels,
                          int32_t&, int32_t& error)
{
    ReadTgaRleRow<4>(stream, row, wantedBytes, pixels, error);
}

// ---- writers ----------------------------------------------------------------

void BmpWriteScanline(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t fileRowBytes,
                      int32_t& error)
{
    static constexpr uint8_t kZeros[256] = {};
    const int32_t fileBytes = NonNegative(fileRowBytes);
    const int32_t dataBytes = std::min(NonNegative(rowBytes), fileBytes);
    if (!WriteBytes(stream, row, dataBytes, error)) return;
    for (int32_t left = fileBytes - dataBytes; left > 0;) {
        const int32_t chunk = std::min<int32_t>(left, sizeof kZeros);
        if (!WriteBytes(stream, kZeros, chunk, error)) return;
        left -= chunk;
    }
}

void BmpWriteScanlineRLE8(CStream& stream, const uint8_t* row, int32_t rowBytes, int32_t, int32_t& error)
{
    CCodeWriter out(stream, error);
    const int32_t n = NonNegative(rowBytes);
    int32_t i = 0;
    while (i < n) {
        if (i == n - 1) {                                   // the last byte on its own
            if (!out.PutPair(1, row[i])) return;
            ++i;
            continue;
        }
        if (row[i] == row[i + 1]) {                         // a run of equal bytes
            int32_t count = 2;
            while (i + count < n && count < kMaxRunLength && row[i + count] == row[i]) ++count;
            if (!out.PutPair(static_cast<uint8_t>(count), row[i])) return;
            i += count;
            continue;
        }
        // A stretch of differing bytes, up to the next three equal bytes.
        int32_t end = i;
        while (end < n && end - i < kMaxRunLength && !ThreeEqualAt(row, n, end)) ++end;
        const int32_t length = end - i;
        if (length >= kMinAbsoluteRun) {
            const uint8_t pad = 0;
            if (!out.PutPair(kEscape, static_cast<uint8_t>(length)) || !out.Put(row + i, length)) return;
            if ((length & 1) != 0 && !out.Put(&pad, 1)) return;
        } else {
            for (int32_t k = i; k < end; ++k)
                if (!out.PutPair(1, row[k])) return;
        }
        i = end;
    }
    if (out.PutPair(kEscape, kEndOfLine)) out.Flush();
}

void BmpWriteScanlineRLE4(CStream&, const uint8_t*, int32_t, int32_t, int32_t&)
{
    ThrowNotImplemented("BmpWriteScanlineRLE4");
}

void PcxWriteScanlineRLE(CStream&, const uint8_t*, int32_t, int32_t, int32_t&)
{
    ThrowNotImplemented("PcxWriteScanlineRLE");
}

void PcxWriteScanlineRLE4(CStream&, const uint8_t*, int32_t, int32_t, int32_t&)
{
    ThrowNotImplemented("PcxWriteScanlineRLE4");
}

void PcxWriteScanlineRLE24(CStream&, const uint8_t*, int32_t, int32_t, int32_t&)
{
    ThrowNotImplemented("PcxWriteScanlineRLE24");
}

void TgaWriteScanlineRGB(CStream&, const uint8_t*, int32_t, int32_t, int32_t&)
{
    ThrowNotImplemented("TgaWriteScanlineRGB");
}

void TgaWriteScanlineRLE8(CStream&, const uint8_t*, int32_t, int32_t, int32_t&)
{
    ThrowNotImplemented("TgaWriteScanlineRLE8");
}

void TgaWriteScanlineRLE16(CStream&, const uint8_t*, int32_t, int32_t, int32_t&)
{
    ThrowNotImplemented("TgaWriteScanlineRLE16");
}

void TgaWriteScanlineRLE24(CStream&, const uint8_t*, int32_t, int32_t, int32_t&)
{
    ThrowNotImplemented("TgaWriteScanlineRLE24");
}

void TgaWriteScanlineRLE32(CStream&, const uint8_t*, int32_t, int32_t, int32_t&)
{
    ThrowNotImplemented("TgaWriteScanlineRLE32");
}

// ---- tables -----------------------------------------------------------------

// Order is the scanline code; codes 3 and 5 share their entries.
const std::array<TScanlineReader, kScanlineCodeCount> ScanlineReaders = {
    &BmpReadScanline,     &BmpReadScanlineRLE4,  &BmpReadScanlineRLE8,  &PcxReadScanlineRLE,
    &PcxReadScanlineRLE4, &PcxReadScanlineRLE,   &PcxReadScanlineRLE24, &TgaReadScanlineRGB,
    &TgaReadScanlineRLE8, &TgaReadScanlineRLE16, &TgaReadScanlineRLE24, &TgaReadScanlineRLE32,
};

const std::array<TScanlineWriter, kScanlineCodeCount> ScanlineWriters = {
    &BmpWriteScanline,     &BmpWriteScanlineRLE4,  &BmpWriteScanlineRLE8,  &PcxWriteScanlineRLE,
    &PcxWriteScanlineRLE4, &PcxWriteScanlineRLE,   &PcxWriteScanlineRLE24, &TgaWriteScanlineRGB,
    &TgaWriteScanlineRLE8, &TgaWriteScanlineRLE16, &TgaWriteScanlineRLE24, &TgaWriteScanlineRLE32,
};
