// PngFuzz.cpp: any bytes read as a PNG file (every colour type and depth,
// damaged and oversized files). The reader takes a host path, so each input
// goes through one scratch file.
//
// Beyond surviving: a picture read has width x height pixels; the program's
// own reader into a bitmap gives the same pixels; and the picture written
// as a PNG with its alpha reads back with every pixel unchanged.
#include "QvLibC/Base/QvLibrary.h"
#include "QvLibC/Graphics/QvBmp32.h"
#include "QvLibC/Graphics/QvBmpPngFile.h"
#include "fuzz/FuzzDevice.h"
#include "platform/Png.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzDevice("vaerlo-fuzz-png");
    LibraryInitialize();          // the bitmaps' surfaces; for the process's life
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzDeviceFolder() + "/input.png";
    static const std::string again = FuzzDeviceFolder() + "/again.png";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written) return 0;
    platform::PngImage image;
    std::string problem;
    const platform::SystemError error = platform::ReadPng(path, image, problem);
    CBmp32 bitmap(0, 0);
    std::string bitmapProblem;
    Check(LoadBmp32FromPng(bitmap, path, bitmapProblem) == error);
    if (error != platform::kErrorNone) {
        Check(image.pixels.empty());
        return 0;
    }
    Check(image.width > 0 && image.height > 0);
    Check(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    Check(bitmap.Width() == image.width && bitmap.Height() == image.height);
    for (int32_t y = 0; y < image.height; ++y)
        Check(std::memcmp(bitmap.Row(y), image.pixels.data() + static_cast<std::size_t>(y) * image.width,
                          static_cast<std::size_t>(image.width) * 4) == 0);

    Check(platform::WritePng(again, image.width, image.height, image.pixels.data(), image.width * 4,
                             platform::PngAlpha::Keep) == platform::kErrorNone);
    platform::PngImage back;
    Check(platform::ReadPng(again, back, problem) == platform::kErrorNone);
    Check(back.width == image.width && back.height == image.height && back.pixels == image.pixels);
    return 0;
}
