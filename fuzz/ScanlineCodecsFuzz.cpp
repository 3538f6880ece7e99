// ScanlineCodecsFuzz.cpp: every scanline reader (BMP, PCX and TGA rows,
// plain and run-length) over any bytes. The first bytes choose the reader,
// the row's pixel count and its file row length; the rest is the file.
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Graphics/QvScanlineCodecs.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kChoiceBytes = 4;
    if (size < kChoiceBytes || size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
    const TScanlineReader reader = ScanlineReaders[data[0] % kScanlineCodeCount];
    const int32_t pixels = 1 + (data[1] | (data[2] & 0x3) << 8);          // 1..1024
    const int32_t bytesPerPixel = 1 + data[3] % 4;
    const int32_t wantedBytes = pixels * bytesPerPixel;
    // The file row as the picture's header would give it: the wanted bytes
    // padded to 4 (BMP), or the planes' bytes (PCX: 1, 3 or 4 planes).
    const int32_t fileRowBytes = (data[3] & 0x80) ? pixels * (1 + (data[3] >> 5) % 4) : (wantedBytes + 3) & ~3;
    CMemoryStream stream;
    int32_t error = 0;
    if (size > kChoiceBytes)
        stream.Write(data + kChoiceBytes, static_cast<int32_t>(size - kChoiceBytes), error);
    stream.Seek(0, kSeekFromStart, error);
    // The row holds exactly the wanted bytes, the most any reader may write
    // (a heap block of that size, so a write past it is caught).
    std::vector<uint8_t> row(static_cast<size_t>(wantedBytes));
    int32_t skip = 0;
    error = 0;
    for (int32_t line = 0; line < 64 && error == 0; ++line)
        reader(stream, row.data(), fileRowBytes, wantedBytes, pixels, skip, error);
    return 0;
}
