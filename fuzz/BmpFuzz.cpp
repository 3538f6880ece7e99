// BmpFuzz.cpp: any bytes loaded as a BMP picture into a 32-bit bitmap, through
// the header reader and every scanline reader a header can select (plain
// rows of 1 to 32 bits, RLE4, RLE8).
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Graphics/QvBmp32.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    LibraryInitialize();          // for the process's life: a fuzzer never returns
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
    CMemoryStream stream;
    int32_t error = 0;
    if (size > 0) stream.Write(data, static_cast<int32_t>(size), error);
    stream.Seek(0, kSeekFromStart, error);
    CBmp32 bitmap(0, 0);
    bitmap.LoadBmp(stream, error);
    return 0;
}
