// PngFuzz.cpp: any bytes read as a PNG file (every colour type and depth,
// damaged and oversized files). The reader takes a host path, so each input
// goes through one scratch file.
#include "platform/Png.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string ScratchPath()
{
    return (std::filesystem::temp_directory_path() / ("vaerlo-png-fuzz-" + std::to_string(::getpid()) + ".png"))
        .string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written) return 0;
    platform::PngImage image;
    std::string problem;
    platform::ReadPng(path, image, problem);
    return 0;
}
