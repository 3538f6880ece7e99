// Png.h: PNG files of pixel words, for looking at what was drawn and for
// the golden pictures of tests.
//
// Pixels are 32-bit words 0xAARRGGBB (the rasteriser's form; little-endian
// bytes B, G, R, A), rows top-down, `strideBytes` apart. Paths are host paths
// (UTF-8). Nothing here reads the host locale.
#pragma once

#include "platform/SystemErrors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Drop: an RGB file, the fourth byte ignored (what a screen shows).
// Keep: an RGBA file with the fourth byte as alpha.
enum class PngAlpha { Drop, Keep };

// Writes the picture as an 8-bit PNG, replacing the file atomically.
// kErrorInvalidParameter for a size below 1 or a stride shorter than a row;
// otherwise the file system's error, or kErrorNotEnoughMemory when encoding
// fails.
SystemError WritePng(const std::string& hostPath, int32_t width, int32_t height, const uint32_t* pixels,
                     int32_t strideBytes, PngAlpha alpha);

struct PngImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;    // width x height words 0xAARRGGBB, rows top-down
};

// Pictures above this many pixels are refused before anything is allocated.
constexpr int64_t kMaxPngPixels = int64_t{1} << 24;

// Reads any PNG (every colour type and depth is converted to 8-bit ARGB; no
// alpha reads as 255). A missing file gives its file error; a damaged,
// truncated or oversized file kErrorBadFormat, with the decoder's message in
// `problem`. `image` is left empty on every failure.
SystemError ReadPng(const std::string& hostPath, PngImage& image, std::string& problem);

} // namespace platform
