// BmpFuzz.cpp: any bytes loaded as a BMP picture into a 32-bit bitmap, through
// the header reader and every scanline reader a header can select (plain
// rows of 1 to 32 bits, RLE4, RLE8).
//
// Each input is read three ways: from a memory stream into an empty bitmap,
// from a device file by its path (the buffered file stream the program
// reads pictures through) into a bitmap that already has pixels, and both
// must give the same pixels; a bitmap that keeps its size on a refusal keeps
// its pixels too. A picture read whole goes through a PNG file and back
// with every pixel unchanged.
#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvBmpPngFile.h"
#include "fuzz/FuzzDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <source_location>
#include <string>

namespace {

constexpr int32_t kPresetWidth = 3;
constexpr int32_t kPresetHeight = 2;
constexpr uint32_t kPresetPixel = 0x80402010;

void Check(bool condition, std::source_location where = std::source_location::current())
{
    if (condition) return;
    std::fprintf(stderr, "Bmp: the check of line %u failed\n", static_cast<unsigned>(where.line()));
    std::abort();
}

bool SamePixels(const CBmp32& a, const CBmp32& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height() && a.Width() > 0; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), static_cast<std::size_t>(a.Width()) * 4) != 0) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-bmp");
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
    int32_t streamError = 0;
    bitmap.LoadBmp(stream, streamError);

    WriteFuzzDeviceFile("picture.bmp", data, size);
    CBmp32 preset(kPresetWidth, kPresetHeight);
    for (int32_t y = 0; y < kPresetHeight; ++y)
        for (int32_t x = 0; x < kPresetWidth; ++x) preset.Row(y)[x] = kPresetPixel;
    int32_t fileError = 0;
    preset.LoadBmpFile("\\picture.bmp", fileError);
    // Both refuse or both read; a refusal's code may differ (a seek past the
    // end fails in the buffered file stream where the memory stream reads
    // short).
    Check((fileError == ErrNone) == (streamError == ErrNone));
    if (streamError == ErrNone) Check(SamePixels(bitmap, preset));
    if (streamError != ErrNone && bitmap.Width() == 0 && bitmap.Height() == 0) {
        // Refused before the resize: the bitmap read into stays as it was.
        Check(preset.Width() == kPresetWidth && preset.Height() == kPresetHeight);
        for (int32_t y = 0; y < kPresetHeight; ++y)
            for (int32_t x = 0; x < kPresetWidth; ++x) Check(preset.Row(y)[x] == kPresetPixel);
    }

    if (streamError != ErrNone || bitmap.Width() == 0 || bitmap.Height() == 0 ||
        int64_t{bitmap.Width()} * bitmap.Height() > platform::kMaxPngPixels)
        return 0;
    const std::string png = FuzzDeviceFolder() + "/picture.png";
    if (SaveBmp32AsPng(bitmap, png, platform::PngAlpha::Keep) != platform::kErrorNone) return 0;
    CBmp32 back(0, 0);
    std::string problem;
    Check(LoadBmp32FromPng(back, png, problem) == platform::kErrorNone);
    Check(SamePixels(bitmap, back));
    return 0;
}
